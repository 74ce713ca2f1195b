#include "DesktopSupport.hpp"

#include <halvex/window/Keyboard.hpp>
#include <halvex/window/Mouse.hpp>
#include <halvex/window/Window.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <sstream>
#include <string>

namespace
{

using namespace hxtest;

POINT pointer()
{
    POINT point = {};
    GetCursorPos(&point);
    return point;
}

// The pointer as the X server has it.
POINT xPointer()
{
    const HostResult where = runOnHost("xdotool getmouselocation --shell");
    POINT point = {-1, -1};
    std::istringstream in(where.output);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("X=", 0) == 0)
            point.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0)
            point.y = std::stoi(line.substr(2));
    }
    return point;
}

bool inside(const RECT& area, POINT point)
{
    return point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom;
}

// The X pointer after moving it to (x, y), moved again until `expected` holds
// or two seconds have passed: Wine hands a grab, or its end, to the X server a
// few turns of its event loop after the call, later on a busy machine.
template <typename Check>
POINT pointerMovedTo(int x, int y, Check expected)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    POINT where = {};
    do
    {
        movePointer(x, y);
        where = xPointer();
    } while (!expected(where) && std::chrono::steady_clock::now() < end);
    return where;
}

bool at(POINT point, int x, int y)
{
    return point.x == x && point.y == y;
}

TEST(Pointer, GrabKeepsThePointerInsideAcrossAFocusChange)
{
    hx::Window window(hx::VideoMode(320, 240), "grab test");
    ASSERT_TRUE(placeInFront(window));
    HWND handle = window.getSystemHandle();
    window.setMouseCursorGrabbed(true);
    settle(50);
    const RECT area = clientOnScreen(handle);

    const auto insideArea = [&area](POINT point) { return inside(area, point); };
    POINT where = pointerMovedTo(5, 5, insideArea);
    EXPECT_TRUE(inside(area, where)) << "x " << where.x << " y " << where.y;
    movePointer(1270, 1010);
    EXPECT_TRUE(inside(area, xPointer())) << "x " << xPointer().x << " y " << xPointer().y;

    // Another window takes the focus: the pointer is free.
    {
        hx::Window other(hx::VideoMode(200, 150), "other");
        other.setPosition({900, 700});
        ASSERT_TRUE(focus(other.getSystemHandle()));
        const POINT free = pointerMovedTo(5, 5, [](POINT point) { return at(point, 5, 5); });
        EXPECT_EQ(free.x, 5);
        EXPECT_EQ(free.y, 5);

        // And back: grabbed again.
        ASSERT_TRUE(focus(handle));
        where = pointerMovedTo(5, 5, insideArea);
        EXPECT_TRUE(inside(area, where)) << "x " << where.x << " y " << where.y;
    }

    // Moved: the grab follows the client area.
    window.setPosition({600, 500});
    settle(100);
    const RECT moved = clientOnScreen(handle);
    where = pointerMovedTo(5, 5, [&moved](POINT point) { return inside(moved, point); });
    EXPECT_TRUE(inside(moved, where)) << "x " << where.x << " y " << where.y;
    EXPECT_FALSE(inside(area, where)) << "still in the old place";

    // Let go, by the window and then for good at its end.
    window.setMouseCursorGrabbed(false);
    where = pointerMovedTo(5, 5, [](POINT point) { return at(point, 5, 5); });
    EXPECT_EQ(where.x, 5);
}

TEST(Pointer, RawMotionDeltasSumToTheMovesSent)
{
    hx::Window window(hx::VideoMode(320, 240), "raw test");
    ASSERT_TRUE(placeInFront(window));

    // Relative moves that take the pointer 1200 pixels left of the screen's
    // edge, which stops the pointer and not the motion.
    // NOTE: Wine accelerates the raw motion of a sent move above 6 pixels
    // (Windows reports sent moves raw), so the steps stay below it.
    const RECT area = clientOnScreen(window.getSystemHandle());
    movePointer(area.left + 10, area.top + 10);
    window.setRawMouseMotionEnabled(true);
    eventsOf(window, hx::Event::MouseMovedRaw, 50);
    int sentX = 0, sentY = 0;
    for (int i = 0; i < 240; ++i)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = -5;
        input.mi.dy = i % 2 ? 3 : -2;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;
        ASSERT_EQ(SendInput(1, &input, sizeof(input)), 1u);
        sentX += input.mi.dx;
        sentY += input.mi.dy;
    }
    // Collected until they add up, for 3 s at most: a busy machine delivers
    // them late, never in part.
    int sumX = 0, sumY = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((sumX != sentX || sumY != sentY) && std::chrono::steady_clock::now() < end)
        for (const hx::Event& event : eventsOf(window, hx::Event::MouseMovedRaw, 100))
        {
            sumX += event.mouseMoveRaw.deltaX;
            sumY += event.mouseMoveRaw.deltaY;
        }
    // Nothing beyond them.
    for (const hx::Event& event : eventsOf(window, hx::Event::MouseMovedRaw, 100))
    {
        sumX += event.mouseMoveRaw.deltaX;
        sumY += event.mouseMoveRaw.deltaY;
    }
    EXPECT_EQ(sumX, sentX);
    EXPECT_EQ(sumY, sentY);
    EXPECT_EQ(pointer().x, 0) << "the pointer stopped at the edge";

    // Off: nothing more.
    window.setRawMouseMotionEnabled(false);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = 10;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof(input));
    EXPECT_TRUE(eventsOf(window, hx::Event::MouseMovedRaw, 200).empty());
}

