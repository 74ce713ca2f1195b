#include <halvex/graphics/Transform.hpp>

#include "graphics/Angle.hpp"

#include <algorithm>

namespace hx
{

#if defined(_MSC_VER)
#define HX_OUT_OF_LINE __declspec(noinline)
#else
#define HX_OUT_OF_LINE __attribute__((noinline))
#endif

namespace
{

bool isIdentity(const float* m)
{
    return (m[0] == 1.f) && (m[1] == 0.f) && (m[3] == 0.f) && (m[4] == 0.f) && (m[5] == 1.f) &&
           (m[7] == 0.f) && (m[12] == 0.f) && (m[13] == 0.f) && (m[15] == 1.f);
}

// Out of line, so that combine's shortcuts do not save the many registers it
// needs.
HX_OUT_OF_LINE Transform product(const float* a, const float* b)
{
    // The 3x3 product, element (i, j) = ai0 b0j + ai1 b1j + ai2 b2j, with the
    // elements read from their 4x4 positions (0, 4, 12 / 1, 5, 13 / 3, 7, 15).
    // clang-format off
    return Transform(a[0] * b[0]  + a[4] * b[1]  + a[12] * b[3],
                     a[0] * b[4]  + a[4] * b[5]  + a[12] * b[7],
                     a[0] * b[12] + a[4] * b[13] + a[12] * b[15],
                     a[1] * b[0]  + a[5] * b[1]  + a[13] * b[3],
                     a[1] * b[4]  + a[5] * b[5]  + a[13] * b[7],
                     a[1] * b[12] + a[5] * b[13] + a[13] * b[15],
                     a[3] * b[0]  + a[7] * b[1]  + a[15] * b[3],
                     a[3] * b[4]  + a[7] * b[5]  + a[15] * b[7],
                     a[3] * b[12] + a[7] * b[13] + a[15] * b[15]);
    // clang-format on
}

} // namespace

// constexpr so that it is constant-initialised: static initialisers of other
// files may read it whatever the order of initialisation.
constexpr Transform Transform::Identity;

// Divides the adjugate matrix by the determinant, which is expanded along the first column. A
// matrix with determinant 0, such as a scale by 0 on one axis, has no inverse and gives Identity,
// so callers cannot tell that case from a real identity.
Transform Transform::getInverse() const
{
    const float* m = matrix;
    // clang-format off
    const float det = m[0] * (m[15] * m[5] - m[7] * m[13]) -
                      m[1] * (m[15] * m[4] - m[7] * m[12]) +
                      m[3] * (m[13] * m[4] - m[5] * m[12]);
    // clang-format on

    // A NaN determinant is deliberately not caught: it yields a matrix of NaNs.
    if (det == 0.f)
        return Identity;

    // clang-format off
    return Transform( (m[15] * m[5] - m[7] * m[13]) / det,
                     -(m[15] * m[4] - m[7] * m[12]) / det,
                      (m[13] * m[4] - m[5] * m[12]) / det,
                     -(m[15] * m[1] - m[13] * m[3]) / det,
                      (m[15] * m[0] - m[12] * m[3]) / det,
                     -(m[13] * m[0] - m[12] * m[1]) / det,
                      (m[7]  * m[1] - m[5]  * m[3]) / det,
                     -(m[7]  * m[0] - m[3]  * m[4]) / det,
                      (m[5]  * m[0] - m[4]  * m[1]) / det);
    // clang-format on
}

// Returns the axis-aligned box around the four transformed corners, which for a rotated rectangle
// can be larger than the shape itself. A 10x20 rectangle at the origin turned by 90 degrees gives
// about left -20, top 0, width 20, height 10.
FloatRect Transform::transformRect(const FloatRect& rectangle) const
{
    const Vector2f points[] = {
        transformPoint(rectangle.left, rectangle.top),
        transformPoint(rectangle.left, rectangle.top + rectangle.height),
        transformPoint(rectangle.left + rectangle.width, rectangle.top),
        transformPoint(rectangle.left + rectangle.width, rectangle.top + rectangle.height)};

    // Starting from a real corner rather than 0 keeps the origin out of the box when the rectangle
    // lies elsewhere.
    float left = points[0].x;
    float top = points[0].y;
    float right = points[0].x;
    float bottom = points[0].y;
    for (int i = 1; i < 4; ++i)
    {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    return FloatRect(left, top, right - left, bottom - top);
}

Transform& Transform::combine(const Transform& transform)
{
    // Most drawables are drawn with the default states, and many have no
    // transform of their own: nothing to multiply.
    if (isIdentity(matrix))
        *this = transform;
    else if (!isIdentity(transform.matrix))
        *this = product(matrix, transform.matrix);
    return *this;
}

Transform& Transform::translate(float x, float y)
{
    return combine(Transform(1.f, 0.f, x, 0.f, 1.f, y, 0.f, 0.f, 1.f));
}

Transform& Transform::translate(const Vector2f& offset)
{
    return translate(offset.x, offset.y);
}

Transform& Transform::rotate(float angle)
{
    float sine = 0.f;
    float cosine = 0.f;
    priv::sinCos(priv::degreesToRadians(angle), sine, cosine);
    return combine(Transform(cosine, -sine, 0.f, sine, cosine, 0.f, 0.f, 0.f, 1.f));
}

Transform& Transform::rotate(float angle, float centerX, float centerY)
{
    float sine = 0.f;
    float cosine = 0.f;
    priv::sinCos(priv::degreesToRadians(angle), sine, cosine);
    return combine(Transform(cosine, -sine, centerX * (1.f - cosine) + centerY * sine, sine, cosine,
                             centerY * (1.f - cosine) - centerX * sine, 0.f, 0.f, 1.f));
}

Transform& Transform::rotate(float angle, const Vector2f& center)
{
    return rotate(angle, center.x, center.y);
}

Transform& Transform::scale(float scaleX, float scaleY)
{
    return combine(Transform(scaleX, 0.f, 0.f, 0.f, scaleY, 0.f, 0.f, 0.f, 1.f));
}

Transform& Transform::scale(float scaleX, float scaleY, float centerX, float centerY)
{
    // The offset keeps the centre fixed: with centerX 10 and scaleX 3 it is -20, and 10 * 3 - 20
    // is 10 again.
    return combine(Transform(scaleX, 0.f, centerX * (1.f - scaleX), 0.f, scaleY, centerY * (1.f - scaleY),
                             0.f, 0.f, 1.f));
}

Transform& Transform::scale(const Vector2f& factors)
{
    return scale(factors.x, factors.y);
}

Transform& Transform::scale(const Vector2f& factors, const Vector2f& center)
{
    return scale(factors.x, factors.y, center.x, center.y);
}

Transform operator*(const Transform& left, const Transform& right)
{
    // Works on a copy, so the left operand is unchanged.
    return Transform(left).combine(right);
}

Transform& operator*=(Transform& left, const Transform& right)
{
    return left.combine(right);
}

} // namespace hx
