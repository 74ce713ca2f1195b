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

    // Every event that exactly one poll produced, in order. A marker, a text
    // event reported as the last message, ends the poll: popping until the
    // queue is empty would poll again, for ever if every poll yields events.
    std::vector<hx::Event> pollAll()
    {
        markerDue = true;
        std::vector<hx::Event> result;
        hx::Event event;
        while (popEvent(event, false) &&
               !(event.type == hx::Event::TextEntered && event.text.codePoint == marker))
            result.push_back(event);
        return result;
    }

protected:
    void processEvents() override
    {
        for (const hx::Event::KeyEvent& key : messages)
            inputKey(true, key);
        messages.clear();
        if (markerDue)
            inputText(marker);
        markerDue = false;
    }

private:
    static constexpr unsigned int marker = 0x10FFFF;

    std::vector<hx::Event::KeyEvent> messages;
    bool markerDue = false;
};

} // namespace inputtest
