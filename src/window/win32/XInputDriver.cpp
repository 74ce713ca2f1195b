#include "window/win32/XInputDriver.hpp"

#include "system/FunctionLoader.hpp"

#include <halvex/window/Joystick.hpp>

#include <cwchar>
#include <vector>

namespace hx::priv
{

namespace
{

// A stick from -32768 to 32767 as -100 to 100, 0 staying 0.
float stick(SHORT value)
{
    return static_cast<float>(value) * 100.f / (value < 0 ? 32768.f : 32767.f);
}

XInputDriver load()
{
    XInputDriver driver;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"})
    {
        // Kept loaded for the process's life, as the function pointers are.
        HMODULE module = LoadLibraryW(name);
        if (!module)
            continue;
        auto lookup = [module](const char* function) { return GetProcAddress(module, function); };
        loadFunction(driver.getState, lookup, "XInputGetState");
        loadFunction(driver.setState, lookup, "XInputSetState");
        loadFunction(driver.getCapabilities, lookup, "XInputGetCapabilities");
        loadFunction(driver.getCapabilitiesEx, lookup, MAKEINTRESOURCEA(108));
        if (driver.getState && driver.setState && driver.getCapabilities)
            return driver;
        FreeLibrary(module);
        driver = XInputDriver();
    }
    return driver;
}

} // namespace

const XInputDriver& XInputDriver::get()
{
    static const XInputDriver driver = load();
    return driver;
}

namespace
{

struct UsbIds
{
    unsigned int vendorId;
    unsigned int productId;
};

// The USB ids of every HID device that XInput drives.
// NOTE: Windows lists an XInput controller through winmm and DirectInput too,
// as the HID device under it, whose name holds "IG_" (Microsoft's documented
// way to tell them apart).
std::vector<UsbIds> xinputHidDevices()
{
    std::vector<UsbIds> found;
    UINT count = 0;
    if (GetRawInputDeviceList(NULL, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0)
        return found;
    std::vector<RAWINPUTDEVICELIST> devices(count);
    const UINT listed = GetRawInputDeviceList(devices.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (listed == static_cast<UINT>(-1))
        return found;

    for (UINT i = 0; i < listed; ++i)
    {
        if (devices[i].dwType != RIM_TYPEHID)
            continue;
        RID_DEVICE_INFO info = {};
        info.cbSize = sizeof(info);
        UINT size = sizeof(info);
        wchar_t name[512] = {};
        UINT nameSize = 512;
        if (GetRawInputDeviceInfoW(devices[i].hDevice, RIDI_DEVICEINFO, &info, &size) ==
                static_cast<UINT>(-1) ||
            GetRawInputDeviceInfoW(devices[i].hDevice, RIDI_DEVICENAME, name, &nameSize) ==
                static_cast<UINT>(-1))
            continue;
        if (std::wcsstr(name, L"IG_") || std::wcsstr(name, L"ig_"))
            found.push_back({info.hid.dwVendorId, info.hid.dwProductId});
    }
    return found;
}

} // namespace

bool isXInputDevice(unsigned int vendorId, unsigned int productId)
{
    // winmm gives only the USB ids: a winmm device is XInput's when an XInput
    // HID device has the same ones.
    for (const UsbIds& ids : xinputHidDevices())
        if (ids.vendorId == vendorId && ids.productId == productId)
            return true;
    return false;
}

bool getXInputDeviceIds(unsigned int& vendorId, unsigned int& productId)
{
    // Nothing ties an XInput user to its HID device; ids that every XInput
    // device shares are the user's too.
    const std::vector<UsbIds> devices = xinputHidDevices();
    if (devices.empty())
        return false;
    for (const UsbIds& ids : devices)
        if (ids.vendorId != devices[0].vendorId || ids.productId != devices[0].productId)
            return false;
    vendorId = devices[0].vendorId;
    productId = devices[0].productId;
    return true;
}

JoystickState readXInputState(DWORD user)
{
    JoystickState state;
    XINPUT_STATE reading = {};
    if (XInputDriver::get().getState(user, &reading) != ERROR_SUCCESS)
        return state;

    state.connected = true;
    const XINPUT_GAMEPAD& pad = reading.Gamepad;
    // XInput's sticks grow upwards; winmm's, and so ours, downwards.
    state.axes[Joystick::X] = stick(pad.sThumbLX);
    state.axes[Joystick::Y] = -stick(pad.sThumbLY);
    state.axes[Joystick::U] = stick(pad.sThumbRX);
    state.axes[Joystick::V] = -stick(pad.sThumbRY);
    state.axes[Joystick::Z] = static_cast<float>(pad.bLeftTrigger) * 100.f / 255.f;
    state.axes[Joystick::R] = static_cast<float>(pad.bRightTrigger) * 100.f / 255.f;
    const WORD buttons = pad.wButtons;
    auto held = [buttons](WORD mask) { return (buttons & mask) != 0; };
    state.axes[Joystick::PovX] =
        (held(XINPUT_GAMEPAD_DPAD_RIGHT) ? 100.f : 0.f) - (held(XINPUT_GAMEPAD_DPAD_LEFT) ? 100.f : 0.f);
    state.axes[Joystick::PovY] =
        (held(XINPUT_GAMEPAD_DPAD_UP) ? 100.f : 0.f) - (held(XINPUT_GAMEPAD_DPAD_DOWN) ? 100.f : 0.f);

    const WORD layout[10] = {XINPUT_GAMEPAD_A,
                             XINPUT_GAMEPAD_B,
                             XINPUT_GAMEPAD_X,
                             XINPUT_GAMEPAD_Y,
                             XINPUT_GAMEPAD_LEFT_SHOULDER,
                             XINPUT_GAMEPAD_RIGHT_SHOULDER,
                             XINPUT_GAMEPAD_BACK,
                             XINPUT_GAMEPAD_START,
                             XINPUT_GAMEPAD_LEFT_THUMB,
                             XINPUT_GAMEPAD_RIGHT_THUMB};
    for (unsigned int i = 0; i < 10; ++i)
        state.buttons[i] = held(layout[i]);
    return state;
}

} // namespace hx::priv
