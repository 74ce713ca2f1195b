/*
 * Forwards each sensor call to the table installed in SensorDriver at that moment, so replacing
 * the table affects sensors already open.
 */
#include "window/win32/SensorImpl.hpp"

#include "window/win32/SensorDriver.hpp"

namespace hx::priv
{

void SensorImpl::initialize() {}

void SensorImpl::cleanup() {}

bool SensorImpl::isAvailable(Sensor::Type type)
{
    return SensorDriver::get().isAvailable(type);
}

bool SensorImpl::open(Sensor::Type sensorType)
{
    // Stored first: close, update and setEnabled pass this type to the driver.
    type = sensorType;
    return SensorDriver::get().open(type);
}

void SensorImpl::close()
{
    SensorDriver::get().close(type);
}

Vector3f SensorImpl::update()
{
    return SensorDriver::get().read(type);
}

void SensorImpl::setEnabled(bool enabled)
{
    SensorDriver::get().setEnabled(type, enabled);
}

} // namespace hx::priv
