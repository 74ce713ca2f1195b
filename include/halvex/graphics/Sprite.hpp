#pragma once

#include <halvex/graphics/Drawable.hpp>
#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/Transformable.hpp>
#include <halvex/graphics/Vertex.hpp>

namespace hx
{

class Texture;

// A textured rectangle: a part of a texture (all of it by default), tinted by
// a colour and placed by its own transform. The texture is not owned.
class Sprite : public Drawable, public Transformable
{
public:
    Sprite();
    explicit Sprite(const Texture& texture);
    Sprite(const Texture& texture, const IntRect& rectangle);

    // The rectangle follows the new texture only when asked to, or when the
    // sprite had neither a texture nor a rectangle yet.
    void setTexture(const Texture& texture, bool resetRect = false);
    // A negative width or height mirrors the texture.
    void setTextureRect(const IntRect& rectangle);
    void setColor(const Color& color);

    const Texture* getTexture() const;
    const IntRect& getTextureRect() const;
    const Color& getColor() const;

    FloatRect getLocalBounds() const;
    FloatRect getGlobalBounds() const;

protected:
    void draw(RenderTarget& target, RenderStates states) const override;

private:
    void updatePositions();
    void updateTexCoords();

    // Top-left, bottom-left, top-right, bottom-right: a triangle strip.
    Vertex vertices[4];
    const Texture* texture;
    IntRect textureRect;
};

} // namespace hx
