/*
 * Describes a 2D camera by centre, size and rotation, and builds the matrix that takes world
 * coordinates to OpenGL's -1 to 1 range, together with its inverse. Changing any of those three
 * marks both cached matrices stale, and they are rebuilt on demand. The flags read the opposite
 * way to Transformable's: true means that the cached matrix is current.
 */
#include <halvex/graphics/View.hpp>

#include "graphics/Angle.hpp"

namespace hx
{

View::View() : View(FloatRect(0.f, 0.f, 1000.f, 1000.f)) {}

View::View(const FloatRect& rectangle)
    : View(Vector2f(rectangle.width * 0.5f + rectangle.left, rectangle.height * 0.5f + rectangle.top),
           Vector2f(rectangle.width, rectangle.height))
{
}

View::View(const Vector2f& center, const Vector2f& size)
    : center(center), size(size), rotation(0.f), viewport(0.f, 0.f, 1.f, 1.f), transformUpdated(false),
      inverseTransformUpdated(false)
{
}

void View::invalidate()
{
    transformUpdated = false;
    inverseTransformUpdated = false;
}

void View::setCenter(float x, float y)
{
    center = Vector2f(x, y);
    invalidate();
}

void View::setCenter(const Vector2f& newCenter)
{
    setCenter(newCenter.x, newCenter.y);
}

void View::setSize(float width, float height)
{
    // Neither side may be zero, as getTransform() divides by both.
    size = Vector2f(width, height);
    invalidate();
}

void View::setSize(const Vector2f& newSize)
{
    setSize(newSize.x, newSize.y);
}

void View::setRotation(float angle)
{
    rotation = priv::wrapDegrees(angle);
    invalidate();
}

void View::setViewport(const FloatRect& newViewport)
{
    // No invalidate() here, because neither matrix depends on the viewport.
    viewport = newViewport;
}

void View::reset(const FloatRect& rectangle)
{
    center = Vector2f(rectangle.width * 0.5f + rectangle.left, rectangle.height * 0.5f + rectangle.top);
    size = Vector2f(rectangle.width, rectangle.height);
    // The rotation is dropped, but the viewport keeps its value.
    rotation = 0.f;
    invalidate();
}

const Vector2f& View::getCenter() const
{
    return center;
}

const Vector2f& View::getSize() const
{
    return size;
}

float View::getRotation() const
{
    return rotation;
}

const FloatRect& View::getViewport() const
{
    return viewport;
}

void View::move(float offsetX, float offsetY)
{
    // The offset runs along the world's axes, even when the view is rotated.
    setCenter(center.x + offsetX, center.y + offsetY);
}

void View::move(const Vector2f& offset)
{
    move(offset.x, offset.y);
}

void View::rotate(float angle)
{
    setRotation(rotation + angle);
}

void View::zoom(float factor)
{
    // A factor of 2 doubles both sides, so more of the world fits and things look half as large.
    // Successive factors multiply.
    setSize(size.x * factor, size.y * factor);
}

const Transform& View::getTransform() const
{
    if (!transformUpdated)
    {
        // Not negated, unlike a transformable's angle: with the same matrix
        // layout this turns the world by -rotation, undoing the camera's turn.
        float sine = 0.f;
        float cosine = 0.f;
        priv::sinCos(priv::degreesToRadians(rotation), sine, cosine);
        // These offsets make the turn pivot on the centre, which therefore stays in place until
        // the scaling below.
        const float tx = -center.x * cosine - center.y * sine + center.x;
        const float ty = center.x * sine - center.y * cosine + center.y;

        // The y scale is negative because OpenGL's y axis points up.
        const float a = 2.f / size.x;
        const float b = -2.f / size.y;
        // Moves the centre to (0, 0). For the default view a is 0.002 and c is -1, so x = 0 gives
        // -1 and x = 1000 gives 1; b is -0.002 and d is 1, so y = 0 gives 1, the top edge.
        const float c = -a * center.x;
        const float d = -b * center.y;

        transform =
            Transform(a * cosine, a * sine, a * tx + c, -b * sine, b * cosine, b * ty + d, 0.f, 0.f, 1.f);
        transformUpdated = true;
    }
    return transform;
}

const Transform& View::getInverseTransform() const
{
    if (!inverseTransformUpdated)
    {
        inverseTransform = getTransform().getInverse();
        inverseTransformUpdated = true;
    }
    return inverseTransform;
}

} // namespace hx
