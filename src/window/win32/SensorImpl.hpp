#pragma once

#include <halvex/system/Vector3.hpp>
#include <halvex/window/Sensor.hpp>

namespace hx::priv
{

// One platform sensor. This platform has none: every type is unavailable and
// reads (0, 0, 0).
class SensorImpl
{
public:
    static void initialize();

    static void cleanup();

    static bool isAvailable(Sensor::Type type);

    bool open(Sensor::Type type);

    void close();

    Vector3f update();

    void setEnabled(bool enabled);

private:
    // Which sensor the platform layer is asked about.
    Sensor::Type type = Sensor::Type();
};

} // namespace hx::priv
