/*
 * Keeps an origin, position, rotation and scale, and turns them into a matrix and its inverse only
 * when one is asked for. Each setter ends in invalidate(), which marks both matrices stale; the
 * relative operations and the vector overloads get there through the absolute setters.
 * getTransform() and getInverseTransform() then rebuild what is stale and return references to the
 * cached members, whose contents change at the next rebuild.
 */
#include <halvex/graphics/Transformable.hpp>

#include "graphics/Angle.hpp"

namespace hx
{

// Both flags start true so that the first request for either matrix computes it.
Transformable::Transformable()
    : origin(0.f, 0.f), position(0.f, 0.f), rotation(0.f), scaleFactors(1.f, 1.f), transformNeedUpdate(true),
      inverseTransformNeedUpdate(true)
{
}

Transformable::~Transformable() = default;

void Transformable::invalidate()
{
    // Two flags, because rebuilding the forward matrix leaves the inverse stale until it is asked
    // for.
    transformNeedUpdate = true;
    inverseTransformNeedUpdate = true;
}

void Transformable::setPosition(float x, float y)
{
    position = Vector2f(x, y);
    invalidate();
}

void Transformable::setPosition(const Vector2f& newPosition)
{
    setPosition(newPosition.x, newPosition.y);
}

void Transformable::setRotation(float angle)
{
    rotation = priv::wrapDegrees(angle);
    invalidate();
}

void Transformable::setScale(float factorX, float factorY)
{
    scaleFactors = Vector2f(factorX, factorY);
    invalidate();
}

void Transformable::setScale(const Vector2f& factors)
{
    setScale(factors.x, factors.y);
}

void Transformable::setOrigin(float x, float y)
{
    origin = Vector2f(x, y);
    invalidate();
}

void Transformable::setOrigin(const Vector2f& newOrigin)
{
    setOrigin(newOrigin.x, newOrigin.y);
}

const Vector2f& Transformable::getPosition() const
{
    return position;
}

const float& Transformable::getRotation() const
{
    return rotation;
}

const Vector2f& Transformable::getScale() const
{
    return scaleFactors;
}

const Vector2f& Transformable::getOrigin() const
{
    return origin;
}

void Transformable::move(float offsetX, float offsetY)
{
    setPosition(position.x + offsetX, position.y + offsetY);
}

void Transformable::move(const Vector2f& offset)
{
    move(offset.x, offset.y);
}

void Transformable::rotate(float angle)
{
    setRotation(rotation + angle);
}

void Transformable::scale(float factorX, float factorY)
{
    setScale(scaleFactors.x * factorX, scaleFactors.y * factorY);
}

void Transformable::scale(const Vector2f& factor)
{
    scale(factor.x, factor.y);
}

const Transform& Transformable::getTransform() const
{
    if (transformNeedUpdate)
    {
        // The angle is negated so that, with y pointing down, a positive
        // rotation turns clockwise on the screen.
        float sine = 0.f;
        float cosine = 0.f;
        priv::sinCos(-priv::degreesToRadians(rotation), sine, cosine);
        const float sxc = scaleFactors.x * cosine;
        const float syc = scaleFactors.y * cosine;
        const float sxs = scaleFactors.x * sine;
        const float sys = scaleFactors.y * sine;
        // The translation puts the origin on the position. With origin (10, 0), position (100,
        // 50), scale 2 and rotation 90, sine is -1 and cosine about 0, so tx is 100 and ty is 10 *
        // -2 + 50 = 30; the point (10, 0) then lands on (100, 2 * 10 + 30) = (100, 50).
        const float tx = -origin.x * sxc - origin.y * sys + position.x;
        const float ty = origin.x * sxs - origin.y * syc + position.y;

        transform = Transform(sxc, sys, tx, -sxs, syc, ty, 0.f, 0.f, 1.f);
        transformNeedUpdate = false;
    }
    return transform;
}

const Transform& Transformable::getInverseTransform() const
{
    if (inverseTransformNeedUpdate)
    {
        // Going through getTransform() refreshes a stale matrix before it is inverted. A zero
        // scale factor makes the determinant zero, and the result is then the identity.
        inverseTransform = getTransform().getInverse();
        inverseTransformNeedUpdate = false;
    }
    return inverseTransform;
}

} // namespace hx
