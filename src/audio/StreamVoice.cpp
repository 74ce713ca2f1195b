/*
 * Keeps a short stretch of a stream's sound queued as floats for the mixer. fill checks wantsData
 * under the mixer's mutex and, while more is due, calls feedOne, which asks the stream for a chunk
 * without that mutex and takes it only to append the result. fetch and available address the queue
 * by the voice's own frame count, and the markers lead from that count back to the stream's
 * frames, so a seek or loop never turns the count back.
 */
#include "audio/StreamVoice.hpp"

#include "audio/Mixer.hpp"
#include "audio/Resampler.hpp"

#include <halvex/audio/SoundStream.hpp>
#include <halvex/system/Lock.hpp>

#include <algorithm>

namespace hx::priv
{
namespace
{
// Seconds of source kept queued ahead of the playing position: enough for
// the audio thread to be late by several periods at the highest pitch.
constexpr double aheadSeconds = 0.3;
// Frames kept behind the playing position for the resampler's kernel.
constexpr std::uint64_t history = 64;
} // namespace

StreamVoice::StreamVoice(SoundStream& owner) : stream(&owner) {}

void StreamVoice::fetch(float* out, std::int64_t first, std::size_t count) const
{
    const unsigned int channels = channelCount;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::int64_t frame = first + static_cast<std::int64_t>(i);
        float* target = out + i * channels;
        // Compared as signed numbers, because first may be negative and would look like a huge
        // frame if unsigned.
        if (frame < static_cast<std::int64_t>(queueStart) || frame >= static_cast<std::int64_t>(queueEnd))
        {
            std::fill(target, target + channels, 0.f);
            continue;
        }
        // With queueStart at 1000 and two channels, frame 1003 starts at float 6.
        const float* from = frames.data() + (static_cast<std::uint64_t>(frame) - queueStart) * channels;
        std::copy(from, from + channels, target);
    }
}

std::uint64_t StreamVoice::available(std::uint64_t from, bool& ends) const
{
    ends = endOfData;
    return queueEnd > from ? queueEnd - from : 0;
}

bool StreamVoice::wantsData() const
{
    const std::uint64_t playing = position >> 32;
    const std::uint64_t ahead = queueEnd > playing ? queueEnd - playing : 0;
    // At 44100 Hz this asks for more below 13230 queued frames.
    return !endOfData && ahead < static_cast<std::uint64_t>(aheadSeconds * sampleRate);
}

void StreamVoice::feed()
{
    Lock lock(feeding);
    fill();
}

void StreamVoice::fill()
{
    Mixer& mixer = Mixer::getInstance();
    // Bounded, so that a stream handing out empty chunks cannot hold the thread.
    for (int i = 0; i < 64; ++i)
    {
        {
            // Released at the end of this block, so that feedOne can run the stream's callback
            // without it and then lock it itself.
            Lock lock(mixer.getMutex());
            if (!wantsData())
                return;
        }
        if (!feedOne(false))
            return;
    }
}

bool StreamVoice::feedOne(bool reset)
{
    if (!stream || !feedAllowed || feedEnded)
        return false;
    SoundStream::Chunk chunk;
    bool more = stream->onGetData(chunk);
    const std::uint64_t count = chunk.samples ? chunk.sampleCount / channelCount : 0;
    const std::uint64_t first = streamFrame;
    streamFrame += count;
    if (!more && loop)
    {
        // The chunk that came with the end is still queued below; a negative answer lets the
        // stream end, any other is the frame the next chunk starts at.
        const std::int64_t resume = stream->onLoop();
        if (resume >= 0)
        {
            streamFrame = static_cast<std::uint64_t>(resume);
            more = true;
        }
    }

    Lock lock(Mixer::getInstance().getMutex());
    if (reset)
        clearQueue();
    // Drop what the resampler can no longer reach, then append.
    const std::uint64_t playing = position >> 32;
    // Playing at 1000, frames before 936 go; the bound by queueEnd keeps the erase within the
    // queue.
    const std::uint64_t keep = std::min(queueEnd, playing > history ? playing - history : 0);
    if (keep > queueStart)
    {
        frames.erase(frames.begin(),
                     frames.begin() + static_cast<std::ptrdiff_t>((keep - queueStart) * channelCount));
        queueStart = keep;
    }
    // The front marker goes only once the next one is reached, so the chunk being played keeps its
    // own.
    while (markers.size() > 1 && markers[1].voiceFrame <= playing)
        markers.pop_front();
    if (count > 0)
    {
        markers.push_back({queueEnd, first});
        const std::size_t at = frames.size();
        frames.resize(at + count * channelCount);
        for (std::size_t i = 0; i < count * channelCount; ++i)
            frames[at + i] = static_cast<float>(chunk.samples[i]) * (1.f / 32768.f);
        queueEnd += count;
    }
    if (!more)
    {
        // The same end is noted twice because each flag has its own lock: endOfData the mixer's,
        // feedEnded 'feeding'.
        endOfData = true;
        feedEnded = true;
    }
    return more;
}

void StreamVoice::clearQueue()
{
    const std::uint64_t playing = position >> 32;
    frames.clear();
    markers.clear();
    // The voice's count goes on from where it plays, without a fraction.
    queueStart = queueEnd = playing;
    position = playing << 32;
    endOfData = false;
}

std::uint64_t StreamVoice::playingFrame() const
{
    const std::uint64_t playing = position >> 32;
    // Newest first: with markers {0, 500} and {1000, 0}, playing 1200 gives stream frame 200, and
    // playing 900 gives 1400.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it)
        if (it->voiceFrame <= playing)
            return it->streamFrame + (playing - it->voiceFrame);
    return streamFrame;
}

} // namespace hx::priv
