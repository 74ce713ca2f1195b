#include "window/win32/WindowImplWin32.hpp"

#include "window/win32/DpiAwareness.hpp"
#include "window/win32/Win32Error.hpp"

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

// NOTE: GetWindowLongPtrW costs about a third of a bare SendMessageW under
// Wine, so the window procedure of created windows remembers, per thread, the
// object it last found for a window. Any object starting or ceasing to answer
// for a native window bumps the generation, which retires every remembered
// pair; a dying native window retires its own, since its handle value may come
// back. Adopted windows carry their object in their subclass entry instead.
std::atomic<unsigned int> attachmentGeneration{0};

void attachmentsChanged()
{
    ++attachmentGeneration;
}

// The remembered pair lives in two native thread slots: this toolchain
// emulates thread_local with a lock and several calls on every access, which
// cost as much as the rest of a message's translation. One slot holds the
// object, the other the generation beside the handle's low 32 bits, the only
// significant ones (which is what lets 32-bit and 64-bit programs share
// window handles). The slots are never freed: windows may still die during
// static destruction.
class LookupSlots
{
public:
    LookupSlots() : key(TlsAlloc()), window(TlsAlloc()) {}

    LookupSlots(const LookupSlots&) = delete;
    LookupSlots& operator=(const LookupSlots&) = delete;

    WindowImplWin32* find(HWND handle, unsigned int generation) const
    {
        if (!usable() || TlsGetValue(key) != keyOf(handle, generation))
            return nullptr;
        return static_cast<WindowImplWin32*>(TlsGetValue(window));
    }

    void remember(HWND handle, WindowImplWin32* object, unsigned int generation) const
    {
        if (!usable())
            return;
        TlsSetValue(key, keyOf(handle, generation));
        TlsSetValue(window, object);
    }

    // Called as the window dies, while its handle value is still its own.
    void forget(HWND handle) const
    {
        if (!usable())
            return;
        const auto remembered = reinterpret_cast<std::uintptr_t>(TlsGetValue(key));
        if ((remembered & 0xFFFFFFFFu) == (reinterpret_cast<std::uintptr_t>(handle) & 0xFFFFFFFFu))
            remember(NULL, nullptr, 0);
    }

private:
    static void* keyOf(HWND handle, unsigned int generation)
    {
        return reinterpret_cast<void*>((static_cast<std::uintptr_t>(generation) << 32) |
                                       (reinterpret_cast<std::uintptr_t>(handle) & 0xFFFFFFFFu));
    }

    bool usable() const { return key != TLS_OUT_OF_INDEXES && window != TLS_OUT_OF_INDEXES; }

    DWORD key;
    DWORD window;
};

// Made on first use, so that windows made during static initialisation find it.
const LookupSlots& lookupSlots()
{
    static const LookupSlots* const slots = new LookupSlots;
    return *slots;
}

WindowImplWin32* attachedWindow(HWND handle)
{
    const unsigned int generation = attachmentGeneration.load();
    const LookupSlots& slots = lookupSlots();
    if (auto* window = slots.find(handle, generation))
        return window;

    auto* window = reinterpret_cast<WindowImplWin32*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (window)
        slots.remember(handle, window, generation);
    return window;
}

void forgetLookup(HWND handle)
{
    lookupSlots().forget(handle);
}

