/*
 * Plays the samples of a SoundBuffer through a voice handed to the mixer. The sound and its buffer
 * hold plain pointers to each other, kept in step by attachSound and detachSound, so that a buffer
 * being reloaded or destroyed can reach its sounds. The voice's fields are read and written here
 * under the mixer's mutex.
 */
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>

#include "audio/BufferVoice.hpp"
#include "audio/Mixer.hpp"
#include "audio/SampleTime.hpp"

#include <halvex/system/Lock.hpp>

namespace hx
{
namespace
{
// The static cast holds because each Sound constructor makes its voice a BufferVoice.
priv::BufferVoice& bufferVoice(const std::shared_ptr<priv::Voice>& voice)
{
    return static_cast<priv::BufferVoice&>(*voice);
}
} // namespace

Sound::Sound() : SoundSource(std::make_shared<priv::BufferVoice>()), buffer(nullptr) {}

Sound::Sound(const SoundBuffer& buffer) : Sound()
{
    setBuffer(buffer);
}

// The copy gets its own voice and takes over parameters, buffer and loop flag, but neither status
// nor position.
Sound::Sound(const Sound& copy) : SoundSource(copy, std::make_shared<priv::BufferVoice>()), buffer(nullptr)
{
    if (copy.buffer)
        setBuffer(*copy.buffer);
    setLoop(copy.getLoop());
}

Sound& Sound::operator=(const Sound& right)
{
    if (this == &right)
        return *this;
    stop();
    SoundSource::operator=(right);
    if (right.buffer)
        setBuffer(*right.buffer);
    else
        resetBuffer();
    setLoop(right.getLoop());
    return *this;
}

Sound::~Sound()
{
    // Detaching afterwards keeps the buffer's set from holding a pointer to a destroyed sound.
    stop();
    if (buffer)
        buffer->detachSound(this);
}

void Sound::play()
{
    if (!buffer || buffer->getSampleCount() == 0)
        return;
    priv::Mixer& mixer = priv::Mixer::getInstance();
    {
        Lock lock(mixer.getMutex());
        priv::BufferVoice& v = bufferVoice(voice);
        // Taken afresh at each play, since a reload may have replaced the buffer's storage since
        // the last one.
        v.samples = buffer->getSamples();
        v.channelCount = buffer->getChannelCount();
        v.sampleRate = buffer->getSampleRate();
        v.frameCount = buffer->getSampleCount() / v.channelCount;
        // Only a sound that is already playing restarts here; a paused one keeps its place, and so
        // does an offset set while stopped.
        if (v.status == Playing)
            v.position = 0;
    }
    mixer.play(voice);
}

void Sound::pause()
{
    priv::Mixer::getInstance().pause(*voice);
}

void Sound::stop()
{
    priv::Mixer& mixer = priv::Mixer::getInstance();
    Lock lock(mixer.getMutex());
    mixer.stop(*voice);
    voice->position = 0;
}

SoundSource::Status Sound::getStatus() const
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    return voice->status;
}

void Sound::setBuffer(const SoundBuffer& newBuffer)
{
    stop();
    if (buffer)
        buffer->detachSound(this);
    buffer = &newBuffer;
    buffer->attachSound(this);
}

const SoundBuffer* Sound::getBuffer() const
{
    return buffer;
}

void Sound::setLoop(bool loop)
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    bufferVoice(voice).loop = loop;
}

bool Sound::getLoop() const
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    return bufferVoice(voice).loop;
}

void Sound::setPlayingOffset(Time offset)
{
    const unsigned int rate = buffer ? buffer->getSampleRate() : 0;
    Lock lock(priv::Mixer::getInstance().getMutex());
    // The whole frame goes in the upper 32 bits with a zero fraction: 0.5 s at 44100 is 22050 <<
    // 32. Without a buffer the rate is 0 and so is the position.
    voice->position = priv::timeToFrame(offset, rate) << 32;
}

Time Sound::getPlayingOffset() const
{
    const unsigned int rate = buffer ? buffer->getSampleRate() : 0;
    Lock lock(priv::Mixer::getInstance().getMutex());
    return priv::frameToTime(voice->position >> 32, rate);
}

void Sound::resetBuffer()
{
    stop();
    if (buffer)
        buffer->detachSound(this);
    buffer = nullptr;
    Lock lock(priv::Mixer::getInstance().getMutex());
    // The voice must not keep a pointer to samples whose buffer may be in the middle of its
    // destruction.
    bufferVoice(voice).samples = nullptr;
    bufferVoice(voice).frameCount = 0;
}

} // namespace hx
