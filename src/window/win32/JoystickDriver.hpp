#pragma once

#include <windows.h>

#include <mmsystem.h>

namespace hx::priv
{

// The winmm calls the joystick code makes. No controller can be attached to
// the machines that test the library, so the tests swap in a scripted device;
// everything else always goes through the real winmm.
struct JoystickDriver
{
    MMRESULT(WINAPI* getPosEx)(UINT id, LPJOYINFOEX info);
    MMRESULT(WINAPI* getDevCaps)(UINT_PTR id, LPJOYCAPSW caps, UINT size);

    // The table the joystick code calls now: winmm unless a test changed it.
    static const JoystickDriver& get();

    // Test hook: replaces the table, for a scripted device.
    static void set(const JoystickDriver& driver);

    static JoystickDriver winmm();
};

} // namespace hx::priv
