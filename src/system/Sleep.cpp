/*
 * Sleeps for the given duration; a negative one returns at once.
 */
#include <halvex/system/Sleep.hpp>

#include "system/win32/SleepImpl.hpp"

namespace hx
{

void sleep(Time duration)
{
    if (duration >= Time::Zero)
        priv::sleepImpl(duration);
}

} // namespace hx
