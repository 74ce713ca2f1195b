// The application's loop while the system runs a modal loop for a window (a
// drag of its caption or border, its system menu), driven with real input.
// Suite "ModalLoop".
#include "SyntheticInput.hpp"

#include <halvex/window/Event.hpp>
#include <halvex/window/Window.hpp>
#include <halvex/window/WindowStyle.hpp>

#include <windows.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// NOTE: GCC 12 takes the segment read inside GetCurrentFiber for an access out
// of bounds and warns at -O2 and above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
LPVOID currentFiber()
{
    return GetCurrentFiber();
}
#pragma GCC diagnostic pop

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the application's loop saw while the button was down.
struct LoopRecord
{
    int turns = 0;
    int frames = 0;
    double longestPollMs = 0;
    // The longest the loop was away, from before the press to after the
    // release, and in which part of the script it was.
    double longestHoldMs = 0;
    const char* longestHoldWhen = "";
    // A frame whose cleared colour did not read back: drawing failed.
    int badFrames = 0;
    std::vector<hx::Event> events;

    std::vector<hx::Event> resized() const
    {
        std::vector<hx::Event> result;
        for (const hx::Event& event : events)
            if (event.type == hx::Event::Resized)
                result.push_back(event);
        return result;
    }

    bool has(hx::Event::EventType type) const
    {
        return std::any_of(events.begin(), events.end(),
                           [type](const hx::Event& event) { return event.type == type; });
    }
};

