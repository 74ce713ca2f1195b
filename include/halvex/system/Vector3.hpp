/*
 * Applies componentwise arithmetic to three components, with free operator templates working
 * directly on the public fields. The compound forms write into the left operand, and the binary
 * forms leave both operands alone. Changing the component type takes an explicit conversion, since
 * the operators accept two vectors only when they share one T.
 */
#pragma once

namespace hx
{

// A 3D vector with public x, y and z; Vector3f and Vector3i name the float and
// int forms.
template <typename T>
class Vector3
{
public:
    constexpr Vector3() : x(0), y(0), z(0) {}
    constexpr Vector3(T x, T y, T z) : x(x), y(y), z(z) {}

    // Converts from a vector of another component type.
    template <typename U>
    constexpr explicit Vector3(const Vector3<U>& other)
        : x(static_cast<T>(other.x)), y(static_cast<T>(other.y)), z(static_cast<T>(other.z))
    {
    }

    T x;
    T y;
    T z;
};

template <typename T>
constexpr Vector3<T> operator-(const Vector3<T>& right)
{
    return Vector3<T>(-right.x, -right.y, -right.z);
}

// Adding a vector to itself works although both references then name one object, because each
// component is read before it is written and not used again: (1, 2, 3) becomes (2, 4, 6).
template <typename T>
constexpr Vector3<T>& operator+=(Vector3<T>& left, const Vector3<T>& right)
{
    left.x += right.x;
    left.y += right.y;
    left.z += right.z;
    return left;
}

template <typename T>
constexpr Vector3<T>& operator-=(Vector3<T>& left, const Vector3<T>& right)
{
    left.x -= right.x;
    left.y -= right.y;
    left.z -= right.z;
    return left;
}

template <typename T>
constexpr Vector3<T> operator+(const Vector3<T>& left, const Vector3<T>& right)
{
    return Vector3<T>(left.x + right.x, left.y + right.y, left.z + right.z);
}

template <typename T>
constexpr Vector3<T> operator-(const Vector3<T>& left, const Vector3<T>& right)
{
    return Vector3<T>(left.x - right.x, left.y - right.y, left.z - right.z);
}

template <typename T>
constexpr Vector3<T> operator*(const Vector3<T>& left, T right)
{
    return Vector3<T>(left.x * right, left.y * right, left.z * right);
}

template <typename T>
constexpr Vector3<T> operator*(T left, const Vector3<T>& right)
{
    return Vector3<T>(right.x * left, right.y * left, right.z * left);
}

template <typename T>
constexpr Vector3<T>& operator*=(Vector3<T>& left, T right)
{
    left.x *= right;
    left.y *= right;
    left.z *= right;
    return left;
}

template <typename T>
constexpr Vector3<T> operator/(const Vector3<T>& left, T right)
{
    // Each component is divided on its own rather than multiplied by a reciprocal, which would be
    // 0 for integers: (9, -7, 2) / 2 gives (4, -3, 1).
    return Vector3<T>(left.x / right, left.y / right, left.z / right);
}

template <typename T>
constexpr Vector3<T>& operator/=(Vector3<T>& left, T right)
{
    left.x /= right;
    left.y /= right;
    left.z /= right;
    return left;
}

template <typename T>
constexpr bool operator==(const Vector3<T>& left, const Vector3<T>& right)
{
    // Exact comparison without a tolerance, so float results that differ only by rounding are
    // unequal, and a NaN component makes a vector unequal even to itself.
    return (left.x == right.x) && (left.y == right.y) && (left.z == right.z);
}

template <typename T>
constexpr bool operator!=(const Vector3<T>& left, const Vector3<T>& right)
{
    // Defined through == so that the two can't disagree, NaN included.
    return !(left == right);
}

using Vector3i = Vector3<int>;
using Vector3f = Vector3<float>;

} // namespace hx
