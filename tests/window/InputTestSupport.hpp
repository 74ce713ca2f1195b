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
// key presses that the test queues, so the pollers can be watched through popEvent.
class PollingWindow : public hxtest::NullWindowImpl
{
public:
    // Delivered by the next message poll.
    void queueKeyPress(const hx::Event::KeyEvent& key) { messages.push_back(key); }

    // Every event that exactly one poll produced, in order: a drain ends
    // after the events of one poll.
    std::vector<hx::Event> pollAll()
    {
        std::vector<hx::Event> result;
        hx::Event event;
        while (popEvent(event, false))
            result.push_back(event);
        return result;
    }

protected:
    void processEvents() override
    {
        for (const hx::Event::KeyEvent& key : messages)
            inputKey(true, key);
        messages.clear();
    }

private:
    std::vector<hx::Event::KeyEvent> messages;
};

} // namespace inputtest
