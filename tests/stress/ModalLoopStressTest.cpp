// Drags of a render window's caption, made with real input, a thousand times
// over while the application keeps drawing: resources come back to where they
// started, also for windows closed while their drag is suspended.
#include "StressSupport.hpp"
#include "window/SyntheticInput.hpp"

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/window/Context.hpp>
#include <halvex/window/Event.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using hxtest::ProcessLevels;

std::atomic<int> loopsEntered{0};
std::atomic<int> loopsLeft{0};

LRESULT CALLBACK countLoops(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_ENTERSIZEMOVE)
        ++loopsEntered;
    if (code == HC_ACTION && message->message == WM_EXITSIZEMOVE)
        ++loopsLeft;
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// One application frame: the events, then a clear and a swap.
void frame(hx::RenderWindow& window, int& frames)
{
    hx::Event event;
    while (window.pollEvent(event))
    {
    }
    window.clear(hx::Color(static_cast<std::uint8_t>(frames % 256), 64, 128));
    window.display();
    ++frames;
}

void expectLevelsBack(const char* what, const ProcessLevels& before, const ProcessLevels& after)
{
    hxtest::printLevels(what, before, after);
    EXPECT_LE(after.handles, before.handles + 16) << what;
    EXPECT_LE(after.privateBytes, before.privateBytes + 8ull * 1024 * 1024) << what;
    EXPECT_LE(after.gdiObjects, before.gdiObjects + 16) << what;
    EXPECT_LE(after.userObjects, before.userObjects + 16) << what;
    EXPECT_EQ(after.threadWindows, before.threadWindows) << what;
}

// Longer than the slowest run seen on a loaded machine many times over: the
// stress program's own time-out is 720 s.
constexpr auto dragWatchdog = 600s;

std::string loopProgress()
{
    return std::to_string(loopsEntered.load()) + " loops entered, " + std::to_string(loopsLeft.load()) +
           " left";
}