// An application's frame: clear to a colour of the frame's own, check it, swap.
void drawFrame(hx::Window& window, LoopRecord& record)
{
    const unsigned int shade = static_cast<unsigned int>(record.frames % 200) + 20;
    glClearColor(static_cast<float>(shade) / 255.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    if (pixel[0] < shade - 1 || pixel[0] > shade + 1)
        ++record.badFrames;
    window.display();
    ++record.frames;
}

// Polls and draws until the input script has let go, then a little longer for
// what follows the release; turns, frames and the longest poll count only
// while the button is down. afterTurn may end the loop early.
template <typename AfterTurn>
LoopRecord runLoop(hx::Window& window, const hxtest::Drag& input, AfterTurn afterTurn)
{
    LoopRecord record;
    const auto start = Clock::now();
    Clock::time_point released{};
    while (window.isOpen() && millisecondsSince(start) < 8000)
    {
        const bool down = input.down;
        const auto pollStart = Clock::now();
        hx::Event event;
        while (window.pollEvent(event))
        {
            record.events.push_back(event);
            if (event.type == hx::Event::Resized)
            {
                // Already updated when the event is handed out.
                EXPECT_EQ(window.getSize().x, event.size.width);
                EXPECT_EQ(window.getSize().y, event.size.height);
            }
        }
        const double pollMs = millisecondsSince(pollStart);
        if (pollMs > record.longestHoldMs)
        {
            record.longestHoldMs = pollMs;
            record.longestHoldWhen = input.done ? "after the release"
                                     : down     ? "while down"
                                                : "around the press";
        }
        if (down && input.down)
        {
            ++record.turns;
            record.longestPollMs = std::max(record.longestPollMs, pollMs);
            drawFrame(window, record);
        }
        if (!afterTurn(record))
            break;
        if (input.done && released == Clock::time_point{})
            released = Clock::now();
        if (released != Clock::time_point{} && millisecondsSince(released) > 300)
            break;
        Sleep(1);
    }
    return record;
}

LoopRecord runLoop(hx::Window& window, const hxtest::Drag& input)
{
    return runLoop(window, input, [](const LoopRecord&) { return true; });
}

void report(const char* what, const LoopRecord& record)
{
    std::printf(
        "[run] %s: %d turns, %d frames, longest poll %.1f ms, longest hold %.1f ms (%s), %zu events\n", what,
        record.turns, record.frames, record.longestPollMs, record.longestHoldMs, record.longestHoldWhen,
        record.events.size());
    std::fflush(stdout);
}

// The longest the application's loop may be kept away, from the press to
// after the release, on a loaded machine: a pump's budget is 10 ms, and the
// modal loop hands control back between its steps once the application has
// waited 10 ms.
constexpr double holdBound = 50.0;

void expectLoopKeptTurning(const LoopRecord& record)
{
    // About 1 s with the button down: a frozen loop turns once at most.
    EXPECT_GE(record.turns, 30);
    EXPECT_GE(record.frames, 30);
    EXPECT_LE(record.longestHoldMs, holdBound) << record.longestHoldWhen;
    EXPECT_EQ(record.badFrames, 0);
}

// A window of the default style, where the drags below have room on the screen.
class TestWindow : public hx::Window
{
public:
    TestWindow() : hx::Window(hx::VideoMode(240, 160), "modal loop test")
    {
        setPosition({200, 200});
        const auto start = Clock::now();
        hx::Event event;
        while (pollEvent(event))
        {
        }
        firstPollMs = millisecondsSince(start);
        std::printf("[run] first poll of a new window: %.1f ms\n", firstPollMs);
    }

    double firstPollMs = 0;
};

struct DragCase
{
    const char* name;
    bool border;
    bool liveResize;
};

TEST(ModalLoop, DragsOfTheCaptionAndTheBorderKeepTheLoopTurning)
{
    for (const DragCase& drag : {DragCase{"caption", false, false}, DragCase{"border", true, false},
                                 DragCase{"border, live resizing", true, true}})
    {
        SCOPED_TRACE(drag.name);
        TestWindow window;
        EXPECT_LE(window.firstPollMs, holdBound);
        window.setLiveResize(drag.liveResize);
        const HWND handle = window.getSystemHandle();
        const hx::Vector2<int> position = window.getPosition();
        const hx::Vector2<unsigned int> size = window.getSize();
        const POINT from = drag.border ? hxtest::bottomRightPoint(handle) : hxtest::captionPoint(handle);
        ASSERT_EQ(hxtest::hitTest(handle, from), drag.border ? HTBOTTOMRIGHT : HTCAPTION);

        const POINT to = {from.x + 120, from.y + 80};
        hxtest::Drag input(from, to, 50ms, 1000ms);
        const LoopRecord record = runLoop(window, input);
        report(drag.name, record);
        expectLoopKeptTurning(record);

        // Where it was dragged; the system may lag behind the pointer by its
        // drag threshold.
        const hx::Vector2<int> endPosition = window.getPosition();
        const int slackX = GetSystemMetrics(SM_CXDRAG);
        const int slackY = GetSystemMetrics(SM_CYDRAG);
        if (drag.border)
        {
            EXPECT_EQ(endPosition.x, position.x);
            EXPECT_EQ(endPosition.y, position.y);
            EXPECT_NEAR(static_cast<int>(window.getSize().x), static_cast<int>(size.x) + 120, slackX);
            EXPECT_NEAR(static_cast<int>(window.getSize().y), static_cast<int>(size.y) + 80, slackY);
            // Without live resizing one Resized, after the drag, with the
            // final size; with it, one for each step, the last with that size.
            const std::vector<hx::Event> resized = record.resized();
            if (drag.liveResize)
                ASSERT_GE(resized.size(), 5u);
            else
                ASSERT_EQ(resized.size(), 1u);
            EXPECT_EQ(resized.back().size.width, window.getSize().x);
            EXPECT_EQ(resized.back().size.height, window.getSize().y);
        }
        else
        {
            EXPECT_NEAR(endPosition.x, position.x + 120, slackX);
            EXPECT_NEAR(endPosition.y, position.y + 80, slackY);
            EXPECT_EQ(window.getSize().x, size.x);
            EXPECT_FALSE(record.has(hx::Event::Resized));
        }
        // The drag's own button messages belong to the system's loop.
        EXPECT_FALSE(record.has(hx::Event::MouseButtonPressed));
    }
}

TEST(ModalLoop, LiveResizingReportsEveryStepOfABorderDragThroughWaitEvent)
{
    TestWindow window;
    window.setLiveResize(true);
    const HWND handle = window.getSystemHandle();
    const POINT from = hxtest::bottomRightPoint(handle);
    // The Closed event posted after the drag ends the wait.
    hxtest::Drag input(from, {from.x + 150, from.y + 100}, 50ms, 1000ms, 20, handle);

    // waitEvent blocks until an event arrives: during the drag, every step.
    std::vector<hx::Event> resized;
    const auto start = Clock::now();
    hx::Event event;
    while (millisecondsSince(start) < 8000 && window.waitEvent(event) && event.type != hx::Event::Closed)
    {
        if (event.type != hx::Event::Resized)
            continue;
        EXPECT_EQ(window.getSize().x, event.size.width);
        resized.push_back(event);
    }

    std::printf("[run] live resizing: %zu Resized events\n", resized.size());
    ASSERT_GE(resized.size(), 5u);
    for (std::size_t i = 1; i < resized.size(); ++i)
    {
        EXPECT_GT(resized[i].size.width, resized[i - 1].size.width) << i;
        EXPECT_GT(resized[i].size.height, resized[i - 1].size.height) << i;
    }
    EXPECT_EQ(resized.back().size.width, window.getSize().x);
}

TEST(ModalLoop, ACaptionPressHeldStillHoldsNothingAndTheCloseBoxStillCloses)
{
    TestWindow window;
    const HWND handle = window.getSystemHandle();
    const hx::Vector2<int> position = window.getPosition();
    const POINT caption = hxtest::captionPoint(handle);
    {
        hxtest::Drag input(caption, caption, 500ms, 0ms, 1);
        const LoopRecord record = runLoop(window, input);
        report("still press", record);
        // 500 ms: at least half the turns a 1 s drag must make.
        EXPECT_GE(record.turns, 15);
        EXPECT_LE(record.longestHoldMs, holdBound) << record.longestHoldWhen;
        EXPECT_FALSE(record.has(hx::Event::MouseButtonPressed));
        EXPECT_FALSE(record.has(hx::Event::MouseButtonReleased));
    }
    EXPECT_EQ(window.getPosition().x, position.x);
    EXPECT_EQ(window.getPosition().y, position.y);

    const POINT closeBox = hxtest::closeBoxPoint(handle);
    ASSERT_GE(closeBox.x, 0);
    hxtest::Drag click(closeBox, closeBox, 50ms, 0ms, 1);
    const LoopRecord record = runLoop(window, click);
    EXPECT_TRUE(record.has(hx::Event::Closed));
    // Closing stays the application's decision.
    EXPECT_TRUE(window.isOpen());
}

// Sees the system menu's loop come and go.
int menuLoopsEntered = 0;
int menuLoopsLeft = 0;

LRESULT CALLBACK watchMenuLoops(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_ENTERMENULOOP)
        ++menuLoopsEntered;
    if (code == HC_ACTION && message->message == WM_EXITMENULOOP)
        ++menuLoopsLeft;
    return CallNextHookEx(NULL, code, wParam, lParam);
}

