#pragma once

#include "HostCommand.hpp"

#include <halvex/system/String.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/Window.hpp>

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace hxtest
{

// Pumps a window's events for a while and keeps those of one kind.
inline std::vector<hx::Event> eventsOf(hx::Window& window, hx::Event::EventType type, int milliseconds = 150)
{
    std::vector<hx::Event> found;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    hx::Event event;
    while (std::chrono::steady_clock::now() < end)
    {
        while (window.pollEvent(event))
            if (event.type == type)
                found.push_back(event);
        Sleep(2);
    }
    return found;
}

// Brings a window to the front and waits until the X server gave it the focus.
inline bool focus(HWND window)
{
    SetForegroundWindow(window);
    for (int i = 0; i < 100 && GetForegroundWindow() != window; ++i)
    {
        settle(10);
        SetForegroundWindow(window);
    }
    settle(50);
    return GetForegroundWindow() == window;
}

// Puts a window where the pointer tests expect it, in front.
inline bool placeInFront(hx::Window& window)
{
    window.setPosition({300, 250});
    return focus(window.getSystemHandle());
}

inline RECT clientOnScreen(HWND window)
{
    RECT area = {};
    GetClientRect(window, &area);
    MapWindowPoints(window, NULL, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// Moves the X pointer, as a user's hand would.
inline bool movePointer(int x, int y)
{
    const HostResult moved = runOnHost("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    settle(60);
    return moved.finished && moved.exitCode == 0;
}

inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string utf8(const hx::String& text)
{
    const std::basic_string<unsigned char> bytes = text.toUtf8();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace hxtest
