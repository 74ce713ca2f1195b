/*
 * Exercises the window layer twice over: the event queue behind popEvent, and the Win32 windows
 * the library creates or adopts. Queue tests use subclasses that count or time processEvents.
 * Win32 tests mostly send messages straight to a window's procedure, then read the queue back as
 * strings through takeEvents or look at the native window with system calls. Window class
 * registration is process-wide state that several tests probe, so a library window left alive by
 * one test would make others fail. Hooks and host procedures report through globals, because the
 * system calls them without any context argument.
 */
#include "WindowFixture.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/system/String.hpp>
#include <halvex/window/ContextSettings.hpp>

#include "NullWindowImpl.hpp"
#include "stress/StressSupport.hpp"
#include "system/win32/Win32Error.hpp"
#include "window/WindowImpl.hpp"
#include "window/win32/WindowImplWin32.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using hxtest::CreatedWindow;
using hxtest::ErrCapture;
using hxtest::keyFlags;
using hxtest::takeEvents;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// A platform window with no platform: it counts its polls and, from a chosen
// poll on, answers one with an event.
class CountingWindow : public hxtest::NullWindowImpl
{
public:
    int polls = 0;
    // Compared after polls has been incremented, so polls number from 1 and -1 matches none.
    int answerOnPoll = -1;

    using WindowImpl::inputText;

protected:
    // popEvent gets here once its queue is empty. Focus is the simplest event the base can be told
    // to queue; it comes out as GainedFocus.
    void processEvents() override
    {
        ++polls;
        // Equality means a single poll answers: with 4, polls 1 to 3 and 5 onwards add nothing.
        if (polls == answerOnPoll)
            inputFocus(true);
    }
};

// Zeroes the whole event before setting the two fields, so a test can use the result as a known
// pattern that a failed pop must leave intact.
hx::Event textEvent(unsigned int codePoint)
{
    hx::Event event{};
    event.type = hx::Event::TextEntered;
    event.text.codePoint = codePoint;
    return event;
}

// The poll counter separates the two paths: a pop that finds an event leaves it unchanged, a pop
// that finds none raises it by one.
TEST(WindowImplQueue, NonBlockingPopPollsOnlyAnEmptyQueueAndLeavesTheEventAlone)
{
    CountingWindow window;
    // A recognisable value, so that any write by the failing pop below would show.
    hx::Event event = textEvent(0x1234);
    EXPECT_FALSE(window.popEvent(event, false));
    EXPECT_EQ(window.polls, 1);
    EXPECT_EQ(event.type, hx::Event::TextEntered);
    EXPECT_EQ(event.text.codePoint, 0x1234u);

    // Three events enter without processEvents running, so the count stays at the 1 left by the
    // first pop.
    for (unsigned int c : {1u, 2u, 3u})
        window.inputText(c);
    for (unsigned int c : {1u, 2u, 3u})
    {
        ASSERT_TRUE(window.popEvent(event, false));
        EXPECT_EQ(event.text.codePoint, c);
    }
    EXPECT_EQ(window.polls, 1); // the queue answered without polling
    // The queue is empty again, so this pop has to poll and the count goes to 2.
    EXPECT_FALSE(window.popEvent(event, false));
    EXPECT_EQ(window.polls, 2);
}

// Measures the wait from outside: the number of polls is fixed by answerOnPoll, so the elapsed
// time tells how many sleeps lay between them.
TEST(WindowImplQueue, BlockingPopSleepsBetweenPollsUntilOneAnswers)
{
    CountingWindow window;
    window.answerOnPoll = 4;
    hx::Event event = textEvent(0);
    hx::Clock clock;
    ASSERT_TRUE(window.popEvent(event, true));
    const hx::Time waited = clock.getElapsedTime();
    EXPECT_EQ(event.type, hx::Event::GainedFocus);
    EXPECT_EQ(window.polls, 4);
    // Three sleeps of 10 ms between the four polls.
    EXPECT_GE(waited, hx::milliseconds(29));
    // Deliberately loose: it only rules out a wait that hangs on long after the answer, not a slow
    // machine.
    EXPECT_LT(waited, hx::milliseconds(1000));

    // An answer on the first poll needs no sleep at all. One poll itself can
    // take milliseconds under Wine when the machine is busy (its joystick
    // cache reads the clock, a server round trip there), so the bound is a
    // poll's own measured cost plus less than one 10 ms sleep.
    window.answerOnPoll = -1;
    hx::Time pollCost;
    // With no poll answering, each non-blocking pop costs one poll and no sleep. The slowest of
    // the three becomes the allowance for the timed call below.
    for (int i = 0; i < 3; ++i)
    {
        clock.restart();
        window.popEvent(event, false);
        pollCost = std::max(pollCost, clock.getElapsedTime());
    }
    // The counter stands at 7 by now, 4 from the wait and 3 from the measurement. Without this
    // reset the next poll would be number 8, would not match 1, and the blocking pop would have
    // nothing to end it.
    window.polls = 0;
    window.answerOnPoll = 1;
    clock.restart();
    ASSERT_TRUE(window.popEvent(event, true));
    EXPECT_EQ(window.polls, 1);
    EXPECT_LT(clock.getElapsedTime(), pollCost + hx::milliseconds(9));
}

