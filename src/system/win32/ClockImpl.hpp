#pragma once

#include <halvex/system/Time.hpp>

namespace hx::priv
{

class ClockImpl
{
public:
    // Microseconds since the performance counter's origin (system start).
    static Time getCurrentTime();

    // counter * 1e6 / frequency, truncated, without the overflow of the plain
    // product once the counter passes about 9.2e12 ticks.
    static long long ticksToMicroseconds(long long counter, long long frequency);
};

} // namespace hx::priv
