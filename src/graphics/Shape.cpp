/*
 * Turns the points from getPoint() into two vertex arrays, a fill drawn as a triangle fan and an
 * outline drawn as a triangle strip, and keeps their bounds. update() rebuilds everything in a
 * fixed order: positions, then the bounds that the texture coordinates rest on, then the outline
 * made from the fill's positions. The setters refresh only what they affect and never read the
 * points again, so update() has to be called whenever the points change.
 */
#include <halvex/graphics/Shape.hpp>

#include <halvex/graphics/RenderTarget.hpp>
#include <halvex/graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

namespace
{

hx::FloatRect boundsOf(const std::vector<hx::Vertex>& vertices)
{
    if (vertices.empty())
        return hx::FloatRect();
    // Both ends start at the first vertex; starting from 0 would pull the origin into the bounds
    // of a shape that lies away from it.
    float left = vertices[0].position.x, right = left;
    float top = vertices[0].position.y, bottom = top;
    for (const hx::Vertex& v : vertices)
    {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    return hx::FloatRect(left, top, right - left, bottom - top);
}

// The unit normal of the edge from a to b on its left, or (0, 0) for an edge
// of no length.
hx::Vector2f normalOf(const hx::Vector2f& a, const hx::Vector2f& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.f)
        return hx::Vector2f(0.f, 0.f);
    return hx::Vector2f(-dy / length, dx / length);
}

} // namespace

