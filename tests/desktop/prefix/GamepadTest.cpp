// Runs in a prefix of its own, with a virtual controller of SDL's on Wine's
// gamepad bus (run-in-prefix.sh), played through a control file.
#include "HostCommand.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/window/Joystick.hpp>
#include <halvex/window/Window.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>
#include <xinput.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using hx::Joystick::Axis;
using namespace hxtest;

// SDL's numbering of the controller's buttons and axes.
enum SdlButton
{
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

struct Pad
{
    bool attached = false;
    unsigned int buttons = 0;
    // left x, left y, right x, right y (down and right positive), left and
    // right trigger; SDL's joystick range, a trigger at rest at its minimum.
    int axes[6] = {0, 0, 0, 0, -32768, -32768};
};

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Writes the pad's state and waits until the device host applied it.
bool play(const Pad& pad)
{
    static long serial = 0;
    std::ostringstream line;
    line << ++serial << ' ' << pad.attached << ' ' << std::hex << pad.buttons << std::dec;
    for (int axis : pad.axes)
        line << ' ' << axis;
    line << '\n';
    // Whole lines only: the device host reads the file while it changes.
    const std::string control = env("HX_PAD_CONTROL");
    if (!writeFile(control + ".part", line.str()) ||
        !MoveFileExA(windowsPath(control + ".part").c_str(), windowsPath(control).c_str(),
                     MOVEFILE_REPLACE_EXISTING))
        return false;
    for (int i = 0; i < 500; ++i, Sleep(10))
        if (std::atol(readFile(env("HX_PAD_APPLIED")).c_str()) == serial)
            return true;
    return false;
}

// The joystick events the test's window handed out, in order.
std::vector<hx::Event::EventType> seen;

// Polls the window's events, which updates the joysticks, until the
// condition holds, for at most 3 s; the bus reports a change within tens of
// milliseconds.
template <typename Condition>
bool within(hx::Window& window, Condition condition, float seconds = 3.f)
{
    hx::Clock clock;
    while (clock.getElapsedTime() < hx::seconds(seconds))
    {
        hx::Event event;
        while (window.pollEvent(event))
            if (event.type >= hx::Event::JoystickButtonPressed &&
                event.type <= hx::Event::JoystickDisconnected)
                seen.push_back(event.type);
        if (condition())
            return true;
        Sleep(10);
    }
    return false;
}

int count(hx::Event::EventType type)
{
    int n = 0;
    for (hx::Event::EventType kind : seen)
        n += kind == type;
    return n;
}

int connectedSlots()
{
    int count = 0;
    for (unsigned int i = 0; i < hx::Joystick::Count; ++i)
        count += hx::Joystick::isConnected(i);
    return count;
}

TEST(Gamepad, ThroughXInputWithItsLayoutOnceAndVibrating)
{
    ASSERT_FALSE(env("HX_PAD_CONTROL").empty()) << "run through run-in-prefix.sh";
    // Plugged in before the program first asks: winmm lists only the devices
    // present at its first call, and it must list this one for the check below.
    Pad pad;
    pad.attached = true;
    ASSERT_TRUE(play(pad)) << "the device host did not take the control file";
    XINPUT_STATE reading = {};
    for (int i = 0; i < 300 && XInputGetState(0, &reading) != ERROR_SUCCESS; ++i)
        Sleep(10);
    ASSERT_EQ(XInputGetState(0, &reading), static_cast<DWORD>(ERROR_SUCCESS)) << "XInput has no controller";

    // Listed once, although winmm lists it too.
    JOYINFOEX info = {};
    info.dwSize = sizeof(info);
    EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_NOERROR) << "winmm sees the controller";
    hx::Window window(hx::VideoMode(200, 150), "gamepad test");
    ASSERT_TRUE(within(window, [] { return hx::Joystick::isConnected(0); })) << "no controller in slot 0";
    Sleep(600); // past the connection cache's delay: every slot probed again
    hx::Joystick::update();
    EXPECT_EQ(connectedSlots(), 1);

    const hx::Joystick::Identification id = hx::Joystick::getIdentification(0);
    EXPECT_EQ(id.name.toAnsiString(), "XInput Gamepad");
    EXPECT_EQ(id.manufacturerId, 0x045Eu);
    EXPECT_EQ(id.productId, 0x028Eu);
    EXPECT_EQ(hx::Joystick::getButtonCount(0), 10u);
    for (int a = 0; a < hx::Joystick::AxisCount; ++a)
        EXPECT_TRUE(hx::Joystick::hasAxis(0, static_cast<Axis>(a))) << a;

