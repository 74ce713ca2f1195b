#include "window/win32/JoystickDriver.hpp"

namespace hx::priv
{

namespace
{

// Filled on first use rather than by static initialisation, so the table is
// valid even for calls made from other static constructors.
JoystickDriver& current()
{
    static JoystickDriver driver = JoystickDriver::winmm();
    return driver;
}

} // namespace

const JoystickDriver& JoystickDriver::get()
{
    return current();
}

void JoystickDriver::set(const JoystickDriver& driver)
{
    current() = driver;
}

JoystickDriver JoystickDriver::winmm()
{
    return JoystickDriver{joyGetPosEx, joyGetDevCapsW};
}

} // namespace hx::priv