namespace hx
{

Shape::Shape()
    : texture(nullptr), textureRect(), fillColor(255, 255, 255), outlineColor(255, 255, 255),
      outlineThickness(0.f), insideBounds(), bounds()
{
}

Shape::~Shape() = default;

void Shape::setTexture(const Texture* newTexture, bool resetRect)
{
    // The rectangle is reset on request, or when a first texture arrives while it is still all
    // zero, so one chosen beforehand is kept. A null texture leaves it alone.
    if (newTexture && (resetRect || (!texture && (textureRect == IntRect()))))
    {
        const Vector2u size = newTexture->getSize();
        setTextureRect(IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
    }
    // Only the address is kept, so the texture must outlive its use by this shape.
    texture = newTexture;
}

void Shape::setTextureRect(const IntRect& rectangle)
{
    textureRect = rectangle;
    updateTexCoords();
}

void Shape::setFillColor(const Color& color)
{
    fillColor = color;
    updateFillColors();
}

void Shape::setOutlineColor(const Color& color)
{
    outlineColor = color;
    updateOutlineColors();
}

void Shape::setOutlineThickness(float thickness)
{
    outlineThickness = thickness;
    // The thickness moves vertices and changes the bounds, so the outline is rebuilt, while a new
    // colour only needs recolouring.
    updateOutline();
}

const Texture* Shape::getTexture() const
{
    return texture;
}

const IntRect& Shape::getTextureRect() const
{
    return textureRect;
}

const Color& Shape::getFillColor() const
{
    return fillColor;
}

const Color& Shape::getOutlineColor() const
{
    return outlineColor;
}

float Shape::getOutlineThickness() const
{
    return outlineThickness;
}

FloatRect Shape::getLocalBounds() const
{
    return bounds;
}

FloatRect Shape::getGlobalBounds() const
{
    return getTransform().transformRect(getLocalBounds());
}

void Shape::update()
{
    const std::size_t count = getPointCount();
    // Fewer than three points enclose no area; with both arrays empty, draw() draws nothing.
    if (count < 3)
    {
        fill.clear();
        outline.clear();
        insideBounds = FloatRect();
        bounds = FloatRect();
        return;
    }

    fill.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        fill[i].position = getPoint(i);
    insideBounds = boundsOf(fill);

    updateFillColors();
    updateTexCoords();
    updateOutline();
}

void Shape::draw(RenderTarget& target, RenderStates states) const
{
    states.transform *= getTransform();

    states.texture = texture;
    // The fan's hub is the first point, so the fill comes out right for convex shapes, where every
    // other point can be seen from it.
    if (!fill.empty())
        target.draw(fill.data(), fill.size(), TriangleFan, states);

    // Drawn after the fill, so an outline of negative thickness, which lies inside, stays visible
    // on top of it.
    if (outlineThickness != 0.f && !outline.empty())
    {
        states.texture = nullptr;
        target.draw(outline.data(), outline.size(), TriangleStrip, states);
    }
}

void Shape::updateFillColors()
{
    for (Vertex& v : fill)
        v.color = fillColor;
}

void Shape::updateTexCoords()
{
    // The rectangle is spread over the fill's bounds.
    const float width = insideBounds.width > 0.f ? insideBounds.width : 1.f;
    // A flat shape has a zero width or height; dividing by 1 instead gives 0, the rectangle's near
    // edge.
    const float height = insideBounds.height > 0.f ? insideBounds.height : 1.f;
    for (Vertex& v : fill)
    {
        const float x = (v.position.x - insideBounds.left) / width;
        const float y = (v.position.y - insideBounds.top) / height;
        // With bounds starting at x = 10 and 100 wide, and a rectangle at left 32 and 64 wide, a
        // vertex at x = 60 has x = 0.5 and gets 32 + 64 * 0.5 = 64.
        v.texCoords =
            Vector2f(static_cast<float>(textureRect.left) + static_cast<float>(textureRect.width) * x,
                     static_cast<float>(textureRect.top) + static_cast<float>(textureRect.height) * y);
    }
}

void Shape::updateOutline()
{
    const std::size_t count = fill.size();
    if (outlineThickness == 0.f || count < 3)
    {
        outline.clear();
        bounds = insideBounds;
        return;
    }

    // Which side is outside depends on the direction the points go round.
    float twiceArea = 0.f;
    // The square (0, 0), (10, 0), (10, 10), (0, 10) sums to 200. Its first edge has the normal (0,
    // 1), which points inwards, so the thickness is negated to go outwards.
    for (std::size_t i = 0; i < count; ++i)
    {
        const Vector2f& a = fill[i].position;
        const Vector2f& b = fill[(i + 1) % count].position;
        twiceArea += a.x * b.y - b.x * a.y;
    }
    // With y down, points going clockwise on the screen have a positive area
    // and their outside on the left of each edge.
    const float side = twiceArea >= 0.f ? -outlineThickness : outlineThickness;

    // Two vertices for each point and a closing pair: 4 points make 10.
    outline.resize(2 * (count + 1));
    for (std::size_t i = 0; i < count; ++i)
    {
        // Adding count first keeps the unsigned index from wrapping at i = 0; with 4 points it
        // gives 3.
        const Vector2f& previous = fill[(i + count - 1) % count].position;
        const Vector2f& point = fill[i].position;
        const Vector2f& next = fill[(i + 1) % count].position;
        Vector2f n1 = normalOf(previous, point);
        Vector2f n2 = normalOf(point, next);
        // An edge of no length takes its neighbour's direction.
        if (n1.x == 0.f && n1.y == 0.f)
            n1 = n2;
        if (n2.x == 0.f && n2.y == 0.f)
            n2 = n1;

        // The mitre: the point where the two offset edges meet lies along
        // n1 + n2, at 1 / (1 + n1.n2) of it; exact for right angles.
        const float cosine = n1.x * n2.x + n1.y * n2.y;
        // For n1 = (0, 1) and n2 = (-1, 0) the cosine is 0, the scale 1 and the offset (-1, 1),
        // one thickness away from both edges. Opposite normals would divide by zero, so they get
        // scale 0.
        float scale = 1.f + cosine > 0.f ? 1.f / (1.f + cosine) : 0.f;
        Vector2f offset((n1.x + n2.x) * scale, (n1.y + n2.y) * scale);
        // The offset is still in units of the thickness, so MiterLimit is a multiple of it too.
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (length > MiterLimit || scale == 0.f)
        {
            // Too sharp (or folding back): cut the spike at the limit.
            const Vector2f direction = length > 0.f ? Vector2f(offset.x / length, offset.y / length) : n1;
            offset = Vector2f(direction.x * MiterLimit, direction.y * MiterLimit);
        }

        outline[2 * i] = Vertex(point, outlineColor);
        outline[2 * i + 1] =
            Vertex(Vector2f(point.x + offset.x * side, point.y + offset.y * side), outlineColor);
    }
    // Closed: the strip ends where it began.
    outline[2 * count] = outline[0];
    outline[2 * count + 1] = outline[1];

    // The outline contains the points themselves, so the result still covers insideBounds when the
    // thickness is negative.
    const FloatRect outer = boundsOf(outline);
    bounds = outer;
}

void Shape::updateOutlineColors()
{
    for (Vertex& v : outline)
        v.color = outlineColor;
}

} // namespace hx
