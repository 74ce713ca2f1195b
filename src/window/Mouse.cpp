/*
 * Passes mouse queries and moves to the platform's input code, with a null handle when no window
 * is involved.
 */
#include <halvex/window/Mouse.hpp>

#include "window/InputImpl.hpp"

#include <halvex/window/Window.hpp>

namespace hx
{

bool Mouse::isButtonPressed(Button button)
{
    return priv::InputImpl::isMouseButtonPressed(button);
}

Vector2i Mouse::getPosition()
{
    return priv::InputImpl::getMousePosition(nullptr);
}

Vector2i Mouse::getPosition(const Window& relativeTo)
{
    // A window without a system handle yields the position relative to no window, whereas setting
    // a position relative to such a window does nothing.
    if (!relativeTo.getSystemHandle())
        return getPosition();
    return priv::InputImpl::getMousePosition(relativeTo.getSystemHandle());
}

void Mouse::setPosition(const Vector2i& position)
{
    priv::InputImpl::setMousePosition(position, nullptr);
}

void Mouse::setPosition(const Vector2i& position, const Window& relativeTo)
{
    if (relativeTo.getSystemHandle())
        priv::InputImpl::setMousePosition(position, relativeTo.getSystemHandle());
}

} // namespace hx
