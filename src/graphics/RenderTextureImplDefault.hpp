#pragma once

#include "graphics/RenderTextureImpl.hpp"

#include <halvex/window/Context.hpp>

#include <memory>

namespace hx::priv
{

// A render texture without framebuffer objects: it draws into a hidden context
// of its own, of the texture's size, and display() copies the picture into the
// texture. Each use from another context costs a context switch.
class RenderTextureImplDefault : public RenderTextureImpl
{
public:
    RenderTextureImplDefault();
    ~RenderTextureImplDefault() override;

    bool create(unsigned int width, unsigned int height, unsigned int texture,
                const ContextSettings& settings) override;
    bool activate(bool active) override;
    void updateTexture(unsigned int texture) override;

private:
    std::unique_ptr<Context> context;
    unsigned int width = 0;
    unsigned int height = 0;
};

} // namespace hx::priv
