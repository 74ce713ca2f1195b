#pragma once

#include <halvex/window/VideoMode.hpp>

#include <windows.h>

#include <vector>

namespace hx::priv
{

class VideoModeImpl
{
public:
    // The primary display's modes in the order the system lists them, each
    // (width, height, depth) once.
    static std::vector<VideoMode> getFullscreenModes();

    // The same over any source shaped like EnumDisplaySettingsW on the primary
    // display: called with 0, 1, 2, ... until it returns FALSE.
    using EnumerateFunction = BOOL (*)(DWORD index, DEVMODEW* devMode);
    static std::vector<VideoMode> getFullscreenModes(EnumerateFunction enumerate);

    static VideoMode getDesktopMode();
};

} // namespace hx::priv