bool isKeyDown(int virtualKey)
{
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool isModifierKey(WPARAM virtualKey)
{
    switch (virtualKey)
    {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

int lowWordX(LPARAM lParam)
{
    return static_cast<short>(LOWORD(lParam));
}

int highWordY(LPARAM lParam)
{
    return static_cast<short>(HIWORD(lParam));
}

} // namespace

WindowImplWin32::WindowImplWin32(WindowHandle adoptedHandle)
    : handle(adoptedHandle), subclassedProcedure(0), cursor(NULL), icon(NULL), keyRepeatEnabled(true),
      lastSize(0, 0), resizing(false), highSurrogate(0), mouseInside(false), clientArea(), capturing(false),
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
    : handle(NULL), subclassedProcedure(0), cursor(NULL), icon(NULL), keyRepeatEnabled(true),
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

    // The messages sent during this call are not translated: handle is still null.
    HWND created = CreateWindowExW(0, className, title.toWideString().c_str(), windowStyle, left, top, width,
                                   height, NULL, NULL, GetModuleHandleW(NULL), this);
    if (!created)
    {
        const DWORD error = GetLastError();
        err() << "Failed to create the window: " << getErrorString(error).toAnsiString() << std::endl;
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
    attachmentsChanged();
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

void WindowImplWin32::setMouseCursorVisible(bool visible)
{
    cursor = visible ? LoadCursorW(NULL, IDC_ARROW) : NULL;
    SetCursor(cursor);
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

void WindowImplWin32::processEvents()
{
    if (!ownsHandle)
        return;

    // On the dispatch fiber, from which a modal loop entered by one of the
    // messages hands control back.
    ModalLoop::dispatch(&WindowImplWin32::pumpMessages);
}

void WindowImplWin32::pumpMessages()
{
    // NOTE: another thread can post faster than this one dispatches, so a pump
    // that waits for an empty queue may never end; the rest of a flood waits in
    // the system's queue, in order, for the next pump, and the caller gets the
    // events taken so far. Under Wine a dispatch takes 90 to 170 us.
    const unsigned int maximumMessages = 1024;
    const Time budget = milliseconds(100);
    Clock clock;
    MSG message;
    for (unsigned int taken = 0; taken < maximumMessages && PeekMessageW(&message, NULL, 0, 0, PM_REMOVE);
         ++taken)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (clock.getElapsedTime() >= budget)
            break;
    }
}

bool WindowImplWin32::pumpsMessages() const
{
    return ownsHandle;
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

void WindowImplWin32::cleanup()
{
    if (fullscreenWindow == this)
    {
        ChangeDisplaySettingsW(NULL, 0);
        fullscreenWindow = nullptr;
    }

    setMouseCursorVisible(true);
    setTracking(false);

    // Only our own capture: another window of the thread may hold it.
    if (GetCapture() == handle)
        ReleaseCapture();
    capturing = false;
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

WindowImplWin32::Modifiers WindowImplWin32::currentModifiers()
{
    const DWORD reuseFor = 16;
    const DWORD now = GetTickCount();
    if (!modifierSample.valid || now - modifierSample.takenAt >= reuseFor)
    {
        Modifiers& modifiers = modifierSample.modifiers;
        modifiers.alt = isKeyDown(VK_MENU);
        modifiers.control = isKeyDown(VK_CONTROL);
        modifiers.shift = isKeyDown(VK_SHIFT);
        modifiers.win = isKeyDown(VK_LWIN) || isKeyDown(VK_RWIN);
        modifierSample.takenAt = now;
        modifierSample.valid = true;
    }
    return modifierSample.modifiers;
}

void WindowImplWin32::pushKeyEvent(Event::EventType type, WPARAM wParam, LPARAM lParam)
{
    Event event{};
    event.type = type;
    event.key.code = virtualKeyCodeToHX(wParam, lParam);
    if (isModifierKey(wParam))
        modifierSample.valid = false;
    const Modifiers modifiers = currentModifiers();
    event.key.alt = modifiers.alt;
    event.key.control = modifiers.control;
    event.key.shift = modifiers.shift;
    event.key.win = modifiers.win;
    pushEvent(event);
}

void WindowImplWin32::pushResizedIfChanged()
{
    const Vector2<unsigned int> size = getSize();
    if (size.x == lastSize.x && size.y == lastSize.y)
        return;

    lastSize = size;
    Event event{};
    event.type = Event::Resized;
    event.size.width = size.x;
    event.size.height = size.y;
    pushEvent(event);
}

void WindowImplWin32::refreshClientArea()
{
    GetClientRect(handle, &clientArea);
}

void WindowImplWin32::processEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!handle)
        return;

    switch (message)
    {
    case WM_DESTROY:
        cleanup();
        if (modalLoop)
            modalLoop->windowDestroyed();
        break;

    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT)
            SetCursor(cursor);
        break;

    case WM_CLOSE:
    {
        Event event{};
        event.type = Event::Closed;
        pushEvent(event);
        break;
    }

    case WM_WINDOWPOSCHANGED:
        // Every change of the client area passes through here, also for a
        // window whose own procedure never asks for WM_SIZE.
        refreshClientArea();
        break;

    case WM_SIZE:
        // A drag reports once, at its end, unless asked for every step; a
        // minimised window keeps its size.
        if (wParam != SIZE_MINIMIZED && (!resizing || liveResize))
            pushResizedIfChanged();
        break;

    case WM_ENTERSIZEMOVE:
        resizing = true;
        if (modalLoop)
            modalLoop->entered(handle, false);
        break;

    case WM_EXITSIZEMOVE:
        resizing = false;
        if (modalLoop)
            modalLoop->exited(handle);
        pushResizedIfChanged();
        break;

    case WM_ENTERMENULOOP:
        if (modalLoop)
            modalLoop->entered(handle, true);
        break;

    case WM_EXITMENULOOP:
        if (modalLoop)
            modalLoop->exited(handle);
        break;

    case WM_TIMER:
        if (modalLoop)
            modalLoop->timerFired(wParam);
        break;

    case WM_GETMINMAXINFO:
        // Let the window grow past the desktop's size.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize.x = 50000;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize.y = 50000;
        break;

    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    {
        // Whatever was pressed or released meanwhile went to another window.
        modifierSample.valid = false;
        Event event{};
        event.type = message == WM_SETFOCUS ? Event::GainedFocus : Event::LostFocus;
        pushEvent(event);
        break;
    }

    case WM_CHAR:
    {
        if (!keyRepeatEnabled && (HIWORD(lParam) & KF_REPEAT))
            break;

        const auto unit = static_cast<std::uint16_t>(wParam);
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            highSurrogate = unit;
            break;
        }

        Event event{};
        event.type = Event::TextEntered;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
        {
            // A low surrogate without its high half encodes nothing and is
            // dropped, as every conversion of the library drops such units.
            const std::uint16_t high = highSurrogate;
            highSurrogate = 0;
            if (high == 0)
                break;
            event.text.codePoint =
                (static_cast<unsigned int>(high) - 0xD800) * 0x400 + (unit - 0xDC00) + 0x10000;
        }
        else
        {
            event.text.codePoint = unit;
        }
        pushEvent(event);
        break;
    }

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (keyRepeatEnabled || !(HIWORD(lParam) & KF_REPEAT))
            pushKeyEvent(Event::KeyPressed, wParam, lParam);
        break;

    case WM_KEYUP:
    case WM_SYSKEYUP:
        pushKeyEvent(Event::KeyReleased, wParam, lParam);
        break;

    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    {
        // Wheel messages carry screen coordinates.
        POINT position = {lowWordX(lParam), highWordY(lParam)};
        ScreenToClient(handle, &position);
        const short delta = static_cast<short>(HIWORD(wParam));

        Event event{};
        if (message == WM_MOUSEWHEEL)
        {
            event.type = Event::MouseWheelMoved;
            event.mouseWheel.delta = delta / 120;
            event.mouseWheel.x = position.x;
            event.mouseWheel.y = position.y;
            pushEvent(event);
        }

        event.type = Event::MouseWheelScrolled;
        event.mouseWheelScroll.wheel =
            message == WM_MOUSEWHEEL ? Mouse::VerticalWheel : Mouse::HorizontalWheel;
        // Tilting to the right reports a positive delta; ours grows to the left.
        event.mouseWheelScroll.delta =
            message == WM_MOUSEWHEEL ? static_cast<float>(delta / 120.0) : static_cast<float>(-delta / 120.0);
        event.mouseWheelScroll.x = position.x;
        event.mouseWheelScroll.y = position.y;
        pushEvent(event);
        break;
    }

    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    {
        Event event{};
        const bool pressed = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                             message == WM_MBUTTONDOWN || message == WM_XBUTTONDOWN;
        event.type = pressed ? Event::MouseButtonPressed : Event::MouseButtonReleased;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            event.mouseButton.button = Mouse::Left;
        else if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
            event.mouseButton.button = Mouse::Right;
        else if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP)
            event.mouseButton.button = Mouse::Middle;
        else
            event.mouseButton.button = HIWORD(wParam) == XBUTTON1 ? Mouse::XButton1 : Mouse::XButton2;
        event.mouseButton.x = lowWordX(lParam);
        event.mouseButton.y = highWordY(lParam);
        pushEvent(event);
        break;
    }

    case WM_MOUSEMOVE:
    {
        const int x = lowWordX(lParam);
        const int y = highWordY(lParam);

        const RECT& area = clientArea;

        // Keep the motion coming while a button that went down here is held.
        // NOTE: whether we hold the capture is followed through
        // WM_CAPTURECHANGED rather than asked of GetCapture on every move,
        // which costs a server round trip under Wine.
        const WPARAM anyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2;
        if (wParam & anyButton)
        {
            if (!capturing)
            {
                SetCapture(handle);
                capturing = true;
            }
        }
        else if (capturing)
        {
            ReleaseCapture();
            capturing = false;
        }

        // The right and bottom edges count as inside.
        const bool outside = x < area.left || x > area.right || y < area.top || y > area.bottom;
        if (outside && mouseInside)
        {
            mouseInside = false;
            setTracking(false);
            Event event{};
            event.type = Event::MouseLeft;
            pushEvent(event);
        }
        else if (!outside && !mouseInside)
        {
            mouseInside = true;
            setTracking(true);
            Event event{};
            event.type = Event::MouseEntered;
            pushEvent(event);
        }

        Event event{};
        event.type = Event::MouseMoved;
        event.mouseMove.x = x;
        event.mouseMove.y = y;
        pushEvent(event);
        break;
    }

    case WM_CAPTURECHANGED:
        // lParam is the window that now has the capture, if any.
        capturing = reinterpret_cast<HWND>(lParam) == handle;
        break;

    case WM_MOUSELEAVE:
        if (mouseInside)
        {
            mouseInside = false;
            Event event{};
            event.type = Event::MouseLeft;
            pushEvent(event);
        }
        break;

    default:
        break;
    }
}

