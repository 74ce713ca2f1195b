/*
 * Works out the left and right gain of a source from its volume, its distance and its direction
 * relative to the listener.
 */
#include "audio/SourceGains.hpp"

#include <algorithm>
#include <cmath>

namespace hx::priv
{
namespace
{

float dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3f cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector3f normalized(const Vector3f& v, const Vector3f& fallback)
{
    const float length = std::sqrt(dot(v, v));
    // Written as a negation so that a NaN length takes the fallback as well as zero.
    if (!(length > 0.f))
        return fallback;
    return Vector3f(v.x / length, v.y / length, v.z / length);
}

} // namespace

Gains computeGains(const SourceParams& params, unsigned int channelCount, const ListenerState& listener)
{
    const float volume = params.volume / 100.f * (listener.volume / 100.f);
    // Only mono sources are placed in space; others get plain volume on both sides.
    if (channelCount != 1)
        return {volume, volume};

    // The offset to the source in the listener's frame, x to the right.
    float x = params.position.x;
    float distance = std::sqrt(dot(params.position, params.position));
    if (!params.relative)
    {
        const Vector3f offset(params.position.x - listener.position.x,
                              params.position.y - listener.position.y,
                              params.position.z - listener.position.z);
        const Vector3f forward = normalized(listener.direction, Vector3f(0.f, 0.f, -1.f));
        // Forward (0, 0, -1) with up (0, 1, 0) gives right (1, 0, 0). An up vector parallel to
        // forward gives a zero cross product, hence the fallback.
        const Vector3f right = normalized(cross(forward, listener.up), Vector3f(1.f, 0.f, 0.f));
        x = dot(offset, right);
        distance = std::sqrt(dot(offset, offset));
    }

    const float minimum = params.minDistance;
    const float clamped = std::max(distance, minimum);
    // Full gain up to the minimum distance, then falling: minimum 1, attenuation 1 and distance 3
    // give 1 / (1 + 2), a third.
    const float attenuation = minimum / (minimum + params.attenuation * (clamped - minimum));

    const float pan = distance > 0.f ? std::clamp(x / distance, -1.f, 1.f) : 0.f;
    // Maps pan from -1..1 to an angle of 0 to 90 degrees. Cosine and sine keep the summed power
    // constant; in the centre both are about 0.707.
    const float theta = (pan + 1.f) * 0.78539816f;
    const float gain = volume * attenuation;
    return {gain * std::cos(theta), gain * std::sin(theta)};
}

} // namespace hx::priv
