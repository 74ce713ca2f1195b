#pragma once

#include <halvex/graphics/RenderTarget.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/window/ContextSettings.hpp>

#include <memory>

namespace hx
{

namespace priv
{
class RenderTextureImpl;
}

// A render target that draws into a texture: clear, draw, then display(),
// after which getTexture() holds the picture, upright for every reader
// (sprites, copyToImage, shaders through the texture matrix).
//
// Where the driver has framebuffer objects it draws in whatever context is
// current on the calling thread (a window's, say), so switching between it and
// a window costs a framebuffer binding, not a context switch; without them it
// draws in a hidden context of its own and display() copies the picture into
// the texture. It may be used from any thread, one at a time.
class RenderTexture : public RenderTarget
{
public:
    // Nothing to draw into until create().
    RenderTexture();
    ~RenderTexture() override;

    // Depth and stencil buffers as the settings ask; antialiasingLevel > 0
    // draws multisampled where the driver can, at the nearest level it offers
    // (a shortfall is warned about, as for a window). False, with the reason on
    // the error stream, when the size exceeds what the driver takes or the
    // framebuffer cannot be completed; the render texture is then empty.
    bool create(unsigned int width, unsigned int height, const ContextSettings& settings = ContextSettings());

    void setSmooth(bool smooth);
    bool isSmooth() const;
    void setRepeated(bool repeated);
    bool isRepeated() const;

    // Of the texture as the last display() left it.
    bool generateMipmap();

    // Makes the render texture the target of the calling thread's OpenGL
    // calls, drawing what batching has collected first; false before create().
    bool setActive(bool active = true);

    // Finishes the frame: what was drawn reaches the texture (resolved, when
    // multisampled), and other contexts and threads can sample it.
    void display();

    Vector2u getSize() const override;

    const Texture& getTexture() const;

    // The settings the render texture really has, after create().
    const ContextSettings& getSettings() const;

private:
    bool activate(bool active) override;

    // The texture outlives the framebuffers it is attached to.
    Texture texture;
    std::unique_ptr<priv::RenderTextureImpl> impl;
};

} // namespace hx
