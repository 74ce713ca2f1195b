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

    T left;
    T top;
    T width;
    T height;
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