    // Every button of the layout, alone.
    const SdlButton layout[10] = {A,    B,     X,         Y,         LeftShoulder, RightShoulder,
                                  Back, Start, LeftStick, RightStick};
    for (unsigned int button = 0; button < 10; ++button)
    {
        pad.buttons = 1u << layout[button];
        ASSERT_TRUE(play(pad));
        EXPECT_TRUE(within(window,
                           [button] {
                               for (unsigned int b = 0; b < hx::Joystick::ButtonCount; ++b)
                                   if (hx::Joystick::isButtonPressed(0, b) != (b == button))
                                       return false;
                               return true;
                           }))
            << "button " << button;
    }
    pad.buttons = 0;

    // Every axis, each to both ends.
    struct Move
    {
        int sdlAxis;
        int value;
        Axis axis;
        float expected;
    };
    const Move moves[] = {
        {0, 32767, hx::Joystick::X, 100.f}, {0, -32768, hx::Joystick::X, -100.f},
        {1, 32767, hx::Joystick::Y, 100.f}, {1, -32768, hx::Joystick::Y, -100.f},
        {2, 32767, hx::Joystick::U, 100.f}, {2, -32768, hx::Joystick::U, -100.f},
        {3, 32767, hx::Joystick::V, 100.f}, {3, -32768, hx::Joystick::V, -100.f},
        {4, 32767, hx::Joystick::Z, 100.f}, {5, 32767, hx::Joystick::R, 100.f},
    };
    for (const Move& move : moves)
    {
        Pad moved = pad;
        moved.axes[move.sdlAxis] = move.value;
        ASSERT_TRUE(play(moved));
        EXPECT_TRUE(within(
            window,
            [&] { return std::abs(hx::Joystick::getAxisPosition(0, move.axis) - move.expected) < 1.f; }))
            << "axis " << move.axis << " to " << move.expected << ": "
            << hx::Joystick::getAxisPosition(0, move.axis);
        // The others stay at rest.
        for (int a = 0; a < hx::Joystick::AxisCount; ++a)
        {
            if (a == move.axis)
                continue;
            EXPECT_LT(std::abs(hx::Joystick::getAxisPosition(0, static_cast<Axis>(a))), 1.f)
                << "axis " << a << " while moving " << move.axis;
        }
    }
    ASSERT_TRUE(play(pad));

    // The d-pad on the hat axes: right is +X, forward (up) is +Y.
    const struct
    {
        SdlButton button;
        float x, y;
    } hats[] = {{DpadUp, 0, 100}, {DpadDown, 0, -100}, {DpadLeft, -100, 0}, {DpadRight, 100, 0}};
    for (const auto& hat : hats)
    {
        pad.buttons = 1u << hat.button;
        ASSERT_TRUE(play(pad));
        EXPECT_TRUE(within(window,
                           [&] {
                               return hx::Joystick::getAxisPosition(0, hx::Joystick::PovX) == hat.x &&
                                      hx::Joystick::getAxisPosition(0, hx::Joystick::PovY) == hat.y;
                           }))
            << "d-pad " << hat.button;
    }
    pad.buttons = 0;
    ASSERT_TRUE(play(pad));

    // Vibration reaches the device.
    EXPECT_TRUE(hx::Joystick::setVibration(0, 0.5f, 1.f));
    EXPECT_FALSE(hx::Joystick::setVibration(1, 0.5f, 1.f)) << "an empty slot";
    std::string rumble;
    for (int i = 0; i < 100 && rumble.find("32768 65535") == std::string::npos; ++i, Sleep(10))
        rumble = readFile(env("HX_PAD_RUMBLE"));
    EXPECT_NE(rumble.find("32768 65535"), std::string::npos) << rumble;
    EXPECT_TRUE(hx::Joystick::setVibration(0, 0.f, 0.f));

    // The window saw the presses as events.
    EXPECT_EQ(count(hx::Event::JoystickButtonPressed), 10) << "each button once; the d-pad is on axes";
    EXPECT_EQ(count(hx::Event::JoystickConnected), 0) << "connected before the window was made";

    // Unplugged: the slot empties, with one event; plugged again: one event.
    pad.attached = false;
    ASSERT_TRUE(play(pad));
    EXPECT_TRUE(within(window, [] { return !hx::Joystick::isConnected(0); }));
    EXPECT_EQ(hx::Joystick::getIdentification(0).name.toAnsiString(), "No Joystick");
    within(
        window, [] { return false; }, 0.3f);
    EXPECT_EQ(count(hx::Event::JoystickDisconnected), 1);
    EXPECT_EQ(connectedSlots(), 0);

    pad.attached = true;
    ASSERT_TRUE(play(pad));
    EXPECT_TRUE(within(window, [] { return hx::Joystick::isConnected(0); }));
    EXPECT_EQ(count(hx::Event::JoystickConnected), 1);
    pad.attached = false;
    ASSERT_TRUE(play(pad));
    EXPECT_TRUE(within(window, [] { return !hx::Joystick::isConnected(0); }));
    EXPECT_EQ(connectedSlots(), 0);
}

} // namespace
