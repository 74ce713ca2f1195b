#include <halvex/system/Clock.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/system/Time.hpp>

#include "system/win32/ClockImpl.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <climits>

namespace
{

struct TimeCase
{
    const char* what;
    hx::Time result;
    long long expected;
};

TEST(Time, ArithmeticAndTruncation)
{
    using namespace hx;
    Time compound = microseconds(10);
    compound += microseconds(5); // 15
    compound -= microseconds(3); // 12
    compound *= 2LL;             // 24
    compound /= 3LL;             // 8
    compound %= microseconds(5); // 3
    Time floatCompound = milliseconds(10);
    floatCompound *= 0.5f; // 5000
    floatCompound /= 2.f;  // 2500

    const TimeCase cases[] = {
        {"default", Time(), 0},
        {"Zero", Time::Zero, 0},
        {"seconds(0.1)", seconds(0.1f), 100000},
        {"seconds(1.5e-6) truncates", seconds(0.0000015f), 1},
        {"seconds(-1.5e-6) truncates toward zero", seconds(-0.0000015f), -1},
        {"milliseconds(-1)", milliseconds(-1), -1000},
        {"milliseconds(INT_MAX) widens first", milliseconds(INT_MAX), 2147483647000LL},
        {"microseconds", microseconds(-1500), -1500},
        {"negation", -microseconds(42), -42},
        {"sum", microseconds(40) + microseconds(2), 42},
        {"difference", microseconds(40) - microseconds(42), -2},
        {"-7 % 3", microseconds(-7) % microseconds(3), -1},
        {"7 % -3", microseconds(7) % microseconds(-3), 1},
        {"ms(10) * 0.5f", milliseconds(10) * 0.5f, 5000},
        {"0.5f * ms(10)", 0.5f * milliseconds(10), 5000},
        {"ms(10) / 4.f", milliseconds(10) / 4.f, 2500},
        {"7 / 2", microseconds(7) / 2LL, 3},
        {"-7 / 2", microseconds(-7) / 2LL, -3},
        {"7 * 3", microseconds(7) * 3LL, 21},
        {"3 * 7", 3LL * microseconds(7), 21},
        {"float product loses the microsecond", microseconds(1000001) * 1.0f, 1000000},
        {"float product rounds to 24 bits", microseconds(16777217) * 1.0f, 16777216},
        {"float product of an exact float", microseconds(3600000000LL) * 1.0f, 3600000000LL},
        {"compound integer chain", compound, 3},
        {"compound float chain", floatCompound, 2500},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(c.result.asMicroseconds(), c.expected) << c.what;

    EXPECT_EQ(microseconds(-1500).asMilliseconds(), -1);
    EXPECT_EQ(microseconds(2999).asMilliseconds(), 2);
    EXPECT_FLOAT_EQ(microseconds(250000).asSeconds(), 0.25f);
    EXPECT_FLOAT_EQ(seconds(1.5f) / seconds(0.5f), 3.0f);
}

TEST(Time, Comparisons)
{
    using namespace hx;
    const Time a = microseconds(-1);
    const Time b = microseconds(1);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(milliseconds(1) == microseconds(1000));
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(b <= a);
    EXPECT_FALSE(a >= b);
}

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

TEST(Sleep, NegativeReturnsAtOnceAndShortSleepsAreAccurate)
{
    hx::Clock clock;
    hx::sleep(hx::seconds(-10.f));
    EXPECT_LT(clock.restart(), hx::milliseconds(5));

    hx::sleep(hx::Time::Zero);
    hx::sleep(hx::microseconds(999));
    EXPECT_LT(clock.restart(), hx::milliseconds(10));

    hx::sleep(hx::milliseconds(20));
    const hx::Time slept = clock.getElapsedTime();
    EXPECT_GE(slept, hx::milliseconds(19));
    EXPECT_LT(slept, hx::milliseconds(500));
}

} // namespace
