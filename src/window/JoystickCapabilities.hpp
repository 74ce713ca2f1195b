#pragma once

#include <halvex/window/Joystick.hpp>

namespace hx::priv
{

// What a device offers; value-initialised it has no buttons and no axes.
struct JoystickCapabilities
{
    unsigned int buttonCount = 0;
    bool axes[Joystick::AxisCount] = {};
};

} // namespace hx::priv
