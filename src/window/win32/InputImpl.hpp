#pragma once

#include <halvex/system/Vector2.hpp>
#include <halvex/window/Keyboard.hpp>
#include <halvex/window/Mouse.hpp>
#include <halvex/window/WindowHandle.hpp>

namespace hx::priv
{

// The keyboard and mouse as they are at the call. A null window handle means
// the screen.
class InputImpl
{
public:
    static bool isKeyPressed(Keyboard::Key key);
    static bool isMouseButtonPressed(Mouse::Button button);
    static Vector2i getMousePosition(WindowHandle relativeTo);
    static void setMousePosition(const Vector2i& position, WindowHandle relativeTo);
};

} // namespace hx::priv
