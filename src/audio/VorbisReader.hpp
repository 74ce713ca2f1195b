#pragma once

#include "audio/SoundFileReader.hpp"

#include <memory>

namespace hx::priv
{

// Ogg Vorbis through libvorbisfile. Chained streams must keep one channel
// count and rate.
class VorbisReader : public SoundFileReader
{
public:
    VorbisReader();
    ~VorbisReader() override;

    std::uint64_t read(std::int16_t* samples, std::uint64_t maxFrames) override;
    bool seek(std::uint64_t frame) override;

protected:
    bool openStream(InputStream& stream) override;

private:
    struct File;
    std::unique_ptr<File> file;
};

} // namespace hx::priv
