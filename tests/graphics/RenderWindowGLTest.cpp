// The render window's views follow the window it adopts, and capture reads
// back what was drawn, upright. Child panels are checked in-process only: the
// display never shows their OpenGL pixels here.
#include "DrawCheck.hpp"
#include "GLFixture.hpp"

#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/window/Event.hpp>

#include <gtest/gtest.h>

#include <array>

namespace
{

using hxtest::pixelNear;
using hxtest::rectangle;

// A top-level host with one 300 x 200 child panel, as an application makes them.
class HostWithPanel
{
public:
    HostWithPanel()
    {
        // STATIC is a class Windows registers itself, so no window procedure is needed. Neither
        // style asks for a border, so the client areas have exactly the sizes passed in.
        host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, host, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    // Destroying the host destroys its child panel too.
    ~HostWithPanel() { DestroyWindow(host); }
    // A copy would destroy the same handle a second time.
    HostWithPanel(const HostWithPanel&) = delete;
    HostWithPanel& operator=(const HostWithPanel&) = delete;

    HWND host;
    HWND panel;
};

TEST(RenderWindowGL, AdoptedPanelSizesBothViews)
{
    HostWithPanel windows;
    ASSERT_NE(windows.panel, nullptr);
    // Declared after the host, so the render window is destroyed while the panel it adopted still
    // exists.
    hx::RenderWindow window(windows.panel);
    ASSERT_TRUE(window.isOpen());
    EXPECT_EQ(window.getSize(), hx::Vector2u(300, 200));
    for (const hx::View* view : {&window.getView(), &window.getDefaultView()})
    {
        // Both views are derived from the client size: centre (300 / 2, 200 / 2) and the full 300
        // x 200 as extent.
        EXPECT_EQ(view->getCenter(), hx::Vector2f(150, 100));
        EXPECT_EQ(view->getSize(), hx::Vector2f(300, 200));
    }
}

TEST(RenderWindowGL, ResizeKeepsTheWorldRectangleAndStretchesIt)
{
    HostWithPanel windows;
    hx::RenderWindow window(windows.panel);
    // Covers the left half of the 300 unit wide world.
    const auto quad = rectangle(0, 0, 150, 200, hxtest::red);
    window.clear();
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{0, 0, 300, 200}));

    // The application resizes its panel; the window learns it from the message.
    SetWindowPos(windows.panel, nullptr, 0, 0, 600, 200, SWP_NOMOVE | SWP_NOZORDER);
    hx::Event event;
    bool resized = false;
    // The size is updated as events are handled, so the queue is emptied before getSize is asked.
    while (window.pollEvent(event))
        resized = resized || (event.type == hx::Event::Resized);
    ASSERT_TRUE(resized);
    ASSERT_EQ(window.getSize(), hx::Vector2u(600, 200));
    // The view keeps its world rectangle; only the pixels it is mapped to have changed.
    EXPECT_EQ(window.getView().getSize(), hx::Vector2f(300, 200));
    EXPECT_EQ(window.getView().getCenter(), hx::Vector2f(150, 100));

    window.clear();
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    // The resize also has to make the cached viewport stale, although nobody called setView.
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{0, 0, 600, 200}));
    // Half the world is now half of the wider panel.
    const hx::Image image = window.capture();
    ASSERT_EQ(image.getSize(), hx::Vector2u(600, 200));
    // World x 150 of 300 falls on pixel 150 * 600 / 300 = 300, so the probes at 295 and 305 sit on
    // either side of the edge.
    EXPECT_TRUE(pixelNear(image, 295, 100, hxtest::red));
    EXPECT_TRUE(pixelNear(image, 305, 100, hxtest::black));
    EXPECT_TRUE(pixelNear(image, 5, 195, hxtest::red));
}

TEST(RenderWindowGL, CaptureIsUpright)
{
    HostWithPanel windows;
    hx::RenderWindow window(windows.panel);
    const auto top = rectangle(0, 0, 300, 100, hxtest::red);
    const auto bottom = rectangle(0, 100, 300, 100, hxtest::blue);
    window.clear();
    window.draw(top.data(), top.size(), hx::TriangleStrip);
    window.draw(bottom.data(), bottom.size(), hx::TriangleStrip);

    // OpenGL stores rows from the bottom up, so capture has to reverse them; without that, blue
    // would come first.
    const hx::Image image = window.capture();
    ASSERT_EQ(image.getSize(), hx::Vector2u(300, 200));
    for (unsigned int x : {0u, 150u, 299u})
    {
        EXPECT_TRUE(pixelNear(image, x, 0, hxtest::red, 0));
        // Rows 99 and 100 are the last red and the first blue. With one pixel per unit the edge
        // falls between them, which allows a tolerance of zero and catches a flip that is off by
        // one row.
        EXPECT_TRUE(pixelNear(image, x, 99, hxtest::red, 0));
        EXPECT_TRUE(pixelNear(image, x, 100, hxtest::blue, 0));
        EXPECT_TRUE(pixelNear(image, x, 199, hxtest::blue, 0));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A render window handed around as a plain window still draws what batching
// collected before its context is used: the frame that display() shows, and
// what one's own OpenGL calls after setActive() read, include the drawing.
TEST(RenderWindowGL, CollectedDrawingReachesTheFrameThroughAWindowReference)
{
    hx::RenderWindow window(hx::VideoMode(64, 64), "plain", hx::Style::None);
    ASSERT_TRUE(window.isBatching());
    hx::Window& plain = window;
    const auto readPixel = [] {
        std::uint8_t rgba[4] = {};
        glReadPixels(10, 53, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return hx::Color(rgba[0], rgba[1], rgba[2]);
    };

    window.clear(hxtest::black);
    const auto red = rectangle(0, 0, 32, 32, hxtest::red);
    window.draw(red.data(), red.size(), hx::TriangleStrip);
    ASSERT_TRUE(plain.setActive(true));
    EXPECT_EQ(readPixel(), hxtest::red);

    const hx::Color grey(128, 128, 128);
    window.clear(grey);
    const auto blue = rectangle(0, 0, 32, 32, hxtest::blue);
    window.draw(blue.data(), blue.size(), hx::TriangleStrip);
    plain.display();
    glFinish();
    // What the window shows, read as the desktop would, once the X server has
    // the frame (the grey beside the square says so; a busy machine takes a
    // while): the square must be in it.
    const auto shown = [&](int x, int y) {
        HDC dc = GetDC(window.getSystemHandle());
        const COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(window.getSystemHandle(), dc);
        return pixel;
    };
    const ULONGLONG start = GetTickCount64();
    hx::Event event;
    while (shown(50, 50) != RGB(128, 128, 128) && GetTickCount64() - start < 5000)
    {
        while (window.pollEvent(event))
        {
        }
        Sleep(10);
    }
    ASSERT_EQ(shown(50, 50), RGB(128, 128, 128)) << "the frame never showed";
    EXPECT_EQ(shown(10, 10), RGB(0, 0, 255));
    ASSERT_TRUE(window.setActive(true));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RenderWindowGL, WindowWithoutContextCapturesNothing)
{
    hx::RenderWindow window;
    // Without a window to take a size from, the view keeps its default of 1000 x 1000.
    EXPECT_EQ(window.getView().getSize(), hx::Vector2f(1000, 1000));
    const auto quad = rectangle(0, 0, 10, 10, hxtest::red);
    // Clearing and drawing must be accepted without a context, and capture answers with an empty
    // image.
    window.clear();
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    EXPECT_EQ(window.capture().getSize(), hx::Vector2u(0, 0));
}

} // namespace
