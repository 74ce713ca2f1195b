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
    // newly connected.
    void update();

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

    Item joysticks[Joystick::Count];
};

} // namespace hx::priv
