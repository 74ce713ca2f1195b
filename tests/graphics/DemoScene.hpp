#pragma once

// The demonstration's scene in-process: a host window laid out like the demo's
// with its two STATIC panels, and the demo's own views on them. Here the views
// can be read back with capture, which the display cannot show for child windows.
#include "DemoViews.hpp"

#include <halvex/graphics/Image.hpp>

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
        views = demo::setUpViews(leftPanel, rightPanel);
    }

    ~DemoScene()
    {
        // As the demo does it: the panels go first, the render windows after.
        DestroyWindow(host);
        views.reset();
        UnregisterClassA("halvex scene host", GetModuleHandleA(nullptr));
    }

    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    // The host's client area as the system paints it (background and button),
    // with the two views' captures where their panels are.
    hx::Image compose() const
    {
        hx::Image image;
        const COLORREF background = GetSysColor(COLOR_SCROLLBAR);
        image.create(hostWidth, hostHeight,
                     hx::Color(GetRValue(background), GetGValue(background), GetBValue(background)));
        image.copy(printed(host, PW_CLIENTONLY), 0, 0);
        // NOTE: Wine's printing of a window leaves its children out.
        RECT place;
        GetWindowRect(button, &place);
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&place), 2);
        image.copy(printed(button, 0), place.left, place.top);
        image.copy(views->leftView.capture(), leftX, panelY);
        image.copy(views->rightView.capture(), rightX, panelY);
        return image;
    }

    // What the system paints for a window (GDI only, never OpenGL).
    static hx::Image printed(HWND window, UINT flags)
    {
        RECT area;
        if (flags & PW_CLIENTONLY)
            GetClientRect(window, &area);
        else
            GetWindowRect(window, &area);
        const int width = area.right - area.left, height = area.bottom - area.top;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        hx::Image image;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits && width > 0 && height > 0)
        {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            PrintWindow(window, memory, flags);
            GdiFlush();
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
            const auto* bgra = static_cast<const std::uint8_t*>(bits);
            for (std::size_t i = 0; i < rgba.size(); i += 4)
            {
                rgba[i] = bgra[i + 2];
                rgba[i + 1] = bgra[i + 1];
                rgba[i + 2] = bgra[i];
                rgba[i + 3] = 255;
            }
            image.create(width, height, rgba.data());
            SelectObject(memory, previous);
        }
        if (bitmap)
            DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return image;
    }

    HWND host, button, leftPanel, rightPanel;
    // Null when a picture could not be loaded.
    std::unique_ptr<demo::Views> views;
};

} // namespace hxtest
