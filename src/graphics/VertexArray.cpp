/*
 * Holds a growable list of vertices with the primitive type they are drawn as, and passes both to
 * a render target in a single call. Clearing or resizing the list leaves the primitive type as it
 * was. Bounds are computed afresh from the positions on each request, since callers can change
 * vertices through the references they get.
 */
#include <halvex/graphics/VertexArray.hpp>

#include <halvex/graphics/RenderTarget.hpp>

#include <algorithm>

namespace hx
{

VertexArray::VertexArray(PrimitiveType type, std::size_t vertexCount)
    : vertices(vertexCount), primitiveType(type)
{
}

std::size_t VertexArray::getVertexCount() const
{
    return vertices.size();
}

// The index must be below getVertexCount(). Do not keep the reference across append() or resize(),
// which may move the vertices.
Vertex& VertexArray::operator[](std::size_t index)
{
    return vertices[index];
}

const Vertex& VertexArray::operator[](std::size_t index) const
{
    return vertices[index];
}

void VertexArray::clear()
{
    vertices.clear();
}

void VertexArray::resize(std::size_t vertexCount)
{
    vertices.resize(vertexCount);
}

void VertexArray::append(const Vertex& vertex)
{
    vertices.push_back(vertex);
}

void VertexArray::setPrimitiveType(PrimitiveType type)
{
    primitiveType = type;
}

PrimitiveType VertexArray::getPrimitiveType() const
{
    return primitiveType;
}

FloatRect VertexArray::getBounds() const
{
    if (vertices.empty())
        return FloatRect();
    // Starting from the first vertex rather than from zero keeps the origin out of the box: (10,
    // 5) and (30, 25) give left 10, top 5, width 20, height 20.
    float left = vertices[0].position.x, right = left;
    float top = vertices[0].position.y, bottom = top;
    for (const Vertex& v : vertices)
    {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    return FloatRect(left, top, right - left, bottom - top);
}

void VertexArray::draw(RenderTarget& target, RenderStates states) const
{
    if (!vertices.empty())
        target.draw(vertices.data(), vertices.size(), primitiveType, states);
}

} // namespace hx
