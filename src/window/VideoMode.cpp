/*
 * Describes display modes, lists the fullscreen ones and orders them. The list is fetched from the
 * platform on demand, sorted best first and kept for the whole process, and isValid searches that
 * same list.
 */
#include <halvex/window/VideoMode.hpp>

#include "window/VideoModeImpl.hpp"

#include <algorithm>
#include <functional>

namespace hx
{

VideoMode::VideoMode() : width(0), height(0), bitsPerPixel(0) {}

VideoMode::VideoMode(unsigned int modeWidth, unsigned int modeHeight, unsigned int modeBitsPerPixel)
    : width(modeWidth), height(modeHeight), bitsPerPixel(modeBitsPerPixel)
{
}

VideoMode VideoMode::getDesktopMode()
{
    return priv::VideoModeImpl::getDesktopMode();
}

const std::vector<VideoMode>& VideoMode::getFullscreenModes()
{
    static std::vector<VideoMode> modes;

    // An empty enumeration is not cached, so a later call tries again.
    if (modes.empty())
    {
        modes = priv::VideoModeImpl::getFullscreenModes();
        // Descending order puts the deepest, then widest, then tallest mode first: 1920x1080 at 32
        // bits, 1280x720 at 32 bits, then 1920x1080 at 16 bits.
        std::sort(modes.begin(), modes.end(), std::greater<VideoMode>());
    }

    return modes;
}

bool VideoMode::isValid() const
{
    const std::vector<VideoMode>& modes = getFullscreenModes();
    // The match is exact, colour depth included, so a listed size with another depth is not valid.
    return std::find(modes.begin(), modes.end(), *this) != modes.end();
}

bool operator==(const VideoMode& left, const VideoMode& right)
{
    return left.width == right.width && left.height == right.height &&
           left.bitsPerPixel == right.bitsPerPixel;
}

bool operator!=(const VideoMode& left, const VideoMode& right)
{
    return !(left == right);
}

// Depth decides before size; the other three orderings derive from this one, so they cannot
// disagree with it.
bool operator<(const VideoMode& left, const VideoMode& right)
{
    if (left.bitsPerPixel != right.bitsPerPixel)
        return left.bitsPerPixel < right.bitsPerPixel;
    if (left.width != right.width)
        return left.width < right.width;
    return left.height < right.height;
}

bool operator>(const VideoMode& left, const VideoMode& right)
{
    return right < left;
}

bool operator<=(const VideoMode& left, const VideoMode& right)
{
    return !(right < left);
}

bool operator>=(const VideoMode& left, const VideoMode& right)
{
    return !(left < right);
}

} // namespace hx