// Uses SendMessageW, which runs the window procedure directly on this thread, so the events pile
// up in the library's queue without any pump.
TEST(WindowImplQueue, EventsWaitInPushOrderWhileNobodyPolls)
{
    CreatedWindow window;
    const int count = 5000;
    // The characters run from 0x100 to 0x1487, well short of the surrogate range, so each message
    // stands for one whole code point and its value tells its place in the order.
    for (int i = 0; i < count; ++i)
        SendMessageW(window.hwnd(), WM_CHAR, static_cast<WPARAM>(0x100 + i), keyFlags(0));

    hx::Event event;
    for (int i = 0; i < count; ++i)
    {
        ASSERT_TRUE(window->popEvent(event, false)) << i;
        ASSERT_EQ(event.type, hx::Event::TextEntered);
        ASSERT_EQ(event.text.codePoint, static_cast<unsigned int>(0x100 + i));
    }
    // QuietWindow does not pump by default, so nothing from the shared display can slip in and
    // make this pop succeed.
    EXPECT_FALSE(window->popEvent(event, false));
}

// The only queue test of a blocking wait on a real message queue: the message is posted from
// another thread while this one is already inside popEvent.
TEST(WindowImplQueue, BlockingPopOfACreatedWindowPumpsUntilAMessageArrives)
{
    CreatedWindow window;
    window->pumping = true;
    // Creating and showing the window can queue events of its own; they are taken out before the
    // clock starts.
    takeEvents(*window);
    const HWND h = window.hwnd();
    std::thread poster([h] {
        // The delay gives the main thread time to enter its wait, so that the message arrives
        // during it and not before.
        Sleep(60);
        PostMessageW(h, WM_CHAR, 'x', 1);
    });

    hx::Clock clock;
    hx::Event event;
    bool got = false;
    // Skip whatever the shared display delivers meanwhile (focus, pointer).
    while (!got && clock.getElapsedTime() < hx::seconds(5))
    {
        // Any event ends a blocking pop, so an unrelated one only sends the loop round again. The
        // five-second limit is checked between pops.
        ASSERT_TRUE(window->popEvent(event, true));
        got = event.type == hx::Event::TextEntered;
    }
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(event.text.codePoint, static_cast<unsigned int>('x'));
    // Below the 60 ms of the poster's sleep, because that sleep may begin slightly before the
    // clock does and system timers are coarse.
    EXPECT_GE(clock.getElapsedTime(), hx::milliseconds(50));
}

// A created window that times each of its pumps.
class TimedPumpWindow : public hx::priv::WindowImplWin32
{
public:
    // Small and frameless, since only its message traffic matters here.
    TimedPumpWindow()
        : WindowImplWin32(hx::VideoMode(64, 48), "timed", hx::Style::None, hx::ContextSettings())
    {
    }

    // Both figures accumulate from construction on, so a test must reset them after its first
    // drain.
    int pumps = 0;
    hx::Time longestPump;

protected:
    // Wraps the real pump without changing it. popEvent calls this when the queue is empty, so one
    // call is one pump.
    void processEvents() override
    {
        hx::Clock clock;
        WindowImplWin32::processEvents();
        longestPump = std::max(longestPump, clock.getElapsedTime());
        ++pumps;
    }
};

// Fills the thread's message queue first and only then starts to drain, so the first pump faces
// the whole flood. The longest pump is then compared with the time of the complete drain.
TEST(WindowImplQueue, OnePumpTakesOnlyPartOfAFloodAndKeepsItsOrder)
{
    TimedPumpWindow window;
    takeEvents(window);
    // Far more than one pump may take, by count and by time (about 0.1 ms each
    // to dispatch here, when the machine is busy).
    const unsigned int count = 6000;
    // 6000 stays below the 10000 messages Windows lets a thread's queue hold by default, so no
    // post may be refused.
    for (unsigned int i = 0; i < count; ++i)
        ASSERT_TRUE(PostMessageW(window.getSystemHandle(), WM_CHAR, 0x100 + i, 1));

    // The drain before the flood has already pumped; its figures must not count.
    window.pumps = 0;
    window.longestPump = hx::Time::Zero;
    hx::Clock clock;
    hx::Event event;
    unsigned int taken = 0;
    unsigned int outOfOrder = 0;
    // Whatever the shared display sends meanwhile (focus, pointer) is skipped.
    // The clock is read seldom: each reading costs about a dispatch here.
    for (unsigned int round = 0; taken < count && (round % 256 || clock.getElapsedTime() < hx::seconds(30));
         ++round)
    {
        // The type is looked at only after a successful pop, since a failed one leaves the event
        // as it was. Skipping still advances round, which keeps the time limit working when no
        // event comes.
        if (!window.popEvent(event, false) || event.type != hx::Event::TextEntered)
            continue;
        // The expected character follows from the number taken so far. If 0x105 were lost, 0x106
        // would arrive with taken at 5 and count as out of order, and so would those after it.
        if (event.text.codePoint != 0x100 + taken)
            ++outOfOrder;
        ++taken;
    }
    const hx::Time all = clock.getElapsedTime();
    std::printf("[run] flood of %u: %d pumps, longest %lld us, all %lld us\n", count, window.pumps,
                static_cast<long long>(window.longestPump.asMicroseconds()),
                static_cast<long long>(all.asMicroseconds()));

    EXPECT_EQ(taken, count);
    EXPECT_EQ(outOfOrder, 0u);
    // Before the bound, one pump took the whole flood: the drain then lasted
    // hardly longer than that pump. A bounded pump takes a sixth of it at most.
    EXPECT_LT(window.longestPump.asMicroseconds(), all.asMicroseconds() / 3);
}

