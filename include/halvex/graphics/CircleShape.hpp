#pragma once

#include <halvex/graphics/Shape.hpp>

namespace hx
{

// A regular polygon of pointCount corners inscribed in the circle of the given
// radius whose bounding box starts at (0, 0); the first point is at the top.
class CircleShape : public Shape
{
public:
    explicit CircleShape(float radius = 0.f, std::size_t pointCount = 30);

    void setRadius(float radius);
    float getRadius() const;
    // At least 3.
    void setPointCount(std::size_t count);

    std::size_t getPointCount() const override;
    Vector2f getPoint(std::size_t index) const override;

private:
    float radius;
    std::size_t pointCount;
};

} // namespace hx
