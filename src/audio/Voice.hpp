#pragma once

#include <halvex/audio/SoundSource.hpp>
#include <halvex/system/Vector3.hpp>

#include <cstddef>
#include <cstdint>

namespace hx::priv
{

// A source's settings as the mixer reads them.
struct SourceParams
{
    float pitch = 1.f;
    float volume = 100.f;
    Vector3f position;
    bool relative = false;
    float minDistance = 1.f;
    float attenuation = 1.f;
};

// What the mixer plays for one source. Every field is guarded by the mixer's
// mutex: the application thread sets them, the audio thread reads them.
class Voice
{
public:
    virtual ~Voice() = default;

    // Copies the source frames [first, first + count) into out as floats in
    // [-1, 1), channels interleaved; frames that do not exist read as 0.
    virtual void fetch(float* out, std::int64_t first, std::size_t count) const = 0;

    // How many source frames exist from frame 'from' on, and whether the
    // source ends after them (a stream that is merely behind does not).
    virtual std::uint64_t available(std::uint64_t from, bool& ends) const = 0;

    // After a render: lets a looping source fold its position back.
    virtual void wrapPosition() {}

    // Streams: whether fewer samples are queued than they keep ahead, and
    // the refill, called on the audio thread without the mixer's mutex.
    virtual bool wantsData() const { return false; }
    virtual void feed() {}

    SourceParams params;
    SoundSource::Status status = SoundSource::Stopped;
    // In the mixer's list of voices to play.
    bool listed = false;
    unsigned int channelCount = 1;
    unsigned int sampleRate = 44100;
    // The next source frame to play, 32.32 fixed point.
    std::uint64_t position = 0;
};

} // namespace hx::priv
