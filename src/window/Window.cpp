/*
 * Drives one native window and its OpenGL context, both owned by the object and replaced whenever
 * it creates or adopts a window. Choices such as the cursor, key repeat and vertical sync are
 * stored in settings and passed on at once if a window exists; initialize replays them on the next
 * one, so they outlast close(). Events taken from impl go through filterEvent, which updates the
 * cached size and the dropped file names before the caller sees the event. A file-wide pointer
 * records which object holds the single Style::Fullscreen slot.
 */
#include <halvex/window/Window.hpp>

#include "window/GlContext.hpp"
#include "window/WindowImpl.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/Sleep.hpp>
#include <halvex/window/Cursor.hpp>

#include <ostream>

namespace
{

const hx::Window* fullscreenWindow = nullptr;

void writeActivationFailure()
{
    hx::err() << "Failed to activate the window's context" << std::endl;
}

} // namespace

namespace hx
{

Window::Window() : size(0, 0) {}

Window::Window(VideoMode mode, const String& title, unsigned int style, const ContextSettings& settings)
    : Window()
{
    // The delegated constructor has already completed here, so if create throws, the destructor
    // still runs and close() releases what was made.
    create(mode, title, style, settings);
}

Window::Window(WindowHandle handle, const ContextSettings& settings) : Window()
{
    create(handle, settings);
}

Window::~Window()
{
    close();
}

void Window::create(VideoMode mode, const String& title, unsigned int style, const ContextSettings& settings)
{
    close();

    if (style & Style::Fullscreen)
    {
        // The close() above gave the slot back if this object held it, so a holder found here is
        // another object, and creating fullscreen twice on the same object is not refused.
        if (fullscreenWindow)
        {
            err() << "Creating two fullscreen windows is not allowed, switching to windowed mode"
                  << std::endl;
            style &= ~static_cast<unsigned int>(Style::Fullscreen);
        }
        else
        {
            if (!mode.isValid())
            {
                const std::vector<VideoMode>& modes = VideoMode::getFullscreenModes();
                // With no fullscreen mode at all the request is kept as it is;
                // the display change then fails and says so.
                if (!modes.empty())
                {
                    err() << "The requested video mode is not available, switching to a valid mode"
                          << std::endl;
                    mode = modes.front();
                }
            }
            // Claimed before the native window exists; when its creation fails, the close() below
            // gives the slot back.
            fullscreenWindow = this;
        }
    }

    if (style & (Style::Resizable | Style::CloseBox))
        style |= Style::TitleBar;

    impl.reset(priv::WindowImpl::create(mode, title, style, settings));
    if (!impl->getSystemHandle())
    {
        // The native creation failed and has said why: a window that does not
        // exist is closed, or a loop on isOpen() would never end.
        close();
        return;
    }
    // The depth comes from the mode finally used, which may be the fallback chosen above rather
    // than the one the caller passed.
    context.reset(priv::GlContext::create(settings, impl.get(), mode.bitsPerPixel));

    initialize();
}

void Window::create(WindowHandle handle, const ContextSettings& settings)
{
    close();

    impl.reset(priv::WindowImpl::create(handle));
    // An adopted window comes without a video mode, so the desktop's colour depth is used for its
    // context.
    context.reset(priv::GlContext::create(settings, impl.get(), VideoMode::getDesktopMode().bitsPerPixel));

    initialize();
}

void Window::close()
{
    droppedFiles.clear();
    // The context goes before the window it draws to.
    context.reset();
    impl.reset();

    // Only the holder clears the slot: closing a windowed object leaves another object's
    // fullscreen claim in place.
    if (fullscreenWindow == this)
        fullscreenWindow = nullptr;
}

bool Window::isOpen() const
{
    return impl != nullptr;
}

const ContextSettings& Window::getSettings() const
{
    // Static because a reference is returned: it must stay valid after the call when there is no
    // context to ask.
    static const ContextSettings empty(0, 0, 0, 1, 1, ContextSettings::Default);
    return context ? context->getSettings() : empty;
}

bool Window::pollEvent(Event& event)
{
    if (impl && impl->popEvent(event, false))
    {
        // Filtered before returning, so a caller that handles Resized already gets the new size
        // from getSize().
        filterEvent(event);
        return true;
    }
    return false;
}

bool Window::waitEvent(Event& event)
{
    // Blocks until an event arrives, yet can still return false: with no window, or with an
    // adopted one whose messages the application dispatches itself.
    if (impl && impl->popEvent(event, true))
    {
        filterEvent(event);
        return true;
    }
    return false;
}

Vector2<int> Window::getPosition() const
{
    return impl ? impl->getPosition() : Vector2<int>(0, 0);
}

void Window::setPosition(const Vector2<int>& position)
{
    if (impl)
        impl->setPosition(position);
}

Vector2<unsigned int> Window::getSize() const
{
    return size;
}

void Window::setSize(const Vector2<unsigned int>& newSize)
{
    if (!impl)
        return;
    impl->setSize(newSize);
    // The requested size is cached without waiting for the platform to confirm it. A Resized event
    // polled later overwrites it and calls onResize again.
    size = newSize;
    onResize();
}

void Window::setTitle(const String& title)
{
    if (impl)
        impl->setTitle(title);
}

void Window::setIcon(unsigned int width, unsigned int height, const unsigned char* pixels)
{
    if (impl)
        impl->setIcon(width, height, pixels);
}

void Window::setVisible(bool visible)
{
    if (impl)
        impl->setVisible(visible);
}

void Window::setVerticalSyncEnabled(bool enabled)
{
    // Stored even without a context; initialize applies it once one has been created.
    settings.verticalSync = enabled;
    if (!context)
        return;
    if (context->setActive(true))
        context->setVerticalSyncEnabled(enabled);
    else
        writeActivationFailure();
}

void Window::setMouseCursorVisible(bool visible)
{
    settings.cursorVisible = visible;
    if (impl)
        impl->setMouseCursorVisible(visible);
}

void Window::setMouseCursor(const Cursor& cursor)
{
    // Held weakly, so this object does not keep the cursor alive; applySettings has to lock it
    // before use.
    settings.cursor = cursor.impl;
    if (impl)
        impl->setMouseCursor(cursor.impl);
}

void Window::setMouseCursorGrabbed(bool grabbed)
{
    settings.cursorGrabbed = grabbed;
    if (impl)
        impl->setMouseCursorGrabbed(grabbed);
}

void Window::setRawMouseMotionEnabled(bool enabled)
{
    settings.rawMouseMotion = enabled;
    if (impl)
        impl->setRawMouseMotionEnabled(enabled);
}

void Window::setFileDropAccepted(bool accepted)
{
    settings.fileDrop = accepted;
    if (impl)
        impl->setFileDropAccepted(accepted);
}

const std::vector<String>& Window::getDroppedFiles() const
{
    return droppedFiles;
}

float Window::getContentScale() const
{
    return impl ? impl->getContentScale() : 1.f;
}

void Window::setFullscreen(bool fullscreen)
{
    if (!impl)
        return;
    impl->setFullscreen(fullscreen);
    // Leaving the display mode of Style::Fullscreen frees the slot.
    if (!fullscreen && fullscreenWindow == this)
        fullscreenWindow = nullptr;
}

void Window::setKeyRepeatEnabled(bool enabled)
{
    settings.keyRepeat = enabled;
    if (impl)
        impl->setKeyRepeatEnabled(enabled);
}

void Window::setLiveResize(bool enabled)
{
    settings.liveResize = enabled;
    if (impl)
        impl->setLiveResize(enabled);
}

void Window::setFramerateLimit(unsigned int limit)
{
    // Zero means no limit. A limit of 60 gives 1/60 s, about 16.7 ms per frame.
    frameTimeLimit = limit > 0 ? seconds(1.0f / static_cast<float>(limit)) : Time::Zero;
}

void Window::setJoystickThreshold(float threshold)
{
    settings.joystickThreshold = threshold;
    if (impl)
        impl->setJoystickThreshold(threshold);
}

bool Window::setActive(bool active) const
{
    if (!context)
        return false;
    // The hook runs before each activation or deactivation made through this method, and also
    // before display() activates the context.
    onContextUse();
    if (context->setActive(active))
    {
        // What the graphics module keeps with the context learns that the
        // window's own framebuffer is wanted again (a render texture may have
        // drawn in this context through one of its own).
        if (priv::ContextAttachment* attachment = active ? context->getAttachment() : nullptr)
            attachment->onWindowActivation();
        return true;
    }
    writeActivationFailure();
    return false;
}

void Window::requestFocus()
{
    if (impl)
        impl->requestFocus();
}

bool Window::hasFocus() const
{
    return impl && impl->hasFocus();
}

void Window::display()
{
    if (context)
    {
        onContextUse();
        if (context->setActive(true))
            context->display();
        else
            writeActivationFailure();
    }

    // Measured from the end of the previous limited frame, so the sleep covers
    // only what the frame left of its time.
    if (frameTimeLimit != Time::Zero)
    {
        // With a limit of 60, a frame that took 10 ms sleeps for about 6.7 ms.
        sleep(frameTimeLimit - clock.getElapsedTime());
        // Restarted after the sleep, so the time slept is not counted as part of the next frame.
        clock.restart();
    }
}

WindowHandle Window::getSystemHandle() const
{
    return impl ? impl->getSystemHandle() : nullptr;
}

void Window::onCreate() {}

void Window::onResize() {}

void Window::onContextUse() const {}

void Window::applySettings()
{
    impl->setMouseCursorVisible(settings.cursorVisible);
    // Locking keeps the cursor alive during the call; if it has been destroyed since it was set,
    // the new window keeps its default.
    if (const std::shared_ptr<priv::CursorImpl> cursor = settings.cursor.lock())
        impl->setMouseCursor(cursor);
    impl->setMouseCursorGrabbed(settings.cursorGrabbed);
    impl->setKeyRepeatEnabled(settings.keyRepeat);
    impl->setJoystickThreshold(settings.joystickThreshold);
    impl->setLiveResize(settings.liveResize);
    impl->setRawMouseMotionEnabled(settings.rawMouseMotion);
    impl->setFileDropAccepted(settings.fileDrop);
}

void Window::filterEvent(const Event& event)
{
    if (event.type == Event::Resized)
    {
        size = Vector2<unsigned int>(event.size.width, event.size.height);
        onResize();
    }
    else if (event.type == Event::FilesDropped)
    {
        // Each FilesDropped event has one queued list, taken oldest first. Taking it exactly once
        // per event keeps names and events paired; the names stay readable until the next drop
        // event or close().
        droppedFiles = impl->takeDroppedFiles();
    }
}

// Shared last step of both create overloads. The order matters: the context must be current before
// vertical sync is set, and size and clock must be ready before onCreate, which may use them. When
// creation starts in a constructor of this class, the onCreate reached is the empty one here,
// because no derived part exists yet.
void Window::initialize()
{
    if (impl)
        impl->setVisible(true);

    if (setActive(true))
        context->setVerticalSyncEnabled(settings.verticalSync);

    // A new native window, with what the user chose for the object; the
    // framerate limit is the object's own and stays as it was.
    applySettings();

    size = impl->getSize();
    clock.restart();

    setActive(true);

    onCreate();
}

} // namespace hx
