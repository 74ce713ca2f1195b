#pragma once

namespace hx
{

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
