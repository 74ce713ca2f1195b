/*
 * Checks the mouse cursor from outside the library, by comparing what the X server shows with what
 * was set on a window. FramedWindow supplies a point on the caption and a point in the client
 * area. Its imageAt moves the real pointer there, pumps messages and takes an image through
 * xCursor, which parses the output of a host program. The first two tests take the image over the
 * caption as their reference arrow, so that image has to be read before a cursor is set.
 */
#include "DesktopSupport.hpp"

#include <halvex/window/Cursor.hpp>
#include <halvex/window/Window.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using hx::Cursor;
using namespace hxtest;

// The cursor the X server shows, as XFixes reports it.
struct CursorImage
{
    unsigned int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> pixels; // premultiplied ARGB

    // The hotspot counts too, so two cursors with the same picture but another hotspot are
    // different.
    bool operator==(const CursorImage& other) const
    {
        return width == other.width && height == other.height && xhot == other.xhot && yhot == other.yhot &&
               pixels == other.pixels;
    }
    bool operator!=(const CursorImage& other) const { return !(*this == other); }
    // Looks at the alpha byte alone. An image without pixels is empty as well, and that is what a
    // failed probe returns.
    bool isEmpty() const
    {
        for (std::uint32_t pixel : pixels)
            if (pixel >> 24)
                return false;
        return true;
    }
};

// GoogleTest prints a failed comparison through this operator; the pixels are left out to keep the
// message short.
std::ostream& operator<<(std::ostream& out, const CursorImage& image)
{
    return out << image.width << "x" << image.height << " hotspot " << image.xhot << "," << image.yhot;
}

// The probe prints width, height and hotspot in decimal, then one hexadecimal word for each pixel.
CursorImage xCursor()
{
    const HostResult probe = runOnHost(hostTool("x_probe") + " cursor");
    CursorImage image;
    if (!probe.finished || probe.exitCode != 0)
    {
        // ADD_FAILURE marks the test as failed and goes on; an ASSERT macro would not compile in a
        // function that returns a value.
        ADD_FAILURE() << "x_probe: " << probe.exitCode << " " << probe.output;
        return image;
    }
    std::istringstream in(probe.output);
    in >> image.width >> image.height >> image.xhot >> image.yhot;
    std::string pixel;
    while (in >> pixel)
        image.pixels.push_back(static_cast<std::uint32_t>(std::stoul(pixel, nullptr, 16)));
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
    return image;
}

// A window of the library's, with a frame, placed where the pointer can reach it.
struct FramedWindow
{
    FramedWindow() : window(hx::VideoMode(300, 200), "cursor test")
    {
        window.setPosition({200, 150});
        focus(window.getSystemHandle());
    }

    // The middle of the 300 by 200 client area, in screen coordinates. dx shifts it a little, so
    // that a later visit is a move to a new place.
    POINT clientPoint(int dx = 0) const
    {
        const RECT area = clientOnScreen(window.getSystemHandle());
        return {area.left + 150 + dx, area.top + 100};
    }

    // Halfway between the window's top edge and the client area's, which is in the caption: with
    // tops at 150 and 180, y is 165.
    POINT framePoint() const
    {
        RECT outer = {};
        GetWindowRect(window.getSystemHandle(), &outer);
        const RECT area = clientOnScreen(window.getSystemHandle());
        return {(outer.left + outer.right) / 2, (outer.top + area.top) / 2};
    }

    CursorImage imageAt(POINT point)
    {
        // The window's thread has to pump messages after the move, since it picks its cursor while
        // handling them. movePointer pumps for 60 ms and settle for 50 more.
        movePointer(point.x, point.y);
        settle(50);
        return xCursor();
    }

    hx::Window window;
};

TEST(Cursor, EachSystemCursorHoldsOverTheClientAreaAndTheFrameKeepsTheArrow)
{
    FramedWindow framed;
    ASSERT_NE(framed.framePoint().y, framed.clientPoint().y);
    // The reference arrow must come from the caption, because a resizing border would show another
    // cursor.
    ASSERT_EQ(SendMessageW(framed.window.getSystemHandle(), WM_NCHITTEST, 0,
                           MAKELPARAM(framed.framePoint().x, framed.framePoint().y)),
              HTCAPTION)
        << "the frame point is not on the caption";
    const CursorImage arrow = framed.imageAt(framed.framePoint());
    ASSERT_FALSE(arrow.isEmpty());

    // Going by number relies on the types running from 0 up to TypeCount without a gap.
    for (int type = 0; type < Cursor::TypeCount; ++type)
    {
        // Lives for one turn of the loop, so it has to outlast the checks below, which need it on
        // the window.
        Cursor cursor;
        ASSERT_TRUE(cursor.loadFromSystem(static_cast<Cursor::Type>(type))) << type;
        framed.window.setMouseCursor(cursor);

        const CursorImage inside = framed.imageAt(framed.clientPoint());
        EXPECT_FALSE(inside.isEmpty()) << type;
        if (type == Cursor::Arrow)
            EXPECT_EQ(inside, arrow);
        else
            EXPECT_NE(inside, arrow) << "type " << type << " shows as the arrow";
        EXPECT_EQ(framed.imageAt(framed.framePoint()), arrow) << "type " << type << " on the frame";
        // The two waiting cursors are animated: their frames change, not their shape.
        const CursorImage back = framed.imageAt(framed.clientPoint(5));
        if (type == Cursor::Wait || type == Cursor::ArrowWait)
            EXPECT_TRUE(back.width == inside.width && back.height == inside.height &&
                        back.xhot == inside.xhot && back.yhot == inside.yhot)
                << "type " << type << " back over the client area: " << back;
        else
            EXPECT_EQ(back, inside) << "type " << type << " back over the client area";
    }
}

