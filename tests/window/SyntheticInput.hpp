#pragma once

// Real pointer and keyboard input, injected with SendInput from a thread of
// its own while the window's thread keeps polling, for the tests of the
// system's move, size and menu loops, and for the drag benchmark.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace hxtest
{

inline void pointerTo(POINT point)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 over the primary screen.
    input.mi.dx = static_cast<LONG>(point.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>(point.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
}

inline void leftButton(bool down)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(input));
}

inline void keyboardKey(WORD virtualKey, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(input));
}

// Points of a window's frame, in screen coordinates.
inline POINT captionPoint(HWND window)
{
    RECT outer = {};
    GetWindowRect(window, &outer);
    POINT client = {0, 0};
    ClientToScreen(window, &client);
    return {(outer.left + outer.right) / 2, (outer.top + client.y) / 2};
}

inline POINT bottomRightPoint(HWND window)
{
    RECT outer = {};
    GetWindowRect(window, &outer);
    return {outer.right - 2, outer.bottom - 2};
}

// The close box: scanned for along the caption's middle line from the right,
// since its place depends on the frame the system draws.
inline POINT closeBoxPoint(HWND window)
{
    RECT outer = {};
    GetWindowRect(window, &outer);
    const POINT caption = captionPoint(window);
    for (LONG x = outer.right - 1; x > outer.left; --x)
        if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, caption.y)) == HTCLOSE)
            return {x - 4, caption.y};
    return {-1, -1};
}

inline LRESULT hitTest(HWND window, POINT point)
{
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
}

// Presses the left button at from, holds it still for holdFor, moves it to
// to in steps over moveFor, and lets go; on a thread of its own. Then posts
// WM_CLOSE to closeAfter, if given, as a last event to wait for.
class Drag
{
public:
    Drag(POINT from, POINT to, std::chrono::milliseconds holdFor, std::chrono::milliseconds moveFor,
         int steps = 40, HWND closeAfter = NULL)
        : thread([=] {
              pointerTo(from);
              std::this_thread::sleep_for(std::chrono::milliseconds(30));
              leftButton(true);
              down = true;
              std::this_thread::sleep_for(holdFor);
              for (int i = 1; i <= steps; ++i)
              {
                  pointerTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
                  std::this_thread::sleep_for(moveFor / steps);
              }
              down = false;
              leftButton(false);
              done = true;
              if (closeAfter)
              {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  PostMessageW(closeAfter, WM_CLOSE, 0, 0);
              }
          })
    {
    }

    ~Drag() { join(); }

    Drag(const Drag&) = delete;
    Drag& operator=(const Drag&) = delete;

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> down{false};
    std::atomic<bool> done{false};

private:
    std::thread thread;
};

} // namespace hxtest
