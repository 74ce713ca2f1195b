// The demonstration program: a native Win32 host window with a "Quit" button and
// two child panels, driven by its own message loop. Each panel becomes an
// OpenGL view that animates one picture.
#include "DemoViews.hpp"

#include <halvex/System.hpp>

#include <windows.h>

#include <memory>

namespace
{

HWND button = nullptr;

LRESULT CALLBACK onEvent(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CLOSE is not passed on: the window stays alive until the teardown.
    if ((message == WM_CLOSE) || ((message == WM_COMMAND) && (reinterpret_cast<HWND>(lParam) == button)))
    {
        PostQuitMessage(0);
        return 0;
    }

    return DefWindowProcA(handle, message, wParam, lParam);
}

} // namespace

int main()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSA windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = &onEvent;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = nullptr;
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(1);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = "HALVEX App";
    RegisterClassA(&windowClass);

    HWND window = CreateWindowExA(0, "HALVEX App", "HALVEX Win32", WS_SYSMENU | WS_VISIBLE, 200, 200, 660,
                                  520, nullptr, nullptr, instance, nullptr);
    button = CreateWindowExA(0, "BUTTON", "Quit", WS_CHILD | WS_VISIBLE, 560, 440, 80, 40, window, nullptr,
                             instance, nullptr);
    HWND leftPanel = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 20,
                                     300, 400, window, nullptr, instance, nullptr);
    HWND rightPanel = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 340, 20,
                                      300, 400, window, nullptr, instance, nullptr);

    std::unique_ptr<demo::Views> views = demo::setUpViews(leftPanel, rightPanel);
    if (!views)
        return 1;

    // Started just before the loop, so that the first frame sees a time close to 0.
    hx::Clock clock;

    MSG message;
    message.message = static_cast<UINT>(~WM_QUIT);
    while (message.message != WM_QUIT)
    {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        else
        {
            demo::runFrame(*views, clock.getElapsedTime().asSeconds());
        }
    }

    DestroyWindow(window);
    UnregisterClassA("HALVEX App", instance);

    // The render windows go after the panels they adopted.
    views.reset();
    return 0;
}
