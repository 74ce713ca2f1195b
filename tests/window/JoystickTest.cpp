#include "InputTestSupport.hpp"

#include "window/JoystickManager.hpp"
#include "window/win32/JoystickDriver.hpp"
#include "window/win32/JoystickImpl.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/window/Joystick.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// Under ctest every case runs in its own process. The joystick manager is a
// process-wide singleton, so the fixture also brings it back to "nothing
// connected" and the real winmm afterwards, for runs of the whole program.

namespace
{

using hx::priv::JoystickDriver;
using hx::priv::JoystickImpl;
using hx::priv::JoystickManager;
using hx::priv::JoystickState;
using hxtest::ErrCapture;
using inputtest::PollingWindow;

// What one joystick id answers, and a record of how it was asked. The default is an empty slot, so
// assigning a fresh ScriptedDevice both unplugs the device and clears its counters.
struct ScriptedDevice
{
    bool plugged = false;
    // Makes only the capability query fail, while position reads still succeed: the device looks
    // present but cannot be opened.
    bool capsFail = false;
    JOYCAPSW caps = {};
    JOYINFOEX reading = {};
    std::vector<DWORD> readFlags; // dwFlags of every joyGetPosEx call
    // Counts failed queries too, so that retries can be told from a single attempt.
    int capsCalls = 0;
};

// Indexed by joystick id. It is global because the driver entries are plain function pointers and
// cannot carry a pointer to the fixture.
ScriptedDevice devices[hx::Joystick::Count];

MMRESULT WINAPI scriptedGetPosEx(UINT id, LPJOYINFOEX info)
{
    if (id >= hx::Joystick::Count || info->dwSize != sizeof(JOYINFOEX))
        return JOYERR_PARMS;
    ScriptedDevice& device = devices[id];
    // Recorded before the plugged check, so a probe of an empty slot leaves a trace as well.
    device.readFlags.push_back(info->dwFlags);
    if (!device.plugged)
        return JOYERR_UNPLUGGED;
    // Copying the scripted reading overwrites the whole structure, including the two fields the
    // caller filled in. They are put back so that the caller can reuse the structure for its next
    // read.
    const DWORD flags = info->dwFlags;
    *info = device.reading;
    info->dwSize = sizeof(JOYINFOEX);
    info->dwFlags = flags;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI scriptedGetDevCaps(UINT_PTR id, LPJOYCAPSW caps, UINT size)
{
    if (id >= hx::Joystick::Count || size != sizeof(JOYCAPSW))
        return JOYERR_PARMS;
    ScriptedDevice& device = devices[id];
    // Comes before both failure returns; the retry test relies on failed calls being counted.
    ++device.capsCalls;
    if (!device.plugged)
        return JOYERR_UNPLUGGED;
    if (device.capsFail)
        return MMSYSERR_NODRIVER;
    *caps = device.caps;
    return JOYERR_NOERROR;
}

// Every linear axis spans 0..40000, so a raw step of 10 moves it by 0.05.
constexpr DWORD rangeMax = 40000;
// Raw 20000, which reads as position 0 on an axis spanning 0..40000.
constexpr DWORD centre = rangeMax / 2;

// Inverse of the axis scaling for the default range: positions run from -100 to 100, so one unit
// is 200 raw steps. For example, -40 gives 20000 - 8000 = 12000, and 0.2 gives 20040. It does not
// fit an axis whose range a test has changed.
DWORD rawFor(float position)
{
    return static_cast<DWORD>(static_cast<float>(centre) + position * 200.f);
}

// The axis minimums stay zero from the initialiser, which gives all six linear axes the range
// 0..40000. Tests that need another range change the returned copy before plugging it in.
JOYCAPSW makeCaps(UINT buttons, UINT flags)
{
    JOYCAPSW caps = {};
    caps.wMid = 0x1234;
    caps.wPid = 0xBEEF;
    caps.wNumButtons = buttons;
    caps.wCaps = flags;
    caps.wXmax = caps.wYmax = caps.wZmax = caps.wRmax = caps.wUmax = caps.wVmax = rangeMax;
    return caps;
}

// A device at rest with no button down. A merely zeroed reading would not be at rest: raw 0 is the
// far negative end of an axis, and a hat value of 0 means forward.
JOYINFOEX centred()
{
    JOYINFOEX info = {};
    info.dwXpos = info.dwYpos = info.dwZpos = info.dwRpos = info.dwUpos = info.dwVpos = centre;
    info.dwPOV = JOY_POVCENTERED;
    return info;
}

// Turns an event into a short line so that whole sequences can be compared and a mismatch is
// readable. Positions are rounded to two decimals, which hides float noise: a move to 0.2 reads
// "moved 0 X 0.20".
std::string describe(const hx::Event& event)
{
    // Indexed by the axis number in the event, so the order must stay that of the hx::Joystick
    // axes.
    static const char* const axes[] = {"X", "Y", "Z", "R", "U", "V", "PovX", "PovY"};
    char text[64];
    switch (event.type)
    {
    case hx::Event::JoystickConnected:
        std::snprintf(text, sizeof(text), "connected %u", event.joystickConnect.joystick);
        break;
    case hx::Event::JoystickDisconnected:
        std::snprintf(text, sizeof(text), "disconnected %u", event.joystickConnect.joystick);
        break;
    case hx::Event::JoystickMoved:
        std::snprintf(text, sizeof(text), "moved %u %s %.2f", event.joystickMove.joystick,
                      axes[event.joystickMove.axis], event.joystickMove.position);
        break;
    case hx::Event::JoystickButtonPressed:
        std::snprintf(text, sizeof(text), "pressed %u %u", event.joystickButton.joystick,
                      event.joystickButton.button);
        break;
    case hx::Event::JoystickButtonReleased:
        std::snprintf(text, sizeof(text), "released %u %u", event.joystickButton.joystick,
                      event.joystickButton.button);
        break;
    // Other kinds show only their number; a key press, for instance, appears as "event 5".
    default:
        std::snprintf(text, sizeof(text), "event %d", static_cast<int>(event.type));
        break;
    }
    return text;
}

std::vector<std::string> describeAll(const std::vector<hx::Event>& events)
{
    std::vector<std::string> result;
    for (const hx::Event& event : events)
        result.push_back(describe(event));
    return result;
}

class ScriptedJoystick : public ::testing::Test
{
protected:
    // The order matters. The devices are emptied first, then the scripted driver is installed,
    // then the cached probe is refreshed through it, and only then does the manager update. It
    // therefore starts the test with no slot connected.
    void SetUp() override
    {
        for (ScriptedDevice& device : devices)
            device = ScriptedDevice();
        JoystickDriver::set(JoystickDriver{scriptedGetPosEx, scriptedGetDevCaps});
        JoystickImpl::initialize();
        JoystickManager::getInstance().update();
    }

    void TearDown() override
    {
        // Unplugging and updating must happen while the scripted driver is still installed,
        // because it is the failing read that makes the manager drop a connected slot. The last
        // initialize call then replaces the scripted probe results with those of the real winmm.
        for (ScriptedDevice& device : devices)
            device.plugged = false;
        JoystickManager::getInstance().update();
        JoystickDriver::set(JoystickDriver::winmm());
        JoystickImpl::initialize();
    }

    // Plugs a device and lets the cached probe see it at once, as it would
    // once its 500 ms have passed.
    static void plug(unsigned int id, const JOYCAPSW& caps, const JOYINFOEX& reading)
    {
        devices[id].plugged = true;
        devices[id].caps = caps;
        devices[id].reading = reading;
        // Refreshes only the cached probe. The manager opens the device at its next update, which
        // a test triggers itself or through a window poll.
        JoystickImpl::initialize();
    }

    // The name lookup of scripted devices fails and writes to hx::err().
    ErrCapture errors;
};

// Passes position reads on to the real winmm and counts them per id. The counters are static
// because the driver takes a plain function pointer.
struct CountingWinmm
{
    static int probes[hx::Joystick::Count];

    static MMRESULT WINAPI getPosEx(UINT id, LPJOYINFOEX info)
    {
        // Guards only the counter; an id out of range is still forwarded and gets winmm's own
        // answer.
        if (id < hx::Joystick::Count)
            ++probes[id];
        return joyGetPosEx(id, info);
    }
};

int CountingWinmm::probes[hx::Joystick::Count];

// Expects a machine with no joystick attached. It uses no fixture, so it installs its driver and
// puts the real one back by itself.
TEST(JoystickWinmm, NoJoystickAndEmptySlotsProbedAtMostTwiceASecond)
{
    JoystickDriver::set(JoystickDriver{CountingWinmm::getPosEx, joyGetDevCapsW});

    hx::Joystick::update();
    for (unsigned int i = 0; i < hx::Joystick::Count; ++i)
    {
        EXPECT_FALSE(hx::Joystick::isConnected(i)) << i;
        EXPECT_EQ(hx::Joystick::getButtonCount(i), 0u) << i;
        EXPECT_FALSE(hx::Joystick::hasAxis(i, hx::Joystick::X)) << i;
        const hx::Joystick::Identification id = hx::Joystick::getIdentification(i);
        EXPECT_EQ(id.name.toAnsiString(), "No Joystick") << i;
        EXPECT_EQ(id.manufacturerId, 0u) << i;
        EXPECT_EQ(id.productId, 0u) << i;
    }

    // Cleared after the first update, so the probes made so far do not count against the cache
    // check below.
    for (int& count : CountingWinmm::probes)
        count = 0;
    for (int n = 0; n < 10000; ++n)
        hx::Joystick::isConnected(n % hx::Joystick::Count);
    for (int count : CountingWinmm::probes)
        EXPECT_EQ(count, 0) << "isConnected reads the cache only";

    // Every slot's timer is at most 500 ms from its next probe, so 1.2 s of
    // updates allows two or three probes of each empty slot, never one per update.
    hx::Clock clock;
    int updates = 0;
    while (clock.getElapsedTime() < hx::milliseconds(1200))
    {
        hx::Joystick::update();
        ++updates;
    }
    // Makes the upper limit below meaningful: with only a few updates, even a probe on every
    // update could stay within three.
    EXPECT_GT(updates, 100);
    for (unsigned int i = 0; i < hx::Joystick::Count; ++i)
    {
        EXPECT_GE(CountingWinmm::probes[i], 1) << i;
        EXPECT_LE(CountingWinmm::probes[i], 3) << i;
        EXPECT_FALSE(hx::Joystick::isConnected(i)) << i;
    }

    // No TearDown does this here, and a later test in the same process would otherwise keep using
    // the counting driver.
    JoystickDriver::set(JoystickDriver::winmm());
}

// Gives the axes different ranges so that a scaling which ignores the minimum, or borrows another
// axis's range, gives a wrong position.
TEST_F(ScriptedJoystick, ReadingScalesAxesAndHatAndMapsButtonBits)
{
    JOYCAPSW caps = makeCaps(32, JOYCAPS_HASPOV);
    caps.wYmin = 100; // Y spans 100..300
    caps.wYmax = 300;
    // Divisible by four, so the midpoint 32766 and the three-quarter point 49149 are exact raw
    // values.
    caps.wZmax = 65532;
    // Scaling by a range of zero width would divide by zero; the position has to be 0 whatever the
    // raw value is.
    caps.wRmin = caps.wRmax = 1000; // an empty range, as for an axis the device lacks
    plug(3, caps, centred());
    JoystickImpl joystick;
    ASSERT_TRUE(joystick.open(3));

    struct AxisCase
    {
        const char* what;
        DWORD x, y, z, r;
        float expectedX, expectedY, expectedZ;
    };
    // Position is (raw - min) / (max - min) * 200 - 100. In the "quarter" row, Y is (150 - 100) /
    // 200 = 0.25, giving -50, and Z is 49149 / 65532 = 0.75, giving 50. The R column varies
    // freely, since its result must stay 0.
    const AxisCase axisCases[] = {
        {"min", 0, 100, 0, 0, -100.f, -100.f, -100.f},
        {"max", rangeMax, 300, 65532, 5000, 100.f, 100.f, 100.f},
        {"midpoint", centre, 200, 32766, 1000, 0.f, 0.f, 0.f},
        {"quarter", centre / 2, 150, 49149, 7, -50.f, -50.f, 50.f},
    };
    for (const AxisCase& c : axisCases)
    {
        JOYINFOEX& reading = devices[3].reading;
        reading.dwXpos = c.x;
        reading.dwYpos = c.y;
        reading.dwZpos = c.z;
        reading.dwRpos = c.r;
        const JoystickState state = joystick.update();
        ASSERT_TRUE(state.connected) << c.what;
        EXPECT_NEAR(state.axes[hx::Joystick::X], c.expectedX, 1e-3) << c.what;
        EXPECT_NEAR(state.axes[hx::Joystick::Y], c.expectedY, 1e-3) << c.what;
        EXPECT_NEAR(state.axes[hx::Joystick::Z], c.expectedZ, 1e-3) << c.what;
        EXPECT_EQ(state.axes[hx::Joystick::R], 0.f) << c.what;
    }

    struct HatCase
    {
        DWORD pov;
        float expectedX, expectedY;
    };
    // The hat angle is in hundredths of a degree, clockwise from forward. PovX follows its sine
    // and PovY its cosine, both times 100, so 4500 (45 degrees) gives 70.7107 on both. The centred
    // value is no angle and must be caught before that calculation.
    const HatCase hatCases[] = {
        {JOY_POVCENTERED, 0.f, 0.f},    {JOY_POVFORWARD, 0.f, 100.f}, {JOY_POVRIGHT, 100.f, 0.f},
        {JOY_POVBACKWARD, 0.f, -100.f}, {JOY_POVLEFT, -100.f, 0.f},   {4500, 70.7107f, 70.7107f},
    };
    for (const HatCase& c : hatCases)
    {
        devices[3].reading.dwPOV = c.pov;
        const JoystickState state = joystick.update();
        EXPECT_NEAR(state.axes[hx::Joystick::PovX], c.expectedX, 1e-3) << c.pov;
        EXPECT_NEAR(state.axes[hx::Joystick::PovY], c.expectedY, 1e-3) << c.pov;
    }

    // Bits 0, 2 and 31. The top bit shows that the last button is not lost to a sign or a shift.
    devices[3].reading.dwButtons = 0x80000005u;
    const JoystickState state = joystick.update();
    for (unsigned int i = 0; i < hx::Joystick::ButtonCount; ++i)
        EXPECT_EQ(state.buttons[i], i == 0 || i == 2 || i == 31) << i;

    // The last good reading had X at -50 and button 0 down, so the zeros below prove that a failed
    // read returns a cleared state, not the previous one.
    devices[3].plugged = false;
    const JoystickState unplugged = joystick.update();
    EXPECT_FALSE(unplugged.connected);
    EXPECT_EQ(unplugged.axes[hx::Joystick::X], 0.f);
    EXPECT_FALSE(unplugged.buttons[0]);
}

TEST_F(ScriptedJoystick, ContinuousHatIsRequestedOnlyWhenDeclared)
{
    struct FlagCase
    {
        UINT caps;
        DWORD expectedFlags;
    };
    // 0x2BF is JOY_RETURNALL (0xFF) with JOY_RETURNPOV (0x40) taken out and JOY_RETURNPOVCTS
    // (0x200) put in: the continuous hat flag replaces the plain one and is not added to it. A
    // four-way hat and a missing hat both use the plain request.
    const FlagCase cases[] = {
        {JOYCAPS_HASPOV | JOYCAPS_POVCTS, 0x2BF},
        {JOYCAPS_HASPOV | JOYCAPS_POV4DIR, JOY_RETURNALL},
        {0, JOY_RETURNALL},
    };
    for (const FlagCase& c : cases)
    {
        plug(0, makeCaps(4, c.caps), centred());
        JoystickImpl joystick;
        ASSERT_TRUE(joystick.open(0));
        // Drops the flags recorded by the probe in plug and by anything open has read, leaving
        // just the one update to look at.
        devices[0].readFlags.clear();
        joystick.update();
        ASSERT_EQ(devices[0].readFlags.size(), 1u);
        EXPECT_EQ(devices[0].readFlags[0], c.expectedFlags) << std::hex << c.caps;
    }

    // The connection probe asks for nothing but success.
    devices[5].readFlags.clear();
    JoystickImpl::initialize();
    // Slot 5 is empty, yet its probe is on record because the scripted function notes the flags
    // before it fails.
    ASSERT_EQ(devices[5].readFlags.size(), 1u);
    EXPECT_EQ(devices[5].readFlags[0], 0u);
}

TEST_F(ScriptedJoystick, CapabilitiesFollowTheDeclaredAxesAndCapButtons)
{
    struct CapsCase
    {
        UINT buttons;
        UINT flags;
        unsigned int expectedButtons;
        const char* expectedAxes; // one character per axis X..PovY
    };
    // X and Y are present without any flag, and the hat flag switches on PovX and PovY together. A
    // count of 40 buttons is cut to 32, the number of bits in the button mask. In the last row,
    // 0x1F sets the Z, R, U, V and hat flags at once.
    const CapsCase cases[] = {
        {12, 0, 12, "11000000"},
        {40, 0, 32, "11000000"},
        {0, JOYCAPS_HASZ, 0, "11100000"},
        {1, JOYCAPS_HASR, 1, "11010000"},
        {2, JOYCAPS_HASU, 2, "11001000"},
        {3, JOYCAPS_HASV, 3, "11000100"},
        {4, JOYCAPS_HASPOV | JOYCAPS_POVCTS, 4, "11000011"},
        {32, 0x1F, 32, "11111111"},
    };
    for (const CapsCase& c : cases)
    {
        plug(0, makeCaps(c.buttons, c.flags), centred());
        JoystickImpl joystick;
        ASSERT_TRUE(joystick.open(0));
        const hx::priv::JoystickCapabilities capabilities = joystick.getCapabilities();
        EXPECT_EQ(capabilities.buttonCount, c.expectedButtons) << c.buttons;
        // Joined into one string so that a failure shows the whole axis set and not a single
        // index.
        std::string axes;
        for (bool has : capabilities.axes)
            axes += has ? '1' : '0';
        EXPECT_EQ(axes, c.expectedAxes) << std::hex << c.flags;
    }
}

TEST_F(ScriptedJoystick, SlotConnectsThroughTheCachedProbeAndEmptiesWhenUnplugged)
{
    // Filled in directly, not through plug, which would refresh the probe at once and skip the
    // wait under test.
    devices[6].plugged = true;
    devices[6].caps = makeCaps(8, JOYCAPS_HASZ);
    devices[6].reading = centred();
    devices[6].reading.dwZpos = rawFor(-40.f);
    devices[6].reading.dwButtons = 0x4;

    // The probe of SetUp still says empty; the slot is seen only once it is
    // more than 500 ms old.
    hx::Clock clock;
    // The two-second limit turns a device that is never found into a failed assertion instead of
    // an endless loop.
    while (!hx::Joystick::isConnected(6) && clock.getElapsedTime() < hx::seconds(2.f))
        hx::Joystick::update();
    ASSERT_TRUE(hx::Joystick::isConnected(6));
    // The cached probe was taken in SetUp, before this clock started, so slightly less than 500 ms
    // may be measured; 50 ms are allowed for that.
    EXPECT_GE(clock.getElapsedTime(), hx::milliseconds(450));

    for (int n = 0; n < 50; ++n)
        hx::Joystick::update();
    EXPECT_EQ(devices[6].capsCalls, 1) << "the capabilities and the name are read once per connection";

    const hx::Joystick::Identification id = hx::Joystick::getIdentification(6);
    EXPECT_EQ(id.name.toAnsiString(), "Unknown Joystick");
    EXPECT_EQ(id.manufacturerId, 0x1234u);
    EXPECT_EQ(id.productId, 0xBEEFu);
    EXPECT_EQ(hx::Joystick::getButtonCount(6), 8u);
    EXPECT_TRUE(hx::Joystick::hasAxis(6, hx::Joystick::Z));
    EXPECT_FALSE(hx::Joystick::hasAxis(6, hx::Joystick::R));
    // Raw 12000 comes back as -40, and the button mask 0x4 is button 2 alone.
    EXPECT_NEAR(hx::Joystick::getAxisPosition(6, hx::Joystick::Z), -40.f, 1e-3);
    EXPECT_TRUE(hx::Joystick::isButtonPressed(6, 2));
    EXPECT_FALSE(hx::Joystick::isButtonPressed(6, 1));

    devices[6].plugged = false;
    // One update is enough here: a connected slot is read on each update, so losing the device
    // does not wait for the 500 ms probe.
    hx::Joystick::update();
    EXPECT_FALSE(hx::Joystick::isConnected(6));
    const hx::Joystick::Identification gone = hx::Joystick::getIdentification(6);
    EXPECT_EQ(gone.name.toAnsiString(), "No Joystick");
    EXPECT_EQ(gone.manufacturerId, 0u);
    EXPECT_EQ(gone.productId, 0u);
    EXPECT_EQ(hx::Joystick::getButtonCount(6), 0u);
    EXPECT_FALSE(hx::Joystick::hasAxis(6, hx::Joystick::X));
    EXPECT_EQ(hx::Joystick::getAxisPosition(6, hx::Joystick::Z), 0.f);
    EXPECT_FALSE(hx::Joystick::isButtonPressed(6, 2));
}

// A device that answers the probe but not the capability query must not count as connected, and
// the failure must not be remembered.
TEST_F(ScriptedJoystick, FailedOpenLeavesTheSlotEmptyAndIsRetried)
{
    devices[2].capsFail = true;
    plug(2, makeCaps(4, 0), centred());
    for (int n = 0; n < 3; ++n)
        hx::Joystick::update();
    EXPECT_FALSE(hx::Joystick::isConnected(2));
    // One attempt per update. The probe inside plug adds none, since it reads only the position.
    EXPECT_EQ(devices[2].capsCalls, 3);

    devices[2].capsFail = false;
    hx::Joystick::update();
    EXPECT_TRUE(hx::Joystick::isConnected(2));
}

// The registry keys that name a device, written into the real registry under
// HKEY_CURRENT_USER and removed again.
class RegistryName
{
public:
    // The process id keeps test processes that run side by side out of each other's keys. The
    // value name counts from one, so index 2 gives Joystick3OEMName.
    explicit RegistryName(unsigned int index)
        : regKey(L"HxJoyTest" + std::to_wstring(GetCurrentProcessId())),
          oem(L"HxOemTest" + std::to_wstring(GetCurrentProcessId())),
          settingsPath(L"System\\CurrentControlSet\\Control\\MediaResources\\Joystick\\" + regKey),
          oemPath(L"System\\CurrentControlSet\\Control\\MediaProperties\\PrivateProperties\\Joystick\\OEM\\" +
                  oem),
          oemValueName(L"Joystick" + std::to_wstring(index + 1) + L"OEMName")
    {
    }

    // Runs at the end of each loop pass in the name test, so no case finds keys left by the one
    // before.
    ~RegistryName() { remove(); }

    // Without the value, the key still exists: opening it succeeds and the query after it fails,
    // which is a separate step of the lookup.
    void writeSettings(bool withValue) const
    {
        HKEY key = create(settingsPath + L"\\CurrentJoystickSettings");
        if (withValue)
            setString(key, oemValueName.c_str(), oem, true);
        RegCloseKey(key);
    }

    // A null name creates the key but no OEMName value, so that only the last query fails.
    void writeOem(const wchar_t* name, bool terminated) const
    {
        HKEY key = create(oemPath);
        if (name)
            setString(key, L"OEMName", name, terminated);
        RegCloseKey(key);
    }

    // Results are ignored because a case may have created neither key. Only the keys named after
    // this process are removed; parent keys that creation added on the way stay.
    void remove() const
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, settingsPath.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, settingsPath.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, oemPath.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, oemPath.c_str());
    }

