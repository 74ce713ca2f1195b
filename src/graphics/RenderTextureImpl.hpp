#pragma once

#include <halvex/system/NonCopyable.hpp>
#include <halvex/window/ContextSettings.hpp>

namespace hx::priv
{

// How a render texture gets its drawing into its texture: through framebuffer
// objects in the calling thread's context, or through a hidden context of its
// own and a copy.
class RenderTextureImpl : NonCopyable
{
public:
    virtual ~RenderTextureImpl() = default;

    // texture: the name of the texture, already created at the size.
    virtual bool create(unsigned int width, unsigned int height, unsigned int texture,
                        const ContextSettings& settings) = 0;

    // Makes the calling thread's drawing go to the render texture (or stop).
    virtual bool activate(bool active) = 0;

    // Brings what was drawn into the texture, visible to other contexts; the
    // render texture is active.
    virtual void updateTexture(unsigned int texture) = 0;

    // What create() obtained.
    const ContextSettings& getSettings() const { return settings; }

protected:
    ContextSettings settings;
};

} // namespace hx::priv
