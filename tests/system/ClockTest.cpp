#include <halvex/system/Clock.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/system/Time.hpp>

#include "system/win32/ClockImpl.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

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

// Readers on several threads while this thread watches their affinity: a
// reading must never pin its thread, not even for a moment, and no reading may
// go back in time, on its own thread or after one that another thread made.
TEST(Clock, ReadingsLeaveAffinityAloneAndAreMonotonicAcrossThreads)
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));

    constexpr int threadCount = 4;
    constexpr int readings = 20000;
    std::atomic<long long> latest{LLONG_MIN};
    std::atomic<int> ready{0};
    std::atomic<int> finished{0};
    std::atomic<int> backwardsOnThread{0};
    std::atomic<int> backwardsAcrossThreads{0};
    std::atomic<int> maskChangedAcrossReadings{0};
    HANDLE handles[threadCount] = {};

    std::vector<std::thread> readers;
    for (int t = 0; t < threadCount; ++t)
        readers.emplace_back([&, t] {
            handles[t] =
                OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
            SetThreadAffinityMask(GetCurrentThread(), processMask);
            ++ready;
            while (ready.load() < threadCount + 1)
                std::this_thread::yield();

            long long previous = LLONG_MIN;
            for (int i = 0; i < readings; ++i)
            {
                // Published before this reading began, so this one cannot be earlier.
                const long long published = latest.load();
                const long long now = hx::priv::ClockImpl::getCurrentTime().asMicroseconds();
                if (now < previous)
                    ++backwardsOnThread;
                if (now < published)
                    ++backwardsAcrossThreads;
                previous = now;
                long long seen = latest.load();
                while (seen < now && !latest.compare_exchange_weak(seen, now))
                {
                }
            }
            if (SetThreadAffinityMask(GetCurrentThread(), processMask) != processMask)
                ++maskChangedAcrossReadings;
            ++finished;
        });

    while (ready.load() < threadCount)
        std::this_thread::yield();
    ++ready;
    // Setting the mask the threads already have changes nothing, and returns
    // what they had at that moment (0 once a thread has ended).
    int pinnedSightings = 0;
    long long looks = 0;
    while (finished.load() < threadCount)
        for (HANDLE handle : handles)
        {
            const DWORD_PTR had = handle ? SetThreadAffinityMask(handle, processMask) : 0;
            if (had != 0 && had != processMask)
                ++pinnedSightings;
            ++looks;
        }
    for (std::thread& reader : readers)
        reader.join();
    for (HANDLE handle : handles)
    {
        ASSERT_NE(handle, nullptr);
        CloseHandle(handle);
    }

    EXPECT_EQ(maskChangedAcrossReadings.load(), 0);
    EXPECT_EQ(pinnedSightings, 0) << "in " << looks << " looks";
    EXPECT_EQ(backwardsOnThread.load(), 0);
    EXPECT_EQ(backwardsAcrossThreads.load(), 0);
    EXPECT_GT(latest.load(), LLONG_MIN);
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
