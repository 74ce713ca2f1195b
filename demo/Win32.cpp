// The demonstration program: a native Win32 host window with a "Quit" button and
// two child panels, driven by its own message loop. Each panel becomes an
// OpenGL view that animates one picture.
#include <halvex/Graphics.hpp>
#include <halvex/System.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>

#include <windows.h>

#include <cmath>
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

// The two views, in the order they are made (and destroyed in reverse).
struct Views
{
    Views(HWND leftPanel, HWND rightPanel)
        : leftView(leftPanel, hx::ContextSettings()), rightView(rightPanel, hx::ContextSettings())
    {
    }

    hx::RenderWindow leftView;
    hx::RenderWindow rightView;
    hx::Texture texture1;
    hx::Texture texture2;
    std::unique_ptr<hx::Sprite> sprite1;
    std::unique_ptr<hx::Sprite> sprite2;
};

// Loads the pictures; on failure the caller ends with exit code 1 and the
// texture has already said why.
std::unique_ptr<Views> setUpViews(HWND leftPanel, HWND rightPanel)
{
    auto views = std::make_unique<Views>(leftPanel, rightPanel);
    if (!views->texture1.loadFromFile("resources/image1.jpg") ||
        !views->texture2.loadFromFile("resources/image2.jpg"))
        return nullptr;

    views->sprite1 = std::make_unique<hx::Sprite>(views->texture1);
    views->sprite2 = std::make_unique<hx::Sprite>(views->texture2);

    // Sprite 1 turns about the picture's centre, with its top-left corner
    // starting at the view's (0, 0).
    const hx::Vector2u size = views->texture1.getSize();
    views->sprite1->setOrigin(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.5f);
    views->sprite1->setPosition(views->sprite1->getOrigin());
    return views;
}

// One frame of the views, given the seconds since the loop started. Both views
// are cleared before either is drawn, and shown after both are drawn.
void runFrame(Views& views, float seconds)
{
    views.leftView.clear(hx::Color(0, 0, 0, 255));
    views.rightView.clear(hx::Color(0, 0, 0, 255));

    views.sprite1->setRotation(seconds * 100.f);
    views.leftView.draw(*views.sprite1, hx::RenderStates::Default);

    views.sprite2->setPosition(std::cos(seconds) * 100.f, 0.f);
    views.rightView.draw(*views.sprite2, hx::RenderStates::Default);

    views.leftView.display();
    views.rightView.display();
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

    std::unique_ptr<Views> views = setUpViews(leftPanel, rightPanel);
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
            runFrame(*views, clock.getElapsedTime().asSeconds());
        }
    }

    DestroyWindow(window);
    UnregisterClassA("HALVEX App", instance);

    // The render windows go after the panels they adopted.
    views.reset();
    return 0;
}
