#pragma once

#include <halvex/window/Joystick.hpp>

namespace hx::priv
{

// One reading of a joystick slot; value-initialised it is the empty state.
struct JoystickState
{
    bool connected = false;
    float axes[Joystick::AxisCount] = {};
    bool buttons[Joystick::ButtonCount] = {};
};

} // namespace hx::priv
