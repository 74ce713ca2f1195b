#include "window/win32/WindowImplWin32.hpp"

#include "system/win32/Win32Error.hpp"
#include "window/win32/DpiAwareness.hpp"
#include "window/win32/WindowLookup.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/system/Err.hpp>
#include <halvex/system/Lock.hpp>
#include <halvex/system/Mutex.hpp>
#include <halvex/system/String.hpp>
#include <halvex/window/WindowStyle.hpp>

#include <commctrl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace hx::priv
{

namespace
{

const wchar_t className[] = L"HALVEX_Window";

// Live windows of the library's class; adopted windows do not count. Windows
// may be made on several threads, and the class is the process's: the mutex
// keeps the count and the class's registration in step.
unsigned int windowCount = 0;
Mutex windowCountMutex;

// The window that switched the display mode and must restore it.
WindowImplWin32* fullscreenWindow = nullptr;

} // namespace

WindowImpl* WindowImpl::create(VideoMode mode, const String& title, unsigned int style,
                               const ContextSettings& settings)
{
    return new WindowImplWin32(mode, title, style, settings);
}

WindowImpl* WindowImpl::create(WindowHandle handle)
{
    return new WindowImplWin32(handle);
}

WindowImplWin32::WindowImplWin32(WindowHandle adoptedHandle)
    : handle(adoptedHandle), subclassedProcedure(0), icon(NULL), keyRepeatEnabled(true), lastSize(0, 0),
      resizing(false), highSurrogate(0), mouseInside(false), clientArea(), capturing(false),
      ownsHandle(false), liveResize(false)
{
    setProcessDpiAware();

    if (handle)
    {
        // Each adopter is its own entry in the chain, so releasing one never
        // takes another's.
        if (SetWindowSubclass(handle, &WindowImplWin32::subclassOnEvent, reinterpret_cast<UINT_PTR>(this),
                              reinterpret_cast<DWORD_PTR>(this)))
            subclassedProcedure = GetWindowLongPtrW(handle, GWLP_WNDPROC);
        refreshClientArea();
    }
}

WindowImplWin32::WindowImplWin32(VideoMode mode, const String& title, unsigned int style,
                                 const ContextSettings& /* settings: for the context, not the window */)
    : handle(NULL), subclassedProcedure(0), icon(NULL), keyRepeatEnabled(true),
      lastSize(mode.width, mode.height), resizing(false), highSurrogate(0), mouseInside(false), clientArea(),
      capturing(false), ownsHandle(true), liveResize(false), modalLoop(new ModalLoop)
{
    setProcessDpiAware();

    {
        // Counted before the window exists, so that no other thread's last
        // window can unregister the class under this one's creation.
        Lock lock(windowCountMutex);
        if (windowCount == 0)
            registerWindowClass();
        ++windowCount;
    }

    // Centred by the client size asked for, not the outer size.
    HDC screen = GetDC(NULL);
    const int left = (GetDeviceCaps(screen, HORZRES) - static_cast<int>(mode.width)) / 2;
    const int top = (GetDeviceCaps(screen, VERTRES) - static_cast<int>(mode.height)) / 2;
    ReleaseDC(NULL, screen);

    DWORD windowStyle = WS_VISIBLE;
    if (style == Style::None)
    {
        windowStyle |= WS_POPUP;
    }
    else
    {
        if (style & Style::TitleBar)
            windowStyle |= WS_CAPTION | WS_MINIMIZEBOX;
        if (style & Style::Resizable)
            windowStyle |= WS_THICKFRAME | WS_MAXIMIZEBOX;
        if (style & Style::CloseBox)
            windowStyle |= WS_SYSMENU;
    }

    int width = static_cast<int>(mode.width);
    int height = static_cast<int>(mode.height);
    if (!(style & Style::Fullscreen))
    {
        RECT rectangle = {0, 0, width, height};
        AdjustWindowRect(&rectangle, windowStyle, FALSE);
        width = rectangle.right - rectangle.left;
        height = rectangle.bottom - rectangle.top;
    }

    createdStyle = windowStyle;

    // The messages sent during this call are not translated: handle is still null.
    HWND created = CreateWindowExW(0, className, title.toWideString().c_str(), windowStyle, left, top, width,
                                   height, NULL, NULL, GetModuleHandleW(NULL), this);
    if (!created)
    {
        writeWin32Error("Failed to create the window: ", GetLastError());
    }
    else
    {
        handle = created;

        // The system may have clamped the size at creation (WM_GETMINMAXINFO was
        // not ours to answer yet); this time the real style decides.
        setSize(Vector2<unsigned int>(mode.width, mode.height));
        refreshClientArea();

        // Only with a window to restore it when destroyed may the display change.
        if (style & Style::Fullscreen)
            switchToFullscreen(mode);
    }
}

WindowImplWin32::~WindowImplWin32()
{
    if (!ownsHandle)
    {
        // The application may have destroyed its window already; its last
        // message took the subclass with it.
        // The clip rectangle and the raw mouse are the process's, not the
        // window's; and the window's drops go back to its application.
        if (IsWindow(handle))
            releaseDesktop();
        if (subclassedProcedure && IsWindow(handle))
        {
            const auto id = reinterpret_cast<UINT_PTR>(this);
            if (GetWindowLongPtrW(handle, GWLP_WNDPROC) == subclassedProcedure)
            {
                RemoveWindowSubclass(handle, &WindowImplWin32::subclassOnEvent, id);
            }
            else
            {
                // NOTE: someone has subclassed the window over the chain the raw
                // way. Leaving the chain would put back the procedure below it
                // (Wine does so without looking), dropping theirs, and their later
                // undo would reinstall a dispatcher with no chain. Our entry stays
                // instead, as a forwarder that knows no object, until the window
                // is destroyed.
                SetWindowSubclass(handle, &WindowImplWin32::subclassOnEvent, id, 0);
            }
        }
        if (icon)
            DestroyIcon(icon);
        return;
    }

    // WM_DESTROY, and with it cleanup(), arrives while this object is still
    // whole; the icon goes after the window that shows it.
    if (handle)
        modalLoop->destroyWindow(handle);
    windowLookup::changed();
    if (icon)
        DestroyIcon(icon);

    Lock lock(windowCountMutex);
    --windowCount;
    if (windowCount == 0)
        UnregisterClassW(className, GetModuleHandleW(NULL));
}

WindowHandle WindowImplWin32::getSystemHandle() const
{
    return handle;
}

Vector2<int> WindowImplWin32::getPosition() const
{
    RECT rectangle = {};
    GetWindowRect(handle, &rectangle);
    return Vector2<int>(rectangle.left, rectangle.top);
}

void WindowImplWin32::setPosition(const Vector2<int>& position)
{
    SetWindowPos(handle, NULL, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

Vector2<unsigned int> WindowImplWin32::getSize() const
{
    RECT rectangle = {};
    GetClientRect(handle, &rectangle);
    return Vector2<unsigned int>(static_cast<unsigned int>(rectangle.right - rectangle.left),
                                 static_cast<unsigned int>(rectangle.bottom - rectangle.top));
}

void WindowImplWin32::setSize(const Vector2<unsigned int>& size)
{
    RECT rectangle = {0, 0, static_cast<LONG>(size.x), static_cast<LONG>(size.y)};
    AdjustWindowRect(&rectangle, static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE)), FALSE);
    SetWindowPos(handle, NULL, 0, 0, rectangle.right - rectangle.left, rectangle.bottom - rectangle.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void WindowImplWin32::setTitle(const String& title)
{
    SetWindowTextW(handle, title.toWideString().c_str());
}

void WindowImplWin32::setIcon(unsigned int width, unsigned int height, const unsigned char* pixels)
{
    HICON newIcon = NULL;
    if (pixels && width > 0 && height > 0)
    {
        // The system wants BGRA.
        const std::size_t count = static_cast<std::size_t>(width) * height;
        std::vector<unsigned char> bgra(pixels, pixels + count * 4);
        for (std::size_t i = 0; i < count; ++i)
        {
            bgra[i * 4 + 0] = pixels[i * 4 + 2];
            bgra[i * 4 + 2] = pixels[i * 4 + 0];
        }
        newIcon = CreateIcon(GetModuleHandleW(NULL), static_cast<int>(width), static_cast<int>(height), 1, 32,
                             NULL, bgra.data());
    }

    if (!newIcon)
        err() << "Failed to set the window's icon" << std::endl;

    // The window is told before the old icon goes, so it never holds a destroyed one.
    SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(newIcon));
    SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(newIcon));
    if (icon)
        DestroyIcon(icon);
    icon = newIcon;
}

void WindowImplWin32::setVisible(bool visible)
{
    ShowWindow(handle, visible ? SW_SHOW : SW_HIDE);
}

void WindowImplWin32::setKeyRepeatEnabled(bool enabled)
{
    keyRepeatEnabled = enabled;
}

void WindowImplWin32::requestFocus()
{
    // Windows lets a thread take the foreground only from itself; from anywhere
    // else, ask for attention instead of stealing the focus.
    const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), NULL);
    if (GetWindowThreadProcessId(handle, NULL) == foregroundThread)
    {
        SetForegroundWindow(handle);
    }
    else
    {
        FLASHWINFO info = {};
        info.cbSize = sizeof(info);
        info.hwnd = handle;
        info.dwFlags = FLASHW_TRAY;
        info.uCount = 3;
        info.dwTimeout = 0;
        FlashWindowEx(&info);
    }
}

