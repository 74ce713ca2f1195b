#pragma once

namespace hx
{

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

} // namespace Joystick

} // namespace hx
