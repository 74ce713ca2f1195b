#pragma once

#include <halvex/system/Vector3.hpp>
#include <halvex/window/Sensor.hpp>

namespace hx::priv
{

// The platform's sensor calls. Windows offers this library no sensor, so the
// production table reports none; tests install one that does, to drive the
// sensor manager and the window's sensor poller.
struct SensorDriver
{
    bool (*isAvailable)(Sensor::Type type);
    bool (*open)(Sensor::Type type);
    void (*close)(Sensor::Type type);
    Vector3f (*read)(Sensor::Type type);
    void (*setEnabled)(Sensor::Type type, bool enabled);

    static const SensorDriver& get();

    // Test hook: replaces the table, for scripted sensors.
    static void set(const SensorDriver& driver);

    static SensorDriver none();
};

} // namespace hx::priv
