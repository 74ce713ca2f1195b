/*
 * Checks the sensor manager against two platform layers: the default one, which offers no sensor
 * here, and a scripted driver that the fixture installs. Tests write readings into one shared
 * script and read back from it the calls the manager made on the driver. Readings reach the caller
 * through the manager's update and getValue, or as SensorChanged events when a window is polled.
 * The script has to be installed before the first getInstance call, because the manager looks at
 * the driver while it is being built.
 */
#include "InputTestSupport.hpp"

#include "window/SensorManager.hpp"
#include "window/win32/SensorDriver.hpp"

#include <halvex/window/Sensor.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

// The sensor manager is built once per process and takes the sensors' presence
// from the platform layer then; ctest runs each case in its own process, so a
// case that scripts sensors installs them before anything touches the manager.

namespace
{

using hx::priv::SensorDriver;
using hx::priv::SensorManager;
using hx::Sensor::Type;
using hxtest::ErrCapture;
using inputtest::PollingWindow;

// Compared with whole captured lines, so it must match the manager's text character by character.
const char* const notAvailableWarning =
    "Warning: trying to enable a sensor that is not available (call Sensor::isAvailable to check it)";

TEST(SensorPlatform, NothingIsAvailableEnabledOrReported)
{
    SensorManager& manager = SensorManager::getInstance();
    for (int i = 0; i < hx::Sensor::Count; ++i)
    {
        const Type type = static_cast<Type>(i);
        EXPECT_FALSE(manager.isAvailable(type)) << i;
        EXPECT_FALSE(manager.isEnabled(type)) << i;
        EXPECT_TRUE(manager.getValue(type) == hx::Vector3f()) << i;

        // Made anew for each type, so the captured lines are this type's two warnings; two calls
        // show that the warning repeats.
        ErrCapture captured;
        manager.setEnabled(type, true);
        manager.setEnabled(type, true);
        EXPECT_EQ(captured.lines(), (std::vector<std::string>{notAvailableWarning, notAvailableWarning}))
            << i;
        EXPECT_FALSE(manager.isEnabled(type)) << i;
    }

    PollingWindow window;
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_TRUE(window.pollAll().empty());
}

// Two sensors present: Gyroscope and Orientation.
struct SensorScript
{
    hx::Vector3f values[hx::Sensor::Count];
    // One entry per recorded driver call, a verb and the type's number: opening the Gyroscope
    // gives "open 1".
    std::vector<std::string> calls;
};

// The driver's functions capture nothing, so they reach the test's state through this global.
SensorScript script;

bool scriptedAvailable(Type type)
{
    // Leaves no entry in the script, so the manager may ask any number of times without upsetting
    // the expected call lists.
    return type == hx::Sensor::Gyroscope || type == hx::Sensor::Orientation;
}

SensorDriver scriptedDriver()
{
    return SensorDriver{
        scriptedAvailable,
        [](Type type) {
            script.calls.push_back("open " + std::to_string(type));
            return true;
        },
        [](Type type) { script.calls.push_back("close " + std::to_string(type)); },
        [](Type type) { return script.values[type]; },
        [](Type type, bool enabled) {
            script.calls.push_back((enabled ? "enable " : "disable ") + std::to_string(type));
        },
    };
}

class ScriptedSensors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the manager is built: the calls made during that build are what the first
        // case expects to find.
        script = SensorScript();
        SensorDriver::set(scriptedDriver());
        if (!SensorManager::getInstance().isAvailable(hx::Sensor::Gyroscope))
            GTEST_SKIP()
                << "the sensor manager was built before the script; run this case on its own, as ctest does";
    }

    void TearDown() override
    {
        SensorManager& manager = SensorManager::getInstance();
        // TearDown also runs after a skip in SetUp; the sensors are absent then, and setEnabled
        // would print warnings.
        if (manager.isAvailable(hx::Sensor::Gyroscope))
        {
            manager.setEnabled(hx::Sensor::Gyroscope, false);
            manager.setEnabled(hx::Sensor::Orientation, false);
        }
    }
};

