/*
 * Lets drawing land in a texture by pairing that texture with an implementation picked in
 * create(): framebuffer objects where the driver has them, otherwise a hidden context. impl is set
 * only after both the texture and the implementation were created, so while it is null activation
 * fails and display() does nothing. A picture is finished by display(), which sends the batch,
 * activates the target and has the implementation update the texture.
 */
#include <halvex/graphics/RenderTexture.hpp>

#include "graphics/PendingBatch.hpp"
#include "graphics/RenderTextureImplDefault.hpp"
#include "graphics/RenderTextureImplFBO.hpp"

#include <utility>

namespace hx
{

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture()
{
    // Nothing may draw through the implementation while the members go.
    discardBatch();
}

bool RenderTexture::create(unsigned int width, unsigned int height, const ContextSettings& settings)
{
    // The batch goes first, while the implementation it would draw through still exists; the old
    // implementation goes before the texture it was built around is created again.
    discardBatch();
    impl.reset();

    std::unique_ptr<priv::RenderTextureImpl> made;
    if (texture.create(width, height))
    {
        // The extensions are loaded by the texture's creation.
        if (priv::RenderTextureImplFBO::isAvailable())
            made = std::make_unique<priv::RenderTextureImplFBO>();
        else
            made = std::make_unique<priv::RenderTextureImplDefault>();
        // Kept in a local until it succeeds, so a failure here leaves impl null.
        if (!made->create(width, height, texture.getNativeHandle(), settings))
            made.reset();
    }
    if (!made)
    {
        // Empty, as before any creation, with the texture's options kept.
        const bool smooth = texture.isSmooth();
        const bool repeated = texture.isRepeated();
        texture = Texture();
        texture.setSmooth(smooth);
        texture.setRepeated(repeated);
        return false;
    }
    impl = std::move(made);

    // Whatever reads the texture before the first display reads it as drawn.
    texture.markRendered();
    RenderTarget::initialize();
    return true;
}

void RenderTexture::setSmooth(bool smooth)
{
    texture.setSmooth(smooth);
}

bool RenderTexture::isSmooth() const
{
    return texture.isSmooth();
}

void RenderTexture::setRepeated(bool repeated)
{
    texture.setRepeated(repeated);
}

bool RenderTexture::isRepeated() const
{
    return texture.isRepeated();
}

bool RenderTexture::generateMipmap()
{
    return texture.generateMipmap();
}

bool RenderTexture::setActive(bool active)
{
    // Activation can change where drawing goes, so what was collected for the earlier target is
    // sent first.
    priv::PendingBatch::flush();
    return activate(active);
}

void RenderTexture::display()
{
    if (!impl)
        return;
    // The batch must reach the implementation before the picture is taken from it.
    flushBatch();
    if (!activate(true))
        return;
    impl->updateTexture(texture.getNativeHandle());
    texture.markRendered();
}

Vector2u RenderTexture::getSize() const
{
    return texture.getSize();
}

const Texture& RenderTexture::getTexture() const
{
    return texture;
}

const ContextSettings& RenderTexture::getSettings() const
{
    static const ContextSettings empty(0, 0, 0, 1, 1, ContextSettings::Default);
    return impl ? impl->getSettings() : empty;
}

bool RenderTexture::activate(bool active)
{
    return impl && impl->activate(active);
}

} // namespace hx
