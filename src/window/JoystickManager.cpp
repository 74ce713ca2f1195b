/*
 * Keeps one cached record per joystick slot and refreshes them all in update. A first pass reads
 * the connected slots and probes the others by slot number; a second gives XInput controllers the
 * slots still free. The getters only return references into this cache, so what they refer to
 * changes with the next update.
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
    // One time serves both passes, so every probe in this update is judged against the same
    // moment.
    const Time now = JoystickImpl::now();
    for (unsigned int i = 0; i < Joystick::Count; ++i)
    {
        Item& item = joysticks[i];
        if (item.state.connected)
        {
            // The reading itself reveals a disconnection. The slot is then reset to its empty
            // values, so queries no longer see the old device, and the second pass may already
            // reuse it.
            item.state = item.joystick.update();
            if (!item.state.connected)
            {
                item.joystick.close();
                item.capabilities = JoystickCapabilities();
                item.state = JoystickState();
                item.identification = Joystick::Identification();
            }
        }
        else if (JoystickImpl::isConnected(i, now) && item.joystick.open(i))
        {
            // The name comes from the registry, so it is read once per connection.
            connect(item);
        }
    }

    // Runs after the pass above so that devices tied to a slot number get their slot first.
    for (unsigned int user = 0; user < JoystickImpl::XInputUserCount; ++user)
    {
        if (hasXInputUser(user) || !JoystickImpl::isXInputConnected(user, now))
            continue;
        for (Item& item : joysticks)
        {
            if (item.state.connected)
                continue;
            if (item.joystick.openXInput(user))
                connect(item);
            // Only the lowest free slot is tried, even if opening failed. With slots 0 and 2
            // taken, a new controller goes to slot 1.
            break;
        }
    }
}

bool JoystickManager::setVibration(unsigned int joystick, float low, float high)
{
    Item& item = joysticks[joystick];
    return item.state.connected && item.joystick.setVibration(low, high);
}

void JoystickManager::connect(Item& item)
{
    item.capabilities = item.joystick.getCapabilities();
    item.state = item.joystick.update();
    item.identification = item.joystick.getIdentification();
}

bool JoystickManager::hasXInputUser(unsigned int user) const
{
    for (const Item& item : joysticks)
        if (item.state.connected && item.joystick.getXInputUser() == static_cast<int>(user))
            return true;
    return false;
}

JoystickManager::JoystickManager()
{
    JoystickImpl::initialize();
}

JoystickManager::~JoystickManager()
{
    for (Item& item : joysticks)
    {
        if (item.state.connected)
            item.joystick.close();
    }
    JoystickImpl::cleanup();
}

} // namespace hx::priv
