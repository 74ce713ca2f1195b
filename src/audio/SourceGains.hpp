#pragma once

#include "audio/Voice.hpp"

#include <halvex/system/Vector3.hpp>

namespace hx::priv
{

struct ListenerState
{
    float volume = 100.f;
    Vector3f position;
    Vector3f direction{0.f, 0.f, -1.f};
    Vector3f up{0.f, 1.f, 0.f};
};

struct Gains
{
    float left;
    float right;
};

// The gains of one source on the two output channels.
// Stereo sources: volume / 100 x global volume / 100 on both, nothing else.
// Mono sources, in addition:
// - distance d from the listener (the position itself when relative), the
//   inverse-distance clamped model: min / (min + attenuation (max(d, min) - min));
// - panning by the sine of the azimuth, p = x / d in the listener's frame
//   (x to its right; p = 0 at d = 0), equal power: left = cos(theta),
//   right = sin(theta), theta = (p + 1) pi / 4, so a source straight ahead
//   plays at -3 dB on each side and the power is the same everywhere.
Gains computeGains(const SourceParams& params, unsigned int channelCount, const ListenerState& listener);

} // namespace hx::priv
