/*
 * Draws a rectangle of a texture as a four-vertex strip. The vertices are in local coordinates and
 * change with the texture rectangle or the colour; position, rotation and scale enter through
 * getTransform at draw time. The sprite keeps a pointer to the texture, so that texture must
 * outlive its use here.
 */
#include <halvex/graphics/Sprite.hpp>

#include <halvex/graphics/RenderTarget.hpp>
#include <halvex/graphics/Texture.hpp>

#include <cstdlib>

namespace hx
{

Sprite::Sprite() : texture(nullptr), textureRect() {}

Sprite::Sprite(const Texture& newTexture) : Sprite()
{
    setTexture(newTexture);
}

Sprite::Sprite(const Texture& newTexture, const IntRect& rectangle) : Sprite()
{
    setTexture(newTexture);
    setTextureRect(rectangle);
}

void Sprite::setTexture(const Texture& newTexture, bool resetRect)
{
    // This must run before the pointer is stored: a null texture marks the first assignment. A
    // rectangle chosen earlier survives unless resetRect is set.
    if (resetRect || (!texture && (textureRect == IntRect())))
    {
        const Vector2u size = newTexture.getSize();
        setTextureRect(IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
    }
    texture = &newTexture;
}

void Sprite::setTextureRect(const IntRect& rectangle)
{
    if (rectangle == textureRect)
        return;
    textureRect = rectangle;
    updatePositions();
    updateTexCoords();
}

void Sprite::setColor(const Color& color)
{
    for (Vertex& vertex : vertices)
        vertex.color = color;
}

const Texture* Sprite::getTexture() const
{
    return texture;
}

const IntRect& Sprite::getTextureRect() const
{
    return textureRect;
}

const Color& Sprite::getColor() const
{
    return vertices[0].color;
}

FloatRect Sprite::getLocalBounds() const
{
    // Sizes may be negative to mirror the image, but bounds stay positive.
    return FloatRect(0.f, 0.f, static_cast<float>(std::abs(textureRect.width)),
                     static_cast<float>(std::abs(textureRect.height)));
}

FloatRect Sprite::getGlobalBounds() const
{
    return getTransform().transformRect(getLocalBounds());
}

void Sprite::draw(RenderTarget& target, RenderStates states) const
{
    if (!texture)
        return;

    states.transform *= getTransform();
    states.texture = texture;
    target.draw(vertices, 4, TriangleStrip, states);
}

// Strip order is top left, bottom left, top right, bottom right; updateTexCoords must use the same
// order.
void Sprite::updatePositions()
{
    const FloatRect bounds = getLocalBounds();
    vertices[0].position = Vector2f(0.f, 0.f);
    vertices[1].position = Vector2f(0.f, bounds.height);
    vertices[2].position = Vector2f(bounds.width, 0.f);
    vertices[3].position = Vector2f(bounds.width, bounds.height);
}

void Sprite::updateTexCoords()
{
    const float left = static_cast<float>(textureRect.left);
    const float top = static_cast<float>(textureRect.top);
    // The sign is kept here: left 10 and width -4 give coordinates 10 to 6 over positions 0 to 4,
    // a mirrored image.
    const float right = left + static_cast<float>(textureRect.width);
    const float bottom = top + static_cast<float>(textureRect.height);
    vertices[0].texCoords = Vector2f(left, top);
    vertices[1].texCoords = Vector2f(left, bottom);
    vertices[2].texCoords = Vector2f(right, top);
    vertices[3].texCoords = Vector2f(right, bottom);
}

} // namespace hx