// Asks the system by name whether the library's class is registered for this module. Only the
// return value matters; the filled structure is dropped.
bool classRegistered()
{
    WNDCLASSW info;
    return GetClassInfoW(GetModuleHandleW(NULL), L"HALVEX_Window", &info) != 0;
}

// Walks the registration through its edge cases: overlapping windows, the last one going, and an
// adopted window beside a created one.
TEST(WindowImplWin32, ClassLivesFromTheFirstToTheLastCreatedWindow)
{
    // Needs a process with no library-created window left over from an earlier test.
    ASSERT_FALSE(classRegistered());
    // Held by pointer so that it can be destroyed while the second window still lives.
    auto first = std::make_unique<CreatedWindow>();
    EXPECT_TRUE(classRegistered());
    {
        CreatedWindow second;
        // The window that caused the registration goes first. The class must stay for the second
        // one, so it cannot be tied to its creator.
        first.reset();
        EXPECT_TRUE(classRegistered());
    }
    EXPECT_FALSE(classRegistered());

    // An adopted window neither needs nor keeps the class.
    HWND native = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(native, nullptr);
    {
        std::unique_ptr<hx::priv::WindowImpl> adopted(hx::priv::WindowImpl::create(native));
        EXPECT_FALSE(classRegistered());
        // Registers the class anew next to the adopted window. It is destroyed before the adopter,
        // and the class must be gone after both.
        CreatedWindow third;
        EXPECT_TRUE(classRegistered());
    }
    EXPECT_FALSE(classRegistered());
    DestroyWindow(native);
}

// Each thread holds one window at a time, so the number of live windows keeps falling to zero and
// rising again while the other thread may be halfway through a creation.
TEST(WindowImplWin32, ThreadsCreatingAndDestroyingWindowsAtOnceAllGetThem)
{
    hxtest::Watchdog watchdog("window churn", 60s);
    std::atomic<int> failed{0};
    // Each thread's last window going must never take the class from the other.
    const auto churn = [&failed] {
        for (int i = 0; i < 200; ++i)
        {
            // Created and destroyed within one iteration on the same thread, as Windows lets only
            // the creating thread destroy a window.
            std::unique_ptr<hx::priv::WindowImpl> window(hx::priv::WindowImpl::create(
                hx::VideoMode(40, 30), "churn", hx::Style::None, hx::ContextSettings()));
            if (!window->getSystemHandle())
                ++failed;
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    first.join();
    second.join();
    EXPECT_EQ(failed, 0) << "of 400 creations";
    EXPECT_FALSE(classRegistered());
}

// Bits in expected must all be set and bits in absent all clear. A bit named in neither is not
// checked.
struct StyleCase
{
    unsigned int style;
    DWORD expected;
    DWORD absent;
};

// Checks each style combination against the native style bits, the client size and the position on
// the primary screen.
TEST(WindowImplWin32, CreatedWindowsHaveTheirStyleClientSizeAndCentredPlace)
{
    const DWORD caption = WS_CAPTION | WS_MINIMIZEBOX;
    const DWORD resize = WS_THICKFRAME | WS_MAXIMIZEBOX;
    const StyleCase cases[] = {
        {hx::Style::None, WS_POPUP | WS_VISIBLE, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU},
        {hx::Style::TitleBar, caption | WS_VISIBLE, WS_POPUP | WS_THICKFRAME | WS_SYSMENU},
        {hx::Style::TitleBar | hx::Style::Resizable, caption | resize, WS_POPUP | WS_SYSMENU},
        {hx::Style::TitleBar | hx::Style::CloseBox, caption | WS_SYSMENU, WS_POPUP | WS_THICKFRAME},
        {hx::Style::Default, caption | resize | WS_SYSMENU, WS_POPUP},
    };
    HDC screen = GetDC(NULL);
    const int screenWidth = GetDeviceCaps(screen, HORZRES);
    const int screenHeight = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(NULL, screen);

    for (const StyleCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        std::unique_ptr<hx::priv::WindowImpl> window(
            hx::priv::WindowImpl::create(hx::VideoMode(301, 203), "styled", c.style, hx::ContextSettings()));
        const HWND h = window->getSystemHandle();
        ASSERT_NE(h, nullptr);

        wchar_t name[64] = {};
        GetClassNameW(h, name, 64);
        EXPECT_STREQ(name, L"HALVEX_Window");
        const DWORD style = static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE));
        // Compared with the full mask, not with zero: WS_CAPTION is two bits, and a window with
        // only WS_BORDER would pass a mere non-zero test.
        EXPECT_EQ(style & c.expected, c.expected);
        EXPECT_EQ(style & c.absent, 0u);

        // The requested size is that of the client area, so it must come out the same whether or
        // not the style adds a frame.
        EXPECT_EQ(window->getSize().x, 301u);
        EXPECT_EQ(window->getSize().y, 203u);
        // Centring uses the requested client size, without the frame: on a screen 1920 wide, (1920
        // - 301) / 2 gives 809 for each style.
        EXPECT_EQ(window->getPosition().x, (screenWidth - 301) / 2);
        EXPECT_EQ(window->getPosition().y, (screenHeight - 203) / 2);
    }
}

