#include "graphics/RenderTextureImplDefault.hpp"

#include "graphics/OpenGL.hpp"
#include "graphics/TextureSaver.hpp"
#include "window/ContextSupport.hpp"

namespace hx::priv
{

RenderTextureImplDefault::RenderTextureImplDefault() = default;

RenderTextureImplDefault::~RenderTextureImplDefault() = default;

bool RenderTextureImplDefault::create(unsigned int newWidth, unsigned int newHeight, unsigned int,
                                      const ContextSettings& requested)
{
    // Making the context leaves it current; the caller's drawing stays where
    // it was.
    bool made = false;
    keepingCurrentContext([&] {
        context = std::make_unique<Context>(requested, newWidth, newHeight);
        // False when its creation failed, which has been said.
        made = context->setActive(true);
        settings = getActiveContextSettings();
    });

    width = newWidth;
    height = newHeight;
    return made;
}

bool RenderTextureImplDefault::activate(bool active)
{
    return context->setActive(active);
}

void RenderTextureImplDefault::updateTexture(unsigned int texture)
{
    // The framebuffer's rows run bottom-up, as a framebuffer object's do.
    TextureSaver saver;
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
    glFlush();
}

} // namespace hx::priv
