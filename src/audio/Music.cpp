/*
 * Plays long audio by decoding it in chunks. The open functions each build a reader and pass it to
 * open, which stops the old music and resets the frame counters. The stream then asks onGetData
 * for chunks and uses onSeek and onLoop to move, with nextFrame following the reader's position
 * throughout. Opening and the loop points change this state under the stream voice's feeding
 * mutex.
 */
#include <halvex/audio/Music.hpp>

#include "audio/FileInputStream.hpp"
#include "audio/MemoryInputStream.hpp"
#include "audio/SampleTime.hpp"
#include "audio/SoundFileReader.hpp"
#include "audio/StreamVoice.hpp"

#include "system/FileName.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/Lock.hpp>

#include <algorithm>

namespace hx
{
namespace
{
// Always returns false, so that a caller can log and fail in one statement.
bool fail(const std::string& what, const std::string& reason)
{
    err() << "Failed to open music " << what << ". Reason: " << reason << std::endl;
    return false;
}

std::unique_ptr<priv::SoundFileReader> openFile(const std::filesystem::path& name)
{
    const std::string what = "file \"" + priv::fileNameToUtf8(name) + "\"";
    auto file = std::make_unique<priv::FileInputStream>();
    if (!file->open(name))
    {
        fail(what, "Unable to open file");
        return nullptr;
    }
    std::string reason;
    std::unique_ptr<priv::SoundFileReader> reader = priv::SoundFileReader::open(std::move(file), reason);
    if (!reader)
        fail(what, reason);
    return reader;
}
} // namespace

Music::Music() : frameCount(0), loopStart(0), loopEnd(0), nextFrame(0) {}

// Stops here, while the reader and chunk that onGetData uses still exist.
Music::~Music()
{
    stop();
}

bool Music::openFromFile(const std::filesystem::path& filename)
{
    return open(openFile(filename));
}

bool Music::openFromFile(const std::string& filename)
{
    return openFromFile(filename.c_str());
}

bool Music::openFromFile(const char* filename)
{
    return openFromFile(priv::ansiFileName(filename));
}

// The bytes are not copied: the stream keeps only the pointer, so the memory must stay valid as
// long as the music reads from it.
bool Music::openFromMemory(const void* data, std::size_t sizeInBytes)
{
    if (!data || sizeInBytes == 0)
        return fail("from memory", "No data provided");
    std::string reason;
    auto reader =
        priv::SoundFileReader::open(std::make_unique<priv::MemoryInputStream>(data, sizeInBytes), reason);
    if (!reader)
        return fail("from memory", reason);
    return open(std::move(reader));
}

// The reader may keep using the stream after opening, as FlacReader does, so it must outlive the
// playback.
bool Music::openFromStream(InputStream& stream)
{
    std::string reason;
    auto reader = priv::SoundFileReader::open(stream, reason);
    if (!reader)
        return fail("from stream", reason);
    return open(std::move(reader));
}

bool Music::open(std::unique_ptr<priv::SoundFileReader> opened)
{
    // Checked before anything changes, so a failed open leaves the current music as it was.
    if (!opened)
        return false;
    stop();
    priv::StreamVoice& v = static_cast<priv::StreamVoice&>(*voice);
    Lock feeding(v.feeding);
    reader = std::move(opened);
    const priv::SoundFileReader::Info& info = reader->getInfo();
    frameCount = info.frameCount;
    loopStart = 0;
    loopEnd = frameCount;
    nextFrame = 0;
    // A tenth of a second per chunk.
    chunk.assign(std::max(1u, info.sampleRate / 10) * info.channelCount, 0);
    initialize(info.channelCount, info.sampleRate);
    return true;
}

Time Music::getDuration() const
{
    return frameToTime(frameCount);
}

void Music::setLoopPoints(Span points)
{
    priv::StreamVoice& v = static_cast<priv::StreamVoice&>(*voice);
    Lock feeding(v.feeding);
    if (!reader)
    {
        err() << "Failed to set loop points: no music is open" << std::endl;
        return;
    }
    const std::uint64_t start = timeToFrame(points.offset);
    const std::uint64_t length = timeToFrame(points.length);
    // Negative offsets are caught as times, before they matter as unsigned frames. Testing start
    // first keeps the subtraction from wrapping, and subtracting avoids overflow in start +
    // length. In 1000 frames, a start of 900 allows a length of up to 100.
    if (points.offset < Time::Zero || length == 0 || start >= frameCount || length > frameCount - start)
    {
        err() << "Failed to set loop points: the span must be non-empty and lie inside the music"
              << std::endl;
        return;
    }
    loopStart = start;
    loopEnd = start + length;
}

Music::Span Music::getLoopPoints() const
{
    priv::StreamVoice& v = static_cast<priv::StreamVoice&>(*voice);
    Lock feeding(v.feeding);
    return {frameToTime(loopStart), frameToTime(loopEnd - loopStart)};
}

// Fills one chunk and returns true while more follows. False means that this chunk is the last
// before the end or the loop; data still describes what was read.
bool Music::onGetData(Chunk& data)
{
    if (!reader)
        return false;
    const unsigned int channels = reader->getInfo().channelCount;
    // For 44100 Hz stereo, the chunk holds 8820 samples, so 4410 frames are wanted.
    std::uint64_t want = chunk.size() / channels;
    // A loop ends its chunk at the loop's end, so that onLoop follows at once.
    const bool looping = getLoop() && nextFrame < loopEnd;
    // At frame 9000 with the loop ending at 10000, this cuts 4410 down to 1000. Playback already
    // past the loop's end is not cut and runs on to the end of the music.
    if (looping)
        want = std::min(want, loopEnd - nextFrame);
    const std::uint64_t n = reader->read(chunk.data(), want);
    nextFrame += n;
    data.samples = chunk.data();
    data.sampleCount = static_cast<std::size_t>(n * channels);
    if (n == 0 || (looping && nextFrame >= loopEnd))
        return false;
    // With an unknown length, only a read that gives no frames ends the music.
    return frameCount == 0 || nextFrame < frameCount;
}

void Music::onSeek(Time offset)
{
    if (!reader)
        return;
    nextFrame = std::min(timeToFrame(offset), frameCount);
    reader->seek(nextFrame);
}

// Returns the frame where playback goes on, or -1 when there is nothing to loop.
std::int64_t Music::onLoop()
{
    if (!reader)
        return -1;
    nextFrame = loopStart;
    reader->seek(loopStart);
    return static_cast<std::int64_t>(loopStart);
}

std::uint64_t Music::timeToFrame(Time time) const
{
    return priv::timeToFrame(time, reader ? reader->getInfo().sampleRate : 0);
}

Time Music::frameToTime(std::uint64_t frame) const
{
    return priv::frameToTime(frame, reader ? reader->getInfo().sampleRate : 0);
}

} // namespace hx
