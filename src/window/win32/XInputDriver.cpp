#include "window/win32/XInputDriver.hpp"

#include "system/FunctionLoader.hpp"

#include <cwchar>
#include <vector>

namespace hx::priv
{

namespace
{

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

bool isXInputDevice(unsigned int vendorId, unsigned int productId)
{
    // NOTE: Windows lists an XInput controller through winmm and DirectInput
    // too, as the HID device under it, whose name holds "IG_" (Microsoft's
    // documented way to tell them apart). winmm gives only the USB ids, so a
    // winmm device is XInput's when an "IG_" HID device has the same ids.
    UINT count = 0;
    if (GetRawInputDeviceList(NULL, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0)
        return false;
    std::vector<RAWINPUTDEVICELIST> devices(count);
    const UINT listed = GetRawInputDeviceList(devices.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (listed == static_cast<UINT>(-1))
        return false;

    for (UINT i = 0; i < listed; ++i)
    {
        if (devices[i].dwType != RIM_TYPEHID)
            continue;
        RID_DEVICE_INFO info = {};
        info.cbSize = sizeof(info);
        UINT size = sizeof(info);
        if (GetRawInputDeviceInfoW(devices[i].hDevice, RIDI_DEVICEINFO, &info, &size) ==
                static_cast<UINT>(-1) ||
            info.hid.dwVendorId != vendorId || info.hid.dwProductId != productId)
            continue;
        wchar_t name[512] = {};
        size = 512;
        if (GetRawInputDeviceInfoW(devices[i].hDevice, RIDI_DEVICENAME, name, &size) == static_cast<UINT>(-1))
            continue;
        if (std::wcsstr(name, L"IG_") || std::wcsstr(name, L"ig_"))
            return true;
    }
    return false;
}

} // namespace hx::priv