TEST(WindowImplWin32, WindowOperationsActOnTheNativeWindow)
{
    CreatedWindow window;
    const HWND h = window.hwnd();

    window->setTitle(hx::String(L"T\u00eftle \u20ac"));
    wchar_t title[32] = {};
    GetWindowTextW(h, title, 32);
    EXPECT_STREQ(title, L"T\u00eftle \u20ac");

    // Beyond U+FFFF the title must carry surrogate pairs, built from code points
    // or passed through from wide text.
    const unsigned int astral[] = {'a', 0x1F600, 'b', 0x20000, 0};
    // One text is built from a zero-terminated array of code points, the other from a wide literal
    // that already holds surrogate pairs. Both must give the same title.
    for (const hx::String& text : {hx::String(astral), hx::String(L"a\U0001F600b\U00020000")})
    {
        window->setTitle(text);
        wchar_t read[32] = {};
        // Counted in UTF-16 units: 1 for a, 2 for U+1F600, 1 for b, 2 for U+20000.
        EXPECT_EQ(GetWindowTextW(h, read, 32), 6);
        // The literal is split because a hex escape takes every hex digit that follows: \xDE00b
        // would be read as one longer number.
        EXPECT_STREQ(read, L"a\xD83D\xDE00"
                           L"b\xD840\xDC00");
    }

    // A negative coordinate is legal and must survive the round trip. The position is that of the
    // outer rectangle, frame included.
    window->setPosition({-20, 35});
    RECT outer;
    GetWindowRect(h, &outer);
    EXPECT_EQ(outer.left, -20);
    EXPECT_EQ(outer.top, 35);
    EXPECT_EQ(window->getPosition().x, -20);

    // The window has a frame, so the outer rectangle must grow beyond 123 by 45 for the client
    // area to match. A client rectangle starts at 0,0, which makes right and bottom its size.
    window->setSize({123, 45});
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 123);
    EXPECT_EQ(client.bottom, 45);

    window->setVisible(false);
    EXPECT_FALSE(IsWindowVisible(h));
    window->setVisible(true);
    EXPECT_TRUE(IsWindowVisible(h));
}

// Sets an icon from RGBA bytes, then reads the colour bitmap back from the handle the window
// reports.
TEST(WindowImplWin32, IconIsHandedToTheWindowInTheSystemsByteOrder)
{
    CreatedWindow window;
    // Two pixels: opaque red, half-transparent blue.
    const unsigned char rgba[] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80};
    {
        ErrCapture errors;
        window->setIcon(2, 1, rgba);
        EXPECT_EQ(errors.text(), "");
    }
    const HICON icon = reinterpret_cast<HICON>(SendMessageW(window.hwnd(), WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(icon, nullptr);
    // One icon handle serves both sizes.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window.hwnd(), WM_GETICON, ICON_SMALL, 0)), icon);

    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = 2;
    // A negative height asks for rows from the top down.
    format.bmiHeader.biHeight = -1;
    format.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel is stored as blue, green, red, alpha, so two pixels fill the 8 bytes of
    // bgra exactly.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    unsigned char bgra[8] = {};
    HDC dc = GetDC(NULL);
    EXPECT_EQ(GetDIBits(dc, info.hbmColor, 0, 1, bgra, &format, DIB_RGB_COLORS), 1);
    ReleaseDC(NULL, dc);
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Red and blue change places: FF 00 00 FF becomes 00 00 FF FF, and 00 00 FF 80 becomes FF 00
    // 00 80. The half-transparent blue stays FF, so colour is not multiplied by alpha.
    const unsigned char expected[] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80};
    EXPECT_EQ(std::memcmp(bgra, expected, sizeof(expected)), 0);

    // A request that cannot make an icon says so and leaves the window without one.
    ErrCapture errors;
    window->setIcon(0, 0, nullptr);
    EXPECT_EQ(errors.text(), "Failed to set the window's icon\n");
    // The failed request also takes away the icon set earlier, not just its own.
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_GETICON, ICON_BIG, 0), 0);
}

HWND iconWatched = nullptr;
// Stays -1 if the hook does not see the destruction; otherwise 0 for a missing or dead icon and 1
// for a valid one.
int iconValidAtDestroy = -1;

