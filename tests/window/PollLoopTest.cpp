// The application's poll loop under load: a flood from another thread, a press
// that leaves the window at once, and a window whose events nobody reads.
// Suite "PollLoop".
#include "SyntheticInput.hpp"
#include "WindowFixture.hpp"
#include "stress/StressSupport.hpp"
#include "system/ErrCapture.hpp"

#include <halvex/window/Event.hpp>
#include <halvex/window/Window.hpp>
#include <halvex/window/WindowStyle.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void drain(hx::Window& window)
{
    hx::Event event;
    while (window.pollEvent(event))
    {
    }
}

TEST(PollLoop, AFloodFromAnotherThreadNeverHoldsTheFrameLoop)
{
    std::atomic<unsigned long> posted{0};
    std::atomic<unsigned long> taken{0};
    std::atomic<int> frames{0};
    hxtest::Watchdog watchdog("flood frame loop", 60s, [&] {
        return std::to_string(frames.load()) + " frames, " + std::to_string(posted.load()) + " posted, " +
               std::to_string(taken.load()) + " taken";
    });
    hx::Window window(hx::VideoMode(64, 64), "flood", hx::Style::None);
    ASSERT_TRUE(window.isOpen());
    drain(window);
    const HWND handle = window.getSystemHandle();

    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop)
        {
            // A full queue refuses the post; the poster tries again at once.
            if (PostMessageW(handle, WM_CHAR, 'x', 1))
                ++posted;
            else
                std::this_thread::yield();
        }
    });

    double longestCallMs = 0;
    double longestFrameMs = 0;
    unsigned long mostInOneLoop = 0;
    bool endless = false;
    const auto start = Clock::now();
    while (millisecondsSince(start) < 3000 && !endless)
    {
        const auto frameStart = Clock::now();
        unsigned long inThisLoop = 0;
        hx::Event event;
        for (;;)
        {
            const auto callStart = Clock::now();
            const bool got = window.pollEvent(event);
            longestCallMs = std::max(longestCallMs, millisecondsSince(callStart));
            if (!got)
                break;
            ++taken;
            // One pump takes at most 1024 messages: far beyond that, the loop
            // would not end by itself.
            if (++inThisLoop > 100000)
            {
                endless = true;
                break;
            }
        }
        mostInOneLoop = std::max(mostInOneLoop, inThisLoop);
        window.display();
        ++frames;
        longestFrameMs = std::max(longestFrameMs, millisecondsSince(frameStart));
    }
    stop = true;
    poster.join();

    std::printf("[run] flood: %d frames in 3 s, %lu posted, %lu taken, at most %lu events in one poll loop, "
                "longest call %.1f ms, longest frame %.1f ms\n",
                frames.load(), posted.load(), taken.load(), mostInOneLoop, longestCallMs, longestFrameMs);
    EXPECT_FALSE(endless);
    EXPECT_GT(taken.load(), 1000u);
    EXPECT_GE(frames.load(), 10);
    EXPECT_LE(longestCallMs, 100.0);
    EXPECT_LE(longestFrameMs, 100.0);
}

TEST(PollLoop, APressThatLeavesTheWindowAtOnceIsStillReleased)
{
    hxtest::Watchdog watchdog("press and leave", 60s);
    hx::Window window(hx::VideoMode(200, 150), "press and leave", hx::Style::None);
    window.setPosition({300, 300});
    const HWND handle = window.getSystemHandle();
    SetForegroundWindow(handle);
    POINT inside = {100, 75};
    ClientToScreen(handle, &inside);
    hxtest::pointerTo(inside);
    const auto settle = Clock::now();
    while (millisecondsSince(settle) < 200)
    {
        drain(window);
        Sleep(5);
    }

    int presses = 0;
    int releases = 0;
    const auto collect = [&](int waitForPresses, double forMs) {
        const auto begin = Clock::now();
        while (presses < waitForPresses || millisecondsSince(begin) < forMs)
        {
            if (millisecondsSince(begin) > 5000)
                return;
            hx::Event event;
            while (window.pollEvent(event))
            {
                presses += event.type == hx::Event::MouseButtonPressed;
                releases += event.type == hx::Event::MouseButtonReleased;
            }
            Sleep(1);
        }
    };

    hxtest::leftButton(true);
    // Once the press is handled, straight out and let go far away.
    collect(1, 0);
    hxtest::pointerTo({1000, 900});
    hxtest::leftButton(false);
    collect(1, 500);

    std::printf("[run] press and leave: %d presses, %d releases\n", presses, releases);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(PollLoop, AWindowNobodyPollsKeepsItsQueueWithinTheBound)
{
    // A window of the library's class that nothing pumps; the moves are sent
    // straight to its procedure. (An adopted window's messages pass the
    // system's subclass chain, which under Wine costs a server call each.)
    hxtest::ErrCapture errors;
    hxtest::CreatedWindow window(hx::VideoMode(100, 100), hx::Style::None);
    const HWND native = window.hwnd();

    // Every move inside the client area, so that moves follow one another.
    const int moves = 200000;
    const hxtest::ProcessLevels before = hxtest::ProcessLevels::read();
    for (int i = 0; i < moves; ++i)
        SendMessageW(native, WM_MOUSEMOVE, 0, hxtest::point(i % 100, (i / 100) % 100));
    const hxtest::ProcessLevels after = hxtest::ProcessLevels::read();

    std::size_t queued = 0;
    hx::Event last{};
    hx::Event event;
    while (window->popEvent(event, false))
    {
        ++queued;
        last = event;
    }
    const long long grown =
        static_cast<long long>(after.privateBytes) - static_cast<long long>(before.privateBytes);
    std::printf(
        "[run] %d moves to a window nobody polls: %zu events queued, private bytes grew by %lld KiB\n", moves,
        queued, grown / 1024);

    EXPECT_LE(queued, hx::priv::WindowImpl::maximumEvents);
    EXPECT_GT(queued, hx::priv::WindowImpl::maximumEvents / 2);
    ASSERT_EQ(last.type, hx::Event::MouseMoved);
    EXPECT_EQ(last.mouseMove.x, (moves - 1) % 100);
    EXPECT_EQ(last.mouseMove.y, ((moves - 1) / 100) % 100);
    // All of them kept would take moves * sizeof(Event) bytes.
    EXPECT_LT(grown, static_cast<long long>(moves * sizeof(hx::Event)) / 2);
    EXPECT_EQ(errors.lines().size(), 1u) << errors.text();
}

} // namespace
