#pragma once

#include <halvex/system/Err.hpp>
#include <halvex/system/String.hpp>
#include <halvex/window/ContextSettings.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/VideoMode.hpp>
#include <halvex/window/WindowStyle.hpp>

#include "system/ErrCapture.hpp"
#include "window/WindowImpl.hpp"
#include "window/win32/WindowImplWin32.hpp"

#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace hxtest
{

// One line per event, naming the kind and the fields its member carries, so
// that a whole sequence compares (and prints) as a list of strings.
inline std::string describe(const hx::Event& event)
{
    std::ostringstream out;
    switch (event.type)
    {
    case hx::Event::Closed:
        out << "Closed";
        break;
    case hx::Event::Resized:
        out << "Resized " << event.size.width << "x" << event.size.height;
        break;
    case hx::Event::LostFocus:
        out << "LostFocus";
        break;
    case hx::Event::GainedFocus:
        out << "GainedFocus";
        break;
    case hx::Event::TextEntered:
        out << "TextEntered " << std::hex << event.text.codePoint;
        break;
    case hx::Event::KeyPressed:
    case hx::Event::KeyReleased:
        out << (event.type == hx::Event::KeyPressed ? "KeyPressed " : "KeyReleased ") << event.key.code
            << (event.key.alt ? " alt" : "") << (event.key.control ? " control" : "")
            << (event.key.shift ? " shift" : "") << (event.key.win ? " win" : "");
        break;
    case hx::Event::MouseWheelMoved:
        out << "MouseWheelMoved " << event.mouseWheel.delta << " at " << event.mouseWheel.x << ","
            << event.mouseWheel.y;
        break;
    case hx::Event::MouseWheelScrolled:
        out << "MouseWheelScrolled " << event.mouseWheelScroll.wheel << " " << event.mouseWheelScroll.delta
            << " at " << event.mouseWheelScroll.x << "," << event.mouseWheelScroll.y;
        break;
    case hx::Event::MouseButtonPressed:
    case hx::Event::MouseButtonReleased:
        out << (event.type == hx::Event::MouseButtonPressed ? "MouseButtonPressed " : "MouseButtonReleased ")
            << event.mouseButton.button << " at " << event.mouseButton.x << "," << event.mouseButton.y;
        break;
    case hx::Event::MouseMoved:
        out << "MouseMoved " << event.mouseMove.x << "," << event.mouseMove.y;
        break;
    case hx::Event::MouseEntered:
        out << "MouseEntered";
        break;
    case hx::Event::MouseLeft:
        out << "MouseLeft";
        break;
    default:
        out << "type " << event.type;
        break;
    }
    return out.str();
}

// Everything the queue holds, oldest first, plus what one poll adds.
inline std::vector<std::string> takeEvents(hx::priv::WindowImpl& window)
{
    std::vector<std::string> taken;
    hx::Event event;
    while (window.popEvent(event, false))
        taken.push_back(describe(event));
    return taken;
}

// A window of the library's class that pumps the thread's messages only when
// asked to. The test display is shared with other test processes, whose windows
// take the focus and move the real pointer; messages sent straight to the
// window stay the only source of events unless a test pumps.
class QuietWindow : public hx::priv::WindowImplWin32
{
public:
    using WindowImplWin32::WindowImplWin32;

    bool pumping = false;

protected:
    void processEvents() override
    {
        if (pumping)
            WindowImplWin32::processEvents();
    }
};

// A test window, destroyed with the fixture.
class CreatedWindow
{
public:
    explicit CreatedWindow(hx::VideoMode mode = hx::VideoMode(200, 150),
                           unsigned int style = hx::Style::Default)
        : impl(new QuietWindow(mode, "halvex test", style, hx::ContextSettings()))
    {
    }

    QuietWindow& operator*() { return *impl; }
    QuietWindow* operator->() { return impl.get(); }
    HWND hwnd() const { return impl->getSystemHandle(); }
    void reset() { impl.reset(); }

private:
    std::unique_ptr<QuietWindow> impl;
};

// lParam of a key message: repeat count 1, the scan code, the extended bit and
// the previous-state bit (set for auto-repeat and for every key-up).
inline LPARAM keyFlags(unsigned int scanCode, bool extended = false, bool previousDown = false,
                       bool up = false)
{
    LPARAM flags = 1 | (static_cast<LPARAM>(scanCode & 0xFF) << 16);
    if (extended)
        flags |= LPARAM(1) << 24;
    if (previousDown || up)
        flags |= LPARAM(1) << 30;
    if (up)
        flags |= LPARAM(1) << 31;
    return flags;
}

inline LPARAM point(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

} // namespace hxtest
