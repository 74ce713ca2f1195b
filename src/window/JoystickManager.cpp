/*
 * Keeps one cached slot per joystick and answers queries from it without touching the device.
 * update() drives each slot between two states: a connected one is read again, an empty one is
 * probed and opened. The first getInstance() call initialises the platform layer.
 */
#include "window/JoystickManager.hpp"

namespace hx::priv
{

JoystickManager& JoystickManager::getInstance()
{
    static JoystickManager instance;
    return instance;
}

const JoystickState& JoystickManager::getState(unsigned int joystick) const
{
    return joysticks[joystick].state;
}

const JoystickCapabilities& JoystickManager::getCapabilities(unsigned int joystick) const
{
    return joysticks[joystick].capabilities;
}

const Joystick::Identification& JoystickManager::getIdentification(unsigned int joystick) const
{
    return joysticks[joystick].identification;
}

void JoystickManager::update()
{
    for (unsigned int i = 0; i < Joystick::Count; ++i)
    {
        Item& item = joysticks[i];
        if (item.state.connected)
        {
            // The fresh reading itself reports a lost device; the slot then returns to its empty
            // values and is probed again at the next update, not in this one.
            item.state = item.joystick.update();
            if (!item.state.connected)
            {
                item.joystick.close();
                item.capabilities = JoystickCapabilities();
                item.state = JoystickState();
                item.identification = Joystick::Identification();
            }
        }
        else if (JoystickImpl::isConnected(i) && item.joystick.open(i))
        {
            // The name comes from the registry, so it is read once per connection.
            item.capabilities = item.joystick.getCapabilities();
            item.state = item.joystick.update();
            item.identification = item.joystick.getIdentification();
        }
    }
}

JoystickManager::JoystickManager()
{
    JoystickImpl::initialize();
}

JoystickManager::~JoystickManager()
{
    // Open devices are closed before the platform layer is shut down.
    for (Item& item : joysticks)
    {
        if (item.state.connected)
            item.joystick.close();
    }
    JoystickImpl::cleanup();
}

} // namespace hx::priv
