#pragma once

// Pixel checks on the pictures the examples save.
#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Image.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace hx
{

inline std::ostream& operator<<(std::ostream& out, const Color& color)
{
    return out << "(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a)
               << ")";
}

} // namespace hx

namespace exampletest
{

// Each channel within the tolerance, which absorbs the rounding of a shader's
// arithmetic; flat colours drawn through the fixed pipeline come out exact.
inline ::testing::AssertionResult colorNear(const hx::Image& image, unsigned int x, unsigned int y,
                                            const hx::Color& expected, int tolerance = 0)
{
    if (x >= image.getSize().x || y >= image.getSize().y)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the picture";
    const hx::Color actual = image.getPixel(x, y);
    const int differences[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                                actual.a - expected.a};
    for (int difference : differences)
        if (std::abs(difference) > tolerance)
            return ::testing::AssertionFailure()
                   << "at (" << x << ", " << y << "): " << actual << ", expected " << expected;
    return ::testing::AssertionSuccess();
}

const hx::Color red(255, 0, 0);
const hx::Color green(0, 255, 0);
const hx::Color blue(0, 0, 255);
const hx::Color yellow(255, 255, 0);

} // namespace exampletest
