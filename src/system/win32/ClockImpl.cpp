#include "system/win32/ClockImpl.hpp"

#include <windows.h>

namespace hx::priv
{

Time ClockImpl::getCurrentTime()
{
    // NOTE: some older multi-core systems return diverging counters per core;
    // pinning the thread to core 0 keeps every reading on the same counter.
    HANDLE thread = GetCurrentThread();
    const DWORD_PTR previousMask = SetThreadAffinityMask(thread, 1);

    static const long long frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<long long>(value.QuadPart);
    }();

    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);

    SetThreadAffinityMask(thread, previousMask);

    return microseconds(ticksToMicroseconds(counter.QuadPart, frequency));
}

long long ClockImpl::ticksToMicroseconds(long long counter, long long frequency)
{
    // frequency is below 2^63 / 1e6 on every real counter, so the remainder
    // product cannot overflow.
    return (counter / frequency) * 1000000 + (counter % frequency) * 1000000 / frequency;
}

} // namespace hx::priv
