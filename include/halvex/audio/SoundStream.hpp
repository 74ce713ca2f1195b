#pragma once

#include <halvex/audio/SoundSource.hpp>
#include <halvex/system/Time.hpp>

#include <cstddef>
#include <cstdint>

namespace hx
{

namespace priv
{
class StreamVoice;
}

// Base of sources that produce their samples while they play (music from a
// file, a synthesiser, a network feed). The audio thread asks for one chunk
// at a time and keeps a few ahead; the first chunk is asked for by play() on
// the caller's thread. onGetData, onSeek and onLoop are never called at the
// same time, but may be called on either thread.
class SoundStream : public SoundSource
{
public:
    struct Chunk
    {
        const std::int16_t* samples = nullptr;
        // Samples, not frames: a multiple of the channel count.
        std::size_t sampleCount = 0;
    };

    ~SoundStream() override;

    void play() override;
    void pause() override;
    // Stops and seeks back to the start.
    void stop() override;
    Status getStatus() const override;

    unsigned int getChannelCount() const;
    unsigned int getSampleRate() const;

    // Seeks the source; while playing, the next samples heard are from the
    // new offset.
    void setPlayingOffset(Time offset);
    Time getPlayingOffset() const;

    void setLoop(bool loop);
    bool getLoop() const;

protected:
    SoundStream();

    // Must be called before play(): 1 or 2 channels, any positive rate.
    // Stops the stream.
    void initialize(unsigned int channelCount, unsigned int sampleRate);

    // Fills data with the next samples, which must stay valid until the next
    // call; returns false after the last chunk.
    virtual bool onGetData(Chunk& data) = 0;
    virtual void onSeek(Time offset) = 0;
    // At the end of a looping stream: seeks to where the loop resumes and
    // returns that position in sample frames, or -1 to end. The default
    // seeks to the start.
    virtual std::int64_t onLoop();

    // The stream must not be asked for data while a derived part is being
    // destroyed: a subclass's destructor calls stop() first.

private:
    friend class priv::StreamVoice;

    priv::StreamVoice& streamVoice() const;
};

} // namespace hx
