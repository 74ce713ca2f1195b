/*
 * Converts between times in whole microseconds and frame numbers at a given rate, using integer
 * arithmetic throughout.
 */
#include "audio/SampleTime.hpp"

namespace hx::priv
{

std::uint64_t timeToFrame(Time time, unsigned int rate)
{
    const long long us = time.asMicroseconds();
    if (us <= 0 || rate == 0)
        return 0;
    // Whole seconds apart so that the products cannot overflow.
    const std::uint64_t whole = static_cast<std::uint64_t>(us) / 1000000u;
    const std::uint64_t part = static_cast<std::uint64_t>(us) % 1000000u;
    // Adding half the divisor rounds to the nearest frame: 1000012 us at 44100 gives 44100 +
    // 1029200 / 1000000 = 44101.
    return whole * rate + (part * rate + 500000u) / 1000000u;
}

Time frameToTime(std::uint64_t frame, unsigned int rate)
{
    if (rate == 0)
        return Time::Zero;
    const std::uint64_t whole = frame / rate;
    const std::uint64_t part = frame % rate;
    return microseconds(static_cast<long long>(whole * 1000000u + (part * 1000000u + rate / 2) / rate));
}

} // namespace hx::priv
