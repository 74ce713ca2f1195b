#pragma once

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Drawable.hpp>
#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/Transformable.hpp>
#include <halvex/graphics/Vertex.hpp>
#include <halvex/system/Vector2.hpp>

#include <cstddef>
#include <vector>

namespace hx
{

class Texture;

// A polygon given by the points of a subclass, filled with a colour and
// optionally a texture, with an optional outline. The points go round the
// shape in either direction.
//
// The fill is the triangle fan from the first point: a convex shape is
// covered exactly; a concave or self-crossing one is drawn as that fan, which
// may cover more or less than its outline suggests. The outline is a band of
// the given thickness along the edges, outward for a positive thickness and
// inward for a negative one, with mitred corners cut at MiterLimit times the
// thickness so that a sharp corner cannot spike.
//
// The geometry is rebuilt only when a point or the outline changes; colours
// and the texture rectangle touch only what they change. Shapes draw through
// the render target's batching.
class Shape : public Drawable, public Transformable
{
public:
    enum
    {
        MiterLimit = 4
    };

    ~Shape() override;

    // The texture spans the shape's local bounds (without the outline); it is
    // not owned. The rectangle follows the new texture when asked to, or when
    // the shape had neither texture nor rectangle.
    void setTexture(const Texture* texture, bool resetRect = false);
    void setTextureRect(const IntRect& rectangle);
    void setFillColor(const Color& color);
    void setOutlineColor(const Color& color);
    void setOutlineThickness(float thickness);

    const Texture* getTexture() const;
    const IntRect& getTextureRect() const;
    const Color& getFillColor() const;
    const Color& getOutlineColor() const;
    float getOutlineThickness() const;

    virtual std::size_t getPointCount() const = 0;
    // In local coordinates.
    virtual Vector2f getPoint(std::size_t index) const = 0;

    // Outline included.
    FloatRect getLocalBounds() const;
    FloatRect getGlobalBounds() const;

protected:
    Shape();

    // To be called by the subclass whenever its points change.
    void update();

    void draw(RenderTarget& target, RenderStates states) const override;

private:
    void updateFillColors();
    void updateTexCoords();
    void updateOutline();
    void updateOutlineColors();

    const Texture* texture;
    IntRect textureRect;
    Color fillColor;
    Color outlineColor;
    float outlineThickness;
    std::vector<Vertex> fill;    // a triangle fan from the first point
    std::vector<Vertex> outline; // a triangle strip round the shape
    FloatRect insideBounds;
    FloatRect bounds;
};

} // namespace hx
