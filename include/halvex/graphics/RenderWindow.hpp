#pragma once

#include <halvex/graphics/RenderTarget.hpp>
#include <halvex/window/Window.hpp>

namespace hx
{

class Image;

// A window that is also a render target: its views follow the window's
// creation and size, and its contents can be read back.
class RenderWindow : public Window, public RenderTarget
{
public:
    RenderWindow();
    RenderWindow(VideoMode mode, const String& title, unsigned int style = Style::Default,
                 const ContextSettings& settings = ContextSettings());
    // Draws into a window that the application made (a child panel, say).
    explicit RenderWindow(WindowHandle handle, const ContextSettings& settings = ContextSettings());
    ~RenderWindow() override;

    Vector2u getSize() const override;

    // The window's current pixels (the back buffer), top row first; what
    // batching has collected is drawn first.
    Image capture() const;

protected:
    void onCreate() override;
    void onResize() override;
    // setActive() and display() draw what batching has collected first.
    void onContextUse() const override;

private:
    bool activate(bool active) override;
};

} // namespace hx
