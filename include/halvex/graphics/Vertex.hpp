#pragma once

#include <halvex/graphics/Color.hpp>
#include <halvex/system/Vector2.hpp>

#include <cstddef>

namespace hx
{

// One point of a primitive. Arrays of vertices go to OpenGL as one
// interleaved client array, so the layout below is part of the interface.
class Vertex
{
public:
    constexpr Vertex() : position(0.f, 0.f), color(255, 255, 255, 255), texCoords(0.f, 0.f) {}
    constexpr Vertex(const Vector2f& position)
        : position(position), color(255, 255, 255, 255), texCoords(0.f, 0.f)
    {
    }
    constexpr Vertex(const Vector2f& position, const Color& color)
        : position(position), color(color), texCoords(0.f, 0.f)
    {
    }
    constexpr Vertex(const Vector2f& position, const Vector2f& texCoords)
        : position(position), color(255, 255, 255, 255), texCoords(texCoords)
    {
    }
    constexpr Vertex(const Vector2f& position, const Color& color, const Vector2f& texCoords)
        : position(position), color(color), texCoords(texCoords)
    {
    }

    Vector2f position;
    Color color;
    // In texels, not normalised.
    Vector2f texCoords;
};

static_assert(sizeof(Vertex) == 20, "a vertex is 20 bytes with no padding");
static_assert(offsetof(Vertex, position) == 0, "position at byte 0");
static_assert(offsetof(Vertex, color) == 8, "colour at byte 8");
static_assert(offsetof(Vertex, texCoords) == 12, "texture coordinates at byte 12");

} // namespace hx
