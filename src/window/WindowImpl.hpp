#pragma once

#include "window/JoystickState.hpp"

#include <halvex/system/NonCopyable.hpp>
#include <halvex/system/Vector2.hpp>
#include <halvex/system/Vector3.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/VideoMode.hpp>
#include <halvex/window/WindowHandle.hpp>

#include <queue>

namespace hx
{

class String;
struct ContextSettings;

namespace priv
{

// The platform window under hx::Window: made by the two factories, it owns the
// window's event queue, which the platform's message handling and the joystick
// and sensor pollers fill.
class WindowImpl : NonCopyable
{
public:
    // A new window of the library; the caller owns the result.
    static WindowImpl* create(VideoMode mode, const String& title, unsigned int style,
                              const ContextSettings& settings);

    // Adopts a window that the application made; the caller owns the result.
    static WindowImpl* create(WindowHandle handle);

    virtual ~WindowImpl();

    void setJoystickThreshold(float threshold);

    // Takes the oldest event. With an empty queue it polls each source once
    // and, when blocking, keeps polling every 10 ms until something arrives.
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

protected:
    WindowImpl();

    // Inline: every translated message ends here.
    void pushEvent(const Event& event) { events.push(event); }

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

    std::queue<Event> events;
    JoystickState joystickStates[Joystick::Count];
    Vector3f sensorValue[Sensor::Count];
    float joystickThreshold;
};

} // namespace priv

} // namespace hx