TEST(Stress, ThousandCaptionDragsLeaveNothingBehind)
{
    hxtest::Watchdog watchdog("caption drags", dragWatchdog, loopProgress);
    // Held throughout, so that each window costs only its own context.
    hx::Context keeper;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, countLoops, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    // NOTE: no maximise box. Under load a press can come within the double-click
    // time of the one before at the same spot, and a double click on the
    // caption of a window with a maximise box maximises it; every later drag
    // then misses.
    hx::RenderWindow window(hx::VideoMode(320, 120), "drags", hx::Style::TitleBar | hx::Style::CloseBox);
    window.setPosition({300, 300});
    int frames = 0;
    frame(window, frames);
    const HWND handle = window.getSystemHandle();
    const POINT caption = hxtest::captionPoint(handle);
    ASSERT_EQ(hxtest::hitTest(window.getSystemHandle(), caption), HTCAPTION);
    ASSERT_EQ(hxtest::hitTest(window.getSystemHandle(), {caption.x - 30, caption.y}), HTCAPTION);

    // Short drags there and back, so the window stays under the pointer.
    const auto drags = [&](int count) {
        const int first = loopsLeft;
        const int entered = loopsEntered;
        std::atomic<bool> done{false};
        std::thread input([&] {
            for (int i = 0; i < count; ++i)
            {
                // Two presses in one place would be a double click, which
                // maximises the window.
                // From where the window is now: should one drag of a loaded run
                // not come back exactly, the next still starts on the caption.
                const POINT now = hxtest::captionPoint(handle);
                const POINT from = {now.x - (i % 2) * 30, now.y};
                hxtest::pointerTo(from);
                std::this_thread::sleep_for(10ms);
                hxtest::leftButton(true);
                // NOTE: on a loaded machine the system may take a while to enter
                // the loop; the pointer moves only once it has, or the press and
                // its moves can be taken apart.
                for (int wait = 0; wait < 2000 && loopsEntered - entered <= i; ++wait)
                    std::this_thread::sleep_for(1ms);
                // Long enough for the application to draw inside each drag.
                std::this_thread::sleep_for(15ms);
                hxtest::pointerTo({from.x + 20, from.y + 10});
                std::this_thread::sleep_for(20ms);
                hxtest::pointerTo(from);
                std::this_thread::sleep_for(20ms);
                hxtest::leftButton(false);
                // The application answers each drag before the next begins.
                for (int wait = 0; wait < 200 && loopsLeft - first <= i; ++wait)
                    std::this_thread::sleep_for(1ms);
            }
            done = true;
        });
        const int framesBefore = frames;
        while (!done)
            frame(window, frames);
        input.join();
        for (int i = 0; i < 5; ++i)
            frame(window, frames);
        return frames - framesBefore;
    };

    drags(20);
    const ProcessLevels before = ProcessLevels::read();
    const int enteredBefore = loopsEntered;
    const auto start = std::chrono::steady_clock::now();
    const int framesDuringDrags = drags(1000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const ProcessLevels after = ProcessLevels::read();
    std::printf("[run] %d drags in %.1f s, %d frames presented\n", loopsEntered - enteredBefore, seconds,
                framesDuringDrags);
    EXPECT_EQ(loopsEntered - enteredBefore, 1000);
    EXPECT_EQ(loopsEntered, loopsLeft);
    // Each drag lasts about 45 ms: a loop held by it would draw once.
    EXPECT_GE(framesDuringDrags, 3000);
    expectLevelsBack("1000 caption drags", before, after);
    // There and back each time. Where one drag ends is checked exactly in the
    // window tests; here, on a loaded machine, the system may take a move and
    // the release apart now and then, so the window must only still be a
    // normal window of its size near where it began.
    std::printf("[run] window ends at (%d, %d), began at (300, 300)\n", window.getPosition().x,
                window.getPosition().y);
    EXPECT_FALSE(IsIconic(handle));
    EXPECT_FALSE(IsZoomed(handle));
    EXPECT_EQ(window.getSize().x, 320u);
    EXPECT_LE(std::abs(window.getPosition().x - 300), 100);
    EXPECT_LE(std::abs(window.getPosition().y - 300), 100);

    UnhookWindowsHookEx(hook);
}

TEST(Stress, WindowsClosedInsideTheirSuspendedDragLeaveNothingBehind)
{
    hxtest::Watchdog watchdog("closed drags", dragWatchdog, loopProgress);
    hx::Context keeper;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, countLoops, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    const auto round = [](int count) {
        int closedInside = 0;
        for (int i = 0; i < count; ++i)
        {
            hx::RenderWindow window(hx::VideoMode(120, 90), "closed in a drag");
            window.setPosition({300, 300});
            int frames = 0;
            frame(window, frames);
            const HWND handle = window.getSystemHandle();
            const POINT from = hxtest::captionPoint(handle);
            const int entered = loopsEntered;
            const int left = loopsLeft;
            hxtest::Drag input(from, {from.x + 60, from.y + 30}, 20ms, 300ms, 10);
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < 2s && !input.done)
            {
                frame(window, frames);
                // Inside the loop, which is suspended while this thread draws.
                if (loopsEntered > entered && loopsLeft == left && frames > 5)
                {
                    window.close();
                    ++closedInside;
                    break;
                }
            }
            EXPECT_FALSE(IsWindow(handle)) << i;
            input.join();
            hxtest::pumpMessages();
        }
        return closedInside;
    };

    round(3);
    const ProcessLevels before = ProcessLevels::read();
    const int closedInside = round(20);
    const ProcessLevels after = ProcessLevels::read();
    std::printf("[run] %d of 20 windows closed inside their drag\n", closedInside);
    EXPECT_EQ(closedInside, 20);
    expectLevelsBack("20 windows closed in a drag", before, after);
    // Every loop entered was left, none was abandoned on the fiber.
    EXPECT_EQ(loopsEntered, loopsLeft);
    EXPECT_FALSE(IsThreadAFiber());
    UnhookWindowsHookEx(hook);
}

} // namespace
