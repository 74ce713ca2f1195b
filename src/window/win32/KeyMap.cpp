/*
 * Translates Windows virtual keys into the library's key codes and recognises modifier keys.
 * Letters, digits, numpad digits and function keys are mapped by offset, the rest one by one. The
 * message flags matter only for Shift, Control and Alt, whose left and right keys arrive under one
 * virtual key. InputImpl also runs the translation with flags of 0 to build its reverse table, so
 * a changed mapping here changes its key queries too.
 */
#include "window/win32/KeyMap.hpp"

namespace hx::priv
{

Keyboard::Key virtualKeyCodeToHX(WPARAM key, LPARAM flags)
{
    // Letter and digit virtual keys equal their ASCII codes, so 'C' gives Keyboard::A + 2. This
    // and the ranges below need the matching key codes to be consecutive and in the same order.
    if (key >= 'A' && key <= 'Z')
        return static_cast<Keyboard::Key>(Keyboard::A + static_cast<int>(key - 'A'));
    if (key >= '0' && key <= '9')
        return static_cast<Keyboard::Key>(Keyboard::Digit0 + static_cast<int>(key - '0'));
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return static_cast<Keyboard::Key>(Keyboard::Numpad0 + static_cast<int>(key - VK_NUMPAD0));
    if (key >= VK_F1 && key <= VK_F15)
        return static_cast<Keyboard::Key>(Keyboard::F1 + static_cast<int>(key - VK_F1));

    // The extended flag sits in the high word of lParam. It marks the right-hand Control and Alt.
    const bool extended = (HIWORD(flags) & KF_EXTENDED) != 0;
    switch (key)
    {
    case VK_SHIFT:
    {
        // Both Shift keys share one virtual-key code and neither is extended;
        // only the scan code tells them apart.
        static const UINT lShift = MapVirtualKeyW(VK_LSHIFT, MAPVK_VK_TO_VSC);
        // Bits 16 to 23 of lParam hold the scan code.
        const UINT scanCode = static_cast<UINT>((flags >> 16) & 0xFF);
        // Whatever is not the left key counts as right, including flags of 0.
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
    // The OEM virtual keys are named here by their US layout characters; other layouts may print
    // something else on them.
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
    // The extended flag is not consulted, so the numpad's Enter gives the same code.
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
    // The sided codes such as VK_LSHIFT end here too, which is why InputImpl fills in those keys
    // itself.
    default:
        return Keyboard::Unknown;
    }
}

// Takes both the shared and the sided codes, so it works for virtual keys that virtualKeyCodeToHX
// reports as Unknown.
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

} // namespace hx::priv
