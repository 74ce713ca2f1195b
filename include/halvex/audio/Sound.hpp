#pragma once

#include <halvex/audio/SoundSource.hpp>
#include <halvex/system/Time.hpp>

namespace hx
{

class SoundBuffer;

// Plays a sound buffer. Many sounds may play one buffer at once; the buffer
// must outlive them, or stops them when it goes or is reloaded.
class Sound : public SoundSource
{
public:
    Sound();
    explicit Sound(const SoundBuffer& buffer);
    Sound(const Sound& copy);
    Sound& operator=(const Sound& right);
    ~Sound() override;

    // Starts from the beginning when stopped, resumes when paused and
    // restarts when playing. Without a buffer, or with no audio device, the
    // sound stays stopped.
    void play() override;
    void pause() override;
    // Stops and rewinds.
    void stop() override;
    Status getStatus() const override;

    // Stops the sound and plays the given buffer from then on.
    void setBuffer(const SoundBuffer& buffer);
    const SoundBuffer* getBuffer() const;

    void setLoop(bool loop);
    bool getLoop() const;

    // To the nearest sample frame; beyond the end stops the sound when it
    // plays next. Works in every status.
    void setPlayingOffset(Time offset);
    Time getPlayingOffset() const;

private:
    friend class SoundBuffer;

    // Called by the buffer when it goes away or changes.
    void resetBuffer();

    const SoundBuffer* buffer;
};

} // namespace hx
