/*
 * Blocks the calling thread through the platform's sleep, skipping negative durations.
 */
#include <halvex/system/Sleep.hpp>

#include "system/SleepImpl.hpp"

namespace hx
{

void sleep(Time duration)
{
    // A negative count would become a huge unsigned wait on Windows; zero still goes through.
    if (duration >= Time::Zero)
        priv::sleepImpl(duration);
}

} // namespace hx