// A WH_CALLWNDPROC hook runs before the window procedure receives the message, so this sees the
// icon as it stands when WM_DESTROY arrives.
LRESULT CALLBACK checkIconAtDestroy(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_DESTROY && call->hwnd == iconWatched)
    {
        // This send passes through the hook as well, but as WM_GETICON it fails the test above and
        // the hook does not recurse.
        const auto icon = reinterpret_cast<HICON>(SendMessageW(call->hwnd, WM_GETICON, ICON_BIG, 0));
        ICONINFO info = {};
        // A handle alone proves nothing, as the window could still report an icon already
        // destroyed; GetIconInfo fails on such a handle.
        iconValidAtDestroy = icon && GetIconInfo(icon, &info);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

TEST(WindowImplWin32, WindowHoldsAValidIconUntilItIsDestroyed)
{
    CreatedWindow window;
    const unsigned char rgba[] = {0xFF, 0x00, 0x00, 0xFF};
    window->setIcon(1, 1, rgba);
    iconWatched = window.hwnd();
    // Limited to this thread, which needs no module handle for a procedure inside the process.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, checkIconAtDestroy, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // Destroys the window while the hook is still in place, instead of at the end of the test.
    window.reset();
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(iconValidAtDestroy, 1);
}

// A listed mode must give a borderless window over the whole screen; an unlisted one must be
// reported and fall back to an ordinary window.
TEST(WindowImplWin32, FullscreenTakesAListedModeAndRefusesOthers)
{
    const hx::VideoMode desktop = hx::VideoMode::getDesktopMode();
    ASSERT_TRUE(desktop.isValid());
    {
        ErrCapture errors;
        CreatedWindow window(desktop, hx::Style::Fullscreen);
        EXPECT_EQ(errors.text(), "");
        const DWORD style = static_cast<DWORD>(GetWindowLongW(window.hwnd(), GWL_STYLE));
        const DWORD popup = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        EXPECT_EQ(style & popup, popup);
        // This extended style puts a top-level window on the taskbar.
        EXPECT_NE(GetWindowLongW(window.hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
        RECT outer;
        GetWindowRect(window.hwnd(), &outer);
        EXPECT_EQ(outer.left, 0);
        EXPECT_EQ(outer.top, 0);
        EXPECT_EQ(outer.right, static_cast<LONG>(desktop.width));
        EXPECT_EQ(outer.bottom, static_cast<LONG>(desktop.height));
    }

    // On a 1920 by 1080 desktop this asks for 961 by 541. The assertion below makes sure that the
    // system really does not list it.
    const hx::VideoMode unlisted(desktop.width / 2 + 1, desktop.height / 2 + 1, desktop.bitsPerPixel);
    ASSERT_FALSE(unlisted.isValid());
    ErrCapture errors;
    CreatedWindow window(unlisted, hx::Style::Fullscreen);
    EXPECT_EQ(errors.text(), "Failed to change display mode for fullscreen\n");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window.hwnd(), GWL_STYLE)) & WS_POPUP, 0u);
    // The refused request must leave the display mode as it was.
    EXPECT_EQ(hx::VideoMode::getDesktopMode(), desktop);
}

// A non-zero answer to HCBT_CREATEWND makes the system abandon the creation, and CreateWindowExW
// returns null.
LRESULT CALLBACK refuseCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
        return 1;
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// Forces the failure with a hook, then requires one line of error text and an object whose
// operations still return without a native window.
TEST(WindowImplWin32, FailedCreationIsReportedAndLeavesAHarmlessWindow)
{
    HHOOK hook = SetWindowsHookExW(WH_CBT, refuseCreation, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    ErrCapture errors;
    std::unique_ptr<hx::priv::WindowImpl> window(hx::priv::WindowImpl::create(
        hx::VideoMode::getDesktopMode(), "refused", hx::Style::Fullscreen, hx::ContextSettings()));
    // Removed before any check can leave the test, so that later tests can create windows again.
    UnhookWindowsHookEx(hook);

    const std::string prefix = "Failed to create the window: ";
    const std::string text = errors.text();
    EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    // The extra 1 is the closing line break, so the text must hold something between the prefix
    // and that break.
    EXPECT_GT(text.size(), prefix.size() + 1) << "the system's text follows";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;

    EXPECT_EQ(window->getSystemHandle(), nullptr);
    EXPECT_EQ(window->getSize().x, 0u);
    EXPECT_FALSE(window->hasFocus());
    window->setSize({10, 10});
    window->setTitle("still nothing");
    hx::Event event;
    EXPECT_FALSE(window->popEvent(event, false));
    window.reset();
    // A failed creation must not keep the class registered either.
    EXPECT_FALSE(classRegistered());
}

// System messages come with a trailing line break and sometimes a space before it; both must be
// trimmed for the text to end a line cleanly.
TEST(Win32Error, SystemTextEndsAMessageWithoutItsLineBreak)
{
    // A code the system has a text for, and one it has none for.
    const std::string denied = hx::priv::getErrorString(ERROR_ACCESS_DENIED).toAnsiString();
    EXPECT_FALSE(denied.empty());
    EXPECT_EQ(denied.find_first_of("\r\n"), std::string::npos) << denied;
    EXPECT_NE(denied.back(), ' ');
    EXPECT_EQ(hx::priv::getErrorString(0x2FFFFFFF).toAnsiString(), "Unknown error.");

    // The one writer of such messages: prefix, the text in UTF-8, one line.
    const std::basic_string<unsigned char> utf8 = hx::priv::getErrorString(ERROR_ACCESS_DENIED).toUtf8();
    ErrCapture errors;
    hx::priv::writeWin32Error("Failed to do it: ", ERROR_ACCESS_DENIED);
    // The expected text is fetched from the system, not spelled out, since it depends on the
    // system's language.
    EXPECT_EQ(errors.text(), "Failed to do it: " + std::string(utf8.begin(), utf8.end()) + "\n");
}

// The application's own window procedure of an adopted window.
hx::priv::WindowImpl* adopter = nullptr;
// Shared by the tests that use ownProcedure, so each one clears it before it compares.
std::vector<std::string> ownProcedureSaw;

// Stands for a host's own procedure. It pops from the adopter while the message is still being
// handled, so an event found here proves that the library translated first. The return values 4321
// and 77 let the sender tell that its answer came from this procedure.
LRESULT CALLBACK ownProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || message == WM_KEYDOWN)
    {
        // What the library had queued by the time this procedure runs.
        hx::Event event;
        std::string seen = message == WM_CLOSE ? "close:" : "key:";
        // With no adopter set, or nothing queued, the entry remains a bare "close:" or "key:".
        if (adopter && adopter->popEvent(event, false))
            seen += hxtest::describe(event);
        ownProcedureSaw.push_back(seen);
        return message == WM_CLOSE ? 4321 : 77;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

HWND createNative()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ownProcedure;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"HostPanel";
    // Fails on later calls because the class already exists, which does no harm: the first
    // registration still serves.
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"HostPanel", L"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, NULL, NULL,
                           GetModuleHandleW(NULL), NULL);
}

