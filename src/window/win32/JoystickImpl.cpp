/*
 * Reads joysticks through two routes, winmm and XInput, and presents both as one kind of slot.
 * Cached probes tell which winmm ids and XInput users are present; open or openXInput then claims
 * one and records its identification. The value of xinputUser decides the route afterwards: -1
 * means winmm, read with the ranges and flags that open stored in caps, and 0 or more means
 * XInput. The probe caches are shared by every slot, and a failed open also marks its entry as
 * absent when XInput drives the device or the controller has gone.
 */
#include "window/win32/JoystickImpl.hpp"

#include "system/win32/Win32Error.hpp"
#include "window/win32/JoystickDriver.hpp"
#include "window/win32/XInputDriver.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/system/Err.hpp>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

namespace hx::priv
{

namespace
{

// These sizes are passed to winmm in dwSize and in the getDevCaps call. A packing option that
// changed either layout would make the calls fail at run time, so it stops the build instead.
static_assert(sizeof(JOYINFOEX) == 52, "winmm checks dwSize against its own JOYINFOEX");
static_assert(sizeof(JOYCAPSW) == 728, "winmm checks the size argument against its own JOYCAPSW");

// The last answer for one id or user, and when it was asked for.
struct ConnectionCacheEntry
{
    bool connected = false;
    Time probedAt;
};

// One clock for every entry, read once per round of probes.
Clock cacheClock;
// Indexed by winmm id; the next array is indexed by XInput user. The two numberings are unrelated.
ConnectionCacheEntry connectionCache[Joystick::Count];
ConnectionCacheEntry xinputCache[JoystickImpl::XInputUserCount];
const Time connectionRefreshDelay = milliseconds(500);

bool probe(unsigned int index)
{
    JOYINFOEX info = {};
    info.dwSize = sizeof(info);
    // No flags, so no position data is requested: only the return code matters here.
    info.dwFlags = 0;
    return JoystickDriver::get().getPosEx(index, &info) == JOYERR_NOERROR;
}

bool probeXInput(unsigned int user)
{
    const XInputDriver& xinput = XInputDriver::get();
    XINPUT_STATE state = {};
    // A null getState means XInput is not available, and every user then counts as absent.
    return xinput.getState && xinput.getState(user, &state) == ERROR_SUCCESS;
}

// Returns the stored answer until it is too old, then runs the probe. An entry probed at 1000 ms
// is still served from the cache at 1500 ms, since the comparison is strict, and is probed again
// just after that.
template <typename Probe>
bool cachedProbe(ConnectionCacheEntry& entry, Time now, Probe probe)
{
    if (now - entry.probedAt > connectionRefreshDelay)
    {
        // Stamped whatever the probe returns, so an absent device also waits out the delay.
        entry.probedAt = now;
        entry.connected = probe();
    }
    return entry.connected;
}

// XInput reports a kind of controller rather than a product name, so the name is made from the
// subtype. The guitar variants share one name, and an unlisted subtype gets the general one.
String xinputName(BYTE subType)
{
    switch (subType)
    {
    case XINPUT_DEVSUBTYPE_GAMEPAD:
        return String("XInput Gamepad");
    case XINPUT_DEVSUBTYPE_WHEEL:
        return String("XInput Wheel");
    case XINPUT_DEVSUBTYPE_ARCADE_STICK:
        return String("XInput Arcade Stick");
    // NOTE: spelled XINPUT_DEVSUBTYPE_FLIGHT_SICK by mingw-w64's header.
    case 0x04:
        return String("XInput Flight Stick");
    case XINPUT_DEVSUBTYPE_DANCE_PAD:
        return String("XInput Dance Pad");
    case XINPUT_DEVSUBTYPE_GUITAR:
    case XINPUT_DEVSUBTYPE_GUITAR_ALTERNATE:
    case XINPUT_DEVSUBTYPE_GUITAR_BASS:
        return String("XInput Guitar");
    case XINPUT_DEVSUBTYPE_DRUM_KIT:
        return String("XInput Drum Kit");
    case XINPUT_DEVSUBTYPE_ARCADE_PAD:
        return String("XInput Arcade Pad");
    default:
        return String("XInput Controller");
    }
}

// What XInputGetCapabilitiesEx fills: the capabilities, then the USB ids.
struct CapabilitiesEx
{
    XINPUT_CAPABILITIES capabilities;
    WORD vendorId;
    WORD productId;
    WORD productVersion;
    WORD unknown1;
    DWORD unknown2;
};

// -100 at min, 100 at max. A device that declares an empty range (usually
// for an axis it lacks) reads 0 there instead of a division by zero.
float normalizeAxis(DWORD position, UINT min, UINT max)
{
    const UINT range = max - min;
    if (range == 0)
        return 0.f;
    // The distance from the middle of the range, scaled so that half the range is 100. With min 0
    // and max 65535 the middle is 32767.5: position 65535 gives 32767.5 * 200 / 65535 = 100, and
    // position 0 gives -100.
    return (static_cast<float>(position) - static_cast<float>(min + max) * 0.5f) * 200.f /
           static_cast<float>(range);
}

constexpr DWORD nameBufferChars = 256;

// Reads a string value into a buffer of nameBufferChars. The registry does not
// promise a terminator, so the text ends at the size it reports.
LONG queryString(HKEY key, const wchar_t* valueName, wchar_t (&buffer)[nameBufferChars])
{
    // In bytes, not characters: the buffer's capacity going in, the size of the value coming out.
    DWORD size = sizeof(buffer);
    const LONG result =
        RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
    // Three characters stored without a terminator report 6 bytes, so the zero goes to index 3. A
    // value that fills the buffer loses its last character to the terminator, as the index is
    // capped at 255.
    if (result == ERROR_SUCCESS)
        buffer[std::min<DWORD>(size / sizeof(wchar_t), nameBufferChars - 1)] = L'\0';
    return result;
}

// Finds the name in two steps: the joystick's current settings give an OEM key name, and the OEM
// key of that name holds the text to show. Any failure is logged and gives the unknown name, so
// the caller can still open the device.
String getDeviceName(unsigned int index, const JOYCAPSW& caps)
{
    const String unknown("Unknown Joystick");

    // A driver may fill szRegKey to the brim without a terminator.
    const std::wstring regKey(caps.szRegKey, wcsnlen(caps.szRegKey, MAXPNAMELEN));
    const std::wstring subkey = L"System\\CurrentControlSet\\Control\\MediaResources\\Joystick\\" + regKey +
                                L"\\CurrentJoystickSettings";

    HKEY rootKey = HKEY_CURRENT_USER;
    HKEY currentKey = nullptr;
    LONG result = RegOpenKeyExW(rootKey, subkey.c_str(), 0, KEY_READ, &currentKey);
    if (result != ERROR_SUCCESS)
    {
        // The user's hive is tried first, then the machine's. rootKey remembers which one worked,
        // because the OEM key below is opened under the same root.
        rootKey = HKEY_LOCAL_MACHINE;
        result = RegOpenKeyExW(rootKey, subkey.c_str(), 0, KEY_READ, &currentKey);
        if (result != ERROR_SUCCESS)
        {
            writeWin32Error("Unable to open registry for joystick at index " + std::to_string(index) + ": ",
                            static_cast<DWORD>(result));
            return unknown;
        }
    }

    // winmm ids start at 0 but the value names start at 1: index 0 reads Joystick1OEMName.
    const std::wstring oemValueName = L"Joystick" + std::to_wstring(index + 1) + L"OEMName";
    wchar_t buffer[nameBufferChars] = {};
    result = queryString(currentKey, oemValueName.c_str(), buffer);
    // Closed before the result is checked, so the failure path does not leak the key; currentKey
    // is reused below.
    RegCloseKey(currentKey);
    if (result != ERROR_SUCCESS)
    {
        writeWin32Error("Unable to query registry key for joystick at index " + std::to_string(index) + ": ",
                        static_cast<DWORD>(result));
        return unknown;
    }

    const std::wstring oemKey =
        L"System\\CurrentControlSet\\Control\\MediaProperties\\PrivateProperties\\Joystick\\OEM\\" +
        std::wstring(buffer);
    result = RegOpenKeyExW(rootKey, oemKey.c_str(), 0, KEY_READ, &currentKey);
    if (result != ERROR_SUCCESS)
    {
        writeWin32Error("Unable to open registry key for joystick at index " + std::to_string(index) + ": ",
                        static_cast<DWORD>(result));
        return unknown;
    }

    // The buffer can be overwritten here because oemKey already holds a copy of its earlier text.
    result = queryString(currentKey, L"OEMName", buffer);
    RegCloseKey(currentKey);
    if (result != ERROR_SUCCESS)
    {
        writeWin32Error("Unable to query name for joystick at index " + std::to_string(index) + ": ",
                        static_cast<DWORD>(result));
        return unknown;
    }

    return String(buffer);
}

} // namespace

void JoystickImpl::initialize()
{
    // One time for all entries, so they all fall due together.
    const Time probedAt = now();
    for (unsigned int i = 0; i < Joystick::Count; ++i)
        connectionCache[i] = {probe(i), probedAt};
    for (unsigned int user = 0; user < XInputUserCount; ++user)
        xinputCache[user] = {probeXInput(user), probedAt};
}

Time JoystickImpl::now()
{
    return cacheClock.getElapsedTime();
}

void JoystickImpl::cleanup() {}

// The index is not checked here: it must be below Joystick::Count.
bool JoystickImpl::isConnected(unsigned int index, Time now)
{
    return cachedProbe(connectionCache[index], now, [index] { return probe(index); });
}

bool JoystickImpl::isXInputConnected(unsigned int user, Time now)
{
    return cachedProbe(xinputCache[user], now, [user] { return probeXInput(user); });
}

bool JoystickImpl::open(unsigned int joystickIndex)
{
    index = joystickIndex;
    // Cleared first, so that a slot used for XInput before goes back to the winmm route.
    xinputUser = -1;
    // Fills caps, which updateWinmm and getCapabilities rely on for axis ranges and optional
    // features.
    if (JoystickDriver::get().getDevCaps(index, &caps, sizeof(caps)) != JOYERR_NOERROR)
        return false;
    // Without a usable XInput the device is kept on winmm, since nothing else could read it.
    if (XInputDriver::get().getState && isXInputDevice(caps.wMid, caps.wPid))
    {
        connectionCache[index].connected = false;
        return false;
    }

    identification.name = getDeviceName(index, caps);
    identification.manufacturerId = caps.wMid;
    identification.productId = caps.wPid;
    return true;
}

bool JoystickImpl::openXInput(unsigned int user)
{
    const XInputDriver& xinput = XInputDriver::get();
    XINPUT_CAPABILITIES capabilities = {};
    if (!xinput.getCapabilities || xinput.getCapabilities(user, 0, &capabilities) != ERROR_SUCCESS)
    {
        // Gone since the probe: not asked again before the next one.
        xinputCache[user].connected = false;
        return false;
    }
    // From here on update, getCapabilities and setVibration treat the slot as an XInput
    // controller; index and caps are not used.
    xinputUser = static_cast<int>(user);
    identification.name = xinputName(capabilities.SubType);
    // The ids are only in the unnamed call (not in every XInput), else in the
    // HID devices under XInput, else Microsoft's.
    CapabilitiesEx extended = {};
    identification.manufacturerId = 0x045E;
    identification.productId = 0;
    if (xinput.getCapabilitiesEx && xinput.getCapabilitiesEx(1, user, 0, &extended) == ERROR_SUCCESS)
    {
        identification.manufacturerId = extended.vendorId;
        identification.productId = extended.productId;
    }
    else
    {
        getXInputDeviceIds(identification.manufacturerId, identification.productId);
    }
    return true;
}

bool JoystickImpl::setVibration(float low, float high)
{
    const XInputDriver& xinput = XInputDriver::get();
    if (xinputUser < 0 || !xinput.setState)
        return false;
    auto speed = [](float value) {
        const float clamped = value < 0.f ? 0.f : (value > 1.f ? 1.f : value);
        // Adding 0.5 before truncating rounds to nearest: 0.5 becomes 32768 and 1 becomes 65535,
        // which still fits a WORD.
        return static_cast<WORD>(clamped * 65535.f + 0.5f);
    };
    XINPUT_VIBRATION vibration = {speed(low), speed(high)};
    return xinput.setState(static_cast<DWORD>(xinputUser), &vibration) == ERROR_SUCCESS;
}

void JoystickImpl::close()
{
    // No handle is held on either route, so forgetting the user is enough.
    xinputUser = -1;
}

JoystickCapabilities JoystickImpl::getCapabilities() const
{
    JoystickCapabilities capabilities;
    if (xinputUser >= 0)
    {
        // The fixed layout that openXInput promises, whatever the subtype.
        capabilities.buttonCount = 10;
        for (bool& axis : capabilities.axes)
            axis = true;
        return capabilities;
    }
    // A driver may report more buttons than the library has room for.
    capabilities.buttonCount = std::min<unsigned int>(caps.wNumButtons, Joystick::ButtonCount);
    // X and Y have no capability flag in winmm; the other axes do.
    capabilities.axes[Joystick::X] = true;
    capabilities.axes[Joystick::Y] = true;
    capabilities.axes[Joystick::Z] = (caps.wCaps & JOYCAPS_HASZ) != 0;
    capabilities.axes[Joystick::R] = (caps.wCaps & JOYCAPS_HASR) != 0;
    capabilities.axes[Joystick::U] = (caps.wCaps & JOYCAPS_HASU) != 0;
    capabilities.axes[Joystick::V] = (caps.wCaps & JOYCAPS_HASV) != 0;
    capabilities.axes[Joystick::PovX] = (caps.wCaps & JOYCAPS_HASPOV) != 0;
    capabilities.axes[Joystick::PovY] = capabilities.axes[Joystick::PovX];
    return capabilities;
}

Joystick::Identification JoystickImpl::getIdentification() const
{
    return identification;
}

// Takes one reading and scales it by the ranges in caps, so open must have succeeded first.
JoystickState JoystickImpl::updateWinmm()
{
    JoystickState state;

    JOYINFOEX pos = {};
    pos.dwSize = sizeof(pos);
    // A continuous hat must be asked for explicitly; JOY_RETURNALL would give
    // only the four discrete directions.
    pos.dwFlags = (caps.wCaps & JOYCAPS_POVCTS)
                      ? (JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU | JOY_RETURNV |
                         JOY_RETURNBUTTONS | JOY_RETURNPOVCTS)
                      : JOY_RETURNALL;
    if (JoystickDriver::get().getPosEx(index, &pos) != JOYERR_NOERROR)
        return state;

    state.connected = true;
    state.axes[Joystick::X] = normalizeAxis(pos.dwXpos, caps.wXmin, caps.wXmax);
    state.axes[Joystick::Y] = normalizeAxis(pos.dwYpos, caps.wYmin, caps.wYmax);
    state.axes[Joystick::Z] = normalizeAxis(pos.dwZpos, caps.wZmin, caps.wZmax);
    state.axes[Joystick::R] = normalizeAxis(pos.dwRpos, caps.wRmin, caps.wRmax);
    state.axes[Joystick::U] = normalizeAxis(pos.dwUpos, caps.wUmin, caps.wUmax);
    state.axes[Joystick::V] = normalizeAxis(pos.dwVpos, caps.wVmin, caps.wVmax);

    // The centred value is not an angle. It is skipped, leaving both hat axes as the new state had
    // them.
    if (pos.dwPOV != JOY_POVCENTERED)
    {
        // dwPOV is in hundredths of a degree, clockwise from forward.
        const float angle = static_cast<float>(pos.dwPOV) / 18000.f * 3.1415927f;
        // Sine for X and cosine for Y, because the angle starts at forward: 0 gives (0, 100), and
        // 9000, a quarter turn to the right, gives (100, about 0).
        state.axes[Joystick::PovX] = std::sin(angle) * 100.f;
        state.axes[Joystick::PovY] = std::cos(angle) * 100.f;
    }

    // Bit i is button i. The shift is only valid while ButtonCount is at most 32.
    for (unsigned int i = 0; i < Joystick::ButtonCount; ++i)
        state.buttons[i] = (pos.dwButtons & (1u << i)) != 0;

    return state;
}

} // namespace hx::priv
