#include "system/win32/SleepImpl.hpp"

#include <windows.h>

#include <mmsystem.h>

namespace hx::priv
{

void sleepImpl(Time duration)
{
    // The default timer resolution (often 15.6 ms) would make short sleeps far
    // too long; raise it to the finest period only while sleeping.
    TIMECAPS caps;
    timeGetDevCaps(&caps, sizeof(TIMECAPS));
    timeBeginPeriod(caps.wPeriodMin);

    Sleep(static_cast<DWORD>(duration.asMilliseconds()));

    timeEndPeriod(caps.wPeriodMin);
}

} // namespace hx::priv
