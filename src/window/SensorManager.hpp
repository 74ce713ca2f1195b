#pragma once

#include "window/SensorImpl.hpp"

#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Vector3.hpp>
#include <halvex/window/Sensor.hpp>

namespace hx::priv
{

// The process-wide record of the six sensor types, shared by every window;
// used from one thread.
class SensorManager : NonCopyable
{
public:
    static SensorManager& getInstance();

    bool isAvailable(Sensor::Type type) const;

    // Warns and changes nothing for a sensor that is not available.
    void setEnabled(Sensor::Type type, bool enabled);

    bool isEnabled(Sensor::Type type) const;

    // The value read by the last update.
    Vector3f getValue(Sensor::Type type) const;

    // Reads every available sensor.
    void update();

private:
    SensorManager();
    ~SensorManager();

    struct Item
    {
        bool available = false;
        bool enabled = false;
        SensorImpl sensor;
        Vector3f value;
    };

    Item sensors[Sensor::Count];
};

} // namespace hx::priv
