// One step of a border drag: the window's size changed by SetWindowPos, as the
// system's size loop does for each move of the pointer, with the messages that
// follow handled. Three windows of the same style and size, alternately:
// - library: an hx::Window (its procedure translates, it has an OpenGL context);
// - bare: a window of a class of its own whose procedure only calls DefWindowProcW;
// - bare + WGL: the same bare window with a pixel format and a WGL context made
//   current on it, as any OpenGL program has.
// The last line is the median ratio library / bare + WGL.
#include "BenchSupport.hpp"

#include <halvex/window/Event.hpp>
#include <halvex/window/Window.hpp>
#include <halvex/window/WindowStyle.hpp>

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <vector>

namespace
{

const int repetitions = 7;
const int steps = 60;

LRESULT CALLBACK defaultOnly(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(handle, message, wParam, lParam);
}

HWND makeBareWindow(int x)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &defaultOnly;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"halvex bench bare";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"halvex bench bare", L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 100, 320,
                           240, NULL, NULL, GetModuleHandleW(NULL), NULL);
}

void pumpAll()
{
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Milliseconds per step: the outer size grows and shrinks by up to 60 pixels.
template <typename AfterStep>
double timeSteps(HWND handle, AfterStep afterStep)
{
    RECT outer = {};
    GetWindowRect(handle, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const double start = bench::nowSeconds();
    for (int i = 1; i <= steps; ++i)
    {
        const int grow = (i % 20 < 10) ? i % 10 : 10 - i % 10;
        SetWindowPos(handle, NULL, 0, 0, width + grow * 6, height + grow * 4,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        afterStep();
    }
    return (bench::nowSeconds() - start) / steps * 1e3;
}

} // namespace

int main()
{
    hx::Window library(hx::VideoMode(304, 200), "library", hx::Style::Default);
    library.setPosition({40, 100});
    library.setLiveResize(true);
    const HWND libraryHandle = library.getSystemHandle();

    const HWND bare = makeBareWindow(420);
    const HWND bareGl = makeBareWindow(800);
    HDC dc = GetDC(bareGl);
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof(descriptor);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &descriptor), &descriptor);
    HGLRC context = wglCreateContext(dc);

    std::printf("resize step: SetWindowPos to a new size, then the window's messages handled and one frame "
                "(clear, swap) drawn; library hx::Window vs bare windows\n");
    hx::Event event;
    const auto libraryStep = [&] {
        return timeSteps(libraryHandle, [&] {
            while (library.pollEvent(event))
            {
            }
            library.setActive(true);
            glClear(GL_COLOR_BUFFER_BIT);
            library.display();
        });
    };
    const auto bareGlStep = [&] {
        return timeSteps(bareGl, [&] {
            pumpAll();
            wglMakeCurrent(dc, context);
            glClear(GL_COLOR_BUFFER_BIT);
            SwapBuffers(dc);
        });
    };
    const auto bareStep = [&] { return timeSteps(bare, [] { pumpAll(); }); };

    std::vector<double> libraryTimes, bareTimes, bareGlTimes, ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        const std::pair<double, double> times = bench::alternate(r, libraryStep, bareGlStep);
        bareTimes.push_back(bareStep());
        libraryTimes.push_back(times.first);
        bareGlTimes.push_back(times.second);
        ratios.push_back(times.first / times.second);
        std::printf("repetition %d: library %.2f ms, bare + WGL %.2f ms, bare %.2f ms per step\n", r,
                    times.first, times.second, bareTimes.back());
    }
    std::printf("median per step: library %.2f ms, bare + WGL %.2f ms, bare %.2f ms; library / bare (which "
                "draws nothing) %.3f\n",
                bench::median(libraryTimes), bench::median(bareGlTimes), bench::median(bareTimes),
                bench::median(libraryTimes) / bench::median(bareTimes));
    std::printf("library / bare + WGL window, per resize step (target <= 1.5): %.3f\n",
                bench::median(ratios));

    wglMakeCurrent(NULL, NULL);
    wglDeleteContext(context);
    ReleaseDC(bareGl, dc);
    DestroyWindow(bareGl);
    DestroyWindow(bare);
    return 0;
}
