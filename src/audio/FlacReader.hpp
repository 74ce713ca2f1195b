#pragma once

#include "audio/SoundFileReader.hpp"

#include <vector>

namespace hx::priv
{

// FLAC through libFLAC's stream decoder, any depth from 4 to 32 bits
// brought to 16 (wider depths keep their top 16 bits).
class FlacReader : public SoundFileReader
{
public:
    FlacReader();
    ~FlacReader() override;

    std::uint64_t read(std::int16_t* samples, std::uint64_t maxFrames) override;
    bool seek(std::uint64_t frame) override;

    // The decoder's callbacks.
    struct Callbacks;

protected:
    bool openStream(InputStream& stream) override;

private:
    InputStream* stream = nullptr;
    void* decoder;
    unsigned int bitsPerSample = 0;
    // Frames decoded but not yet read, and how many of them were read.
    std::vector<std::int16_t> pending;
    std::size_t pendingRead = 0;
    bool failed = false;
    // Sought to the end: nothing more to read.
    bool exhausted = false;
};

} // namespace hx::priv