    // Must stay declared before settingsPath, as oem must before oemPath: members are initialised
    // in declaration order, and the paths are built from these names.
    const std::wstring regKey;

private:
    static HKEY create(const std::wstring& path)
    {
        // Missing parent keys are created too. The handle belongs to the caller, which has to
        // close it.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    // NOTE: Wine terminates REG_SZ data itself when the buffer has room, so
    // unterminated text is stored as binary data, which nothing terminates.
    static void setString(HKEY key, const wchar_t* name, const std::wstring& value, bool terminated)
    {
        // The size is in bytes and decides whether the terminator is stored: "Pad" takes 8 bytes
        // with it and 6 without.
        const DWORD bytes = static_cast<DWORD>((value.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
        EXPECT_EQ(RegSetValueExW(key, name, 0, terminated ? REG_SZ : REG_BINARY,
                                 reinterpret_cast<const BYTE*>(value.c_str()), bytes),
                  ERROR_SUCCESS);
    }

    const std::wstring oem;
    const std::wstring settingsPath;
    const std::wstring oemPath;
    const std::wstring oemValueName;
};

TEST_F(ScriptedJoystick, NameComesFromTheRegistryOrNamesTheFailingStep)
{
    // Index 2 tells the zero-based index of the messages from the one-based
    // value name Joystick3OEMName.
    constexpr unsigned int index = 2;
    struct NameCase
    {
        const char* what;
        bool settingsKey;
        bool oemValue;
        bool oemKey;
        const wchar_t* oemName;
        bool terminated;
        const wchar_t* expectedName;
        const char* expectedLine; // the start of the one line written, or null for none
    };
    // The lookup has four steps: open the settings key, read the OEM key's name from it, open that
    // OEM key, read OEMName. The last four rows break one step after another, and each expects the
    // message of that step and the fallback name. The accented letter shows that the name stays
    // wide text throughout.
    const NameCase cases[] = {
        {"all present", true, true, true, L"Halvex Pad \u00e9", true, L"Halvex Pad \u00e9", nullptr},
        {"value without terminator", true, true, true, L"Pad", false, L"Pad", nullptr},
        {"no settings key", false, false, false, nullptr, true, L"Unknown Joystick",
         "Unable to open registry for joystick at index 2: "},
        {"no OEM value", true, false, true, L"Pad", true, L"Unknown Joystick",
         "Unable to query registry key for joystick at index 2: "},
        {"no OEM key", true, true, false, nullptr, true, L"Unknown Joystick",
         "Unable to open registry key for joystick at index 2: "},
        {"no OEM name", true, true, true, nullptr, true, L"Unknown Joystick",
         "Unable to query name for joystick at index 2: "},
    };
    for (const NameCase& c : cases)
    {
        RegistryName registry(index);
        if (c.settingsKey)
            registry.writeSettings(c.oemValue);
        if (c.oemKey)
            registry.writeOem(c.oemName, c.terminated);

        JOYCAPSW caps = makeCaps(4, 0);
        // Links the device to the keys just written. The name is at most 19 characters, 9 letters
        // and a process id of up to 10 digits, and so fits the 32-character field with its
        // terminator.
        wcscpy(caps.szRegKey, registry.regKey.c_str());
        plug(index, caps, centred());

        // Created after plug and just before open, so the lines checked below come from this one
        // lookup.
        ErrCapture captured;
        JoystickImpl joystick;
        ASSERT_TRUE(joystick.open(index)) << c.what;
        EXPECT_EQ(joystick.getIdentification().name.toWideString(), c.expectedName) << c.what;

        const std::vector<std::string> lines = captured.lines();
        if (!c.expectedLine)
        {
            EXPECT_TRUE(lines.empty()) << c.what << ": " << captured.text();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.what << ": " << captured.text();
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // The next check wants more text after the prefix, namely the system's description of the
        // error.
        EXPECT_EQ(lines[0].rfind(c.expectedLine, 0), 0u) << c.what << ": " << lines[0];
        EXPECT_GT(lines[0].size(), std::string(c.expectedLine).size()) << c.what << ": no system text";
    }
}

TEST_F(ScriptedJoystick, ConnectionEventsComeInSlotAxisButtonOrderBeforeMessages)
{
    PollingWindow window;
    EXPECT_TRUE(window.pollAll().empty());

    JOYINFOEX reading4 = centred();
    reading4.dwXpos = rangeMax;
    reading4.dwZpos = 0;
    reading4.dwRpos = 0; // R is not declared: no event however far it is
    reading4.dwButtons = 0xA;
    plug(4, makeCaps(4, JOYCAPS_HASZ | JOYCAPS_HASPOV), reading4);

    JOYINFOEX reading1 = centred();
    reading1.dwXpos = rawFor(0.05f); // within the threshold of the empty state
    reading1.dwYpos = rawFor(0.2f);
    reading1.dwButtons = 0x1 | 0x4; // button 2 is beyond the declared two
    plug(1, makeCaps(2, 0), reading1);

    window.queueKeyPress(hx::Event::KeyEvent{});

    const std::vector<std::string> expected = {
        "connected 1",       "moved 1 Y 0.20", "pressed 1 0", "connected 4", "moved 4 X 100.00",
        "moved 4 Z -100.00", "pressed 4 1",    "pressed 4 3", "event 5",
    };
    EXPECT_EQ(describeAll(window.pollAll()), expected);
}

TEST_F(ScriptedJoystick, ThresholdIsMeasuredFromThePreviousPollAndDriftIsNeverReported)
{
    PollingWindow window;
    plug(0, makeCaps(0, 0), centred());
    EXPECT_EQ(describeAll(window.pollAll()), std::vector<std::string>{"connected 0"});

    // From 0 to 0.05 is too small a change to report. The next reading, 0.2, is compared with that
    // silent 0.05 and not with the last reported value; the difference of 0.15 passes the
    // threshold.
    devices[0].reading.dwXpos = rawFor(0.05f);
    EXPECT_TRUE(window.pollAll().empty());
    devices[0].reading.dwXpos = rawFor(0.2f);
    EXPECT_EQ(describeAll(window.pollAll()), std::vector<std::string>{"moved 0 X 0.20"});

    // 0.05 per poll: 2.0 in total, never 0.1 between two polls.
    for (int step = 1; step <= 40; ++step)
    {
        devices[0].reading.dwYpos = centre + 10 * step;
        const std::vector<hx::Event> events = window.pollAll();
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(events.empty()) << "step " << step << ": " << describe(events.front());
    }
    // The movement went unreported but was not lost: the position read directly is up to date.
    EXPECT_NEAR(hx::Joystick::getAxisPosition(0, hx::Joystick::Y), 2.f, 1e-3);
}

TEST_F(ScriptedJoystick, FortyButtonsAreReportedAsThirtyTwo)
{
    PollingWindow window;
    JOYINFOEX reading = centred();
    reading.dwButtons = 0xFFFFFFFFu;
    plug(0, makeCaps(40, 0), reading);

    std::vector<std::string> expected = {"connected 0"};
    for (int b = 0; b < 32; ++b)
        expected.push_back("pressed 0 " + std::to_string(b));
    EXPECT_EQ(describeAll(window.pollAll()), expected);
    EXPECT_EQ(hx::Joystick::getButtonCount(0), 32u);

    // Clears bits 0 and 31 only. The thirty buttons still held must not be reported again.
    devices[0].reading.dwButtons = 0x7FFFFFFEu;
    EXPECT_EQ(describeAll(window.pollAll()), (std::vector<std::string>{"released 0 0", "released 0 31"}));
}

TEST_F(ScriptedJoystick, UnplugGivesEachWindowOneDisconnected)
{
    PollingWindow first;
    PollingWindow second;
    JOYINFOEX reading = centred();
    reading.dwXpos = 0;
    reading.dwButtons = 0x1;
    plug(5, makeCaps(1, 0), reading);
    const std::vector<std::string> connected = {"connected 5", "moved 5 X -100.00", "pressed 5 0"};
    EXPECT_EQ(describeAll(first.pollAll()), connected);
    // The first window's poll has already updated the shared manager. The second still gets the
    // full sequence, because each window compares against the state it last saw itself.
    EXPECT_EQ(describeAll(second.pollAll()), connected);

    devices[5].plugged = false;
    // The device is already gone from the manager when the second window polls, yet that window
    // must still be told, and only once.
    for (PollingWindow* window : {&first, &second})
        EXPECT_EQ(describeAll(window->pollAll()), std::vector<std::string>{"disconnected 5"});
    EXPECT_TRUE(first.pollAll().empty());
    EXPECT_TRUE(second.pollAll().empty());

    const hx::Joystick::Identification id = hx::Joystick::getIdentification(5);
    EXPECT_EQ(id.name.toAnsiString(), "No Joystick");
    EXPECT_EQ(id.manufacturerId, 0u);
    EXPECT_EQ(id.productId, 0u);
}

TEST_F(ScriptedJoystick, JoystickConnectedBeforeTheWindowGivesItNoConnected)
{
    JOYINFOEX reading = centred();
    reading.dwXpos = rangeMax;
    reading.dwButtons = 0x1;
    plug(7, makeCaps(1, 0), reading);
    // Connects the slot in the manager before any window exists; without it the window below would
    // see the connection happen and report it.
    hx::Joystick::update();
    ASSERT_TRUE(hx::Joystick::isConnected(7));

    PollingWindow window;
    // A new window takes the current state as its starting point, so neither the axis at 100 nor
    // the held button is announced.
    EXPECT_TRUE(window.pollAll().empty());

    devices[7].reading.dwXpos = centre;
    // Shows that the starting point included the axis: going from 100 to 0 is reported as a move,
    // while the button, still down, stays silent.
    EXPECT_EQ(describeAll(window.pollAll()), std::vector<std::string>{"moved 7 X 0.00"});
}

} // namespace
