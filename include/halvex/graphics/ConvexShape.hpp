#pragma once

#include <halvex/graphics/Shape.hpp>

#include <vector>

namespace hx
{

// A polygon of points set one by one. It is filled as the fan from its first
// point (see Shape): give the points of a convex polygon in order round it.
class ConvexShape : public Shape
{
public:
    explicit ConvexShape(std::size_t pointCount = 0);

    // New points start at (0, 0).
    void setPointCount(std::size_t count);
    // Indices past the count are ignored.
    void setPoint(std::size_t index, const Vector2f& point);

    std::size_t getPointCount() const override;
    Vector2f getPoint(std::size_t index) const override;

private:
    std::vector<Vector2f> points;
};

} // namespace hx
