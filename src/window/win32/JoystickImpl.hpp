#pragma once

#include "window/JoystickCapabilities.hpp"
#include "window/JoystickState.hpp"
#include "window/win32/XInputDriver.hpp"

#include <halvex/system/Time.hpp>
#include <halvex/window/Joystick.hpp>

#include <windows.h>

#include <mmsystem.h>

namespace hx::priv
{

// One joystick slot: a winmm device, or an XInput controller.
class JoystickImpl
{
public:
    enum
    {
        XInputUserCount = 4
    };

    // Probes every winmm id and XInput user once and restarts the connection
    // cache.
    static void initialize();

    static void cleanup();

    // The time the connection cache goes by, read once for a round of probes.
    static Time now();

    // Cached: an id or user is probed again only when its last probe is more
    // than 500 ms old, because probing an empty slot is slow on winmm, and so
    // that an absent controller costs a poll nothing.
    static bool isConnected(unsigned int index, Time now);
    static bool isXInputConnected(unsigned int user, Time now);

    // Reads the capabilities and, from the registry, the device name. A device
    // that XInput drives is refused here (and not asked again for 500 ms):
    // openXInput lists it with its full layout.
    bool open(unsigned int index);

    // The XInput layout: buttons 0-9 A, B, X, Y, LB, RB, Back, Start, LS, RS;
    // the sticks on X, Y (left) and U, V (right), forward and left negative;
    // the triggers on Z (left) and R (right) from 0 to 100; the d-pad on the
    // hat axes.
    bool openXInput(unsigned int user);

    // The XInput user behind the slot, or -1.
    int getXInputUser() const { return xinputUser; }

    // Motor speeds from 0 to 1; false for a device that is not XInput's or
    // refused them.
    bool setVibration(float low, float high);

    void close();

    JoystickCapabilities getCapabilities() const;

    Joystick::Identification getIdentification() const;

    // A failed reading gives the empty state, which means unplugged.
    // NOTE: the choice is inline, so that the winmm reading keeps the code it
    // had alone (with the choice inside it, a reading took a third longer).
    JoystickState update()
    {
        return xinputUser >= 0 ? readXInputState(static_cast<DWORD>(xinputUser)) : updateWinmm();
    }

private:
    JoystickState updateWinmm();

    unsigned int index = 0;
    int xinputUser = -1;
    JOYCAPSW caps = {};
    Joystick::Identification identification;
};

} // namespace hx::priv
