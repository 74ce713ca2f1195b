#pragma once

#include <halvex/system/Vector2.hpp>

namespace hx
{

// An axis-aligned rectangle: its top-left corner and its size. Each user says
// how it treats a width or height of 0.
template <typename T>
class Rect
{
public:
    constexpr Rect() : left(0), top(0), width(0), height(0) {}
    constexpr Rect(T left, T top, T width, T height) : left(left), top(top), width(width), height(height) {}
    constexpr Rect(const Vector2<T>& position, const Vector2<T>& size)
        : left(position.x), top(position.y), width(size.x), height(size.y)
    {
    }

    template <typename U>
    constexpr explicit Rect(const Rect<U>& other)
        : left(static_cast<T>(other.left)), top(static_cast<T>(other.top)),
          width(static_cast<T>(other.width)), height(static_cast<T>(other.height))
    {
    }

    // Whether the point lies inside: the left and top edges count, the right
    // and bottom ones do not, so rectangles that share an edge never both hold
    // a point of it. A negative width or height spans to the left or up.
    constexpr bool contains(const Vector2<T>& point) const
    {
        return inRange(point.x, left, width) && inRange(point.y, top, height);
    }
    constexpr bool contains(T x, T y) const { return contains(Vector2<T>(x, y)); }

    // Whether the two share any area; rectangles that only touch do not, and
    // one of width or height 0 shares none.
    constexpr bool intersects(const Rect<T>& other) const
    {
        return overlaps(left, width, other.left, other.width) &&
               overlaps(top, height, other.top, other.height);
    }

    T left;
    T top;
    T width;
    T height;

private:
    static constexpr T lowEnd(T start, T length) { return length < 0 ? start + length : start; }
    static constexpr T highEnd(T start, T length) { return length < 0 ? start : start + length; }
    static constexpr bool inRange(T value, T start, T length)
    {
        return value >= lowEnd(start, length) && value < highEnd(start, length);
    }
    static constexpr bool overlaps(T startA, T lengthA, T startB, T lengthB)
    {
        return lowEnd(startA, lengthA) < highEnd(startB, lengthB) &&
               lowEnd(startB, lengthB) < highEnd(startA, lengthA) && lengthA != 0 && lengthB != 0;
    }
};

template <typename T>
constexpr bool operator==(const Rect<T>& a, const Rect<T>& b)
{
    return (a.left == b.left) && (a.top == b.top) && (a.width == b.width) && (a.height == b.height);
}

template <typename T>
constexpr bool operator!=(const Rect<T>& a, const Rect<T>& b)
{
    return !(a == b);
}

using IntRect = Rect<int>;
using FloatRect = Rect<float>;

} // namespace hx
