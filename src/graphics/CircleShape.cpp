/*
 * Computes the corners of a regular polygon on demand from a radius and a point count; the setters
 * store first, then call update().
 */
#include <halvex/graphics/CircleShape.hpp>

#include "graphics/Angle.hpp"

namespace hx
{

CircleShape::CircleShape(float newRadius, std::size_t count)
    : radius(newRadius), pointCount(count < 3 ? 3 : count)
{
    update();
}

void CircleShape::setRadius(float newRadius)
{
    radius = newRadius;
    update();
}

float CircleShape::getRadius() const
{
    return radius;
}

void CircleShape::setPointCount(std::size_t count)
{
    // At least 3 points also keeps getPoint from dividing by zero.
    pointCount = count < 3 ? 3 : count;
    update();
}

std::size_t CircleShape::getPointCount() const
{
    return pointCount;
}

Vector2f CircleShape::getPoint(std::size_t index) const
{
    // From the top, clockwise on the screen.
    const float angle =
        static_cast<float>(index) * 2.f * 3.1415927f / static_cast<float>(pointCount) - 3.1415927f / 2.f;
    float sine = 0.f;
    float cosine = 0.f;
    priv::sinCos(angle, sine, cosine);
    // The centre is (radius, radius): with radius 10 and 4 points, index 1 gives about (20, 10).
    return Vector2f(radius + radius * cosine, radius + radius * sine);
}

} // namespace hx
