// The desktop side of WindowImplWin32: cursors, the pointer's grab, raw
// motion, dropped files, the display's scale and fullscreen in place.
#include "system/win32/Win32Error.hpp"
#include "window/win32/CursorImpl.hpp"
#include "window/win32/WindowImplWin32.hpp"

#include "system/FunctionLoader.hpp"

#include <halvex/system/String.hpp>

#include <shellapi.h>

#include <string>
#include <vector>

namespace hx::priv
{

namespace
{

HCURSOR arrowCursor()
{
    // A system cursor is shared, so it is loaded once and never destroyed.
    static const HCURSOR arrow = LoadCursorW(NULL, IDC_ARROW);
    return arrow;
}

// GetDpiForWindow came with Windows 10 (1607); before it, the system DPI of
// the screen is the window's.
UINT dpiOf(HWND window)
{
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time and only once; linking to it directly would keep the program from
    // starting on systems without it.
    static const GetDpiForWindow getDpiForWindow = [] {
        GetDpiForWindow function = nullptr;
        loadFunction(
            function, [](const char* name) { return GetProcAddress(GetModuleHandleW(L"user32.dll"), name); },
            "GetDpiForWindow");
        return function;
    }();
    if (getDpiForWindow && window)
    {
        // A result of 0 means failure and falls through to the device context.
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    }
    HDC screen = GetDC(window);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(window, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

} // namespace

// A hidden pointer wins over a chosen cursor, and a chosen cursor over the arrow. The cursor is
// held weakly, so one that has been destroyed gives way to the arrow.
HCURSOR WindowImplWin32::clientCursor() const
{
    if (!cursorVisible)
        return NULL;
    if (const std::shared_ptr<CursorImpl> cursor = userCursor.lock())
    {
        if (HCURSOR image = cursor->getHandle())
            return image;
    }
    return arrowCursor();
}

// An adopted window answers false until the pointer is hidden or a live cursor is chosen.
bool WindowImplWin32::holdsClientCursor() const
{
    return ownsHandle || !cursorVisible || !userCursor.expired();
}

void WindowImplWin32::setMouseCursorVisible(bool visible)
{
    cursorVisible = visible;
    // Applied at once, so that the change shows without waiting for the mouse to move.
    SetCursor(clientCursor());
}

void WindowImplWin32::setMouseCursor(const std::shared_ptr<CursorImpl>& cursor)
{
    userCursor = cursor;
    SetCursor(clientCursor());
}

// Stores the wish only; whether the pointer is really confined is decided in updateGrab and held
// in clipping.
void WindowImplWin32::setMouseCursorGrabbed(bool grabbed)
{
    cursorGrabbed = grabbed;
    updateGrab();
}

void WindowImplWin32::updateGrab()
{
    // Asked on every move and focus change: nothing to ask the system then.
    if (!cursorGrabbed && !clipping)
        return;
    // A clip rectangle is the whole desktop's: held only while this window's
    // top-level window is the one the user works in.
    const bool focused = handle && GetForegroundWindow() == GetAncestor(handle, GA_ROOT) &&
                         (ownsHandle || GetFocus() == handle);
    // Runs again even when already clipping, so the rectangle follows a window that moved or
    // changed size.
    if (cursorGrabbed && focused)
    {
        RECT area = {};
        GetClientRect(handle, &area);
        // The client rectangle starts at (0, 0) of the window, while ClipCursor expects screen
        // coordinates.
        MapWindowPoints(handle, NULL, reinterpret_cast<POINT*>(&area), 2);
        ClipCursor(&area);
        clipping = true;
    }
    else if (clipping)
    {
        // Reached only if this window set the clip, so a rectangle set by another is left alone.
        // cursorGrabbed is kept, and the grab returns with the focus.
        ClipCursor(NULL);
        clipping = false;
    }
}

// Registers the mouse for raw input with this window as the target, or takes that registration
// back. It belongs to the process, not to the window.
void WindowImplWin32::setRawMouseMotionEnabled(bool enabled)
{
    if (!handle || enabled == rawMouseMotion)
        return;

    RAWINPUTDEVICE device = {};
    device.usUsagePage = 0x01; // generic desktop
    device.usUsage = 0x02;     // mouse
    if (enabled)
    {
        device.hwndTarget = handle;
    }
    else
    {
        // Another window may have taken the process's mouse since.
        RAWINPUTDEVICE registered[8] = {};
        UINT count = 8;
        bool ours = false;
        const UINT found = GetRegisteredRawInputDevices(registered, &count, sizeof(RAWINPUTDEVICE));
        for (UINT i = 0; found != static_cast<UINT>(-1) && i < found; ++i)
            ours = ours || (registered[i].usUsagePage == 0x01 && registered[i].usUsage == 0x02 &&
                            registered[i].hwndTarget == handle);
        // Cleared before the removal is tried, so the window ignores raw input even if that fails.
        rawMouseMotion = false;
        if (!ours)
            return;
        // Removal requires a null target window; Windows rejects the call otherwise.
        device.dwFlags = RIDEV_REMOVE;
        device.hwndTarget = NULL;
    }

    if (!RegisterRawInputDevices(&device, 1, sizeof(device)))
    {
        writeWin32Error(enabled ? "Failed to enable raw mouse motion: "
                                : "Failed to disable raw mouse motion: ",
                        GetLastError());
        return;
    }
    rawMouseMotion = enabled;
    // Forgets the last absolute position, so the first report after enabling sets a starting point
    // instead of causing a jump.
    rawAbsoluteValid = false;
}

void WindowImplWin32::setFileDropAccepted(bool accepted)
{
    // Unchanged, an adopted window keeps whatever its application chose.
    if (!handle || accepted == fileDropAccepted)
        return;
    DragAcceptFiles(handle, accepted ? TRUE : FALSE);
    fileDropAccepted = accepted;
}

float WindowImplWin32::getContentScale() const
{
    // 96 DPI is a scale of 1, so 144 DPI gives 1.5.
    return static_cast<float>(dpiOf(handle)) / USER_DEFAULT_SCREEN_DPI;
}

// Leaving has two cases: a borderless window gets its saved style and place back, while a window
// that changed the display mode is given a frame for the first time.
void WindowImplWin32::setFullscreen(bool fullscreen)
{
    // An adopted window is arranged by its application.
    if (!handle || !ownsHandle)
        return;

    if (fullscreen)
    {
        if (borderless || fullscreenWindowIsThis())
            return;
        // Saved before anything is altered, since these three values are all that the way back
        // relies on.
        windowedStyle = GetWindowLongW(handle, GWL_STYLE);
        windowedExStyle = GetWindowLongW(handle, GWL_EXSTYLE);
        GetWindowRect(handle, &windowedRect);

        MONITORINFO monitor = {};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& screen = monitor.rcMonitor;
        const LONG frame = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        // Drops the frame and title but keeps the other style bits, then covers the whole monitor,
        // taskbar area included.
        SetWindowLongW(handle, GWL_STYLE, (windowedStyle & ~frame) | static_cast<LONG>(WS_POPUP));
        // SWP_FRAMECHANGED makes Windows apply the new style; without it the old frame could
        // remain.
        SetWindowPos(handle, HWND_TOP, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        borderless = true;
        return;
    }

    if (borderless)
    {
        SetWindowLongW(handle, GWL_STYLE, windowedStyle);
        SetWindowLongW(handle, GWL_EXSTYLE, windowedExStyle);
        SetWindowPos(handle, NULL, windowedRect.left, windowedRect.top,
                     windowedRect.right - windowedRect.left, windowedRect.bottom - windowedRect.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
        borderless = false;
    }
    else if (fullscreenWindowIsThis())
    {
        // From the display mode of Style::Fullscreen back to the desktop's,
        // with the frame the window was made with, centred.
        leaveDisplayMode();
        const Vector2<unsigned int> client = getSize();
        // The client size is grown by the frame. AdjustWindowRect moves left and top below 0, so
        // the outer size is the difference of the edges, not right and bottom alone.
        RECT outer = {0, 0, static_cast<LONG>(client.x), static_cast<LONG>(client.y)};
        AdjustWindowRect(&outer, createdStyle, FALSE);
        const int width = outer.right - outer.left;
        const int height = outer.bottom - outer.top;
        SetWindowLongW(handle, GWL_STYLE, static_cast<LONG>(createdStyle));
        SetWindowLongW(handle, GWL_EXSTYLE, 0);
        SetWindowPos(handle, NULL, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

// Gives back what this window took from the desktop. It needs the handle still set, because both
// setters return early without one.
void WindowImplWin32::releaseDesktop()
{
    if (clipping)
    {
        ClipCursor(NULL);
        clipping = false;
    }
    if (rawMouseMotion)
        setRawMouseMotionEnabled(false);
    if (fileDropAccepted)
        setFileDropAccepted(false);
}

void WindowImplWin32::translateDesktopMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INPUT:
        translateRawInput(lParam);
        break;
    case WM_DROPFILES:
        translateDroppedFiles(wParam);
        break;
    case WM_DPICHANGED:
        translateDpiChange(wParam, lParam);
        break;
    default:
        break;
    }
}

void WindowImplWin32::translateRawInput(LPARAM lParam)
{
    // Input already queued when raw motion was turned off is dropped here.
    if (!rawMouseMotion)
        return;
    RAWINPUT input = {};
    UINT size = sizeof(input);
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                        sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1) ||
        input.header.dwType != RIM_TYPEMOUSE)
        return;

    const RAWMOUSE& mouse = input.data.mouse;
    int deltaX = mouse.lLastX;
    int deltaY = mouse.lLastY;
    if (mouse.usFlags & MOUSE_MOVE_ABSOLUTE)
    {
        // NOTE: pens and remote sessions report where they are, from 0 to
        // 65535 over the (virtual) screen; the motion is the step between two
        // reports, in pixels.
        const bool virtualDesk = (mouse.usFlags & MOUSE_VIRTUAL_DESKTOP) != 0;
        const int width = GetSystemMetrics(virtualDesk ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
        const int height = GetSystemMetrics(virtualDesk ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
        // On a screen 1920 wide, a report of 32768 becomes pixel 960 and a following one of 32836
        // becomes 962, a motion of 2. The product is formed in 64 bits so that a very wide virtual
        // screen cannot overflow it.
        const POINT position = {static_cast<LONG>(static_cast<long long>(mouse.lLastX) * width / 65535),
                                static_cast<LONG>(static_cast<long long>(mouse.lLastY) * height / 65535)};
        // The first report has no predecessor, so it counts as no motion.
        deltaX = rawAbsoluteValid ? position.x - rawAbsolute.x : 0;
        deltaY = rawAbsoluteValid ? position.y - rawAbsolute.y : 0;
        rawAbsolute = position;
        rawAbsoluteValid = true;
    }
    // Reports without motion, such as button presses, are not passed on.
    if (deltaX != 0 || deltaY != 0)
        inputMouseMovedRaw(deltaX, deltaY);
}

void WindowImplWin32::translateDroppedFiles(WPARAM wParam)
{
    if (!fileDropAccepted)
        return;
    auto drop = reinterpret_cast<HDROP>(wParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, NULL, 0);
    std::vector<String> files;
    files.reserve(count);
    for (UINT i = 0; i < count; ++i)
    {
        // The length leaves out the terminating null, which the call below writes too; hence the
        // extra character, cut off again afterwards.
        const UINT length = DragQueryFileW(drop, i, NULL, 0);
        std::wstring name(length + 1, L'\0');
        DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(length);
        files.emplace_back(name);
    }
    // The point is in client coordinates and has to be read before DragFinish frees the drop.
    POINT point = {};
    DragQueryPoint(drop, &point);
    // The drop is the receiver's to release.
    DragFinish(drop);
    inputFilesDropped(std::move(files), point.x, point.y);
}

void WindowImplWin32::translateDpiChange(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the new horizontal DPI: 192 gives a scale of 2. An adopted window is told
    // of it as well.
    inputContentScale(static_cast<float>(LOWORD(wParam)) / USER_DEFAULT_SCREEN_DPI);
    // The system suggests a rectangle that keeps the window's physical size on
    // the new screen; an adopted window is its own procedure's to place.
    if (ownsHandle && lParam)
    {
        const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(handle, NULL, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace hx::priv