TEST(ModalLoop, TheSystemMenuOpenedWithAltSpaceAndClosedWithEscapeHoldsNothing)
{
    TestWindow window;
    SetForegroundWindow(window.getSystemHandle());
    menuLoopsEntered = menuLoopsLeft = 0;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watchMenuLoops, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    hxtest::keyboardKey(VK_MENU, true);
    hxtest::keyboardKey(VK_SPACE, true);
    hxtest::keyboardKey(VK_SPACE, false);
    hxtest::keyboardKey(VK_MENU, false);

    int turns = 0;
    int turnsInMenu = 0;
    double longestHoldMs = 0;
    const char* longestHoldWhen = "";
    bool escapeSent = false;
    int escapes = 0;
    bool wasOpen = false;
    std::vector<hx::Event> events;
    const auto start = Clock::now();
    Clock::time_point closed{};
    while (millisecondsSince(start) < 5000 &&
           (closed == Clock::time_point{} || millisecondsSince(closed) < 300))
    {
        const bool menuWasOpen = menuLoopsEntered > menuLoopsLeft;
        const auto pollStart = Clock::now();
        hx::Event event;
        while (window.pollEvent(event))
            events.push_back(event);
        const double pollMs = millisecondsSince(pollStart);
        ++turns;
        if (pollMs > longestHoldMs)
        {
            longestHoldMs = pollMs;
            longestHoldWhen = escapeSent ? "closing" : menuWasOpen ? "open" : "opening";
        }
        if (menuWasOpen)
        {
            wasOpen = true;
            ++turnsInMenu;
            // Open for a while, then closed the way a user closes it: Escape
            // closes the menu and a second one leaves the menu mode.
            if (escapes < 3 && millisecondsSince(start) > 700 + 200 * escapes)
            {
                hxtest::keyboardKey(VK_ESCAPE, true);
                hxtest::keyboardKey(VK_ESCAPE, false);
                escapeSent = true;
                ++escapes;
            }
        }
        if (escapeSent && closed == Clock::time_point{} && menuLoopsLeft > 0)
            closed = Clock::now();
        Sleep(1);
    }
    UnhookWindowsHookEx(hook);

    // The menu took the releases of Alt and Space: they are reported when it
    // closes, so that no key stays down for the application.
    int altReleased = 0;
    int spaceReleased = 0;
    for (const hx::Event& event : events)
    {
        if (event.type != hx::Event::KeyReleased)
            continue;
        altReleased += event.key.code == hx::Keyboard::LeftAlt;
        spaceReleased += event.key.code == hx::Keyboard::Space;
    }

    std::printf(
        "[run] system menu: %d turns, %d with the menu open, longest hold %.1f ms (%s); Alt released %d, "
        "Space released %d\n",
        turns, turnsInMenu, longestHoldMs, longestHoldWhen, altReleased, spaceReleased);
    EXPECT_EQ(menuLoopsEntered, 1);
    EXPECT_TRUE(wasOpen);
    EXPECT_GE(turnsInMenu, 20);
    EXPECT_LE(longestHoldMs, holdBound) << longestHoldWhen;
    EXPECT_EQ(menuLoopsLeft, 1);
    EXPECT_EQ(altReleased, 1);
    EXPECT_EQ(spaceReleased, 1);
}

