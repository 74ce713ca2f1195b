/*
 * Answers what the keyboard and mouse are doing at the moment of the call by asking Windows
 * directly, without looking at queued messages. Key queries go through a table from key code to
 * virtual key, built once by running virtualKeyCodeToHX over the virtual-key range. Mouse buttons
 * are mapped by hand. Cursor positions are in screen coordinates until a window handle is given,
 * which makes them relative to its client area.
 */
#include "window/win32/InputImpl.hpp"

#include "window/win32/KeyMap.hpp"

#include <windows.h>

#include <array>

namespace hx::priv
{

namespace
{

bool isDown(int virtualKey)
{
    // The top bit means down now; the low bit, a press since an earlier call, is masked out.
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// The virtual key of each key code: the key map read backwards, with the
// sided keys that key messages tell apart by their flags asked by side.
const std::array<int, Keyboard::KeyCount>& virtualKeys()
{
    static const std::array<int, Keyboard::KeyCount> table = [] {
        std::array<int, Keyboard::KeyCount> keys = {};
        for (int virtualKey = 1; virtualKey < 255; ++virtualKey)
        {
            const Keyboard::Key key = virtualKeyCodeToHX(static_cast<WPARAM>(virtualKey), 0);
            // Zero marks an unfilled entry, so the lowest virtual key wins when several give one
            // key code.
            if (key != Keyboard::Unknown && keys[key] == 0)
                keys[key] = virtualKey;
        }
        // With flags of 0 the loop files VK_CONTROL under LeftControl and VK_SHIFT under
        // RightShift. Without these overwrites, LeftControl would answer to either Control key and
        // LeftShift would have no entry.
        keys[Keyboard::LeftShift] = VK_LSHIFT;
        keys[Keyboard::RightShift] = VK_RSHIFT;
        keys[Keyboard::LeftControl] = VK_LCONTROL;
        keys[Keyboard::RightControl] = VK_RCONTROL;
        keys[Keyboard::LeftAlt] = VK_LMENU;
        keys[Keyboard::RightAlt] = VK_RMENU;
        return keys;
    }();
    return table;
}

} // namespace

bool InputImpl::isKeyPressed(Keyboard::Key key)
{
    // The key is used as an array index below, so values outside the table must stop here.
    if (key < 0 || key >= Keyboard::KeyCount)
        return false;
    return isDown(virtualKeys()[key]);
}

bool InputImpl::isMouseButtonPressed(Mouse::Button button)
{
    // The virtual keys name physical buttons; the logical ones swap with them.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    switch (button)
    {
    case Mouse::Left:
        return isDown(swapped ? VK_RBUTTON : VK_LBUTTON);
    case Mouse::Right:
        return isDown(swapped ? VK_LBUTTON : VK_RBUTTON);
    case Mouse::Middle:
        return isDown(VK_MBUTTON);
    case Mouse::XButton1:
        return isDown(VK_XBUTTON1);
    case Mouse::XButton2:
        return isDown(VK_XBUTTON2);
    default:
        return false;
    }
}

Vector2i InputImpl::getMousePosition(WindowHandle relativeTo)
{
    POINT point = {};
    GetCursorPos(&point);
    // The result is negative when the cursor is left of or above the client area.
    if (relativeTo)
        ScreenToClient(relativeTo, &point);
    return Vector2i(point.x, point.y);
}

void InputImpl::setMousePosition(const Vector2i& position, WindowHandle relativeTo)
{
    POINT point = {position.x, position.y};
    if (relativeTo)
        ClientToScreen(relativeTo, &point);
    SetCursorPos(point.x, point.y);
}

} // namespace hx::priv
