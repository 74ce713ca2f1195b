// Times the joystick layer against bare winmm code doing the same work, in one
// run, alternating.
//
// Pairs (library / reference):
//   empty slots   hx::Joystick::update() with nothing plugged (real winmm and
//                 XInput)
//                 joyGetPosEx on all eight ids, which is what a poll without the
//                 connection cache would cost on winmm alone: the library side
//                 also keeps the cache of the four XInput users (a reference
//                 with their probes moved the other pair's code and timings)
// NOTE: under Wine an empty-slot probe returns at once, while each slot's cache
// check reads an hx::Clock (a performance-counter query, about 0.1 us here);
// there the cache costs more than the probes it saves, about 1 us per update,
// which is still small beside the message poll of the same event poll. On
// Windows the probe is the slow part.
//   reading       JoystickImpl::update() of a connected device
//                 one joyGetPosEx and hand-written scaling of the same reading
// No joystick exists on the machines that run this, so the reading pair reads a
// scripted device through the driver table; both sides call the same function.
#include "BenchSupport.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/window/Joystick.hpp>

#include "window/win32/JoystickDriver.hpp"
#include "window/win32/JoystickImpl.hpp"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

constexpr int repetitions = 9;

double sink = 0;

double timeOf(const std::function<double()>& work, int calls)
{
    const double start = bench::nowSeconds();
    for (int i = 0; i < calls; ++i)
        sink += work();
    return bench::nowSeconds() - start;
}

JOYCAPSW deviceCaps()
{
    JOYCAPSW caps = {};
    caps.wNumButtons = 12;
    caps.wCaps = JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASPOV | JOYCAPS_POVCTS;
    caps.wXmax = caps.wYmax = caps.wZmax = caps.wRmax = caps.wUmax = caps.wVmax = 65535;
    return caps;
}

DWORD tick = 0;

// A device whose stick and hat keep moving, so no reading is the same twice.
MMRESULT WINAPI movingGetPosEx(UINT, LPJOYINFOEX info)
{
    ++tick;
    info->dwXpos = tick % 65536;
    info->dwYpos = (tick * 7) % 65536;
    info->dwZpos = 1000;
    info->dwRpos = 65535;
    info->dwUpos = info->dwVpos = 0;
    info->dwPOV = (tick * 100) % 36000;
    info->dwButtons = tick;
    return JOYERR_NOERROR;
}

MMRESULT WINAPI deviceGetDevCaps(UINT_PTR, LPJOYCAPSW caps, UINT)
{
    *caps = deviceCaps();
    return JOYERR_NOERROR;
}

// Every axis and every button of a reading reaches the result, weighted so
// that none can cancel another; otherwise the compiler drops the work of what
// nobody reads.
double digest(const float* axes, const bool* buttons)
{
    double sum = 0;
    for (int i = 0; i < hx::Joystick::AxisCount; ++i)
        sum += axes[i] * (i + 1);
    for (int i = 0; i < hx::Joystick::ButtonCount; ++i)
        sum += buttons[i] ? (i + 1) * 1000.0 : 0.0;
    return sum;
}

// The reading as an application would write it straight on winmm.
double referenceReading(const JOYCAPSW& caps)
{
    JOYINFOEX info = {};
    info.dwSize = sizeof(info);
    info.dwFlags = JOY_RETURNALL;
    if (movingGetPosEx(0, &info) != JOYERR_NOERROR)
        return 0;
    auto axis = [](DWORD pos, UINT min, UINT max) {
        return (static_cast<float>(pos) - static_cast<float>(min + max) * 0.5f) * 200.f /
               static_cast<float>(max - min);
    };
    float axes[8];
    axes[0] = axis(info.dwXpos, caps.wXmin, caps.wXmax);
    axes[1] = axis(info.dwYpos, caps.wYmin, caps.wYmax);
    axes[2] = axis(info.dwZpos, caps.wZmin, caps.wZmax);
    axes[3] = axis(info.dwRpos, caps.wRmin, caps.wRmax);
    axes[4] = axis(info.dwUpos, caps.wUmin, caps.wUmax);
    axes[5] = axis(info.dwVpos, caps.wVmin, caps.wVmax);
    axes[6] = axes[7] = 0;
    if (info.dwPOV != JOY_POVCENTERED)
    {
        const float angle = static_cast<float>(info.dwPOV) / 18000.f * 3.1415927f;
        axes[6] = std::sin(angle) * 100.f;
        axes[7] = std::cos(angle) * 100.f;
    }
    bool buttons[32];
    for (unsigned int i = 0; i < 32; ++i)
        buttons[i] = (info.dwButtons & (1u << i)) != 0;
    return digest(axes, buttons);
}

