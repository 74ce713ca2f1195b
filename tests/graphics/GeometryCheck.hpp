#pragma once

#include <halvex/graphics/Transform.hpp>
#include <halvex/system/Vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace geometry
{

// All 16 elements, so a stray write to a fixed element is caught too.
inline ::testing::AssertionResult matrixNear(const hx::Transform& actual, const hx::Transform& expected,
                                             float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
    {
        const float a = actual.getMatrix()[i];
        const float e = expected.getMatrix()[i];
        if (!(std::fabs(a - e) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << " is " << a << ", expected " << e;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult pointNear(const hx::Vector2f& actual, const hx::Vector2f& expected,
                                            float tolerance = 1e-4f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << "), expected ("
                                         << expected.x << ", " << expected.y << ")";
}

// A value no computation here produces, written into a cache to see whether
// the next read rebuilds it.
inline hx::Transform poison()
{
    return hx::Transform(99.f, 99.f, 99.f, 99.f, 99.f, 99.f, 99.f, 99.f, 99.f);
}

// The caches are mutable members of a non-const object, so writing through
// the returned reference is well defined.
inline void overwrite(const hx::Transform& cache, const hx::Transform& value)
{
    const_cast<hx::Transform&>(cache) = value;
}

} // namespace geometry
