/*
 * Stores a polygon's corners and calls update() after each change to them.
 */
#include <halvex/graphics/ConvexShape.hpp>

namespace hx
{

ConvexShape::ConvexShape(std::size_t pointCount) : points(pointCount, Vector2f(0.f, 0.f))
{
    update();
}

void ConvexShape::setPointCount(std::size_t count)
{
    // Growing adds points at the origin; shrinking drops the last ones.
    points.resize(count, Vector2f(0.f, 0.f));
    update();
}

void ConvexShape::setPoint(std::size_t index, const Vector2f& point)
{
    // Setting a point never grows the shape, so setPointCount comes first.
    if (index >= points.size())
        return;
    points[index] = point;
    update();
}

std::size_t ConvexShape::getPointCount() const
{
    return points.size();
}

Vector2f ConvexShape::getPoint(std::size_t index) const
{
    return index < points.size() ? points[index] : Vector2f(0.f, 0.f);
}

} // namespace hx
