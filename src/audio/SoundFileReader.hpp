#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hx
{
class InputStream;
}

namespace hx::priv
{

// A decoder of one audio file format, reading 16-bit interleaved frames from a
// stream it does not own (unless given one to keep).
class SoundFileReader
{
public:
    struct Info
    {
        std::uint64_t frameCount = 0;
        unsigned int channelCount = 0;
        unsigned int sampleRate = 0;
    };

    virtual ~SoundFileReader() = default;

    // Recognises the format from the first bytes and opens the matching
    // reader; null with the reason when none fits or the header is bad.
    static std::unique_ptr<SoundFileReader> open(InputStream& stream, std::string& reason);
    // The same, keeping the stream for as long as the reader lives.
    static std::unique_ptr<SoundFileReader> open(std::unique_ptr<InputStream> stream, std::string& reason);

    // Test hook: loads that would decode more frames than this fail, so that
    // the fuzzers stay inside their memory limit. 0 means the default limit.
    static void setMaximumFrames(std::uint64_t frames);
    static std::uint64_t getMaximumFrames();

    const Info& getInfo() const { return info; }

    // Reads up to maxFrames frames; fewer only at the end. 0 at the end, or
    // on an error, which getError then names.
    virtual std::uint64_t read(std::int16_t* samples, std::uint64_t maxFrames) = 0;
    virtual bool seek(std::uint64_t frame) = 0;
    const std::string& getError() const { return error; }

    // Decodes the whole file; false, with the reason in getError, when the
    // data stops short of what the header declares or decoding fails.
    bool readAll(std::vector<std::int16_t>& samples);

protected:
    // Reads the header; false with the reason in error.
    virtual bool openStream(InputStream& stream) = 0;

    Info info;
    std::string error;

private:
    std::unique_ptr<InputStream> owned;
};

} // namespace hx::priv
