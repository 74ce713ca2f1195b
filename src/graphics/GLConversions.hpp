#pragma once

#include <halvex/graphics/BlendMode.hpp>

#include "graphics/OpenGL.hpp"

namespace hx
{
namespace priv
{

// Through tables, never arithmetic: the enumerations are not in the order of
// the OpenGL constants.
GLenum factorToGlConstant(BlendMode::Factor blendFactor);
// Anything but Subtract is addition.
GLenum equationToGlConstant(BlendMode::Equation blendEquation);

// Indexed by PrimitiveType.
extern const GLenum modes[7];

} // namespace priv
} // namespace hx
