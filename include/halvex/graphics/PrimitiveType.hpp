#pragma once

namespace hx
{

// The kinds of primitive a vertex array can form. There is deliberately no
// line loop.
enum PrimitiveType
{
    Points,
    Lines,
    LineStrip,
    Triangles,
    TriangleStrip,
    TriangleFan,
    Quads
};

} // namespace hx
