#pragma once

#include <halvex/system/Vector2.hpp>

namespace hx
{

class Window;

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

// The mouse now, beside the events: the state at the call, whichever window
// has the focus. Buttons are the logical ones: Left is the primary button,
// also when the system swaps the physical buttons.
bool isButtonPressed(Button button);

// The pointer's position on the screen, or relative to the client area of a
// window (negative or beyond its size when outside it; on the screen for a
// closed window).
Vector2i getPosition();
Vector2i getPosition(const Window& relativeTo);

// Moves the pointer, in screen coordinates or relative to a window's client
// area. Nothing happens for a closed window.
void setPosition(const Vector2i& position);
void setPosition(const Vector2i& position, const Window& relativeTo);

} // namespace Mouse

} // namespace hx
