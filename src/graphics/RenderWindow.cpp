#include <halvex/graphics/RenderWindow.hpp>

#include "graphics/OpenGL.hpp"
#include "graphics/PendingBatch.hpp"

#include <halvex/graphics/Image.hpp>

#include <vector>

namespace hx
{

RenderWindow::RenderWindow() = default;

// The window is created here, not by the base's constructor, so that this
// class's onCreate runs.
RenderWindow::RenderWindow(VideoMode mode, const String& title, unsigned int style,
                           const ContextSettings& settings)
{
    Window::create(mode, title, style, settings);
}

RenderWindow::RenderWindow(WindowHandle handle, const ContextSettings& settings)
{
    Window::create(handle, settings);
}

RenderWindow::~RenderWindow() = default;

Vector2u RenderWindow::getSize() const
{
    return Window::getSize();
}

Image RenderWindow::capture() const
{
    Image image;
    if (!setActive(true))
        return image;

    const unsigned int width = getSize().x;
    const unsigned int height = getSize().y;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);

    // OpenGL numbers rows from the bottom; reading them one by one from the top
    // gives an upright image.
    for (unsigned int i = 0; i < height; ++i)
        glReadPixels(0, static_cast<GLint>(height - 1 - i), static_cast<GLsizei>(width), 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, &pixels[static_cast<std::size_t>(i) * width * 4]);

    image.create(width, height, pixels.data());
    return image;
}

void RenderWindow::onCreate()
{
    RenderTarget::initialize();
}

void RenderWindow::onContextUse() const
{
    // Whichever target of the thread collected it: drawing goes out in the
    // order it was asked for.
    priv::PendingBatch::flush();
}

void RenderWindow::onResize()
{
    // Keep the view's world rectangle; its pixel viewport is recomputed at the
    // next draw.
    setView(getView());
}

bool RenderWindow::activate(bool active)
{
    // The render target has flushed what it must.
    return Window::setActive(active);
}

} // namespace hx
