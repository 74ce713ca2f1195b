// The message side of WindowImplWin32: the pump, the two window procedures and
// the translation of each message into the input calls of the base.
#include "window/win32/KeyMap.hpp"
#include "window/win32/WindowImplWin32.hpp"
#include "window/win32/WindowLookup.hpp"

#include "system/Utf16.hpp"

#include <halvex/system/Clock.hpp>

#include <commctrl.h>

#include <cstddef>
#include <cstdint>

namespace hx::priv
{

namespace
{

// As of the message being handled: GetKeyState follows the thread's input
// queue, so a thread that handles a key late still sees the modifiers that
// went with it.
bool isKeyDown(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

int lowWordX(LPARAM lParam)
{
    return static_cast<short>(LOWORD(lParam));
}

int highWordY(LPARAM lParam)
{
    return static_cast<short>(HIWORD(lParam));
}

Mouse::Button buttonOf(UINT message, WPARAM wParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return Mouse::Left;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return Mouse::Right;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return Mouse::Middle;
    default:
        return HIWORD(wParam) == XBUTTON1 ? Mouse::XButton1 : Mouse::XButton2;
    }
}

bool isButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

} // namespace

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
    // events taken so far. The budget is checked before each dispatch, so a
    // pump lasts at most the budget plus one dispatch (90 to 170 us under Wine,
    // more on a loaded machine).
    const unsigned int maximumMessages = 1024;
    const Time budget = milliseconds(10);
    Clock clock;
    MSG message;
    for (unsigned int taken = 0; taken < maximumMessages && clock.getElapsedTime() < budget &&
                                 PeekMessageW(&message, NULL, 0, 0, PM_REMOVE);
         ++taken)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool WindowImplWin32::pumpsMessages() const
{
    return ownsHandle;
}

WindowImplWin32::Modifiers WindowImplWin32::currentModifiers()
{
    if (!modifierSample.valid)
    {
        Modifiers& modifiers = modifierSample.modifiers;
        modifiers.alt = isKeyDown(VK_MENU);
        modifiers.control = isKeyDown(VK_CONTROL);
        modifiers.shift = isKeyDown(VK_SHIFT);
        modifiers.win = isKeyDown(VK_LWIN) || isKeyDown(VK_RWIN);
        modifierSample.valid = true;
    }
    return modifierSample.modifiers;
}

void WindowImplWin32::reportSizeIfChanged()
{
    const Vector2<unsigned int> size = getSize();
    if (size.x == lastSize.x && size.y == lastSize.y)
        return;

    lastSize = size;
    inputResized(size.x, size.y);
}

void WindowImplWin32::refreshClientArea()
{
    GetClientRect(handle, &clientArea);
}

void WindowImplWin32::translateKey(bool pressed, WPARAM wParam, LPARAM lParam)
{
    if (pressed && !keyRepeatEnabled && (HIWORD(lParam) & KF_REPEAT))
        return;

    // A modifier's own message tells that the sample is stale.
    if (isModifierKey(wParam))
        modifierSample.valid = false;
    const Modifiers modifiers = currentModifiers();
    const Event::KeyEvent key{virtualKeyCodeToHX(wParam, lParam), modifiers.alt, modifiers.control,
                              modifiers.shift, modifiers.win};
    const std::size_t virtualKey = wParam & 0xFF;
    keysDown[virtualKey] = pressed;
    if (pressed)
        keyOfDown[virtualKey] = key.code;
    inputKey(pressed, key);
}

void WindowImplWin32::releaseKeysTakenByMenu()
{
    // NOTE: a menu's loop takes the key messages while it runs: the releases
    // of the keys that opened it (Alt, Space, F10) never come here. Each key
    // reported down that the input state now has up is released here instead.
    if (keysDown.none())
        return;
    modifierSample.valid = false;
    const Modifiers modifiers = currentModifiers();
    for (std::size_t virtualKey = 0; virtualKey < keysDown.size(); ++virtualKey)
    {
        if (!keysDown[virtualKey] || isKeyDown(static_cast<int>(virtualKey)))
            continue;
        keysDown[virtualKey] = false;
        inputKey(false, Event::KeyEvent{keyOfDown[virtualKey], modifiers.alt, modifiers.control,
                                        modifiers.shift, modifiers.win});
    }
}

void WindowImplWin32::translateCharacter(WPARAM wParam, LPARAM lParam)
{
    if (!keyRepeatEnabled && (HIWORD(lParam) & KF_REPEAT))
        return;

    // A character beyond the Basic Multilingual Plane comes as two messages, a
    // high surrogate and then a low one. A high surrogate waits for its low
    // half, and a later high one takes its place; a low surrogate with no high
    // one waiting is dropped.
    const auto unit = static_cast<std::uint16_t>(wParam);
    if (utf16::isHighSurrogate(unit))
    {
        highSurrogate = unit;
        return;
    }
    if (!utf16::isLowSurrogate(unit))
    {
        inputText(unit);
        return;
    }
    const std::uint16_t high = highSurrogate;
    highSurrogate = 0;
    if (high != 0)
        inputText(utf16::decodePair(high, unit));
}

void WindowImplWin32::translateWheel(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Wheel messages carry screen coordinates.
    POINT position = {lowWordX(lParam), highWordY(lParam)};
    ScreenToClient(handle, &position);
    const short delta = static_cast<short>(HIWORD(wParam));

    if (message == WM_MOUSEWHEEL)
        inputWheel(Mouse::VerticalWheel, static_cast<float>(delta / 120.0), position.x, position.y);
    else
        // Tilting to the right reports a positive delta; ours grows to the left.
        inputWheel(Mouse::HorizontalWheel, static_cast<float>(-delta / 120.0), position.x, position.y);
}

void WindowImplWin32::translateButton(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool pressed = isButtonDown(message);
    const Mouse::Button button = buttonOf(message, wParam);
    pointer = {lowWordX(lParam), highWordY(lParam)};

    // Captured from the press on, so that the release comes here even when the
    // pointer leaves at once; let go when the last button is up.
    const unsigned int bit = 1u << button;
    if (pressed)
    {
        buttonsDown |= bit;
        if (!capturing)
        {
            SetCapture(handle);
            capturing = true;
        }
    }
    else
    {
        buttonsDown &= ~bit;
    }
    inputMouseButton(pressed, button, pointer.x, pointer.y);
    if (!pressed && buttonsDown == 0 && capturing)
    {
        ReleaseCapture();
        capturing = false;
    }
}

void WindowImplWin32::captureChanged(HWND newCapture)
{
    capturing = newCapture == handle;
    if (capturing)
        return;

    // The releases of the buttons still down will go to whoever took the
    // capture: reported here, so that every press has its release.
    for (unsigned int button = 0; buttonsDown != 0; ++button)
    {
        const unsigned int bit = 1u << button;
        if (buttonsDown & bit)
        {
            buttonsDown &= ~bit;
            inputMouseButton(false, static_cast<Mouse::Button>(button), pointer.x, pointer.y);
        }
    }
}

void WindowImplWin32::translateMouseMove(WPARAM wParam, LPARAM lParam)
{
    const int x = lowWordX(lParam);
    const int y = highWordY(lParam);
    pointer = {x, y};

    // Keep the motion coming while a button that went down here is held.
    // NOTE: whether we hold the capture is followed through WM_CAPTURECHANGED
    // rather than asked of GetCapture on every move, which costs a server
    // round trip under Wine.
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
    const RECT& area = clientArea;
    const bool outside = x < area.left || x > area.right || y < area.top || y > area.bottom;
    if (outside == mouseInside)
    {
        mouseInside = !outside;
        setTracking(mouseInside);
        inputMouseCrossed(mouseInside);
    }

    inputMouseMoved(x, y);
}

void WindowImplWin32::translateMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!handle)
        return;

    switch (message)
    {
    case WM_DESTROY:
        cleanup();
        break;

    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT)
            SetCursor(clientCursor());
        break;

    case WM_CLOSE:
        inputClosed();
        break;

    case WM_WINDOWPOSCHANGED:
        // Every change of the client area passes through here, also for a
        // window whose own procedure never asks for WM_SIZE.
        refreshClientArea();
        updateGrab();
        break;

    case WM_SIZE:
        // A drag reports once, at its end, unless asked for every step; a
        // minimised window keeps its size.
        if (wParam != SIZE_MINIMIZED && (!resizing || liveResize))
            reportSizeIfChanged();
        break;

    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        translateModalLoop(message);
        break;

    case WM_TIMER:
        if (modalLoop)
            modalLoop->timerFired(wParam);
        break;

    case WM_GETMINMAXINFO:
        // Let the window grow past the desktop's size.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize = {50000, 50000};
        break;

    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Whatever was pressed or released meanwhile went to another window.
        modifierSample.valid = false;
        inputFocus(message == WM_SETFOCUS);
        updateGrab();
        break;

    case WM_CHAR:
        translateCharacter(wParam, lParam);
        break;

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        translateKey(message == WM_KEYDOWN || message == WM_SYSKEYDOWN, wParam, lParam);
        break;

    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        translateWheel(message, wParam, lParam);
        break;

    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        translateButton(message, wParam, lParam);
        break;

    case WM_MOUSEMOVE:
        translateMouseMove(wParam, lParam);
        break;

    case WM_CAPTURECHANGED:
        // lParam is the window that now has the capture, if any.
        captureChanged(reinterpret_cast<HWND>(lParam));
        break;

    case WM_MOUSELEAVE:
        if (mouseInside)
        {
            mouseInside = false;
            inputMouseCrossed(false);
        }
        break;

    default:
        translateDesktopMessage(message, wParam, lParam);
        break;
    }
}

