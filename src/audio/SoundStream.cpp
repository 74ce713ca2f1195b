/*
 * Plays audio that a derived class supplies in chunks, controlling a StreamVoice that queues them
 * for the mixer. Two locks guard it: the voice's feeding lock covers the source, its position and
 * the feed flags, while the mixer's mutex covers status and queue. Where both are held, feeding is
 * taken first; reversing that order could deadlock. onSeek() is called from play(), stop() and
 * setPlayingOffset() with feeding held but after their own mixer locks are released.
 */
#include <halvex/audio/SoundStream.hpp>

#include "audio/Mixer.hpp"
#include "audio/SampleTime.hpp"
#include "audio/StreamVoice.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/Lock.hpp>

namespace hx
{

SoundStream::SoundStream() : SoundSource(std::make_shared<priv::StreamVoice>(*this)) {}

SoundStream::~SoundStream()
{
    // No onSeek here: the derived part is gone already.
    priv::StreamVoice& v = streamVoice();
    // Waits for any holder of the feeding lock to finish, then cuts the voice's link back to this
    // object, since the voice is shared and may outlive it.
    Lock feeding(v.feeding);
    v.stream = nullptr;
    v.feedAllowed = false;
    priv::Mixer::getInstance().stop(v);
}

priv::StreamVoice& SoundStream::streamVoice() const
{
    return static_cast<priv::StreamVoice&>(*voice);
}

void SoundStream::initialize(unsigned int channelCount, unsigned int sampleRate)
{
    stop();
    priv::StreamVoice& v = streamVoice();
    Lock feeding(v.feeding);
    // The format is written under both locks, so holding either one is enough to read it: play()
    // reads it under feeding, the getters under the mixer's mutex.
    Lock lock(priv::Mixer::getInstance().getMutex());
    v.channelCount = channelCount;
    v.sampleRate = sampleRate;
}

void SoundStream::play()
{
    priv::StreamVoice& v = streamVoice();
    priv::Mixer& mixer = priv::Mixer::getInstance();
    Lock feeding(v.feeding);
    if (v.channelCount < 1 || v.channelCount > 2 || v.sampleRate == 0)
    {
        err() << "Failed to play audio stream: it has no valid channel count and sample rate" << std::endl;
        return;
    }
    Status status;
    {
        Lock lock(mixer.getMutex());
        status = v.status;
    }
    if (status == Playing)
        return;
    // Feeding starts at streamFrame, so an offset set while stopped is kept. A paused stream skips
    // this block and resumes with its queue intact.
    if (status == Stopped)
    {
        // After the end, playing again starts from the beginning.
        if (v.feedEnded)
        {
            onSeek(Time::Zero);
            v.streamFrame = 0;
        }
        v.feedAllowed = true;
        v.feedEnded = false;
        {
            Lock lock(mixer.getMutex());
            v.position = 0;
            v.clearQueue();
        }
        // The first chunks on this thread, so that the first render has them.
        const std::uint64_t startFrame = v.streamFrame;
        v.fill();
        if (!mixer.play(voice))
        {
            // No device: back to where it was, as if play() had not been called.
            {
                Lock lock(mixer.getMutex());
                v.clearQueue();
            }
            v.feedAllowed = false;
            // fill() may have drawn chunks from the source, so it is sought back to the frame it
            // started at.
            onSeek(priv::frameToTime(startFrame, v.sampleRate));
            v.streamFrame = startFrame;
        }
        return;
    }
    mixer.play(voice);
}

void SoundStream::pause()
{
    priv::Mixer::getInstance().pause(*voice);
}

void SoundStream::stop()
{
    priv::StreamVoice& v = streamVoice();
    priv::Mixer& mixer = priv::Mixer::getInstance();
    Lock feeding(v.feeding);
    {
        Lock lock(mixer.getMutex());
        mixer.stop(v);
        v.clearQueue();
    }
    // A stream never fed and still at frame 0 gets no onSeek(), so initialize() on a new stream
    // does not seek either.
    if (v.feedAllowed || v.streamFrame != 0)
    {
        v.feedAllowed = false;
        if (v.stream)
            onSeek(Time::Zero);
        v.streamFrame = 0;
    }
    v.feedEnded = false;
}

SoundSource::Status SoundStream::getStatus() const
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    return voice->status;
}

unsigned int SoundStream::getChannelCount() const
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    return voice->channelCount;
}

unsigned int SoundStream::getSampleRate() const
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    return voice->sampleRate;
}

void SoundStream::setPlayingOffset(Time offset)
{
    priv::StreamVoice& v = streamVoice();
    Lock feeding(v.feeding);
    onSeek(offset);
    v.streamFrame = priv::timeToFrame(offset, v.sampleRate);
    v.feedEnded = false;
    Status status;
    {
        Lock lock(priv::Mixer::getInstance().getMutex());
        status = v.status;
        // Queued chunks belong to the old offset. While stopped nothing is fed here; the next
        // play() fills the queue from the new one.
        if (status == Stopped)
            v.clearQueue();
    }
    if (status == Stopped)
        return;
    // The chunk at the new offset replaces the queue in one step, so that the
    // audio thread goes from the old samples straight to the new ones.
    v.feedOne(true);
    v.fill();
}

Time SoundStream::getPlayingOffset() const
{
    priv::StreamVoice& v = streamVoice();
    Lock feeding(v.feeding);
    Lock lock(priv::Mixer::getInstance().getMutex());
    // Chunks are fed ahead of what is heard, so streamFrame is the position only while stopped;
    // otherwise the voice works out the frame being played.
    if (v.status == Stopped)
        return priv::frameToTime(v.streamFrame, v.sampleRate);
    return priv::frameToTime(v.playingFrame(), v.sampleRate);
}

void SoundStream::setLoop(bool loop)
{
    priv::StreamVoice& v = streamVoice();
    Lock feeding(v.feeding);
    // Guarded by the feeding lock alone, unlike the loop flag of a Sound, which is under the
    // mixer's mutex.
    v.loop = loop;
}

bool SoundStream::getLoop() const
{
    priv::StreamVoice& v = streamVoice();
    Lock feeding(v.feeding);
    return v.loop;
}

// The default rewinds to the start and returns the matching frame, 0.
std::int64_t SoundStream::onLoop()
{
    onSeek(Time::Zero);
    return 0;
}

} // namespace hx
