#pragma once

#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/Transform.hpp>
#include <halvex/system/Vector2.hpp>

namespace hx
{

// The 2D camera of a render target: which rectangle of the world is shown
// (centre, size, rotation) and where in the target (the viewport, as
// fractions of the target's size).
class View
{
public:
    // Shows the world from (0, 0) to (1000, 1000).
    View();
    explicit View(const FloatRect& rectangle);
    View(const Vector2f& center, const Vector2f& size);

    void setCenter(float x, float y);
    void setCenter(const Vector2f& center);
    void setSize(float width, float height);
    void setSize(const Vector2f& size);
    // Degrees, wrapped into [0, 360].
    void setRotation(float angle);
    // The viewport takes no part in the projection, so the caches stay valid.
    void setViewport(const FloatRect& viewport);
    // Centre and size from the rectangle and no rotation; keeps the viewport.
    void reset(const FloatRect& rectangle);

    const Vector2f& getCenter() const;
    const Vector2f& getSize() const;
    float getRotation() const;
    const FloatRect& getViewport() const;

    void move(float offsetX, float offsetY);
    void move(const Vector2f& offset);
    void rotate(float angle);
    // A factor above 1 shows more of the world.
    void zoom(float factor);

    // World to normalised device coordinates; y grows downwards on the screen.
    const Transform& getTransform() const;
    const Transform& getInverseTransform() const;

private:
    void invalidate();

    Vector2f center;
    Vector2f size;
    float rotation;
    FloatRect viewport;
    mutable Transform transform;
    mutable Transform inverseTransform;
    mutable bool transformUpdated;
    mutable bool inverseTransformUpdated;
};

} // namespace hx
