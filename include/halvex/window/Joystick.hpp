#pragma once

#include <halvex/system/String.hpp>

namespace hx
{

// Up to eight game controllers. Every query reads the state cached by the last
// update(), which a window's event polling also runs; indices are not checked.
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

// Refreshes the cache: connected joysticks are read, empty slots are probed
// at most twice a second each.
void update();

} // namespace Joystick

} // namespace hx
