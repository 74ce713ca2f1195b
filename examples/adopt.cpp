// adopt: the library drawing into a window that your own program made. A plain
// Win32 window holds a child panel; the panel becomes a render window, while
// the program keeps its own window procedure and message loop.
//
// Headless use: `adopt --frames N --capture FILE`, in any order, stops after N
// frames (0, the default, runs until the window is closed) and saves the
// panel's last frame into FILE. The arguments come in as UTF-16 (wmain; MinGW
// links it with -municode), so any file name works.
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Vertex.hpp>
#include <halvex/graphics/View.hpp>
#include <halvex/system/Clock.hpp>

#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <iostream>
#include <string>

namespace
{

LRESULT CALLBACK hostProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
    {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    unsigned long frameCount = 0;
    std::filesystem::path capturePath;
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == L"--frames" && hasValue)
            frameCount = std::wcstoul(argv[++i], nullptr, 10);
        else if (option == L"--capture" && hasValue)
            capturePath = argv[++i];
        else
        {
            std::cerr << "adopt: unknown option or missing value: "
                      << std::filesystem::path(option).u8string()
                      << "\nusage: adopt [--frames N] [--capture FILE]" << std::endl;
            return 2;
        }
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &hostProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"halvex adopt example";
    RegisterClassW(&windowClass);

    HWND host = CreateWindowExW(0, L"halvex adopt example", L"halvex adopt", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                100, 100, 440, 300, nullptr, nullptr, instance, nullptr);
    // A static control is the simplest child to lend out; WS_CLIPSIBLINGS keeps
    // the OpenGL picture off any neighbouring controls.
    HWND panel = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 20, 320,
                                 200, host, nullptr, instance, nullptr);
    if (!host || !panel)
        return 1;

    int result = 0;
    {
        // From here until it is destroyed, the render window takes the panel's
        // messages first; the panel stays the program's and outlives it.
        hx::RenderWindow view(panel);
        if (!view.isOpen())
            return 1;
        // display() sleeps what is left of each 1/60 s, so the loop does not
        // spin a whole core.
        view.setFramerateLimit(60);

        // A square of 100 x 100 world units about the panel's centre; the
        // view maps one unit to one pixel of the panel.
        const hx::Color orange(255, 128, 0);
        const hx::Vertex square[4] = {
            hx::Vertex(hx::Vector2f(-50.f, -50.f), orange), hx::Vertex(hx::Vector2f(50.f, -50.f), orange),
            hx::Vertex(hx::Vector2f(50.f, 50.f), orange), hx::Vertex(hx::Vector2f(-50.f, 50.f), orange)};

        hx::Clock clock;
        unsigned long frame = 0;
        bool quit = false;
        while (!quit)
        {
            // The program's own loop: the library sees the panel's messages
            // through DispatchMessageW, as any subclassed control would.
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            {
                if (message.message == WM_QUIT)
                    quit = true;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            // What the panel's messages became: read every frame, or they
            // pile up until the queue's bound drops the oldest. When the
            // program resizes its panel, the view follows.
            hx::Event event;
            while (view.pollEvent(event))
            {
                if (event.type == hx::Event::Resized)
                    view.setView(hx::View(hx::FloatRect(0.f, 0.f, static_cast<float>(event.size.width),
                                                        static_cast<float>(event.size.height))));
            }
            const hx::Vector2u size = view.getSize();

            hx::Transform transform;
            transform.translate(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f)
                .rotate(clock.getElapsedTime().asSeconds() * 45.f);
            view.clear(hx::Color(30, 60, 90));
            view.draw(square, 4, hx::TriangleFan, hx::RenderStates(transform));
            ++frame;

            if (quit || (frameCount != 0 && frame >= frameCount))
            {
                if (!capturePath.empty() && !view.capture().saveToFile(capturePath))
                    result = 1;
                quit = true;
            }
            view.display();
        }
    }

    // The render window has let go of the panel; now the program's windows go.
    DestroyWindow(host);
    UnregisterClassW(L"halvex adopt example", instance);
    return result;
}