double libraryReading(hx::priv::JoystickImpl& joystick)
{
    const hx::priv::JoystickState state = joystick.update();
    return digest(state.axes, state.buttons);
}

struct Pair
{
    const char* name;
    int calls;
    hx::priv::JoystickDriver driver;
    std::function<double()> library;
    std::function<double()> reference;
    std::vector<double> ratios;
    std::vector<double> libraryTimes;
    std::vector<double> referenceTimes;
};

} // namespace

int main()
{
    const bench::StealTime steal;
    using hx::priv::JoystickDriver;

    // The reading pair uses the scripted device; the library side goes through
    // the same driver table that production code uses.
    const JoystickDriver scripted{movingGetPosEx, deviceGetDevCaps};
    JoystickDriver::set(scripted);
    hx::priv::JoystickImpl joystick;
    // The scripted device has no registry entry; its name lookup fails, which
    // is beside the point here.
    std::streambuf* errBuffer = hx::err().rdbuf(nullptr);
    const bool opened = joystick.open(0);
    hx::err().rdbuf(errBuffer);
    hx::err().clear();
    if (!opened)
    {
        std::printf("the scripted device did not open; no measurement\n");
        return 1;
    }
    const JOYCAPSW caps = deviceCaps();
    tick = 99;
    const double library = libraryReading(joystick);
    tick = 99;
    const double reference = referenceReading(caps);
    if (library != reference)
    {
        std::printf("library and reference disagree on the reading (%f, %f); no measurement\n", library,
                    reference);
        return 1;
    }
    JoystickDriver::set(JoystickDriver::winmm());
    hx::Joystick::update();

    std::vector<Pair> pairs;
    // An empty-slot update costs far more than a reading here, so it gets fewer calls.
    pairs.push_back({"empty slots",
                     200,
                     JoystickDriver::winmm(),
                     [] {
                         hx::Joystick::update();
                         return 0.0;
                     },
                     [] {
                         double connected = 0;
                         for (UINT id = 0; id < hx::Joystick::Count; ++id)
                         {
                             JOYINFOEX info = {};
                             info.dwSize = sizeof(info);
                             connected += joyGetPosEx(id, &info) == JOYERR_NOERROR;
                         }
                         return connected;
                     },
                     {},
                     {},
                     {}});
    pairs.push_back({"reading    ",
                     20000,
                     scripted,
                     [&] { return libraryReading(joystick); },
                     [&] { return referenceReading(caps); },
                     {},
                     {},
                     {}});

    for (int r = 0; r < repetitions; ++r)
    {
        for (Pair& pair : pairs)
        {
            // Alternate which side runs first, so cache warmth favours neither.
            JoystickDriver::set(pair.driver);
            const auto [libraryTime, referenceTime] = bench::alternate(
                r, [&] { return timeOf(pair.library, pair.calls); },
                [&] { return timeOf(pair.reference, pair.calls); });
            pair.libraryTimes.push_back(libraryTime);
            pair.referenceTimes.push_back(referenceTime);
            pair.ratios.push_back(libraryTime / referenceTime);
        }
    }
    JoystickDriver::set(JoystickDriver::winmm());

    for (const Pair& pair : pairs)
        std::printf("%s  library %8.3f us  reference %8.3f us  ratio %.3f (%s)\n", pair.name,
                    bench::median(pair.libraryTimes) * 1e6 / pair.calls,
                    bench::median(pair.referenceTimes) * 1e6 / pair.calls, bench::median(pair.ratios),
                    bench::spread(pair.ratios).c_str());
    std::printf("(checksum %.1f)\n", sink);
    steal.print();
    std::printf("median ratio library/reference (reading a connected joystick): %.3f (%s)\n",
                bench::median(pairs[1].ratios), bench::spread(pairs[1].ratios).c_str());
    return 0;
}