Keyboard::Key WindowImplWin32::virtualKeyCodeToHX(WPARAM key, LPARAM flags)
{
    if (key >= 'A' && key <= 'Z')
        return static_cast<Keyboard::Key>(Keyboard::A + static_cast<int>(key - 'A'));
    if (key >= '0' && key <= '9')
        return static_cast<Keyboard::Key>(Keyboard::Digit0 + static_cast<int>(key - '0'));
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return static_cast<Keyboard::Key>(Keyboard::Numpad0 + static_cast<int>(key - VK_NUMPAD0));
    if (key >= VK_F1 && key <= VK_F15)
        return static_cast<Keyboard::Key>(Keyboard::F1 + static_cast<int>(key - VK_F1));

    const bool extended = (HIWORD(flags) & KF_EXTENDED) != 0;
    switch (key)
    {
    case VK_SHIFT:
    {
        // Both Shift keys share one virtual-key code and neither is extended;
        // only the scan code tells them apart.
        static const UINT lShift = MapVirtualKeyW(VK_LSHIFT, MAPVK_VK_TO_VSC);
        const UINT scanCode = static_cast<UINT>((flags >> 16) & 0xFF);
        return scanCode == lShift ? Keyboard::LeftShift : Keyboard::RightShift;
    }
    case VK_MENU:
        return extended ? Keyboard::RightAlt : Keyboard::LeftAlt;
    case VK_CONTROL:
        return extended ? Keyboard::RightControl : Keyboard::LeftControl;
    case VK_LWIN:
        return Keyboard::LeftWin;
    case VK_RWIN:
        return Keyboard::RightWin;
    case VK_APPS:
        return Keyboard::Apps;
    case VK_ESCAPE:
        return Keyboard::Escape;
    case VK_OEM_4:
        return Keyboard::LeftBracket;
    case VK_OEM_6:
        return Keyboard::RightBracket;
    case VK_OEM_1:
        return Keyboard::Semicolon;
    case VK_OEM_COMMA:
        return Keyboard::Comma;
    case VK_OEM_PERIOD:
        return Keyboard::Period;
    case VK_OEM_7:
        return Keyboard::Apostrophe;
    case VK_OEM_2:
        return Keyboard::Slash;
    case VK_OEM_5:
        return Keyboard::Backslash;
    case VK_OEM_3:
        return Keyboard::Grave;
    case VK_OEM_PLUS:
        return Keyboard::Equals;
    case VK_OEM_MINUS:
        return Keyboard::Minus;
    case VK_SPACE:
        return Keyboard::Space;
    case VK_RETURN:
        return Keyboard::Enter;
    case VK_BACK:
        return Keyboard::Backspace;
    case VK_TAB:
        return Keyboard::Tab;
    case VK_PRIOR:
        return Keyboard::PageUp;
    case VK_NEXT:
        return Keyboard::PageDown;
    case VK_END:
        return Keyboard::End;
    case VK_HOME:
        return Keyboard::Home;
    case VK_INSERT:
        return Keyboard::Insert;
    case VK_DELETE:
        return Keyboard::Delete;
    case VK_ADD:
        return Keyboard::NumpadAdd;
    case VK_SUBTRACT:
        return Keyboard::NumpadSubtract;
    case VK_MULTIPLY:
        return Keyboard::NumpadMultiply;
    case VK_DIVIDE:
        return Keyboard::NumpadDivide;
    case VK_LEFT:
        return Keyboard::Left;
    case VK_RIGHT:
        return Keyboard::Right;
    case VK_UP:
        return Keyboard::Up;
    case VK_DOWN:
        return Keyboard::Down;
    case VK_PAUSE:
        return Keyboard::Pause;
    default:
        return Keyboard::Unknown;
    }
}