TEST(Cursor, APixelCursorShowsItsPixelsAndHotspotAndTheArrowOnceDestroyed)
{
    FramedWindow framed;
    const CursorImage arrow = framed.imageAt(framed.framePoint());

    // Channels of 0 or 255 and alphas of 0, 128 or 255: premultiplied, each
    // channel is exactly 0 or the alpha, whatever the rounding.
    const unsigned int width = 12, height = 9;
    // 12 by 9 pixels of 4 bytes, 432 bytes in all. The sides differ, so swapped dimensions would
    // show.
    std::vector<std::uint8_t> rgba(width * height * 4);
    std::vector<std::uint32_t> expected(width * height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
        {
            const unsigned int i = y * width + x;
            // Red follows the column, green the row, and blue starts at column 7, so a mirrored or
            // shifted image would not match.
            const std::uint8_t r = (x & 1) ? 255 : 0, g = (y & 1) ? 255 : 0, b = x > 6 ? 255 : 0;
            const std::uint8_t a = (x + y) % 3 == 0 ? 255 : ((x + y) % 3 == 1 ? 128 : 0);
            rgba[i * 4 + 0] = r;
            rgba[i * 4 + 1] = g;
            rgba[i * 4 + 2] = b;
            rgba[i * 4 + 3] = a;
            auto premultiplied = [a](std::uint8_t c) { return static_cast<std::uint32_t>(c ? a : 0); };
            // Bytes in RGBA order become one ARGB word. Pixel (1, 0) is red with alpha 128 and
            // gives 0x80800000; pixel (7, 2) has red and blue at alpha 255 and gives 0xFFFF00FF.
            expected[i] = (std::uint32_t(a) << 24) | (premultiplied(r) << 16) | (premultiplied(g) << 8) |
                          premultiplied(b);
        }

    // Held by pointer so that the test can destroy the cursor while the window is still open.
    auto cursor = std::make_unique<Cursor>();
    ASSERT_TRUE(cursor->loadFromPixels(rgba.data(), {width, height}, {3, 7}));
    framed.window.setMouseCursor(*cursor);
    const CursorImage shown = framed.imageAt(framed.clientPoint());
    EXPECT_EQ(shown.width, width);
    EXPECT_EQ(shown.height, height);
    EXPECT_EQ(shown.xhot, 3u);
    EXPECT_EQ(shown.yhot, 7u);
    EXPECT_EQ(shown.pixels, expected);
    EXPECT_EQ(framed.imageAt(framed.framePoint()), arrow);
    EXPECT_EQ(framed.imageAt(framed.clientPoint(3)), shown);

    // Destroyed while shown: the window goes back to the arrow.
    cursor.reset();
    EXPECT_EQ(framed.imageAt(framed.clientPoint(-4)), arrow);

    // Refused: nothing to show, or a hotspot outside the image.
    Cursor refused;
    EXPECT_FALSE(refused.loadFromPixels(rgba.data(), {0, 4}, {0, 0}));
    // Columns run from 0 to 11, so a hotspot at x = 12 is the first one outside.
    EXPECT_FALSE(refused.loadFromPixels(rgba.data(), {width, height}, {width, 0}));
    EXPECT_FALSE(refused.loadFromPixels(nullptr, {width, height}, {0, 0}));
}

// A STATIC panel's class has the arrow, which its own procedure would set again.
TEST(Cursor, HiddenHoldsOverAnAdoptedStaticPanel)
{
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 250, 200, 400, 300, NULL, NULL,
                                GetModuleHandleW(NULL), NULL);
    // Without SS_NOTIFY a STATIC control answers hit tests as transparent, and the pointer's
    // messages would go to the host window instead.
    HWND panel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 50, 50, 200, 150, host,
                                 NULL, GetModuleHandleW(NULL), NULL);
    ASSERT_TRUE(host && panel);
    focus(host);
    {
        // The inner scope ends the library's window object before the native panel it adopted is
        // destroyed.
        hx::Window view(panel);
        // In the panel's own coordinates, and on the screen at (450, 375). The small moves below
        // stay inside the 200 by 150 panel.
        POINT middle = {150, 125};
        ClientToScreen(panel, &middle);

        // The comma operator runs the three steps in order and yields the last one's image.
        const CursorImage visible = (movePointer(middle.x, middle.y), settle(50), xCursor());
        EXPECT_FALSE(visible.isEmpty()) << "the probe sees a visible cursor";

        view.setMouseCursorVisible(false);
        // A move makes Windows ask for the cursor again, which is when the class's arrow could
        // come back.
        movePointer(middle.x + 7, middle.y + 3);
        const CursorImage hidden = xCursor();
        EXPECT_TRUE(hidden.isEmpty()) << hidden;
        movePointer(middle.x - 5, middle.y - 2);
        EXPECT_TRUE(xCursor().isEmpty()) << "after another move";

        view.setMouseCursorVisible(true);
        movePointer(middle.x, middle.y);
        EXPECT_FALSE(xCursor().isEmpty());
    }
    // Destroys the child panel along with its parent.
    DestroyWindow(host);
}

} // namespace
