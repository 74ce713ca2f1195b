/*
 * Keeps the single table of sensor calls that get returns and set overwrites, starting with one
 * that refuses every sensor.
 */
#include "window/win32/SensorDriver.hpp"

namespace hx::priv
{

namespace
{

// Built on first use, so calls from static constructors find it ready.
SensorDriver& current()
{
    static SensorDriver driver = SensorDriver::none();
    return driver;
}

} // namespace

const SensorDriver& SensorDriver::get()
{
    return current();
}

void SensorDriver::set(const SensorDriver& driver)
{
    current() = driver;
}

SensorDriver SensorDriver::none()
{
    return SensorDriver{
        [](Sensor::Type) { return false; },      [](Sensor::Type) { return false; }, [](Sensor::Type) {},
        [](Sensor::Type) { return Vector3f(); }, [](Sensor::Type, bool) {},
    };
}

} // namespace hx::priv