TEST_F(ScriptedSensors, PresentSensorsStartOpenAndSwitchedOff)
{
    SensorManager& manager = SensorManager::getInstance();
    // SetUp built the manager: each present sensor is opened, then switched off.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"open 1", "disable 1", "open 5", "disable 5"}));
    // Drops the calls from the build, so the next list holds just the effect of setEnabled.
    script.calls.clear();
    EXPECT_TRUE(manager.isAvailable(hx::Sensor::Gyroscope));
    EXPECT_TRUE(manager.isAvailable(hx::Sensor::Orientation));
    EXPECT_FALSE(manager.isAvailable(hx::Sensor::Accelerometer));
    EXPECT_FALSE(manager.isEnabled(hx::Sensor::Gyroscope));

    manager.setEnabled(hx::Sensor::Gyroscope, true);
    EXPECT_TRUE(manager.isEnabled(hx::Sensor::Gyroscope));
    EXPECT_EQ(script.calls, std::vector<std::string>{"enable 1"});

    ErrCapture captured;
    manager.setEnabled(hx::Sensor::Accelerometer, true);
    EXPECT_EQ(captured.lines(), std::vector<std::string>{notAvailableWarning});
    EXPECT_FALSE(manager.isEnabled(hx::Sensor::Accelerometer));

    script.values[hx::Sensor::Orientation] = hx::Vector3f(1.f, 2.f, 3.f);
    // Scripted although the sensor is absent: getValue must still give zero after the update.
    script.values[hx::Sensor::Accelerometer] = hx::Vector3f(4.f, 5.f, 6.f);
    manager.update();
    EXPECT_TRUE(manager.getValue(hx::Sensor::Orientation) == hx::Vector3f(1.f, 2.f, 3.f))
        << "available sensors are read whether enabled or not";
    EXPECT_TRUE(manager.getValue(hx::Sensor::Accelerometer) == hx::Vector3f());
}

std::vector<std::string> describeSensorEvents(const std::vector<hx::Event>& events)
{
    std::vector<std::string> result;
    for (const hx::Event& event : events)
    {
        if (event.type != hx::Event::SensorChanged)
        {
            // Other kinds are kept as text too, so an unexpected event shows up in the comparison
            // instead of vanishing.
            result.push_back("event " + std::to_string(event.type));
            continue;
        }
        // std::to_string writes six decimals, so 2.5 becomes "2.500000".
        result.push_back("sensor " + std::to_string(event.sensor.type) + " " +
                         std::to_string(event.sensor.x) + " " + std::to_string(event.sensor.y) + " " +
                         std::to_string(event.sensor.z));
    }
    return result;
}

TEST_F(ScriptedSensors, EachChangeGivesEveryWindowOneEventPerPoll)
{
    SensorManager& manager = SensorManager::getInstance();
    manager.setEnabled(hx::Sensor::Gyroscope, true);
    PollingWindow first;
    PollingWindow second;

    // (0, 0, 0) is where every window starts, so it is no change.
    EXPECT_TRUE(first.pollAll().empty());
    EXPECT_TRUE(second.pollAll().empty());

    script.values[hx::Sensor::Gyroscope] = hx::Vector3f(0.f, 2.5f, 0.f);
    script.values[hx::Sensor::Orientation] = hx::Vector3f(9.f, 9.f, 9.f); // present but not enabled
    const std::vector<std::string> changed = {"sensor 1 0.000000 2.500000 0.000000"};
    EXPECT_EQ(describeSensorEvents(first.pollAll()), changed);
    // The second window still gets the change after the first took its event: each compares with
    // what it reported itself.
    EXPECT_EQ(describeSensorEvents(second.pollAll()), changed);
    EXPECT_TRUE(first.pollAll().empty());
    EXPECT_TRUE(second.pollAll().empty());

    // A value that is not a number never equals itself, so it is reported on every poll.
    script.values[hx::Sensor::Gyroscope].z = std::numeric_limits<float>::quiet_NaN();
    for (int poll = 0; poll < 2; ++poll)
    {
        const std::vector<hx::Event> events = first.pollAll();
        ASSERT_EQ(events.size(), 1u) << poll;
        EXPECT_EQ(events[0].type, hx::Event::SensorChanged);
        EXPECT_EQ(events[0].sensor.type, hx::Sensor::Gyroscope);
        // Differs from itself only if the reading is still not a number.
        EXPECT_NE(events[0].sensor.z, events[0].sensor.z);
    }

    // A window made later reports the current value on its first poll.
    script.values[hx::Sensor::Gyroscope] = hx::Vector3f(1.f, 0.f, 0.f);
    // Starts from (0, 0, 0) like the others, so the current (1, 0, 0) counts as a change.
    PollingWindow third;
    EXPECT_EQ(describeSensorEvents(third.pollAll()),
              std::vector<std::string>{"sensor 1 1.000000 0.000000 0.000000"});

    manager.setEnabled(hx::Sensor::Gyroscope, false);
    // Changed as well, so the silence comes from the switched-off sensor and not from an unchanged
    // reading.
    script.values[hx::Sensor::Gyroscope] = hx::Vector3f(7.f, 7.f, 7.f);
    EXPECT_TRUE(third.pollAll().empty()) << "a disabled sensor is not reported";
}

} // namespace
