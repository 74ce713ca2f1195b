#include "graphics/GLConversions.hpp"

#include <halvex/graphics/PrimitiveType.hpp>

namespace hx
{
namespace priv
{

GLenum factorToGlConstant(BlendMode::Factor blendFactor)
{
    switch (blendFactor)
    {
    case BlendMode::Zero:
        return GL_ZERO;
    case BlendMode::One:
        return GL_ONE;
    case BlendMode::SrcColor:
        return GL_SRC_COLOR;
    case BlendMode::OneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendMode::DstColor:
        return GL_DST_COLOR;
    case BlendMode::OneMinusDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendMode::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendMode::OneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendMode::DstAlpha:
        return GL_DST_ALPHA;
    case BlendMode::OneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    }
    // An out-of-range value still gives a valid factor rather than an
    // OpenGL error on every draw.
    return GL_ZERO;
}

GLenum equationToGlConstant(BlendMode::Equation blendEquation)
{
    if (blendEquation == BlendMode::Subtract)
        return GL_FUNC_SUBTRACT;
    return GL_FUNC_ADD;
}

// GL_LINE_LOOP is skipped, so from LineStrip on the mode is one past the value.
const GLenum modes[7] = {GL_POINTS,         GL_LINES,        GL_LINE_STRIP, GL_TRIANGLES,
                         GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS};

static_assert(sizeof(modes) / sizeof(modes[0]) == Quads + 1, "one mode per primitive type");

} // namespace priv
} // namespace hx
