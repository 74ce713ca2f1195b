#pragma once

#include "audio/SoundFileReader.hpp"

#include <vector>

namespace hx::priv
{

// RIFF WAVE: integer PCM of 8 (unsigned), 16, 24 or 32 bits, IEEE float of 32
// or 64 bits, in the plain or the extensible format header.
class WavReader : public SoundFileReader
{
public:
    std::uint64_t read(std::int16_t* samples, std::uint64_t maxFrames) override;
    bool seek(std::uint64_t frame) override;

protected:
    bool openStream(InputStream& stream) override;

private:
    InputStream* stream = nullptr;
    std::int64_t dataStart = 0;
    unsigned int bytesPerSample = 0;
    bool isFloat = false;
    std::uint64_t nextFrame = 0;
    std::vector<unsigned char> bytes;
};

} // namespace hx::priv