void WindowImplWin32::translateModalLoop(UINT message)
{
    const bool entered = message == WM_ENTERSIZEMOVE || message == WM_ENTERMENULOOP;
    if (message == WM_ENTERSIZEMOVE || message == WM_EXITSIZEMOVE)
        resizing = entered;
    if (modalLoop)
    {
        if (entered)
            modalLoop->entered(handle, message == WM_ENTERMENULOOP);
        else
            modalLoop->exited(handle);
    }
    // A drag that did not report each step reports its end.
    if (message == WM_EXITSIZEMOVE)
        reportSizeIfChanged();
    // The loop took whatever keys were typed meanwhile.
    if (!entered)
        modifierSample.valid = false;
    if (message == WM_EXITMENULOOP)
        releaseKeysTakenByMenu();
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
        windowLookup::changed();
    }

    auto* window = windowHandle ? windowLookup::find(windowHandle) : nullptr;
    if (message == WM_NCDESTROY)
        windowLookup::forget(windowHandle);
    if (window)
        window->translateMessage(message, wParam, lParam);
    SetLastError(sendersError);

    // Closing is the application's decision, announced by the Closed event.
    if (message == WM_CLOSE)
        return 0;

    // The client area's cursor is ours; the default would ask the parent first.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && window)
        return TRUE;

    // Alt alone would hand the keyboard to the system menu; Alt+Space is the
    // request for it. The low four bits of the command are the system's own.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam != VK_SPACE)
        return 0;

    // A modal loop running after the default handling was running before it,
    // since a loop runs inside the default handling of the message that starts
    // it. Asked before, while the object is still in the processor's cache.
    const bool inModalLoop = window && window->modalLoop && window->modalLoop->isRunning();
    const unsigned int generation = windowLookup::generation();
    const LRESULT result = DefWindowProcW(windowHandle, message, wParam, lParam);

    // The default handling may have run a modal loop in which anything, the
    // window's destruction included, could happen: the object is asked for
    // again only if some object came or went meanwhile, which is rare.
    if (inModalLoop &&
        (windowLookup::generation() == generation || windowLookup::find(windowHandle) == window) &&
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
        window->translateMessage(message, wParam, lParam);
        if (message == WM_NCDESTROY)
            window->subclassedProcedure = 0;
        SetLastError(sendersError);

        // The window's own procedure would put its class's cursor back; and
        // files taken for the application were released already.
        if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && window->holdsClientCursor())
            return TRUE;
        if (message == WM_DROPFILES && window->fileDropAccepted)
            return 0;
    }

    // The chain's entries must leave with the window.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(windowHandle, &WindowImplWin32::subclassOnEvent, id);
    return DefSubclassProc(windowHandle, message, wParam, lParam);
}

} // namespace hx::priv
