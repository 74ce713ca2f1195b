#pragma once

// The demonstration's scene rebuilt in-process: a host window laid out like the
// demo's, two STATIC panels adopted by render windows, the two pictures and the
// frame the demo runs. Here the views can be read back with capture, which the
// display cannot show for child windows.
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>

#include <windows.h>

#include <cmath>
#include <memory>
#include <vector>

namespace hxtest
{

class DemoScene
{
public:
    static constexpr int hostWidth = 660, hostHeight = 520;
    static constexpr int leftX = 20, rightX = 340, panelY = 20, panelWidth = 300, panelHeight = 400;

    DemoScene()
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(1);
        windowClass.lpszClassName = "halvex scene host";
        RegisterClassA(&windowClass);
        host = CreateWindowExA(0, "halvex scene host", "HALVEX Win32", WS_SYSMENU | WS_VISIBLE, 200, 200,
                               hostWidth, hostHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
        button = CreateWindowExA(0, "BUTTON", "Quit", WS_CHILD | WS_VISIBLE, 560, 440, 80, 40, host, nullptr,
                                 windowClass.hInstance, nullptr);
        leftPanel =
            CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, leftX, panelY,
                            panelWidth, panelHeight, host, nullptr, windowClass.hInstance, nullptr);
        rightPanel =
            CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rightX, panelY,
                            panelWidth, panelHeight, host, nullptr, windowClass.hInstance, nullptr);
        leftView = std::make_unique<hx::RenderWindow>(leftPanel, hx::ContextSettings());
        rightView = std::make_unique<hx::RenderWindow>(rightPanel, hx::ContextSettings());
    }

    ~DemoScene()
    {
        // As the demo does it: the panels go first, the render windows after.
        DestroyWindow(host);
        sprite2.reset();
        sprite1.reset();
        rightView.reset();
        leftView.reset();
        UnregisterClassA("halvex scene host", GetModuleHandleA(nullptr));
    }

    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    bool loadPictures()
    {
        if (!texture1.loadFromFile("resources/image1.jpg") || !texture2.loadFromFile("resources/image2.jpg"))
            return false;
        sprite1 = std::make_unique<hx::Sprite>(texture1);
        sprite2 = std::make_unique<hx::Sprite>(texture2);
        const hx::Vector2u size = texture1.getSize();
        sprite1->setOrigin(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.5f);
        sprite1->setPosition(sprite1->getOrigin());
        return true;
    }

    // The demo's frame without the final display, so that the back buffers
    // still hold it for capture.
    void drawFrame(float seconds)
    {
        leftView->clear(hx::Color(0, 0, 0, 255));
        rightView->clear(hx::Color(0, 0, 0, 255));
        sprite1->setRotation(seconds * 100.f);
        leftView->draw(*sprite1, hx::RenderStates::Default);
        sprite2->setPosition(std::cos(seconds) * 100.f, 0.f);
        rightView->draw(*sprite2, hx::RenderStates::Default);
    }

    // The host's client area as the system paints it (background and button),
    // with the two views' captures where their panels are.
    hx::Image compose() const
    {
        hx::Image image;
        const COLORREF background = GetSysColor(COLOR_SCROLLBAR);
        image.create(hostWidth, hostHeight,
                     hx::Color(GetRValue(background), GetGValue(background), GetBValue(background)));

        RECT client;
        GetClientRect(host, &client);
        const int width = client.right, height = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits)
        {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            PrintWindow(host, memory, PW_CLIENTONLY);
            GdiFlush();
            const auto* bgra = static_cast<const std::uint8_t*>(bits);
            for (int y = 0; y < height && y < hostHeight; ++y)
                for (int x = 0; x < width && x < hostWidth; ++x)
                {
                    const std::uint8_t* p = bgra + (static_cast<std::size_t>(y) * width + x) * 4;
                    image.setPixel(x, y, hx::Color(p[2], p[1], p[0]));
                }
            SelectObject(memory, previous);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);

        image.copy(leftView->capture(), leftX, panelY);
        image.copy(rightView->capture(), rightX, panelY);
        return image;
    }

    HWND host, button, leftPanel, rightPanel;
    std::unique_ptr<hx::RenderWindow> leftView;
    std::unique_ptr<hx::RenderWindow> rightView;
    hx::Texture texture1;
    hx::Texture texture2;
    std::unique_ptr<hx::Sprite> sprite1;
    std::unique_ptr<hx::Sprite> sprite2;
};

} // namespace hxtest
