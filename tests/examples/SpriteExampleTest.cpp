#include "ExampleProcess.hpp"
#include "PictureCheck.hpp"
#include "window/SyntheticInput.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

using namespace exampletest;

const hx::Color background(40, 40, 48);
const DWORD windowTimeout = 20000;

// The four quadrants of the 128-pixel picture centred on (x, y), read 32
// pixels from its centre, in the order top-left, top-right, bottom-left,
// bottom-right; and the background just outside its edges.
void expectPicture(const hx::Image& shot, int x, int y, const hx::Color (&quadrants)[4])
{
    EXPECT_TRUE(colorNear(shot, x - 32, y - 32, quadrants[0]));
    EXPECT_TRUE(colorNear(shot, x + 32, y - 32, quadrants[1]));
    EXPECT_TRUE(colorNear(shot, x - 32, y + 32, quadrants[2]));
    EXPECT_TRUE(colorNear(shot, x + 32, y + 32, quadrants[3]));
    // 60 pixels out is still inside, 70 is not: the picture is 128 pixels wide.
    EXPECT_TRUE(colorNear(shot, x + 60, y + 60, quadrants[3]));
    EXPECT_TRUE(colorNear(shot, x - 70, y, background));
    EXPECT_TRUE(colorNear(shot, x + 70, y, background));
    EXPECT_TRUE(colorNear(shot, x, y - 70, background));
    EXPECT_TRUE(colorNear(shot, x + 70, y + 70, background));
}

void postKey(HWND window, WPARAM key)
{
    // Arrow keys are extended keys (bit 24), as a real keyboard sends them.
    const LPARAM flags =
        1 | (static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), 0)) << 16) | (1 << 24);
    PostMessageW(window, WM_KEYDOWN, key, flags);
    PostMessageW(window, WM_KEYUP, key, flags | (1u << 30) | (1u << 31));
}

TEST(SpriteExample, HeadlessRunIsPacedAndShowsThePictureUprightAtTheCentre)
{
    ExampleProcess example("sprite");
    ASSERT_TRUE(example.start({"--frames", "120", "--capture", example.file("shot.png")}));
    // Timed from the window's appearance, so that start-up does not count: at
    // 60 frames a second, 120 frames cannot take less than 119 / 60 s, while
    // unpaced they took 0.8 to 1.1 s here.
    ASSERT_NE(example.waitForWindow(L"halvex sprite", windowTimeout), nullptr);
    const ULONGLONG start = GetTickCount64();
    ASSERT_EQ(example.waitForExit(30000), 0) << example.standardError();
    EXPECT_GE(GetTickCount64() - start, 1900u);

    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("shot.png")));
    EXPECT_EQ(shot.getSize(), hx::Vector2u(640, 480));
    EXPECT_TRUE(colorNear(shot, 5, 5, background));
    expectPicture(shot, 320, 240, {red, green, blue, yellow});
}

TEST(SpriteExample, ArrowKeysMoveAndTheWheelTurns)
{
    ExampleProcess example("sprite");
    ASSERT_TRUE(example.start({"--capture", example.file("shot.png")}));
    HWND window = example.waitForWindow(L"halvex sprite", windowTimeout);
    ASSERT_NE(window, nullptr);

    // Three steps right, one down; six notches of the wheel are 90 degrees.
    for (int i = 0; i < 3; ++i)
        postKey(window, VK_RIGHT);
    postKey(window, VK_DOWN);
    RECT bounds;
    GetWindowRect(window, &bounds);
    const LPARAM pointer = MAKELPARAM(bounds.left + 10, bounds.top + 10);
    for (int i = 0; i < 6; ++i)
        PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), pointer);
    // Posted after the input, so the example has handled all of it when it
    // draws its last frame.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(example.waitForExit(30000), 0) << example.standardError();

    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("shot.png")));
    // A quarter turn clockwise on the screen: the top-left quadrant is now at
    // the top right.
    expectPicture(shot, 320 + 48, 240 + 16, {blue, red, yellow, green});
}

TEST(SpriteExample, ViewFollowsAResizeInsteadOfStretching)
{
    ExampleProcess example("sprite");
    ASSERT_TRUE(example.start({"--capture", example.file("shot.png")}));
    HWND window = example.waitForWindow(L"halvex sprite", windowTimeout);
    ASSERT_NE(window, nullptr);

    // Returns once the example's thread has handled the size messages.
    SetWindowPos(window, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(window, &client);
    // NOTE: under Wine the OpenGL drawable takes the new size a frame or two
    // after the window (no frame at all fails about one run in four). The
    // example answers a sent message only in its event loop, once a frame;
    // five answers at least a frame period apart span several frames however
    // busy the machine is.
    for (int i = 0; i < 5; ++i)
    {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        Sleep(20);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(example.waitForExit(30000), 0) << example.standardError();

    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("shot.png")));
    ASSERT_GT(client.right, 640);
    EXPECT_EQ(shot.getSize(), hx::Vector2u(client.right, client.bottom));
    // Still 128 pixels wide at (320, 240); a stretched view would have moved
    // and enlarged it.
    expectPicture(shot, 320, 240, {red, green, blue, yellow});
    EXPECT_TRUE(colorNear(shot, client.right - 5, client.bottom - 5, background));
}

TEST(SpriteExample, ViewFollowsTheSizeDuringABorderDrag)
{
    ExampleProcess example("sprite");
    ASSERT_TRUE(example.start({"--capture", example.file("shot.png")}));
    HWND window = example.waitForWindow(L"halvex sprite", windowTimeout);
    ASSERT_NE(window, nullptr);
    SetWindowPos(window, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const POINT from = hxtest::bottomRightPoint(window);
    ASSERT_EQ(hxtest::hitTest(window, from), HTBOTTOMRIGHT);

    // The border dragged 200 x 100 pixels further and held there; the window
    // is closed while the button is still down, so the frame the example
    // saves is one drawn during the drag.
    hxtest::pointerTo(from);
    Sleep(50);
    hxtest::leftButton(true);
    for (int i = 1; i <= 20; ++i)
    {
        hxtest::pointerTo({from.x + 10 * i, from.y + 5 * i});
        Sleep(15);
    }
    Sleep(300);
    RECT client;
    GetClientRect(window, &client);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const long exitCode = example.waitForExit(30000);
    hxtest::leftButton(false);
    ASSERT_EQ(exitCode, 0) << example.standardError();

    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("shot.png")));
    ASSERT_GT(client.right, 700);
    // The size of the window as dragged, not as it was when the drag began.
    EXPECT_EQ(shot.getSize(), hx::Vector2u(client.right, client.bottom));
    expectPicture(shot, 320, 240, {red, green, blue, yellow});
}

} // namespace
