#include "system/win32/ClockImpl.hpp"

#include <windows.h>

namespace hx::priv
{

Time ClockImpl::getCurrentTime()
{
    // NOTE: since Vista the counter is consistent across processors, so it is
    // read from whichever one the thread runs on. Pinning the thread to one
    // processor for the reading is not needed, forces the scheduler to migrate
    // the thread, and costs two system calls per reading.
    static const long long frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<long long>(value.QuadPart);
    }();

    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);

    return microseconds(ticksToMicroseconds(counter.QuadPart, frequency));
}

long long ClockImpl::ticksToMicroseconds(long long counter, long long frequency)
{
    // frequency is below 2^63 / 1e6 on every real counter, so the remainder
    // product cannot overflow.
    return (counter / frequency) * 1000000 + (counter % frequency) * 1000000 / frequency;
}

} // namespace hx::priv
