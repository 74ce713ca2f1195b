/*
 * Checks the translation of Win32 virtual key codes to hx::Keyboard keys by calling
 * virtualKeyCodeToHX directly, with no window or message involved. The fixed rows of one table
 * come first, then loops append the runs of consecutive codes. The last loop turns each row's scan
 * code and extended bit into flags with keyFlags and compares the result with the expected key,
 * once with a press's flags and once with a release's.
 */
#include "window/win32/KeyMap.hpp"
#include "WindowFixture.hpp"

#include <halvex/window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace
{

using hxtest::keyFlags;

// Rows are brace-initialised by position, here and in the push_back calls, so the field order must
// stay in step with them.
struct KeyCase
{
    WPARAM virtualKey;
    // Tells the two Shifts apart: VK_SHIFT is LeftShift with 0x2A and RightShift with 0x36,
    // neither extended. It is 0 where the virtual key alone should decide.
    unsigned int scanCode;
    // Tells left from right for Ctrl and Alt, whose scan codes are equal: VK_CONTROL with 0x1D is
    // LeftControl when false, RightControl when true.
    bool extended;
    hx::Keyboard::Key expected;
};

TEST(KeyMap, EveryVirtualKeyOfTheTableAndUnlistedOnesAsUnknown)
{
    using K = hx::Keyboard::Key;
    // Several Unknown rows sit right beside a mapped range to catch a bound that is off by one:
    // '@' precedes 'A', '/' precedes '0', ':' follows '9' and VK_F16 follows VK_F15.
    std::vector<KeyCase> cases = {
        {VK_ESCAPE, 0x01, false, K::Escape},
        {VK_CONTROL, 0x1D, false, K::LeftControl},
        {VK_SHIFT, 0x2A, false, K::LeftShift},
        {VK_MENU, 0x38, false, K::LeftAlt},
        {VK_LWIN, 0x5B, true, K::LeftWin},
        {VK_CONTROL, 0x1D, true, K::RightControl},
        {VK_SHIFT, 0x36, false, K::RightShift},
        {VK_MENU, 0x38, true, K::RightAlt},
        {VK_RWIN, 0x5C, true, K::RightWin},
        {VK_APPS, 0x5D, true, K::Apps},
        {VK_OEM_4, 0x1A, false, K::LeftBracket},
        {VK_OEM_6, 0x1B, false, K::RightBracket},
        {VK_OEM_1, 0x27, false, K::Semicolon},
        {VK_OEM_COMMA, 0x33, false, K::Comma},
        {VK_OEM_PERIOD, 0x34, false, K::Period},
        {VK_OEM_7, 0x28, false, K::Apostrophe},
        {VK_OEM_2, 0x35, false, K::Slash},
        {VK_OEM_5, 0x2B, false, K::Backslash},
        {VK_OEM_3, 0x29, false, K::Grave},
        {VK_OEM_PLUS, 0x0D, false, K::Equals},
        {VK_OEM_MINUS, 0x0C, false, K::Minus},
        {VK_SPACE, 0x39, false, K::Space},
        {VK_RETURN, 0x1C, false, K::Enter},
        {VK_BACK, 0x0E, false, K::Backspace},
        {VK_TAB, 0x0F, false, K::Tab},
        {VK_PRIOR, 0x49, true, K::PageUp},
        {VK_NEXT, 0x51, true, K::PageDown},
        {VK_END, 0x4F, true, K::End},
        {VK_HOME, 0x47, true, K::Home},
        {VK_INSERT, 0x52, true, K::Insert},
        {VK_DELETE, 0x53, true, K::Delete},
        {VK_ADD, 0x4E, false, K::NumpadAdd},
        {VK_SUBTRACT, 0x4A, false, K::NumpadSubtract},
        {VK_MULTIPLY, 0x37, false, K::NumpadMultiply},
        {VK_DIVIDE, 0x35, true, K::NumpadDivide},
        {VK_LEFT, 0x4B, true, K::Left},
        {VK_RIGHT, 0x4D, true, K::Right},
        {VK_UP, 0x48, true, K::Up},
        {VK_DOWN, 0x50, true, K::Down},
        {VK_PAUSE, 0x45, false, K::Pause},
        // Not in the table.
        {VK_CAPITAL, 0x3A, false, K::Unknown},
        {VK_SNAPSHOT, 0x37, true, K::Unknown},
        {VK_DECIMAL, 0x53, false, K::Unknown},
        {VK_SEPARATOR, 0, false, K::Unknown},
        {VK_F16, 0x67, false, K::Unknown},
        {VK_F24, 0x76, false, K::Unknown},
        {VK_NUMLOCK, 0x45, true, K::Unknown},
        {VK_SCROLL, 0x46, false, K::Unknown},
        {'@', 0, false, K::Unknown},
        {'/', 0, false, K::Unknown},
        {':', 0, false, K::Unknown},
        {0x07, 0, false, K::Unknown},
        {0xFF, 0, false, K::Unknown},
    };
    // Letter virtual keys equal their ASCII capitals, and K::A to K::Z must be consecutive: i = 25
    // pairs 'Z' with K::A + 25.
    for (int i = 0; i < 26; ++i)
        cases.push_back({static_cast<WPARAM>('A' + i), 0, false, static_cast<K>(K::A + i)});
    for (int i = 0; i < 10; ++i)
    {
        cases.push_back({static_cast<WPARAM>('0' + i), 0, false, static_cast<K>(K::Digit0 + i)});
        cases.push_back({static_cast<WPARAM>(VK_NUMPAD0 + i), 0, false, static_cast<K>(K::Numpad0 + i)});
    }
    // Ends at i = 14, which is VK_F15; mapping a further function key means changing this count
    // and the VK_F16 row above.
    for (int i = 0; i < 15; ++i)
        cases.push_back({static_cast<WPARAM>(VK_F1 + i), 0, false, static_cast<K>(K::F1 + i)});

    for (const KeyCase& c : cases)
    {
        // EXPECT lets the remaining rows run after a mismatch. The message gives only the virtual
        // key, so both Ctrl rows would print 0x11.
        EXPECT_EQ(hx::priv::virtualKeyCodeToHX(c.virtualKey, keyFlags(c.scanCode, c.extended)), c.expected)
            << "virtual key 0x" << std::hex << c.virtualKey;
        // A key-up's flags (previous state, transition) do not change the key.
        EXPECT_EQ(hx::priv::virtualKeyCodeToHX(c.virtualKey, keyFlags(c.scanCode, c.extended, false, true)),
                  c.expected)
            << "virtual key 0x" << std::hex << c.virtualKey;
    }
}

} // namespace
