#pragma once

#include "audio/Voice.hpp"

#include <halvex/system/Mutex.hpp>

#include <deque>
#include <vector>

namespace hx
{
class SoundStream;
}

namespace hx::priv
{

// A voice over the chunks a SoundStream hands out. The queue (frames,
// markers, end) is guarded by the mixer's mutex like every voice field; the
// stream's callbacks run under 'feeding', which is always taken before the
// mixer's mutex, never after.
class StreamVoice : public Voice
{
public:
    explicit StreamVoice(SoundStream& owner);

    void fetch(float* out, std::int64_t first, std::size_t count) const override;
    std::uint64_t available(std::uint64_t from, bool& ends) const override;
    bool wantsData() const override;
    void feed() override;

    // With 'feeding' held: asks the stream for one chunk and queues it; with
    // reset, what was queued is dropped first (a seek). False at the end.
    bool feedOne(bool reset);
    // With 'feeding' held: queues chunks until enough are ahead.
    void fill();
    // With the mixer's mutex held: clears the queue.
    void clearQueue();
    // With the mixer's mutex held: the stream frame being played.
    std::uint64_t playingFrame() const;

    Mutex feeding;
    // Guarded by 'feeding'.
    SoundStream* stream;
    bool feedAllowed = false;
    bool feedEnded = false;
    bool loop = false;
    // The stream frame that the next chunk starts at.
    std::uint64_t streamFrame = 0;

    // Guarded by the mixer's mutex. Frames [queueStart, queueEnd) of the
    // voice's own count, which only grows, whatever the stream seeks to.
    std::vector<float> frames;
    std::uint64_t queueStart = 0;
    std::uint64_t queueEnd = 0;
    bool endOfData = false;
    // Where each chunk came from, to tell the playing offset.
    struct Marker
    {
        std::uint64_t voiceFrame;
        std::uint64_t streamFrame;
    };
    std::deque<Marker> markers;
};

} // namespace hx::priv
