#pragma once

#include <halvex/audio/SoundStream.hpp>
#include <halvex/system/Time.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hx
{

class InputStream;

namespace priv
{
class SoundFileReader;
}

// Streams a WAV, FLAC or Ogg Vorbis file while it plays, a tenth of a second
// at a time, with an optional loop between two points.
class Music : public SoundStream
{
public:
    // A span of the music: where it starts and how long it lasts.
    struct Span
    {
        Time offset;
        Time length;
    };

    Music();
    ~Music() override;

    // The file stays open while the music exists. From memory, the data must
    // stay valid as long; from a stream, the stream must.
    bool openFromFile(const std::filesystem::path& filename);
    bool openFromFile(const std::string& filename);
    bool openFromFile(const char* filename);
    bool openFromMemory(const void* data, std::size_t sizeInBytes);
    bool openFromStream(InputStream& stream);

    Time getDuration() const;

    // Where a looping music jumps back to and from; the whole music by
    // default. A span that is empty or does not lie inside the music is
    // refused with a message.
    void setLoopPoints(Span points);
    Span getLoopPoints() const;

protected:
    bool onGetData(Chunk& data) override;
    void onSeek(Time offset) override;
    std::int64_t onLoop() override;

private:
    bool open(std::unique_ptr<priv::SoundFileReader> reader);
    std::uint64_t timeToFrame(Time time) const;
    Time frameToTime(std::uint64_t frame) const;

    std::unique_ptr<priv::SoundFileReader> reader;
    std::vector<std::int16_t> chunk;
    std::uint64_t frameCount;
    std::uint64_t loopStart;
    std::uint64_t loopEnd;
    // The frame the reader reads next; onGetData stops at loopEnd from before it.
    std::uint64_t nextFrame;
};

} // namespace hx
