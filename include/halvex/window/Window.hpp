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
#include <vector>

namespace hx
{

class Cursor;

namespace priv
{
class CursorImpl;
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
    //
    // Both creations keep what was set on this object before: the framerate
    // limit, vertical synchronisation, key repeat, the joystick threshold, live
    // resizing, the cursor (its visibility, its image and the grab), raw mouse
    // motion and file drops; a new object starts with no limit, no vertical
    // synchronisation, key repeat on, the arrow, and the rest off.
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

    // Titles are Unicode: for UTF-8 text, String::fromUtf8("Grüße").
    void setTitle(const String& title);

    // pixels: width * height RGBA quadruplets, rows top first.
    void setIcon(unsigned int width, unsigned int height, const unsigned char* pixels);

    void setVisible(bool visible);
    void setVerticalSyncEnabled(bool enabled);
    // Over the client area only; the frame keeps the system's cursors. While
    // hidden, or showing a cursor of setMouseCursor, an adopted window's own
    // procedure is not asked for a cursor there, so its class's cursor does
    // not come back.
    void setMouseCursorVisible(bool visible);

    // The cursor shown over the client area while the cursor is visible; the
    // window does not own it (see Cursor).
    void setMouseCursor(const Cursor& cursor);

    // Keeps the pointer inside the client area while the window has the focus:
    // let go when it loses the focus, taken again when it comes back, and
    // following the window's moves and resizes.
    void setMouseCursorGrabbed(bool grabbed);

    // MouseMovedRaw events: the device's own relative motion, for a camera.
    // The system delivers it to one window per process: the last one enabled;
    // disabling it on any window ends it for the process.
    void setRawMouseMotionEnabled(bool enabled);

    // FilesDropped events for files dropped from the shell; off by default.
    void setFileDropAccepted(bool accepted);

    // The names of the files of the last FilesDropped event that pollEvent or
    // waitEvent returned, in the order the shell gave them.
    const std::vector<String>& getDroppedFiles() const;

    // The window's DPI over 96: 1.5 on a screen set to 150 %. Sizes and
    // positions stay in real pixels; an application scales its text and
    // interface by this factor to keep their physical size, and updates it on
    // ContentScaleChanged. 1 while closed.
    float getContentScale() const;

    // A borderless window covering its screen, on the same native window (its
    // context, view, settings and events go on), without changing the display
    // mode; false puts back the frame, position and size it had before. A
    // window made with Style::Fullscreen changes back to the desktop's mode.
    // Adopted windows are the application's to arrange: nothing happens.
    void setFullscreen(bool fullscreen);
    void setKeyRepeatEnabled(bool enabled);

    // Off by default: a border drag gives one Resized event, when it ends. On,
    // it gives one for every size step, each with getSize() already updated, so
    // that the application can redraw at the new size while the user drags.
    // pollEvent returns during a drag either way (for windows the library
    // creates; an adopted window is pumped by the application's own loop).
    void setLiveResize(bool enabled);

    // display() then sleeps what is left of 1 / limit s since the previous
    // limited display(), so frames are 1 / limit s apart on average. The
    // sleep is in whole milliseconds, cut down, so one interval can be up to a
    // millisecond shorter (15.8 ms were measured at 60), and a frame that came
    // late is not made up for. 0 removes the limit.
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

    void applySettings();

    std::unique_ptr<priv::WindowImpl> impl;
    std::unique_ptr<priv::GlContext> context;
    Clock clock;
    Time frameTimeLimit;
    Vector2<unsigned int> size;

    // What the user set, kept across creations.
    struct Settings
    {
        bool verticalSync = false;
        bool keyRepeat = true;
        bool cursorVisible = true;
        bool cursorGrabbed = false;
        bool liveResize = false;
        bool rawMouseMotion = false;
        bool fileDrop = false;
        float joystickThreshold = 0.1f;
        std::weak_ptr<priv::CursorImpl> cursor;
    };
    Settings settings;
    std::vector<String> droppedFiles;
};

} // namespace hx
