#pragma once

#include <vector>

namespace hx
{

// A display resolution and colour depth.
class VideoMode
{
public:
    VideoMode();
    VideoMode(unsigned int modeWidth, unsigned int modeHeight, unsigned int modeBitsPerPixel = 32);

    static VideoMode getDesktopMode();

    // The primary display's fullscreen modes, best first (deepest, then widest,
    // then tallest); enumerated once and cached.
    static const std::vector<VideoMode>& getFullscreenModes();

    // True when this exact mode is among the fullscreen modes.
    bool isValid() const;

    unsigned int width;
    unsigned int height;
    unsigned int bitsPerPixel;
};

bool operator==(const VideoMode& left, const VideoMode& right);
bool operator!=(const VideoMode& left, const VideoMode& right);
// Ordered by depth, then width, then height.
bool operator<(const VideoMode& left, const VideoMode& right);
bool operator>(const VideoMode& left, const VideoMode& right);
bool operator<=(const VideoMode& left, const VideoMode& right);
bool operator>=(const VideoMode& left, const VideoMode& right);

} // namespace hx