bool WindowImplWin32::hasFocus() const
{
    return handle != NULL && GetForegroundWindow() == handle;
}

void WindowImplWin32::setLiveResize(bool enabled)
{
    liveResize = enabled;
}

void WindowImplWin32::registerWindowClass()
{
    WNDCLASSW windowClass = {};
    windowClass.style = 0;
    windowClass.lpfnWndProc = &WindowImplWin32::globalOnEvent;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

void WindowImplWin32::switchToFullscreen(const VideoMode& mode)
{
    DEVMODEW devMode = {};
    devMode.dmSize = sizeof(devMode);
    devMode.dmPelsWidth = mode.width;
    devMode.dmPelsHeight = mode.height;
    devMode.dmBitsPerPel = mode.bitsPerPixel;
    devMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;

    if (ChangeDisplaySettingsW(&devMode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
    {
        err() << "Failed to change display mode for fullscreen" << std::endl;
        return;
    }

    SetWindowLongW(handle, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
    SetWindowLongW(handle, GWL_EXSTYLE, WS_EX_APPWINDOW);
    SetWindowPos(handle, HWND_TOP, 0, 0, static_cast<int>(mode.width), static_cast<int>(mode.height),
                 SWP_FRAMECHANGED);
    ShowWindow(handle, SW_SHOW);

    fullscreenWindow = this;
}

bool WindowImplWin32::fullscreenWindowIsThis() const
{
    return fullscreenWindow == this;
}

void WindowImplWin32::leaveDisplayMode()
{
    if (fullscreenWindow == this)
    {
        ChangeDisplaySettingsW(NULL, 0);
        fullscreenWindow = nullptr;
    }
}

void WindowImplWin32::cleanup()
{
    leaveDisplayMode();

    setMouseCursorVisible(true);
    releaseDesktop();
    setTracking(false);

    // Only our own capture: another window of the thread may hold it.
    if (GetCapture() == handle)
        ReleaseCapture();
    capturing = false;

    if (modalLoop)
        modalLoop->windowDestroyed();
}

void WindowImplWin32::setTracking(bool track)
{
    TRACKMOUSEEVENT tracking = {};
    tracking.cbSize = sizeof(tracking);
    tracking.dwFlags = track ? TME_LEAVE : (TME_CANCEL | TME_LEAVE);
    tracking.hwndTrack = handle;
    tracking.dwHoverTime = HOVER_DEFAULT;
    TrackMouseEvent(&tracking);
}

} // namespace hx::priv
