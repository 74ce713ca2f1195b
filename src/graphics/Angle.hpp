#pragma once

#include <cmath>

namespace hx
{
namespace priv
{

// Multiplying before dividing keeps every angle conversion of the module
// rounding the same way.
inline float degreesToRadians(float degrees)
{
    return 3.1415927f * degrees / 180.f;
}

// Wraps into [0, 360]. The remainder is taken in double so large angles keep
// their fraction; a tiny negative remainder rounds up to exactly 360 when
// 360 is added back in float.
inline float wrapDegrees(float degrees)
{
    float wrapped = static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0));
    if (wrapped < 0.f)
        wrapped += 360.f;
    return wrapped;
}

} // namespace priv
} // namespace hx
