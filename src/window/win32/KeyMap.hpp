#pragma once

#include <halvex/window/Keyboard.hpp>

#include <windows.h>

namespace hx::priv
{

// The key of a key message: its virtual key, and its flags (lParam) for the
// keys that share one virtual key on both sides of the keyboard.
Keyboard::Key virtualKeyCodeToHX(WPARAM virtualKey, LPARAM flags);

// Shift, Control, Alt or Windows, by any of their virtual keys.
bool isModifierKey(WPARAM virtualKey);

} // namespace hx::priv
