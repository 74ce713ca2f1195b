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
    // Set by the first failed decode or seek: libvorbis keeps half-made state
    // after a failed decoder set-up and divides by zero if asked again, so a
    // damaged stream is never handed to it twice.
    bool damaged = false;
};

} // namespace hx::priv
