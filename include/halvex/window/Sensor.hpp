#pragma once

namespace hx
{

// The kinds of motion sensor that SensorChanged events name.
namespace Sensor
{

// No sensor exists on this platform, so nothing tells these apart yet; the
// names are those a portable program would use.
enum Type
{
    Accelerometer,
    Gyroscope,
    Magnetometer,
    Gravity,
    UserAcceleration,
    Orientation,

    Count
};

} // namespace Sensor

} // namespace hx
