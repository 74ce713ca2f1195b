#pragma once

#include <halvex/graphics/Drawable.hpp>
#include <halvex/graphics/PrimitiveType.hpp>
#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/Vertex.hpp>

#include <cstddef>
#include <vector>

namespace hx
{

// Vertices of one primitive type, drawn with one call. Points and lines are
// drawn as OpenGL draws them: one pixel wide.
class VertexArray : public Drawable
{
public:
    explicit VertexArray(PrimitiveType type = Points, std::size_t vertexCount = 0);

    std::size_t getVertexCount() const;
    // Unchecked, like a vector's.
    Vertex& operator[](std::size_t index);
    const Vertex& operator[](std::size_t index) const;

    void clear();
    // New vertices are default vertices.
    void resize(std::size_t vertexCount);
    void append(const Vertex& vertex);

    void setPrimitiveType(PrimitiveType type);
    PrimitiveType getPrimitiveType() const;

    // The box of the positions; (0, 0, 0, 0) when empty.
    FloatRect getBounds() const;

protected:
    void draw(RenderTarget& target, RenderStates states) const override;

private:
    std::vector<Vertex> vertices;
    PrimitiveType primitiveType;
};

} // namespace hx
