#pragma once

#include <halvex/graphics/Shape.hpp>

namespace hx
{

// An axis-aligned rectangle from (0, 0) to its size, before its transform.
class RectangleShape : public Shape
{
public:
    explicit RectangleShape(const Vector2f& size = Vector2f(0.f, 0.f));

    void setSize(const Vector2f& size);
    const Vector2f& getSize() const;

    std::size_t getPointCount() const override;
    Vector2f getPoint(std::size_t index) const override;

private:
    Vector2f size;
};

} // namespace hx
