#include "window/WindowImpl.hpp"

#include "window/JoystickManager.hpp"
#include "window/SensorManager.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/system/Sleep.hpp>

#include <cmath>
#include <ostream>

namespace hx::priv
{

WindowImpl::WindowImpl() : joystickStates(), sensorValue(), joystickThreshold(0.1f)
{
    // Joysticks already connected belong to the starting state, not to events.
    JoystickManager& joysticks = JoystickManager::getInstance();
    joysticks.update();
    for (unsigned int i = 0; i < Joystick::Count; ++i)
        joystickStates[i] = joysticks.getState(i);
}

WindowImpl::~WindowImpl() = default;

void WindowImpl::setJoystickThreshold(float threshold)
{
    joystickThreshold = threshold;
}

bool WindowImpl::popEvent(Event& event, bool block)
{
    if (events.empty())
    {
        // A loop that drains the queue ends once it has taken what one poll
        // brought: polling again would hand it whatever arrived meanwhile, and a
        // thread posting as fast as it can would hold it for ever.
        const bool drained = handingOutPoll;
        handingOutPoll = false;
        if (drained && !block)
            return false;

        // Joysticks first, then sensors, then the window's own messages: that is
        // the order their events take within one poll.
        processJoystickEvents();
        processSensorEvents();
        processEvents();

        // Nothing on this thread would dispatch the window's messages while it
        // sleeps here, so the wait would never end.
        if (block && events.empty() && !pumpsMessages())
        {
            static bool warned = false;
            if (!warned)
            {
                err() << "Cannot wait for the events of an adopted window: the application dispatches its "
                         "messages"
                      << std::endl;
                warned = true;
            }
            return false;
        }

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
        handingOutPoll = !block;
    }

    event = events.front();
    events.pop();
    --queued;
    return true;
}

void WindowImpl::setLiveResize(bool) {}

void WindowImpl::pushBeyondBound(const Event& event)
{
    if (!warnedFull)
    {
        err() << "A window's event queue is full (" << maximumEvents
              << " events): mouse moves are merged and the oldest events dropped until its events are polled"
              << std::endl;
        warnedFull = true;
    }
    if (event.type == Event::MouseMoved && events.back().type == Event::MouseMoved)
    {
        events.back() = event;
        return;
    }
    // A drop's names go with its event.
    if (events.front().type == Event::FilesDropped)
        pendingDrops.pop_front();
    events.pop();
    events.push(event);
}

void WindowImpl::inputJoystickConnected(unsigned int joystick, bool connected)
{
    Event event = make(connected ? Event::JoystickConnected : Event::JoystickDisconnected);
    event.joystickConnect.joystick = joystick;
    push(event);
}

void WindowImpl::inputJoystickMoved(unsigned int joystick, Joystick::Axis axis, float position)
{
    Event event = make(Event::JoystickMoved);
    event.joystickMove = {joystick, axis, position};
    push(event);
}

void WindowImpl::inputJoystickButton(unsigned int joystick, unsigned int button, bool pressed)
{
    Event event = make(pressed ? Event::JoystickButtonPressed : Event::JoystickButtonReleased);
    event.joystickButton = {joystick, button};
    push(event);
}

void WindowImpl::inputSensor(Sensor::Type type, const Vector3f& value)
{
    Event event = make(Event::SensorChanged);
    event.sensor = {type, value.x, value.y, value.z};
    push(event);
}

bool WindowImpl::pumpsMessages() const
{
    return true;
}

bool WindowImpl::hasPendingEvents() const
{
    return !events.empty();
}

void WindowImpl::processJoystickEvents()
{
    JoystickManager& joysticks = JoystickManager::getInstance();
    joysticks.update();

    for (unsigned int i = 0; i < Joystick::Count; ++i)
    {
        const JoystickState previous = joystickStates[i];
        joystickStates[i] = joysticks.getState(i);
        const JoystickState& current = joystickStates[i];
        const JoystickCapabilities& capabilities = joysticks.getCapabilities(i);

        if (previous.connected != current.connected)
            inputJoystickConnected(i, current.connected);

        if (!current.connected)
            continue;

        // Measured from the previous poll, not from the last reported position,
        // so a slow drift is never reported.
        for (unsigned int a = 0; a < Joystick::AxisCount; ++a)
        {
            if (!capabilities.axes[a])
                continue;
            const float difference = current.axes[a] - previous.axes[a];
            if (std::abs(static_cast<double>(difference)) >= static_cast<double>(joystickThreshold))
                inputJoystickMoved(i, static_cast<Joystick::Axis>(a), current.axes[a]);
        }

        for (unsigned int b = 0; b < capabilities.buttonCount; ++b)
        {
            if (previous.buttons[b] != current.buttons[b])
                inputJoystickButton(i, b, current.buttons[b]);
        }
    }
}

void WindowImpl::processSensorEvents()
{
    SensorManager& sensors = SensorManager::getInstance();
    sensors.update();

    for (int i = 0; i < Sensor::Count; ++i)
    {
        const Sensor::Type type = static_cast<Sensor::Type>(i);
        if (!sensors.isEnabled(type))
            continue;

        // Inequality, so a component that is not a number counts as a change.
        const Vector3f previous = sensorValue[i];
        sensorValue[i] = sensors.getValue(type);
        if (sensorValue[i] != previous)
            inputSensor(type, sensorValue[i]);
    }
}

void WindowImpl::setMouseCursor(const std::shared_ptr<CursorImpl>&) {}

void WindowImpl::setMouseCursorGrabbed(bool) {}

void WindowImpl::setRawMouseMotionEnabled(bool) {}

void WindowImpl::setFileDropAccepted(bool) {}

void WindowImpl::setFullscreen(bool) {}

float WindowImpl::getContentScale() const
{
    return 1.f;
}

std::vector<String> WindowImpl::takeDroppedFiles()
{
    if (pendingDrops.empty())
        return {};
    std::vector<String> files = std::move(pendingDrops.front());
    pendingDrops.pop_front();
    return files;
}

void WindowImpl::inputFilesDropped(std::vector<String> files, int x, int y)
{
    Event event = make(Event::FilesDropped);
    event.fileDrop = {static_cast<unsigned int>(files.size()), x, y};
    pendingDrops.push_back(std::move(files));
    push(event);
}

void WindowImpl::inputContentScale(float scale)
{
    Event event = make(Event::ContentScaleChanged);
    event.contentScale.scale = scale;
    push(event);
}

} // namespace hx::priv
