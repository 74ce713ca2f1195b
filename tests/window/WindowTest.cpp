#include <halvex/system/Clock.hpp>
#include <halvex/system/Err.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/window/Window.hpp>

#include "system/ErrCapture.hpp"
#include "window/GlContext.hpp"
#include "window/win32/WglExtensions.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using hx::Vector2;
using hx::VideoMode;
using hx::Window;
using hxtest::ErrCapture;

// Records the virtual notifications, and the size that each resize saw.
class ProbeWindow : public Window
{
public:
    using Window::Window;
    int creates = 0;
    int resizes = 0;
    Vector2<unsigned int> sizeAtResize;

protected:
    void onCreate() override { ++creates; }
    void onResize() override
    {
        ++resizes;
        sizeAtResize = getSize();
    }
};

// A top-level host with one child panel, as an application would make them.
class HostWithPanel
{
public:
    HostWithPanel()
    {
        host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, host, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~HostWithPanel() { DestroyWindow(host); }
    HWND host;
    HWND panel;
};

Vector2<unsigned int> clientSize(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    return {static_cast<unsigned int>(r.right - r.left), static_cast<unsigned int>(r.bottom - r.top)};
}

bool pollFor(Window& window, hx::Event::EventType type, hx::Event& event)
{
    while (window.pollEvent(event))
        if (event.type == type)
            return true;
    return false;
}

TEST(Window, ClosedWindowIsHarmless)
{
    Window window;
    EXPECT_FALSE(window.isOpen());
    EXPECT_EQ(window.getPosition(), Vector2<int>(0, 0));
    EXPECT_FALSE(window.hasFocus());
    EXPECT_EQ(window.getSystemHandle(), nullptr);
    EXPECT_FALSE(window.setActive(true));

    const hx::ContextSettings& settings = window.getSettings();
    EXPECT_EQ(settings.majorVersion, 1u);
    EXPECT_EQ(settings.minorVersion, 1u);
    EXPECT_EQ(
        settings.depthBits + settings.stencilBits + settings.antialiasingLevel + settings.attributeFlags, 0u);

    window.setSize({640, 480});
    EXPECT_EQ(window.getSize(), Vector2<unsigned int>(0, 0));

    hx::Event event;
    event.type = hx::Event::Closed;
    hx::Clock clock;
    EXPECT_FALSE(window.pollEvent(event));
    EXPECT_FALSE(window.waitEvent(event));
    EXPECT_LT(clock.getElapsedTime(), hx::milliseconds(100));
    EXPECT_EQ(event.type, hx::Event::Closed);

    ErrCapture capture;
    window.setVerticalSyncEnabled(true);
    window.display();
    EXPECT_EQ(capture.text(), "");
}

TEST(Window, FramerateLimitPacesDisplay)
{
    // A closed window still applies the limit, which isolates it from the swap.
    Window window;
    struct LimitCase
    {
        unsigned int limit;
        long long minimumMicroseconds; // the frame time truncated to whole ms by the sleep
    };
    const LimitCase cases[] = {{60, 16000}, {144, 6000}};
    // Lower bounds hold on every run; upper bounds on the best of a few, since
    // a loaded machine may oversleep any one run but a wrong limit shows in all.
    const int runs = 3;
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.limit);
        window.setFramerateLimit(c.limit);
        long long best = 0;
        for (int run = 0; run < runs; ++run)
        {
            window.display(); // starts the first measured frame
            const int frames = 10;
            hx::Clock clock;
            for (int i = 0; i < frames; ++i)
                window.display();
            const long long perFrame = clock.getElapsedTime().asMicroseconds() / frames;
            EXPECT_GE(perFrame, c.minimumMicroseconds);
            best = run == 0 ? perFrame : std::min(best, perFrame);
        }
        EXPECT_LT(best, c.minimumMicroseconds + 8000);
    }

    // A frame that used 5 ms of its 16.666 ms sleeps the other 11 ms: the whole
    // frame is never shorter than that, and at least once not 5 ms longer, as
    // it would be every time if the limit ignored the time already used.
    window.setFramerateLimit(60);
    long long bestFrame = 0;
    for (int run = 0; run < runs; ++run)
    {
        window.display();
        hx::Clock frame;
        hx::sleep(hx::milliseconds(5));
        window.display();
        const long long whole = frame.getElapsedTime().asMicroseconds();
        EXPECT_GE(whole, 15000);
        bestFrame = run == 0 ? whole : std::min(bestFrame, whole);
    }
    EXPECT_LT(bestFrame, 19500);

    window.setFramerateLimit(0);
    long long bestUnlimited = 0;
    for (int run = 0; run < runs; ++run)
    {
        hx::Clock unlimited;
        for (int i = 0; i < 10; ++i)
            window.display();
        const long long taken = unlimited.getElapsedTime().asMicroseconds();
        bestUnlimited = run == 0 ? taken : std::min(bestUnlimited, taken);
    }
    EXPECT_LT(bestUnlimited, 10000);
}

