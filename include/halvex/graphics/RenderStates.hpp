#pragma once

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/Transform.hpp>

namespace hx
{

class Texture;
class Shader;

// What applies to one draw call. The texture and shader are not owned: the
// caller keeps them alive until the draw returns.
class RenderStates
{
public:
    // Alpha blending, identity transform, no texture (untextured), no shader
    // (fixed-function pipeline).
    constexpr RenderStates() : blendMode(), transform(), texture(nullptr), shader(nullptr) {}
    constexpr RenderStates(const BlendMode& blendMode)
        : blendMode(blendMode), transform(), texture(nullptr), shader(nullptr)
    {
    }
    constexpr RenderStates(const Transform& transform)
        : blendMode(), transform(transform), texture(nullptr), shader(nullptr)
    {
    }
    constexpr RenderStates(const Texture* texture)
        : blendMode(), transform(), texture(texture), shader(nullptr)
    {
    }
    constexpr RenderStates(const Shader* shader) : blendMode(), transform(), texture(nullptr), shader(shader)
    {
    }
    constexpr RenderStates(const BlendMode& blendMode, const Transform& transform, const Texture* texture,
                           const Shader* shader)
        : blendMode(blendMode), transform(transform), texture(texture), shader(shader)
    {
    }

    static const RenderStates Default;

    BlendMode blendMode;
    Transform transform;
    const Texture* texture;
    const Shader* shader;
};

} // namespace hx