// Follows a message through both layers, then checks that releasing the adopter puts the host's
// procedure back and leaves the window alive.
TEST(WindowImplWin32, AdoptedWindowTranslatesFirstThenRunsItsOwnProcedure)
{
    const HWND native = createNative();
    ASSERT_NE(native, nullptr);
    ownProcedureSaw.clear();
    std::unique_ptr<hx::priv::WindowImpl> window(hx::priv::WindowImpl::create(native));
    adopter = window.get();
    EXPECT_EQ(window->getSystemHandle(), native);
    EXPECT_EQ(window->getSize().x, 64u);

    EXPECT_EQ(SendMessageW(native, WM_CLOSE, 0, 0), 4321);
    EXPECT_EQ(SendMessageW(native, WM_KEYDOWN, 'A', keyFlags(0x1E)), 77);
    // The text after each colon is the event ownProcedure popped; the A key has code 0.
    EXPECT_EQ(ownProcedureSaw, (Strings{"close:Closed", "key:KeyPressed 0"}));

    // The application pumps an adopted window's messages, never the library.
    PostMessageW(native, WM_CHAR, 'z', 1);
    hx::Event event;
    // The posted character must still be in the system's queue, where the filtered PeekMessageW
    // below finds and removes it.
    EXPECT_FALSE(window->popEvent(event, false));
    MSG pending;
    EXPECT_TRUE(PeekMessageW(&pending, native, WM_CHAR, WM_CHAR, PM_REMOVE));

    // Cleared before the object goes, because ownProcedure would otherwise pop from a destroyed
    // window on the next WM_CLOSE.
    adopter = nullptr;
    window.reset();
    EXPECT_EQ(GetWindowLongPtrW(native, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ownProcedure));
    ownProcedureSaw.clear();
    EXPECT_EQ(SendMessageW(native, WM_CLOSE, 0, 0), 4321);
    EXPECT_EQ(ownProcedureSaw, Strings{"close:"});
    EXPECT_TRUE(IsWindow(native)); // the window stays the application's
    DestroyWindow(native);
}

TEST(WindowImplWin32, AdopterOutlivingItsNativeWindowIsDestroyedQuietly)
{
    const HWND native = createNative();
    ASSERT_NE(native, nullptr);
    std::unique_ptr<hx::priv::WindowImpl> window(hx::priv::WindowImpl::create(native));
    // A move with the left button held makes the library capture the mouse, which gives the
    // destruction below something to release.
    SendMessageW(native, WM_MOUSEMOVE, MK_LBUTTON, hxtest::point(3, 3));
    EXPECT_EQ(GetCapture(), native);

    // Its WM_DESTROY goes through the library first, which lets the capture go.
    ErrCapture errors;
    // The native window goes first here, so the adopter is later destroyed with a handle that no
    // longer names a window.
    DestroyWindow(native);
    EXPECT_FALSE(IsWindow(native));
    EXPECT_EQ(GetCapture(), nullptr);
    window.reset();
    EXPECT_EQ(errors.text(), "");

    // A window created afterwards, maybe with the same handle value, is untouched.
    const HWND next = createNative();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(next, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ownProcedure));
    DestroyWindow(next);
}

// The application's own subclass, installed the raw way over an adopted window.
WNDPROC applicationPrevious = nullptr;

// Adds nothing of its own and passes each message to the procedure that was in place before it,
// which at the time of installation belongs to an adopted window.
LRESULT CALLBACK applicationSubclass(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(applicationPrevious, handle, message, wParam, lParam);
}

