#pragma once

#include "window/JoystickState.hpp"

#include <windows.h>

#include <xinput.h>

namespace hx::priv
{

// The XInput calls the joystick code makes, from the newest XInput library the
// system has (xinput1_4 from Windows 8, xinput1_3 of the DirectX runtime, or
// xinput9_1_0 of Windows Vista and 7); all null when there is none.
struct XInputDriver
{
    DWORD(WINAPI* getState)(DWORD user, XINPUT_STATE* state) = nullptr;
    DWORD(WINAPI* setState)(DWORD user, XINPUT_VIBRATION* vibration) = nullptr;
    DWORD(WINAPI* getCapabilities)(DWORD user, DWORD flags, XINPUT_CAPABILITIES* capabilities) = nullptr;
    // Unnamed (ordinal 108 of xinput1_4): the capabilities with the USB ids.
    DWORD(WINAPI* getCapabilitiesEx)(DWORD one, DWORD user, DWORD flags, void* capabilities) = nullptr;

    // Loaded on the first call.
    static const XInputDriver& get();
};

// One reading of an XInput user in the layout of JoystickImpl::openXInput; the
// empty state when the user is not connected. Out of the joystick code's own
// file, so that its winmm reading keeps its own small frame.
JoystickState readXInputState(DWORD user);

// Whether a device that winmm lists (by its USB ids) is one that XInput
// drives, and so listed through XInput already.
bool isXInputDevice(unsigned int vendorId, unsigned int productId);

// The USB ids of the XInput devices when they all share one pair; false when
// there is none, or devices of several kinds.
bool getXInputDeviceIds(unsigned int& vendorId, unsigned int& productId);

} // namespace hx::priv
