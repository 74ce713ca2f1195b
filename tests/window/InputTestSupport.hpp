#pragma once

// Helpers shared by the joystick and sensor tests.

#include "NullWindowImpl.hpp"
#include "system/ErrCapture.hpp"
#include "window/WindowImpl.hpp"

#include <halvex/system/Err.hpp>
#include <halvex/window/Event.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace inputtest
{

// A platform window without a native window: its message source is a list of
// events that the test queues, so the pollers can be watched through popEvent.
class PollingWindow : public hxtest::NullWindowImpl
{
public:
    // Delivered by the next message poll.
    void queueMessageEvent(const hx::Event& event) { messages.push_back(event); }

    // Every event that exactly one poll produced, in order. A marker of a
    // reserved kind, queued as the last message, ends the poll: popping until
    // the queue is empty would poll again, for ever if every poll yields events.
    std::vector<hx::Event> pollAll()
    {
        hx::Event marker = {};
        marker.type = markerType;
        queueMessageEvent(marker);
        std::vector<hx::Event> result;
        hx::Event event;
        while (popEvent(event, false) && event.type != markerType)
            result.push_back(event);
        return result;
    }

protected:
    void processEvents() override
    {
        for (const hx::Event& event : messages)
            pushEvent(event);
        messages.clear();
    }

private:
    static constexpr hx::Event::EventType markerType = static_cast<hx::Event::EventType>(19);

    std::vector<hx::Event> messages;
};

} // namespace inputtest
