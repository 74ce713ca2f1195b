#pragma once

#include "window/JoystickState.hpp"

#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/String.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/system/Vector3.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/VideoMode.hpp>
#include <halvex/window/WindowHandle.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <queue>
#include <vector>

namespace hx
{

struct ContextSettings;

namespace priv
{

class CursorImpl;

// The platform window under hx::Window: made by the two factories, it owns the
// window's event queue, which the platform's message handling and the joystick
// and sensor pollers fill.
class WindowImpl : NonCopyable
{
public:
    // The most events a queue holds. A window that is polled never comes near
    // it (one poll takes at most 1024 messages); one that is not, such as an
    // adopted window whose events nobody reads, loses its oldest events rather
    // than growing without end.
    static constexpr std::size_t maximumEvents = 65535;

    // The two factories are the platform's: a new window of the library, and an
    // adopted window of the application. The caller owns the result.
    static WindowImpl* create(VideoMode mode, const String& title, unsigned int style,
                              const ContextSettings& settings);

    static WindowImpl* create(WindowHandle handle);

    virtual ~WindowImpl();

    void setJoystickThreshold(float threshold);

    // Takes the oldest event. With an empty queue it polls each source once
    // and, when blocking, keeps polling every 10 ms until something arrives.
    // Without blocking it polls at most once between two false returns, so a
    // loop that drains the queue ends after the events of one poll.
    // A window whose messages the application pumps cannot be waited for: the
    // wait returns false after the one poll, and says so the first time.
    bool popEvent(Event& event, bool block);

    virtual WindowHandle getSystemHandle() const = 0;
    virtual Vector2<int> getPosition() const = 0;
    virtual void setPosition(const Vector2<int>& position) = 0;
    virtual Vector2<unsigned int> getSize() const = 0;
    virtual void setSize(const Vector2<unsigned int>& size) = 0;
    virtual void setTitle(const String& title) = 0;
    virtual void setIcon(unsigned int width, unsigned int height, const unsigned char* pixels) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setMouseCursorVisible(bool visible) = 0;
    virtual void setKeyRepeatEnabled(bool enabled) = 0;
    virtual void requestFocus() = 0;
    virtual bool hasFocus() const = 0;

    // A Resized event for every size step of a border drag instead of one at
    // its end; platforms whose drags block the caller ignore it.
    virtual void setLiveResize(bool enabled);

    // The desktop around the window; a platform without one ignores them.
    // The window does not own the cursor: once it is gone, the arrow shows.
    virtual void setMouseCursor(const std::shared_ptr<CursorImpl>& cursor);
    virtual void setMouseCursorGrabbed(bool grabbed);
    virtual void setRawMouseMotionEnabled(bool enabled);
    virtual void setFileDropAccepted(bool accepted);
    virtual void setFullscreen(bool fullscreen);
    // The display's scale for the window: its DPI / 96.
    virtual float getContentScale() const;

    // The names of the oldest FilesDropped event not yet taken; each event
    // queued its own list, taken as the event is handed out.
    std::vector<String> takeDroppedFiles();

protected:
    WindowImpl();

    // What the platform reports, one call per kind of event; each queues the
    // event it describes. Inline: every translated message ends in one of them.
    void inputClosed() { pushEvent(Event::Closed); }
    void inputResized(unsigned int width, unsigned int height)
    {
        Event event = make(Event::Resized);
        event.size = {width, height};
        push(event);
    }
    void inputFocus(bool gained) { pushEvent(gained ? Event::GainedFocus : Event::LostFocus); }
    void inputKey(bool pressed, const Event::KeyEvent& key)
    {
        Event event = make(pressed ? Event::KeyPressed : Event::KeyReleased);
        event.key = key;
        push(event);
    }
    void inputText(unsigned int codePoint)
    {
        Event event = make(Event::TextEntered);
        event.text.codePoint = codePoint;
        push(event);
    }
    void inputMouseButton(bool pressed, Mouse::Button button, int x, int y)
    {
        Event event = make(pressed ? Event::MouseButtonPressed : Event::MouseButtonReleased);
        event.mouseButton = {button, x, y};
        push(event);
    }
    void inputMouseMoved(int x, int y)
    {
        Event event = make(Event::MouseMoved);
        event.mouseMove = {x, y};
        push(event);
    }
    void inputMouseCrossed(bool entered) { pushEvent(entered ? Event::MouseEntered : Event::MouseLeft); }
    // delta in notches; the vertical wheel also reports the older whole-notch
    // event first, its delta truncated toward zero.
    void inputWheel(Mouse::Wheel wheel, float delta, int x, int y)
    {
        Event event = make(Event::MouseWheelMoved);
        if (wheel == Mouse::VerticalWheel)
        {
            event.mouseWheel = {static_cast<int>(delta), x, y};
            push(event);
        }
        event.type = Event::MouseWheelScrolled;
        event.mouseWheelScroll = {wheel, delta, x, y};
        push(event);
    }
    void inputMouseMovedRaw(int deltaX, int deltaY)
    {
        Event event = make(Event::MouseMovedRaw);
        event.mouseMoveRaw = {deltaX, deltaY};
        push(event);
    }
    void inputFilesDropped(std::vector<String> files, int x, int y);
    void inputContentScale(float scale);
    void inputJoystickConnected(unsigned int joystick, bool connected);
    void inputJoystickMoved(unsigned int joystick, Joystick::Axis axis, float position);
    void inputJoystickButton(unsigned int joystick, unsigned int button, bool pressed);
    void inputSensor(Sensor::Type type, const Vector3f& value);

    bool hasPendingEvents() const;

    // Reads the platform's pending messages and pushes the events they produce.
    virtual void processEvents() = 0;

    // False when processEvents reads nothing because the application pumps the
    // window's messages itself (an adopted window).
    virtual bool pumpsMessages() const;

private:
    // Each window compares with its own copies of the last states, so every
    // window gets every joystick and sensor event, whichever window polls.
    void processJoystickEvents();
    void processSensorEvents();

    static Event make(Event::EventType type)
    {
        Event event{};
        event.type = type;
        return event;
    }

    void pushEvent(Event::EventType type) { push(make(type)); }

    void push(const Event& event)
    {
        // A count of its own: the queue's size() costs a third of a push.
        if (queued < maximumEvents)
        {
            events.push(event);
            ++queued;
        }
        else
        {
            pushBeyondBound(event);
        }
    }

    // Keeps the queue at its bound: a mouse move replaces one just before it,
    // anything else makes the oldest event go; the first time, a warning.
    void pushBeyondBound(const Event& event);

    std::queue<Event> events;
    std::deque<std::vector<String>> pendingDrops;
    std::size_t queued = 0;
    JoystickState joystickStates[Joystick::Count];
    Vector3f sensorValue[Sensor::Count];
    float joystickThreshold;
    // The queue holds what the last non-blocking poll brought, and the next
    // empty queue ends the caller's drain.
    bool handingOutPoll = false;
    bool warnedFull = false;
};

} // namespace priv

} // namespace hx
