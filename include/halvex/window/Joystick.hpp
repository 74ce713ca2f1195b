#pragma once

#include <halvex/system/String.hpp>

namespace hx
{

// Up to eight game controllers. Every query reads the state cached by the last
// update(), which a window's event polling also runs; indices are not checked.
//
// Controllers that XInput drives (Xbox controllers and most current gamepads)
// take the lowest free slot, with one layout: buttons 0 to 9 are A, B, X, Y,
// LB, RB, Back, Start and the left and right stick presses; the left stick is
// X and Y, the right stick U and V (-100 to 100, left and forward negative),
// the left and right triggers Z and R (0 to 100), the d-pad PovX and PovY.
// Such a controller is listed once, not a second time through winmm. Other
// devices keep the slot of their winmm id.
namespace Joystick
{

enum
{
    Count = 8,
    ButtonCount = 32,
    AxisCount = 8
};

enum Axis
{
    X,
    Y,
    Z,
    R,
    U,
    V,
    PovX,
    PovY
};

struct Identification
{
    Identification();

    String name;
    unsigned int manufacturerId;
    unsigned int productId;
};

bool isConnected(unsigned int joystick);

// At most ButtonCount, whatever the device declares.
unsigned int getButtonCount(unsigned int joystick);

bool hasAxis(unsigned int joystick, Axis axis);

bool isButtonPressed(unsigned int joystick, unsigned int button);

// From -100 to 100; meaningful only for the axes that hasAxis lists.
float getAxisPosition(unsigned int joystick, Axis axis);

Identification getIdentification(unsigned int joystick);

// Sets the speeds of an XInput controller's low- and high-frequency motors,
// from 0 to 1, until the next call; false for other devices and empty slots.
bool setVibration(unsigned int joystick, float low, float high);

// Refreshes the cache: connected joysticks are read, empty slots are probed
// at most twice a second each.
void update();

} // namespace Joystick

} // namespace hx
