#pragma once

#include <halvex/system/Clock.hpp>
#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/String.hpp>
#include <halvex/system/Time.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/window/ContextSettings.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/GlResource.hpp>
#include <halvex/window/VideoMode.hpp>
#include <halvex/window/WindowHandle.hpp>
#include <halvex/window/WindowStyle.hpp>

#include <memory>

namespace hx
{

namespace priv
{
class GlContext;
class WindowImpl;
} // namespace priv

// A native window, made by the library or adopted from the application,
// together with the OpenGL context that renders into it. At most one window of
// the process is fullscreen at a time.
//
// The library makes the process system DPI-aware before it makes any window of
// its own. A window keeps the awareness in force when it was made, so an
// application that adopts windows made before that sets the awareness itself,
// in its manifest or before its first window.
class Window : GlResource, NonCopyable
{
public:
    // A closed window; create() opens it.
    Window();

    Window(VideoMode mode, const String& title, unsigned int style = Style::Default,
           const ContextSettings& settings = ContextSettings());

    // Adopts a window of the application; it stays the application's, and so
    // do its user data and its message loop: its messages become events only
    // as the application dispatches them. Other subclasses of the window may
    // come and go in any order. Destroy or close this object on the thread
    // that owns the native window.
    explicit Window(WindowHandle handle, const ContextSettings& settings = ContextSettings());

    virtual ~Window();

    // Closes the window first if it is open. A fullscreen request while another
    // window holds fullscreen gives a window of the mode's size instead. When the
    // system refuses to make the window, that is said on the error stream and
    // the window stays closed.
    void create(VideoMode mode, const String& title, unsigned int style = Style::Default,
                const ContextSettings& settings = ContextSettings());

    void create(WindowHandle handle, const ContextSettings& settings = ContextSettings());

    // The window can be created again afterwards.
    void close();

    bool isOpen() const;

    // The settings the context really has; the defaults while closed.
    const ContextSettings& getSettings() const;

    // Takes the oldest event, if any. A Resized event has already updated
    // getSize() when it is returned.
    bool pollEvent(Event& event);

    // Blocks until an event arrives; returns false at once on a closed window.
    // An adopted window is never waited for: nothing would dispatch its
    // messages meanwhile. It hands out what is queued, and otherwise returns
    // false at once, with a line on the error stream the first time.
    bool waitEvent(Event& event);

    Vector2<int> getPosition() const;
    void setPosition(const Vector2<int>& position);

    // The client size last known to the window, set by setSize or the latest
    // Resized event; the platform is not asked.
    Vector2<unsigned int> getSize() const;
    void setSize(const Vector2<unsigned int>& size);

    void setTitle(const String& title);

    // pixels: width * height RGBA quadruplets, rows top first.
    void setIcon(unsigned int width, unsigned int height, const unsigned char* pixels);

    void setVisible(bool visible);
    void setVerticalSyncEnabled(bool enabled);
    // Over an adopted window whose class has a cursor, hiding has no effect:
    // the window's own procedure sets the class's cursor after ours.
    void setMouseCursorVisible(bool visible);
    void setKeyRepeatEnabled(bool enabled);

    // Off by default: a border drag gives one Resized event, when it ends. On,
    // it gives one for every size step, each with getSize() already updated, so
    // that the application can redraw at the new size while the user drags.
    // pollEvent returns during a drag either way (for windows the library
    // creates; an adopted window is pumped by the application's own loop).
    void setLiveResize(bool enabled);

    // display() then waits so that frames are at least 1 / limit s apart; 0
    // removes the limit.
    void setFramerateLimit(unsigned int limit);

    void setJoystickThreshold(float threshold);

    bool setActive(bool active = true) const;

    void requestFocus();
    bool hasFocus() const;

    // Swaps the buffers, then applies the framerate limit.
    void display();

    // Null while closed.
    WindowHandle getSystemHandle() const;

protected:
    // Called at the end of every creation.
    virtual void onCreate();

    // Called whenever getSize() changes.
    virtual void onResize();

    // Called by setActive() and display() before they use the context, so that
    // a window that defers drawing (a render window collecting a batch) draws
    // it first, whichever class the call goes through.
    virtual void onContextUse() const;

private:
    void filterEvent(const Event& event);
    void initialize();

    std::unique_ptr<priv::WindowImpl> impl;
    std::unique_ptr<priv::GlContext> context;
    Clock clock;
    Time frameTimeLimit;
    Vector2<unsigned int> size;
};

} // namespace hx
