/*
 * Answers the public joystick queries from the slots cached by the process-wide manager. A query
 * returns what the last update stored, so a program sees new input only after calling update
 * again. Vibration is the exception: it goes on to the device at once.
 */
#include <halvex/window/Joystick.hpp>

#include "window/JoystickManager.hpp"

namespace hx
{

namespace Joystick
{

Identification::Identification() : name("No Joystick"), manufacturerId(0), productId(0) {}

// The index goes straight into the manager's slot array, so it must be below Joystick::Count.
bool isConnected(unsigned int joystick)
{
    return priv::JoystickManager::getInstance().getState(joystick).connected;
}

unsigned int getButtonCount(unsigned int joystick)
{
    return priv::JoystickManager::getInstance().getCapabilities(joystick).buttonCount;
}

bool hasAxis(unsigned int joystick, Axis axis)
{
    return priv::JoystickManager::getInstance().getCapabilities(joystick).axes[axis];
}

bool isButtonPressed(unsigned int joystick, unsigned int button)
{
    return priv::JoystickManager::getInstance().getState(joystick).buttons[button];
}

float getAxisPosition(unsigned int joystick, Axis axis)
{
    return priv::JoystickManager::getInstance().getState(joystick).axes[axis];
}

Identification getIdentification(unsigned int joystick)
{
    return priv::JoystickManager::getInstance().getIdentification(joystick);
}

bool setVibration(unsigned int joystick, float low, float high)
{
    return priv::JoystickManager::getInstance().setVibration(joystick, low, high);
}

void update()
{
    priv::JoystickManager::getInstance().update();
}

} // namespace Joystick

} // namespace hx