TEST(ModalLoop, AWindowClosedInsideASuspendedDragGoesCleanly)
{
    ASSERT_FALSE(IsThreadAFiber());
    HWND handle = NULL;
    {
        TestWindow window;
        handle = window.getSystemHandle();
        const POINT from = hxtest::captionPoint(handle);
        hxtest::Drag input(from, {from.x + 100, from.y + 50}, 50ms, 600ms);
        int turnsAtClose = 0;
        runLoop(window, input, [&](const LoopRecord& record) {
            if (record.turns < 10)
                return true;
            turnsAtClose = record.turns;
            window.close();
            return false;
        });
        EXPECT_EQ(turnsAtClose, 10);
        EXPECT_FALSE(window.isOpen());
        EXPECT_FALSE(IsWindow(handle));
        // The last window took the fiber with it and gave the thread back.
        EXPECT_FALSE(IsThreadAFiber());
    }

    // The rest of the press reaches a new window; it must not be stuck.
    TestWindow next;
    const hx::Vector2<int> position = next.getPosition();
    const POINT from = hxtest::captionPoint(next.getSystemHandle());
    hxtest::Drag input(from, {from.x + 60, from.y + 40}, 50ms, 500ms, 20);
    const LoopRecord record = runLoop(next, input);
    EXPECT_GE(record.turns, 10);
    EXPECT_NEAR(next.getPosition().x, position.x + 60, GetSystemMetrics(SM_CXDRAG));
}

TEST(ModalLoop, AThreadThatIsAlreadyAFiberStaysOne)
{
    LPVOID own = ConvertThreadToFiber(nullptr);
    ASSERT_NE(own, nullptr);
    {
        TestWindow window;
        const POINT from = hxtest::captionPoint(window.getSystemHandle());
        hxtest::Drag input(from, {from.x + 40, from.y + 40}, 50ms, 500ms, 20);
        const LoopRecord record = runLoop(window, input);
        EXPECT_GE(record.turns, 10);
        EXPECT_EQ(currentFiber(), own);
    }
    EXPECT_TRUE(IsThreadAFiber());
    EXPECT_EQ(currentFiber(), own);
    EXPECT_TRUE(ConvertFiberToThread());
}

} // namespace