TEST(WindowGL, CreatedWindowOpensWithItsContextActive)
{
    ProbeWindow window;
    window.create(VideoMode(320, 240), "halvex test", hx::Style::Default);
    ASSERT_TRUE(window.isOpen());
    const HWND handle = window.getSystemHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(window.creates, 1);
    EXPECT_EQ(window.getSize(), Vector2<unsigned int>(320, 240));
    EXPECT_EQ(clientSize(handle), Vector2<unsigned int>(320, 240));
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), handle);
    EXPECT_GE(window.getSettings().majorVersion, 2u);

    // Initialisation switched vertical sync off; both ways reach the driver.
    ASSERT_EQ(hxwgl_ext_EXT_swap_control, 1);
    EXPECT_EQ(hx_ptrc_wglGetSwapIntervalEXT(), 0);
    window.setVerticalSyncEnabled(true);
    EXPECT_EQ(hx_ptrc_wglGetSwapIntervalEXT(), 1);
    window.setVerticalSyncEnabled(false);
    EXPECT_EQ(hx_ptrc_wglGetSwapIntervalEXT(), 0);

    // Deactivating hands the thread to its internal context; activating comes back.
    EXPECT_TRUE(window.setActive(false));
    EXPECT_NE(WindowFromDC(wglGetCurrentDC()), handle);
    EXPECT_TRUE(window.setActive(true));
    EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), handle);

    // What the context draws lands in the window's back buffer.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    window.display();

    window.close();
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(window.getSystemHandle(), nullptr);
}

TEST(WindowGL, EventsFlowAndResizedUpdatesTheSizeBeforeItIsReturned)
{
    ProbeWindow window;
    window.create(VideoMode(320, 240), "events", hx::Style::Default);
    const HWND handle = window.getSystemHandle();
    hx::Event event;
    while (window.pollEvent(event))
    {
    }
    window.resizes = 0;

    // setSize is visible at once, before the platform's Resized arrives.
    window.setSize({640, 480});
    EXPECT_EQ(window.getSize(), Vector2<unsigned int>(640, 480));
    EXPECT_EQ(window.resizes, 1);
    EXPECT_EQ(clientSize(handle), Vector2<unsigned int>(640, 480));
    // The platform reports the same change later; it passes through again.
    ASSERT_TRUE(pollFor(window, hx::Event::Resized, event));
    EXPECT_EQ(event.size.width, 640u);
    EXPECT_EQ(window.getSize(), Vector2<unsigned int>(640, 480));

    // A change made behind the window's back is learnt from the event.
    RECT outer = {0, 0, 500, 300};
    AdjustWindowRect(&outer, static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE)), FALSE);
    SetWindowPos(handle, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(window.getSize(), Vector2<unsigned int>(640, 480));
    window.resizes = 0;
    ASSERT_TRUE(pollFor(window, hx::Event::Resized, event));
    EXPECT_EQ(event.size.width, 500u);
    EXPECT_EQ(event.size.height, 300u);
    EXPECT_EQ(window.getSize(), Vector2<unsigned int>(500, 300));
    EXPECT_EQ(window.resizes, 1);
    EXPECT_EQ(window.sizeAtResize, Vector2<unsigned int>(500, 300));

    // Posted messages arrive through the window's own pump.
    PostMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(pollFor(window, hx::Event::Closed, event));
    EXPECT_TRUE(window.isOpen());

    PostMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    hx::Clock clock;
    ASSERT_TRUE(window.waitEvent(event));
    while (event.type != hx::Event::MouseButtonPressed && window.waitEvent(event))
    {
    }
    EXPECT_EQ(event.mouseButton.x, 12);
    EXPECT_EQ(event.mouseButton.y, 34);
    EXPECT_LT(clock.getElapsedTime(), hx::seconds(1));
}

