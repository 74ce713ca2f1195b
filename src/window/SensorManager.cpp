/*
 * Holds one record per sensor type, filled once at construction, where availability is decided for
 * the life of the process. update() copies readings into the records, and getValue() returns that
 * copy without reading the device.
 */
#include "window/SensorManager.hpp"

#include <halvex/system/Err.hpp>

namespace hx::priv
{

SensorManager& SensorManager::getInstance()
{
    static SensorManager instance;
    return instance;
}

bool SensorManager::isAvailable(Sensor::Type type) const
{
    return sensors[type].available;
}

void SensorManager::setEnabled(Sensor::Type type, bool enabled)
{
    Item& item = sensors[type];
    if (!item.available)
    {
        err()
            << "Warning: trying to enable a sensor that is not available (call Sensor::isAvailable to check "
               "it)"
            << std::endl;
        // Reached for a request to disable as well, so enabled stays false for an unavailable
        // sensor.
        return;
    }
    item.enabled = enabled;
    item.sensor.setEnabled(enabled);
}

bool SensorManager::isEnabled(Sensor::Type type) const
{
    return sensors[type].enabled;
}

Vector3f SensorManager::getValue(Sensor::Type type) const
{
    return sensors[type].value;
}

void SensorManager::update()
{
    for (Item& item : sensors)
    {
        // Depends on availability, not on enabled: a switched-off sensor is read too.
        if (item.available)
            item.value = item.sensor.update();
    }
}

SensorManager::SensorManager()
{
    SensorImpl::initialize();
    for (int i = 0; i < Sensor::Count; ++i)
    {
        // The index doubles as the sensor type, which is why the accessors can index the array by
        // type.
        const Sensor::Type type = static_cast<Sensor::Type>(i);
        Item& item = sensors[i];
        item.available = SensorImpl::isAvailable(type);
        if (item.available)
        {
            // A present sensor starts switched off until the application asks for it.
            item.sensor.open(type);
            item.sensor.setEnabled(false);
        }
    }
}

SensorManager::~SensorManager()
{
    for (Item& item : sensors)
    {
        if (item.available)
            item.sensor.close();
    }
    SensorImpl::cleanup();
}

} // namespace hx::priv
