#pragma once

namespace hx
{

// The mouse buttons and wheels that mouse events name.
namespace Mouse
{

enum Button
{
    Left,
    Right,
    Middle,
    XButton1,
    XButton2,

    ButtonCount
};

enum Wheel
{
    VerticalWheel,
    HorizontalWheel
};

} // namespace Mouse

} // namespace hx
