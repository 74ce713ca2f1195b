/*
 * Measures the time since construction or the last restart as the difference between two clock
 * readings.
 */
#include <halvex/system/Clock.hpp>

#include "system/ClockImpl.hpp"

namespace hx
{

Clock::Clock() : startTime(priv::ClockImpl::getCurrentTime()) {}

Time Clock::getElapsedTime() const
{
    return priv::ClockImpl::getCurrentTime() - startTime;
}

Time Clock::restart()
{
    // A single reading ends one interval and starts the next, so no time is lost between them.
    const Time now = priv::ClockImpl::getCurrentTime();
    const Time elapsed = now - startTime;
    startTime = now;
    return elapsed;
}

} // namespace hx
