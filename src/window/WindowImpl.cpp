#include "window/WindowImpl.hpp"

#include "window/win32/WindowImplWin32.hpp"

#include <halvex/system/Sleep.hpp>

namespace hx::priv
{

WindowImpl* WindowImpl::create(VideoMode mode, const String& title, unsigned int style,
                               const ContextSettings& settings)
{
    return new WindowImplWin32(mode, title, style, settings);
}

WindowImpl* WindowImpl::create(WindowHandle handle)
{
    return new WindowImplWin32(handle);
}

WindowImpl::WindowImpl() : joystickThreshold(0.1f) {}

WindowImpl::~WindowImpl() = default;

void WindowImpl::setJoystickThreshold(float threshold)
{
    joystickThreshold = threshold;
}

bool WindowImpl::popEvent(Event& event, bool block)
{
    if (events.empty())
    {
        // Joysticks first, then sensors, then the window's own messages: that is
        // the order their events take within one poll.
        processJoystickEvents();
        processSensorEvents();
        processEvents();

        // A timed poll rather than a platform wait, so that joysticks and
        // sensors, which post no messages, are seen too.
        while (block && events.empty())
        {
            sleep(milliseconds(10));
            processJoystickEvents();
            processSensorEvents();
            processEvents();
        }

        if (events.empty())
            return false;
    }

    event = events.front();
    events.pop();
    return true;
}

void WindowImpl::pushEvent(const Event& event)
{
    events.push(event);
}

void WindowImpl::processJoystickEvents() {}

void WindowImpl::processSensorEvents() {}

} // namespace hx::priv