// Exit code of a probe that ran to its end without a failed check. It differs from 0, from the 99
// of a fault and from the small counts of failed checks.
const UINT probeFinished = 0x5AFE;

LONG WINAPI reportFault(EXCEPTION_POINTERS* exception)
{
    std::fprintf(stderr, "fault 0x%08lx at %p\n", exception->ExceptionRecord->ExceptionCode,
                 exception->ExceptionRecord->ExceptionAddress);
    // TerminateProcess does not flush C streams, so the message would be lost without this.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 99);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Runs in a child process: a use of the released adopter faults there instead
// of taking the test program with it. The adopter lives on a page of its own
// that is made unreadable once it is destroyed, so any later use faults at once
// instead of reading whatever the heap left behind.
void releaseUnderTheApplicationsSubclass()
{
    // Keeps the system from opening an error dialog, which would leave the child waiting for
    // someone to close it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(reportFault);
    int failures = 0;
    // Records a failure and carries on, so one run reports every broken step; the count becomes
    // the exit code.
    const auto check = [&failures](bool good, const char* what) {
        if (!good)
        {
            std::fprintf(stderr, "%s\n", what);
            ++failures;
        }
    };

    const HWND native = createNative();
    check(native != nullptr, "no native window");
    void* page =
        VirtualAlloc(nullptr, sizeof(hx::priv::WindowImplWin32), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    // Built in place on the page, which is why it is destroyed by an explicit destructor call and
    // not by delete.
    auto* adopted = new (page) hx::priv::WindowImplWin32(native);
    // Installed after the adoption, so the application's procedure sits on top and the saved one
    // below it leads through the library.
    applicationPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(native, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&applicationSubclass)));
    // Released out of order, with the application's subclass still above. Simply restoring the old
    // procedure here would cut that subclass out.
    adopted->~WindowImplWin32();
    DWORD previousProtection = 0;
    // Protection works on whole pages. The allocation has its pages to itself, so only uses of the
    // dead object can fault.
    VirtualProtect(page, sizeof(hx::priv::WindowImplWin32), PAGE_NOACCESS, &previousProtection);

    check(GetWindowLongPtrW(native, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&applicationSubclass),
          "releasing the adopter removed the application's subclass");
    // The message goes through applicationSubclass to the saved procedure, which must now reach
    // ownProcedure without touching the object.
    check(SendMessageW(native, WM_CLOSE, 0, 0) == 4321, "own procedure not reached through the subclass");

    // Undone the usual way: last in, first out.
    SetWindowLongPtrW(native, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(applicationPrevious));
    check(SendMessageW(native, WM_CLOSE, 0, 0) == 4321, "own procedure not reached after the undo");

    // Adopted again, the window reports each message once.
    {
        hx::priv::WindowImplWin32 again(native);
        check(SendMessageW(native, WM_CLOSE, 0, 0) == 4321, "own procedure not reached when adopted again");
        // Leftovers of the first adoption would show here as a second Closed event.
        check(takeEvents(again) == Strings{"Closed"}, "not exactly one Closed event");
    }
    check(SendMessageW(native, WM_CLOSE, 0, 0) == 4321, "own procedure not reached at the end");
    DestroyWindow(native);
    // Ending with a code of its own: a stack overflow ends a process here with 0.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), failures ? static_cast<UINT>(failures) : probeFinished);
}

TEST(WindowImplWin32, ReleasedAdopterUnderAnotherSubclassIsNeverReachedAgain)
{
    // The statement runs in a child process, and only the exit code probeFinished passes; a fault
    // would give 99.
    EXPECT_EXIT(releaseUnderTheApplicationsSubclass(), testing::ExitedWithCode(probeFinished), "");
}

TEST(WindowImplWin32, AdoptionLeavesTheApplicationsUserData)
{
    const HWND native = createNative();
    ASSERT_NE(native, nullptr);
    // A marker in the slot many applications use for their own pointer; the library must find its
    // object without it.
    SetWindowLongPtrW(native, GWLP_USERDATA, 0x5EED);
    {
        hx::priv::WindowImplWin32 adopted(native);
        EXPECT_EQ(GetWindowLongPtrW(native, GWLP_USERDATA), 0x5EED);
        SendMessageW(native, WM_SETFOCUS, 0, 0);
        // Proves that the adoption is working while the slot keeps the marker.
        EXPECT_EQ(takeEvents(adopted), Strings{"GainedFocus"});
    }
    EXPECT_EQ(GetWindowLongPtrW(native, GWLP_USERDATA), 0x5EED);
    EXPECT_EQ(GetWindowLongPtrW(native, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ownProcedure));
    DestroyWindow(native);
}