LRESULT CALLBACK WindowImplWin32::globalOnEvent(HWND windowHandle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The thread's last error belongs to whoever sent the message; the system
    // calls of the translation (the slot reads among them) set their own.
    const DWORD sendersError = GetLastError();

    if (message == WM_CREATE)
    {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(windowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        attachmentsChanged();
    }

    auto* window = windowHandle ? attachedWindow(windowHandle) : nullptr;
    if (message == WM_NCDESTROY)
        forgetLookup(windowHandle);
    if (window)
        window->processEvent(message, wParam, lParam);
    SetLastError(sendersError);

    // Closing is the application's decision, announced by the Closed event.
    if (message == WM_CLOSE)
        return 0;

    // Alt alone would hand the keyboard to the system menu; Alt+Space is the
    // request for it. The low four bits of the command are the system's own.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam != VK_SPACE)
        return 0;

    // A modal loop running after the default handling was running before it,
    // since a loop runs inside the default handling of the message that starts
    // it. Asked before, while the object is still in the processor's cache.
    const bool inModalLoop = window && window->modalLoop && window->modalLoop->isRunning();
    const unsigned int generation = attachmentGeneration.load();
    const LRESULT result = DefWindowProcW(windowHandle, message, wParam, lParam);

    // The default handling may have run a modal loop in which anything, the
    // window's destruction included, could happen: the object is asked for
    // again only if some object came or went meanwhile, which is rare.
    if (inModalLoop &&
        (attachmentGeneration.load() == generation || attachedWindow(windowHandle) == window) &&
        window->modalLoop->isRunning())
        window->modalLoop->messageHandled(message, window->hasPendingEvents());
    return result;
}

// An adopted window sees every message translated first, then handled by the
// rest of its chain and its own procedure, whose result is returned.
LRESULT CALLBACK WindowImplWin32::subclassOnEvent(HWND windowHandle, UINT message, WPARAM wParam,
                                                  LPARAM lParam, UINT_PTR id, DWORD_PTR object)
{
    // A null object is the forwarder a released adopter left behind.
    if (auto* window = reinterpret_cast<WindowImplWin32*>(object))
    {
        const DWORD sendersError = GetLastError();
        window->processEvent(message, wParam, lParam);
        if (message == WM_NCDESTROY)
            window->subclassedProcedure = 0;
        SetLastError(sendersError);
    }

    // The chain's entries must leave with the window.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(windowHandle, &WindowImplWin32::subclassOnEvent, id);
    return DefSubclassProc(windowHandle, message, wParam, lParam);
}

} // namespace hx::priv
