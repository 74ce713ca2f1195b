#pragma once

#include "window/JoystickCapabilities.hpp"
#include "window/JoystickImpl.hpp"
#include "window/JoystickState.hpp"

#include <halvex/system/NonCopyable.hpp>
#include <halvex/window/Joystick.hpp>

namespace hx::priv
{

// The process-wide cache of the eight joystick slots, shared by every window
// and by the public functions; used from one thread.
class JoystickManager : NonCopyable
{
public:
    static JoystickManager& getInstance();

    const JoystickState& getState(unsigned int joystick) const;
    const JoystickCapabilities& getCapabilities(unsigned int joystick) const;
    const Joystick::Identification& getIdentification(unsigned int joystick) const;

    // Reads the connected slots and opens those that the cached probe finds
    // newly connected: a winmm device in the slot of its id, an XInput
    // controller in the lowest slot that is free.
    void update();

    // false unless the slot holds an XInput controller that took the speeds.
    bool setVibration(unsigned int joystick, float low, float high);

private:
    JoystickManager();
    ~JoystickManager();

    struct Item
    {
        JoystickImpl joystick;
        JoystickState state;
        JoystickCapabilities capabilities;
        Joystick::Identification identification;
    };

    void connect(Item& item);
    bool hasXInputUser(unsigned int user) const;

    Item joysticks[Joystick::Count];
};

} // namespace hx::priv
