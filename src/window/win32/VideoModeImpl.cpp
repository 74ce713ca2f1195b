#include "window/win32/VideoModeImpl.hpp"

#include <halvex/system/Err.hpp>

#include <windows.h>

#include <algorithm>
#include <ostream>

namespace hx::priv
{

namespace
{

DEVMODEW makeDevMode()
{
    DEVMODEW devMode = {};
    // The wide structure alone, no private driver data after it.
    devMode.dmSize = sizeof(devMode);
    return devMode;
}

BOOL enumeratePrimaryDisplay(DWORD index, DEVMODEW* devMode)
{
    return EnumDisplaySettingsW(NULL, index, devMode);
}

} // namespace

std::vector<VideoMode> VideoModeImpl::getFullscreenModes()
{
    return getFullscreenModes(enumeratePrimaryDisplay);
}

std::vector<VideoMode> VideoModeImpl::getFullscreenModes(EnumerateFunction enumerate)
{
    std::vector<VideoMode> modes;
    DEVMODEW devMode = makeDevMode();

    for (DWORD index = 0; enumerate(index, &devMode); ++index)
    {
        // Modes that differ only in refresh rate or orientation collapse into
        // the first one listed.
        const VideoMode mode(devMode.dmPelsWidth, devMode.dmPelsHeight, devMode.dmBitsPerPel);
        if (std::find(modes.begin(), modes.end(), mode) == modes.end())
            modes.push_back(mode);
    }

    return modes;
}

VideoMode VideoModeImpl::getDesktopMode()
{
    DEVMODEW devMode = makeDevMode();
    if (EnumDisplaySettingsW(NULL, ENUM_CURRENT_SETTINGS, &devMode))
        return VideoMode(devMode.dmPelsWidth, devMode.dmPelsHeight, devMode.dmBitsPerPel);

    // Callers take the depth of this mode for pixel formats, so a made-up or
    // zero mode would do harm; the screen's device context still knows it.
    err() << "Failed to read the desktop video mode, using the screen's device capabilities" << std::endl;
    HDC screen = GetDC(NULL);
    if (!screen)
        return VideoMode();
    const VideoMode mode(static_cast<unsigned int>(GetDeviceCaps(screen, HORZRES)),
                         static_cast<unsigned int>(GetDeviceCaps(screen, VERTRES)),
                         static_cast<unsigned int>(GetDeviceCaps(screen, BITSPIXEL)));
    ReleaseDC(NULL, screen);
    return mode;
}

} // namespace hx::priv
