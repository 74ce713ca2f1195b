/*
 * Provides a pair of components with componentwise arithmetic, all of it constexpr. Binary
 * operators build a new vector, while compound ones change the left operand and return it so that
 * calls can chain. Scalars must have exactly the component type, because T is deduced from both
 * operands: a Vector2f times 2.f compiles, times 2 does not.
 */
#pragma once

namespace hx
{

// A 2D point, size or offset with public x and y; Vector2f, Vector2i and
// Vector2u name the float, int and unsigned int forms.
template <typename T>
class Vector2
{
public:
    constexpr Vector2() : x(0), y(0) {}
    constexpr Vector2(T x, T y) : x(x), y(y) {}

    // Converts from a vector of another component type.
    template <typename U>
    constexpr explicit Vector2(const Vector2<U>& other)
        : x(static_cast<T>(other.x)), y(static_cast<T>(other.y))
    {
    }

    T x;
    T y;
};

template <typename T>
constexpr Vector2<T> operator-(const Vector2<T>& right)
{
    return Vector2<T>(-right.x, -right.y);
}

template <typename T>
constexpr Vector2<T>& operator+=(Vector2<T>& left, const Vector2<T>& right)
{
    left.x += right.x;
    left.y += right.y;
    return left;
}

template <typename T>
constexpr Vector2<T>& operator-=(Vector2<T>& left, const Vector2<T>& right)
{
    left.x -= right.x;
    left.y -= right.y;
    return left;
}

template <typename T>
constexpr Vector2<T> operator+(const Vector2<T>& left, const Vector2<T>& right)
{
    return Vector2<T>(left.x + right.x, left.y + right.y);
}

template <typename T>
constexpr Vector2<T> operator-(const Vector2<T>& left, const Vector2<T>& right)
{
    // Unsigned components wrap below zero instead of going negative: with 32-bit unsigned int, (2,
    // 5) - (3, 1) gives (4294967295, 4).
    return Vector2<T>(left.x - right.x, left.y - right.y);
}

template <typename T>
constexpr Vector2<T> operator*(const Vector2<T>& left, T right)
{
    return Vector2<T>(left.x * right, left.y * right);
}

template <typename T>
constexpr Vector2<T> operator*(T left, const Vector2<T>& right)
{
    return Vector2<T>(right.x * left, right.y * left);
}

// The factor is taken by value so that it may be a component of left: (2, 3) *= its own x gives
// (4, 6), where a reference would see x already changed and give (4, 12).
template <typename T>
constexpr Vector2<T>& operator*=(Vector2<T>& left, T right)
{
    left.x *= right;
    left.y *= right;
    return left;
}

template <typename T>
constexpr Vector2<T> operator/(const Vector2<T>& left, T right)
{
    // Integer components truncate toward zero, so (7, -7) / 2 is (3, -3), and an integer divisor
    // must not be zero.
    return Vector2<T>(left.x / right, left.y / right);
}

template <typename T>
constexpr Vector2<T>& operator/=(Vector2<T>& left, T right)
{
    left.x /= right;
    left.y /= right;
    return left;
}

template <typename T>
constexpr bool operator==(const Vector2<T>& left, const Vector2<T>& right)
{
    return (left.x == right.x) && (left.y == right.y);
}

template <typename T>
constexpr bool operator!=(const Vector2<T>& left, const Vector2<T>& right)
{
    return !(left == right);
}

using Vector2i = Vector2<int>;
using Vector2u = Vector2<unsigned int>;
using Vector2f = Vector2<float>;

} // namespace hx
