#pragma once

namespace hx
{

// The keys that key events name (Event::key.code), numbered by the library
// rather than by Windows' virtual-key codes.
namespace Keyboard
{

// The numbering is dense from 0 to 100 and part of the interface.
enum Key
{
    Unknown = -1,
    A = 0,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Escape,
    LeftControl,
    LeftShift,
    LeftAlt,
    LeftWin,
    RightControl,
    RightShift,
    RightAlt,
    RightWin,
    Apps,
    LeftBracket,
    RightBracket,
    Semicolon,
    Comma,
    Period,
    Apostrophe,
    Slash,
    Backslash,
    Grave,
    Equals,
    Minus,
    Space,
    Enter,
    Backspace,
    Tab,
    PageUp,
    PageDown,
    End,
    Home,
    Insert,
    Delete,
    NumpadAdd,
    NumpadSubtract,
    NumpadMultiply,
    NumpadDivide,
    Left,
    Right,
    Up,
    Down,
    Numpad0,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    Pause,

    KeyCount
};

// Whether the key is held now, whichever window has the focus: the state of
// the keyboard at the call, beside the events, which tell what happened in
// order. Left and right modifiers are told apart; Unknown is never pressed.
bool isKeyPressed(Key key);

} // namespace Keyboard

} // namespace hx
