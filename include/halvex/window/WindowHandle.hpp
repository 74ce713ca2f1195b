#pragma once

// The native window handle, without pulling <windows.h> into every user of the
// library: under STRICT (the default of every current Windows SDK) this is HWND.
struct HWND__;

namespace hx
{

using WindowHandle = HWND__*;

} // namespace hx
