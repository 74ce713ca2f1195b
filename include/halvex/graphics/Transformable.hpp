#pragma once

#include <halvex/graphics/Transform.hpp>
#include <halvex/system/Vector2.hpp>

namespace hx
{

// Base of objects with a position, rotation, scale and origin. Setters only
// store and mark the cached matrices stale; the trigonometry runs when the
// transform is next read, so an unchanged object costs nothing per frame.
class Transformable
{
public:
    Transformable();
    virtual ~Transformable();

    void setPosition(float x, float y);
    void setPosition(const Vector2f& position);
    // Degrees, wrapped into [0, 360].
    void setRotation(float angle);
    void setScale(float factorX, float factorY);
    void setScale(const Vector2f& factors);
    // The local point that is positioned, rotated and scaled about.
    void setOrigin(float x, float y);
    void setOrigin(const Vector2f& origin);

    const Vector2f& getPosition() const;
    const float& getRotation() const;
    const Vector2f& getScale() const;
    const Vector2f& getOrigin() const;

    void move(float offsetX, float offsetY);
    void move(const Vector2f& offset);
    void rotate(float angle);
    // Multiplies the current scale.
    void scale(float factorX, float factorY);
    void scale(const Vector2f& factor);

    const Transform& getTransform() const;
    const Transform& getInverseTransform() const;

private:
    void invalidate();

    Vector2f origin;
    Vector2f position;
    float rotation;
    Vector2f scaleFactors;
    mutable Transform transform;
    mutable bool transformNeedUpdate;
    mutable Transform inverseTransform;
    mutable bool inverseTransformNeedUpdate;
};

} // namespace hx