TEST(WindowImplWin32, WaitingOnAnAdoptedWindowReturnsAtOnceAndSaysWhy)
{
    hxtest::Watchdog watchdog("wait on an adopted window", 20s);
    const HWND native = createNative();
    ASSERT_NE(native, nullptr);
    hx::priv::WindowImplWin32 adopted(native);
    hx::Event event;
    {
        // Nothing here pumps its messages, so a wait could never end.
        ErrCapture errors;
        hx::Clock clock;
        // A blocking pop that returns false is the special case here; elsewhere in these tests it
        // returns only with an event.
        EXPECT_FALSE(adopted.popEvent(event, true));
        EXPECT_LT(clock.getElapsedTime(), hx::milliseconds(500));
        EXPECT_EQ(errors.text(), "Cannot wait for the events of an adopted window: the application "
                                 "dispatches its messages\n");
    }
    // What the application dispatched is still handed out by a wait.
    SendMessageW(native, WM_SETFOCUS, 0, 0);
    // An event already queued is returned before the question of waiting arises, so the refusal
    // above applies only to an empty queue.
    ASSERT_TRUE(adopted.popEvent(event, true));
    EXPECT_EQ(event.type, hx::Event::GainedFocus);
    DestroyWindow(native);
}

TEST(WindowImplWin32, EachMessageReachesTheObjectNowAttachedToItsWindow)
{
    const HWND native = createNative();
    ASSERT_NE(native, nullptr);
    CreatedWindow created;
    // Switches from the adopted window to the created one and back, so a remembered last window
    // would be wrong at each change.
    const auto focusBoth = [&] {
        SendMessageW(native, WM_SETFOCUS, 0, 0);
        SendMessageW(created.hwnd(), WM_KILLFOCUS, 0, 0);
        SendMessageW(native, WM_SETFOCUS, 0, 0);
    };

    std::unique_ptr<hx::priv::WindowImpl> first(hx::priv::WindowImpl::create(native));
    focusBoth();
    EXPECT_EQ(takeEvents(*first), (Strings{"GainedFocus", "GainedFocus"}));
    EXPECT_EQ(takeEvents(*created), Strings{"LostFocus"});
    first.reset();

    // Adopted again by an object that lives in this frame, so it can never
    // reuse the first one's address.
    std::optional<hx::priv::WindowImplWin32> second;
    // The same handle now belongs to another object; a lookup remembered from the first adoption
    // would deliver to a destroyed one.
    second.emplace(native);
    focusBoth();
    EXPECT_EQ(takeEvents(*second), (Strings{"GainedFocus", "GainedFocus"}));
    EXPECT_EQ(takeEvents(*created), Strings{"LostFocus"});
    second.reset();
    DestroyWindow(native);
}

// Each thread remembers the window it last found; neither may see the other's.
TEST(WindowImplWin32, WindowsOnTwoThreadsHearOnlyTheirOwnMessagesAndKeepTheSendersLastError)
{
    hxtest::Watchdog watchdog("two threads' messages", 60s);
    const int count = 5000;
    std::atomic<int> ready{0};
    // One list for each thread, written only by that thread and read after the joins, so no lock
    // is needed.
    std::vector<std::string> faults[2];
    const auto run = [&](int t) {
        CreatedWindow window;
        ++ready;
        // Holds both threads until each has its window, so that their messages overlap.
        while (ready < 2)
            std::this_thread::yield();
        int clobbered = 0;
        for (int i = 0; i < count; ++i)
        {
            // A different value for each message, so a value left from the previous round cannot
            // pass for an untouched one.
            const DWORD mine = 1000 + static_cast<DWORD>(i);
            SetLastError(mine);
            // The y coordinate carries the sender: 1 for thread 0 and 2 for thread 1. The x
            // coordinate changes with each message, from 1 to 100 and round again.
            SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1 + i % 100, 1 + t));
            if (GetLastError() != mine)
                ++clobbered;
        }
        if (clobbered)
            faults[t].push_back("last error changed by " + std::to_string(clobbered) + " messages");
        int moves = 0;
        for (const std::string& event : takeEvents(*window))
        {
            // For "MouseMoved 37,2" the part after the comma is "2", which counts for thread 1 and
            // is a fault in thread 0.
            if (event.rfind("MouseMoved ", 0) == 0 &&
                event.substr(event.find(',') + 1) == std::to_string(1 + t))
                ++moves;
            else if (event != "MouseEntered")
                faults[t].push_back(event);
        }
        // Each of the 5000 moves must come out as an event of its own, so the queue may neither
        // merge nor drop any at this number.
        if (moves != count)
            faults[t].push_back(std::to_string(moves) + " of the thread's moves");
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    EXPECT_EQ(faults[0], Strings{});
    EXPECT_EQ(faults[1], Strings{});
}

TEST(ContextSettings, DefaultsAskForNothingButVersionOneOne)
{
    const hx::ContextSettings defaults;
    EXPECT_EQ(defaults.depthBits, 0u);
    EXPECT_EQ(defaults.stencilBits, 0u);
    EXPECT_EQ(defaults.antialiasingLevel, 0u);
    EXPECT_EQ(defaults.majorVersion, 1u);
    EXPECT_EQ(defaults.minorVersion, 1u);
    EXPECT_EQ(defaults.attributeFlags, 0u);
    // The last argument is a set of flag bits: 5 must equal the core profile and debug flags
    // combined.
    EXPECT_EQ(
        hx::ContextSettings(24, 8, 4, 3, 2, 5).attributeFlags,
        static_cast<unsigned int>(hx::ContextSettings::CoreProfile | hx::ContextSettings::DebugContext));
}

} // namespace
