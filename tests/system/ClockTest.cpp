#include <halvex/system/Clock.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/system/Time.hpp>

#include "system/win32/ClockImpl.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>

namespace
{

TEST(ClockImpl, TicksConvertWithoutOverflow)
{
    using hx::priv::ClockImpl;
    // 10 MHz, the frequency Windows 10 reports on most machines.
    const long long f = 10000000;
    EXPECT_EQ(ClockImpl::ticksToMicroseconds(0, f), 0);
    EXPECT_EQ(ClockImpl::ticksToMicroseconds(15, f), 1);
    EXPECT_EQ(ClockImpl::ticksToMicroseconds(123456789, f), 12345678);
    // Near 2^63 / 1e6 the plain product overflows; the results stay exact
    // (expected values computed with arbitrary-precision integers).
    const long long counter = LLONG_MAX / 1000000 + 12345;
    EXPECT_EQ(counter, 9223372049199LL);
    EXPECT_EQ(ClockImpl::ticksToMicroseconds(counter, f), 922337204919LL);
    EXPECT_EQ(ClockImpl::ticksToMicroseconds(LLONG_MAX, f), 922337203685477580LL);
    // An odd frequency (3,579,545 Hz, the ACPI timer).
    EXPECT_EQ(ClockImpl::ticksToMicroseconds(9300000000000LL, 3579545), 2598095568012LL);
}

TEST(Clock, ElapsedAndRestart)
{
    hx::Clock clock;
    Sleep(30);
    const hx::Time elapsed = clock.restart();
    EXPECT_GE(elapsed, hx::milliseconds(25));
    EXPECT_LT(elapsed, hx::seconds(5.f));
    const hx::Time afterRestart = clock.getElapsedTime();
    EXPECT_GE(afterRestart, hx::Time::Zero);
    EXPECT_LT(afterRestart, elapsed);
}

TEST(Clock, ReadingsAreMonotonicAndRestoreAffinity)
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    hx::Time previous = hx::priv::ClockImpl::getCurrentTime();
    for (int i = 0; i < 1000; ++i)
    {
        const hx::Time now = hx::priv::ClockImpl::getCurrentTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // The reading pins the thread only while it reads the counter.
    const DWORD_PTR before = SetThreadAffinityMask(GetCurrentThread(), processMask);
    EXPECT_EQ(before, processMask);
}

// The shortest of a few runs: a loaded machine may preempt any one run past an
// upper bound, but a sleep that waits too long does so every time.
template <typename Run>
hx::Time fastestOf(int runs, Run run)
{
    hx::Time best = hx::Time::Zero;
    for (int i = 0; i < runs; ++i)
    {
        hx::Clock clock;
        run();
        const hx::Time taken = clock.getElapsedTime();
        if (i == 0 || taken < best)
            best = taken;
    }
    return best;
}

TEST(Sleep, NegativeReturnsAtOnceAndShortSleepsAreAccurate)
{
    EXPECT_LT(fastestOf(5, [] { hx::sleep(hx::seconds(-10.f)); }), hx::milliseconds(5));
    EXPECT_LT(fastestOf(5,
                        [] {
                            hx::sleep(hx::Time::Zero);
                            hx::sleep(hx::microseconds(999));
                        }),
              hx::milliseconds(10));

    // Never shorter, whatever the load; not much longer at least once.
    const hx::Time slept = fastestOf(3, [] { hx::sleep(hx::milliseconds(20)); });
    EXPECT_GE(slept, hx::milliseconds(19));
    EXPECT_LT(slept, hx::milliseconds(500));
}

} // namespace
