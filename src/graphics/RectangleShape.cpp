/*
 * Gives the four corners of a rectangle, worked out from the stored size at each request, and
 * calls update() whenever that size is set.
 */
#include <halvex/graphics/RectangleShape.hpp>

namespace hx
{

RectangleShape::RectangleShape(const Vector2f& newSize) : size(newSize)
{
    update();
}

void RectangleShape::setSize(const Vector2f& newSize)
{
    size = newSize;
    update();
}

const Vector2f& RectangleShape::getSize() const
{
    return size;
}

std::size_t RectangleShape::getPointCount() const
{
    return 4;
}

Vector2f RectangleShape::getPoint(std::size_t index) const
{
    // The corners go round the outline from the origin; any index from 3 up gives the last one.
    switch (index)
    {
    case 0:
        return Vector2f(0.f, 0.f);
    case 1:
        return Vector2f(size.x, 0.f);
    case 2:
        return Vector2f(size.x, size.y);
    default:
        return Vector2f(0.f, size.y);
    }
}

} // namespace hx
