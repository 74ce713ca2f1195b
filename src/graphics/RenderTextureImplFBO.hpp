#pragma once

#include "graphics/RenderTextureImpl.hpp"

#include <cstdint>
#include <vector>

namespace hx::priv
{

class AppliedStates;

// A render texture on framebuffer objects, in whatever context is current on
// the calling thread. Framebuffer objects are not shared between contexts, so
// each context the render texture is drawn in gets names of its own, made
// there on first use and deleted there; the texture and the renderbuffers are
// shared like every other object.
class RenderTextureImplFBO : public RenderTextureImpl
{
public:
    // Whether the driver has framebuffer objects; the extensions are loaded.
    static bool isAvailable();

    RenderTextureImplFBO() = default;
    ~RenderTextureImplFBO() override;

    bool create(unsigned int width, unsigned int height, unsigned int texture,
                const ContextSettings& settings) override;
    bool activate(bool active) override;
    void updateTexture(unsigned int texture) override;

private:
    // One context's names: `draw` is what drawing goes to; `resolve`, when
    // multisampled, the texture's, which display() blits into.
    struct Framebuffers
    {
        std::uint64_t context;
        unsigned int draw;
        unsigned int resolve;
    };

    // The names of the context whose record this is, made on first use; null
    // when the framebuffer cannot be completed there.
    const Framebuffers* framebuffersIn(AppliedStates& states);
    bool makeFramebuffers(AppliedStates& states, Framebuffers& made);

    std::vector<Framebuffers> framebuffers;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int texture = 0;
    unsigned int samples = 0;
    // Renderbuffers, 0 where not needed: the multisampled colour, the depth
    // (with stencil when packed) and a separate stencil.
    unsigned int colorBuffer = 0;
    unsigned int depthBuffer = 0;
    unsigned int stencilBuffer = 0;
    // The depth buffer holds the stencil too.
    bool packed = false;
};

} // namespace hx::priv