TEST(WindowGL, AdoptedPanelRendersAndDeliversEvents)
{
    HostWithPanel host;
    ASSERT_NE(host.panel, nullptr);
    const LONG_PTR procedure = GetWindowLongPtrW(host.panel, GWLP_WNDPROC);
    {
        ProbeWindow window(host.panel);
        ASSERT_TRUE(window.isOpen());
        EXPECT_EQ(window.getSystemHandle(), host.panel);
        EXPECT_EQ(window.getSize(), Vector2<unsigned int>(200, 100));
        EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), host.panel);

        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(199, 99, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        window.display();

        // The application's own dispatching feeds the adopted window's queue.
        SetWindowPos(host.panel, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
        hx::Event event;
        ASSERT_TRUE(pollFor(window, hx::Event::Resized, event));
        EXPECT_EQ(window.getSize(), Vector2<unsigned int>(120, 80));
        EXPECT_EQ(window.sizeAtResize, Vector2<unsigned int>(120, 80));

        SendMessageW(host.panel, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
        ASSERT_TRUE(pollFor(window, hx::Event::MouseMoved, event));
        EXPECT_EQ(event.mouseMove.x, 5);
        EXPECT_EQ(event.mouseMove.y, 6);
    }
    // The panel is the application's: it survives, with its own procedure back.
    EXPECT_TRUE(IsWindow(host.panel));
    EXPECT_EQ(GetWindowLongPtrW(host.panel, GWLP_WNDPROC), procedure);
    EXPECT_EQ(hx::priv::GlContext::getLiveCount(), 0u);
}

TEST(WindowGL, ObjectsMadeInOneWindowAreValidInAnother)
{
    HostWithPanel host;
    const HWND second = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 210, 10, 100, 100,
                                        host.host, nullptr, GetModuleHandleW(nullptr), nullptr);
    Window left(host.panel);
    Window right(second);

    ASSERT_TRUE(left.setActive(true));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);

    ASSERT_TRUE(right.setActive(true));
    EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), second);
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    EXPECT_EQ(glIsTexture(texture + 1000), GL_FALSE);
    glDeleteTextures(1, &texture);
}

TEST(WindowGL, StyleGetsATitleBarForItsButtons)
{
    struct StyleCase
    {
        unsigned int style;
        bool caption, systemMenu, popup;
    };
    const StyleCase cases[] = {
        {hx::Style::CloseBox, true, true, false},
        {hx::Style::Resizable, true, false, false},
        {hx::Style::None, false, false, true},
    };
    for (const StyleCase& c : cases)
    {
        SCOPED_TRACE(c.style);
        Window window(VideoMode(100, 80), "style", c.style);
        const LONG style = GetWindowLongW(window.getSystemHandle(), GWL_STYLE);
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption);
        EXPECT_EQ((style & WS_SYSMENU) != 0, c.systemMenu);
        EXPECT_EQ((style & WS_POPUP) != 0, c.popup);
    }
}

LRESULT CALLBACK refuseCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
        return 1;
    return CallNextHookEx(NULL, code, wParam, lParam);
}

TEST(WindowGL, FailedCreationLeavesAClosedWindowAndTheFullscreenSlotFree)
{
    const VideoMode desktop = VideoMode::getDesktopMode();
    ProbeWindow window;
    ErrCapture capture;
    HHOOK hook = SetWindowsHookExW(WH_CBT, refuseCreation, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    window.create(desktop, "refused", hx::Style::Fullscreen);
    UnhookWindowsHookEx(hook);

    // A loop on isOpen() ends; the failure is told once, with nothing after it.
    EXPECT_FALSE(window.isOpen());
    EXPECT_EQ(window.getSystemHandle(), nullptr);
    EXPECT_EQ(window.creates, 0);
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u) << capture.text();
    EXPECT_EQ(lines[0].rfind("Failed to create the window: ", 0), 0u) << lines[0];
    hx::Event event;
    EXPECT_FALSE(window.pollEvent(event));

    capture.take();
    Window fullscreen(desktop, "fullscreen", hx::Style::Fullscreen);
    EXPECT_TRUE(fullscreen.isOpen());
    EXPECT_EQ(capture.text(), "");
}

TEST(WindowGL, OneFullscreenWindowAtATime)
{
    const VideoMode desktop = VideoMode::getDesktopMode();
    ASSERT_TRUE(desktop.isValid());
    const std::string twoFullscreen =
        "Creating two fullscreen windows is not allowed, switching to windowed mode\n";
    const std::string invalidMode = "The requested video mode is not available, switching to a valid mode\n";

    ErrCapture capture;
    auto first = std::make_unique<Window>(desktop, "first", hx::Style::Fullscreen);
    EXPECT_EQ(capture.text(), "");

    // The second comes up windowed, with the size it asked for.
    Window second(VideoMode(300, 200), "second", hx::Style::Fullscreen);
    EXPECT_EQ(capture.text(), twoFullscreen);
    EXPECT_EQ(second.getSize(), Vector2<unsigned int>(300, 200));

    // Re-creating the holder frees the slot and takes it again silently.
    first->create(desktop, "first again", hx::Style::Fullscreen);
    EXPECT_EQ(capture.text(), twoFullscreen);

    // Destroying the holder frees the slot; an invalid mode is replaced by the best one.
    first.reset();
    Window third(VideoMode(333, 222), "third", hx::Style::Fullscreen);
    EXPECT_EQ(capture.text(), twoFullscreen + invalidMode);
    const VideoMode best = VideoMode::getFullscreenModes().front();
    EXPECT_EQ(third.getSize(), Vector2<unsigned int>(best.width, best.height));

    // Closing frees it too.
    third.close();
    second.create(desktop, "second fullscreen", hx::Style::Fullscreen);
    EXPECT_EQ(capture.text(), twoFullscreen + invalidMode);
}

} // namespace
