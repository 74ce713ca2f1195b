#pragma once

#include <halvex/graphics/Rect.hpp>
#include <halvex/system/Vector2.hpp>

namespace hx
{

// A 2D affine transform. The 3x3 matrix is stored as the 4x4 column-major
// array that glLoadMatrixf takes, so it can be handed to OpenGL as it is.
class Transform
{
public:
    constexpr Transform()
        : matrix{1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}
    {
    }

    // The nine elements row by row.
    constexpr Transform(float a00, float a01, float a02, float a10, float a11, float a12, float a20,
                        float a21, float a22)
        : matrix{a00, a10, 0.f, a20, a01, a11, 0.f, a21, 0.f, 0.f, 1.f, 0.f, a02, a12, 0.f, a22}
    {
    }

    constexpr const float* getMatrix() const { return matrix; }

    // The identity when the determinant is exactly 0.
    Transform getInverse() const;

    // Affine only: the third row is ignored and nothing is divided by w.
    // Inline because the render target runs it for every vertex it batches.
    Vector2f transformPoint(float x, float y) const
    {
        return Vector2f(matrix[0] * x + matrix[4] * y + matrix[12],
                        matrix[1] * x + matrix[5] * y + matrix[13]);
    }
    Vector2f transformPoint(const Vector2f& point) const { return transformPoint(point.x, point.y); }

    // The axis-aligned bounding box of the four transformed corners.
    FloatRect transformRect(const FloatRect& rectangle) const;

    // All of these multiply on the right, so the one called last is the first
    // to apply to a point.
    Transform& combine(const Transform& transform);
    Transform& translate(float x, float y);
    Transform& translate(const Vector2f& offset);
    Transform& rotate(float angle);
    Transform& rotate(float angle, float centerX, float centerY);
    Transform& rotate(float angle, const Vector2f& center);
    Transform& scale(float scaleX, float scaleY);
    Transform& scale(float scaleX, float scaleY, float centerX, float centerY);
    Transform& scale(const Vector2f& factors);
    Transform& scale(const Vector2f& factors, const Vector2f& center);

    static const Transform Identity;

private:
    float matrix[16];
};

Transform operator*(const Transform& left, const Transform& right);
Transform& operator*=(Transform& left, const Transform& right);
inline Vector2f operator*(const Transform& left, const Vector2f& right)
{
    return left.transformPoint(right);
}

} // namespace hx
