#pragma once

#include "window/JoystickCapabilities.hpp"
#include "window/JoystickState.hpp"

#include <halvex/window/Joystick.hpp>

#include <windows.h>

#include <mmsystem.h>

namespace hx::priv
{

// One winmm joystick slot.
class JoystickImpl
{
public:
    // Probes every slot once and restarts the connection cache.
    static void initialize();

    static void cleanup();

    // Cached: a slot is probed again only when its last probe is more than
    // 500 ms old, because probing an empty slot is slow on winmm.
    static bool isConnected(unsigned int index);

    // Reads the capabilities and, from the registry, the device name.
    bool open(unsigned int index);

    void close();

    JoystickCapabilities getCapabilities() const;

    Joystick::Identification getIdentification() const;

    // A failed reading gives the empty state, which means unplugged.
    JoystickState update();

private:
    unsigned int index = 0;
    JOYCAPSW caps = {};
    Joystick::Identification identification;
};

} // namespace hx::priv
