#pragma once

namespace hx
{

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
