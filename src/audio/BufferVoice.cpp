/*
 * Serves a sound buffer's 16-bit samples as float frames, with silence outside the buffer, or
 * wrapped around it when looping.
 */
#include "audio/BufferVoice.hpp"

#include <algorithm>

namespace hx::priv
{

void BufferVoice::fetch(float* out, std::int64_t first, std::size_t count) const
{
    const std::int64_t frames = static_cast<std::int64_t>(frameCount);
    const unsigned int channels = channelCount;
    std::int64_t index = first;
    std::size_t done = 0;
    while (done < count)
    {
        std::int64_t at = index;
        // The second modulo brings negative indices into range: with 100 frames, index -1 gives
        // -1, then 99, so a loop reads its own end before its start.
        if (loop && frames > 0)
            at = ((index % frames) + frames) % frames;
        // The longest run of frames that are contiguous in the buffer (or all outside it).
        std::size_t run;
        // Silence before the start stops at frame 0: at -3 with 10 frames wanted, 3 are zeros and
        // the next pass copies from the samples.
        if (at < 0)
            run = static_cast<std::size_t>(
                std::min<std::int64_t>(-at, static_cast<std::int64_t>(count - done)));
        else if (at >= frames)
            run = count - done;
        else
            run = static_cast<std::size_t>(
                std::min<std::int64_t>(frames - at, static_cast<std::int64_t>(count - done)));

        float* target = out + done * channels;
        if (at < 0 || at >= frames)
        {
            std::fill(target, target + run * channels, 0.f);
        }
        else
        {
            const std::int16_t* from = samples + at * channels;
            for (std::size_t i = 0; i < run * channels; ++i)
                target[i] = static_cast<float>(from[i]) * (1.f / 32768.f);
        }
        done += run;
        index += static_cast<std::int64_t>(run);
    }
}

std::uint64_t BufferVoice::available(std::uint64_t from, bool& ends) const
{
    if (loop && frameCount > 0)
    {
        ends = false;
        // A loop never runs out; this is 2^31 - 1 frames, which still fits when shifted into the
        // upper half of a 32.32 position.
        return ~std::uint64_t(0) >> 33;
    }
    ends = true;
    return from < frameCount ? frameCount - from : 0;
}

void BufferVoice::wrapPosition()
{
    // The upper 32 bits count whole frames and wrap; the fraction below them is kept, so the loop
    // point causes no jump.
    if (loop && frameCount > 0 && (position >> 32) >= frameCount)
        position = (((position >> 32) % frameCount) << 32) | (position & 0xFFFFFFFFu);
}

} // namespace hx::priv
