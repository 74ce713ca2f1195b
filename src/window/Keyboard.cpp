/*
 * Forwards the key query straight to the platform's input code.
 */
#include <halvex/window/Keyboard.hpp>

#include "window/InputImpl.hpp"

namespace hx
{

bool Keyboard::isKeyPressed(Key key)
{
    return priv::InputImpl::isKeyPressed(key);
}

} // namespace hx
