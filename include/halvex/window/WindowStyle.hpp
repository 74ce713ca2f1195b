#pragma once

namespace hx
{

// Decorations and modes of a window the library creates, combined with |;
// a close box or a resizable border implies a title bar.
namespace Style
{

enum
{
    None = 0,
    TitleBar = 1 << 0,
    Resizable = 1 << 1,
    CloseBox = 1 << 2,
    Fullscreen = 1 << 3,

    Default = TitleBar | Resizable | CloseBox
};

} // namespace Style

} // namespace hx