TEST(Pointer, KeysAndButtonsHeldReadAsPressedAndReleasedAsNot)
{
    hx::Window window(hx::VideoMode(320, 240), "state test");
    ASSERT_TRUE(placeInFront(window));
    const RECT area = clientOnScreen(window.getSystemHandle());
    movePointer(area.left + 100, area.top + 100);

    struct Key
    {
        const char* xName;
        hx::Keyboard::Key key;
        hx::Keyboard::Key other; // the same key of the other side, or one near it
    };
    // Left keys: Xvfb's keyboard has no right-hand modifiers, which xdotool
    // then puts on a spare key that Wine takes for a left one.
    const Key keys[] = {
        {"a", hx::Keyboard::A, hx::Keyboard::B},
        {"Shift_L", hx::Keyboard::LeftShift, hx::Keyboard::RightShift},
        {"Control_L", hx::Keyboard::LeftControl, hx::Keyboard::RightControl},
        {"Alt_L", hx::Keyboard::LeftAlt, hx::Keyboard::RightAlt},
        {"space", hx::Keyboard::Space, hx::Keyboard::Enter},
        {"Left", hx::Keyboard::Left, hx::Keyboard::Right},
        {"F5", hx::Keyboard::F5, hx::Keyboard::F6},
        {"7", hx::Keyboard::Digit7, hx::Keyboard::Numpad7},
    };
    for (const Key& k : keys)
    {
        EXPECT_FALSE(hx::Keyboard::isKeyPressed(k.key)) << k.xName;
        ASSERT_EQ(runOnHost(std::string("xdotool keydown ") + k.xName).exitCode, 0);
        settle(60);
        EXPECT_TRUE(hx::Keyboard::isKeyPressed(k.key)) << k.xName << " held";
        EXPECT_FALSE(hx::Keyboard::isKeyPressed(k.other)) << k.xName << " held";
        runOnHost(std::string("xdotool keyup ") + k.xName);
        settle(60);
        EXPECT_FALSE(hx::Keyboard::isKeyPressed(k.key)) << k.xName << " released";
    }
    EXPECT_FALSE(hx::Keyboard::isKeyPressed(hx::Keyboard::Unknown));

    const struct
    {
        int xButton;
        hx::Mouse::Button button;
    } buttons[] = {{1, hx::Mouse::Left}, {3, hx::Mouse::Right}, {2, hx::Mouse::Middle}};
    for (const auto& b : buttons)
    {
        runOnHost("xdotool mousedown " + std::to_string(b.xButton));
        settle(60);
        EXPECT_TRUE(hx::Mouse::isButtonPressed(b.button)) << b.xButton;
        runOnHost("xdotool mouseup " + std::to_string(b.xButton));
        settle(60);
        EXPECT_FALSE(hx::Mouse::isButtonPressed(b.button)) << b.xButton;
    }
}

TEST(Pointer, PositionReadsAndSetsOnTheScreenAndRelativeToAWindow)
{
    hx::Window window(hx::VideoMode(320, 240), "position test");
    window.setPosition({300, 250});
    settle(50);
    const RECT area = clientOnScreen(window.getSystemHandle());

    movePointer(321, 234);
    EXPECT_EQ(hx::Mouse::getPosition(), hx::Vector2i(321, 234));
    EXPECT_EQ(hx::Mouse::getPosition(window), hx::Vector2i(321 - area.left, 234 - area.top));

    hx::Mouse::setPosition({40, 30}, window);
    settle(50);
    const POINT x = xPointer();
    EXPECT_EQ(x.x, area.left + 40);
    EXPECT_EQ(x.y, area.top + 30);
    EXPECT_EQ(hx::Mouse::getPosition(window), hx::Vector2i(40, 30));

    hx::Mouse::setPosition({700, 600});
    settle(50);
    EXPECT_EQ(xPointer().x, 700);
    EXPECT_EQ(xPointer().y, 600);
    EXPECT_EQ(pointer().x, 700);
}

} // namespace
