/*
 * Reads and changes the single listener state held by the mixer. Each access takes the mixer's
 * mutex, which render also holds while it computes gains, so a vector is never seen half changed.
 * The overloads with three floats forward to the vector ones.
 */
#include <halvex/audio/Listener.hpp>

#include "audio/Mixer.hpp"

#include <halvex/system/Lock.hpp>

#include <algorithm>

namespace hx
{
namespace
{
// The plain auto return type drops references, so getters hand out a copy made while the lock is
// still held.
template <typename Use>
auto withListener(Use use)
{
    priv::Mixer& mixer = priv::Mixer::getInstance();
    Lock lock(mixer.getMutex());
    return use(mixer.getListener());
}
} // namespace

void Listener::setGlobalVolume(float volume)
{
    // Values outside the range are pulled in, not refused: 150 becomes 100 and -5 becomes 0.
    withListener([&](priv::ListenerState& l) { l.volume = std::clamp(volume, 0.f, 100.f); });
}

float Listener::getGlobalVolume()
{
    return withListener([](priv::ListenerState& l) { return l.volume; });
}

void Listener::setPosition(float x, float y, float z)
{
    setPosition(Vector3f(x, y, z));
}

void Listener::setPosition(const Vector3f& position)
{
    withListener([&](priv::ListenerState& l) { l.position = position; });
}

Vector3f Listener::getPosition()
{
    return withListener([](priv::ListenerState& l) { return l.position; });
}

void Listener::setDirection(float x, float y, float z)
{
    setDirection(Vector3f(x, y, z));
}

void Listener::setDirection(const Vector3f& direction)
{
    withListener([&](priv::ListenerState& l) { l.direction = direction; });
}

Vector3f Listener::getDirection()
{
    return withListener([](priv::ListenerState& l) { return l.direction; });
}

void Listener::setUpVector(float x, float y, float z)
{
    setUpVector(Vector3f(x, y, z));
}

void Listener::setUpVector(const Vector3f& upVector)
{
    withListener([&](priv::ListenerState& l) { l.up = upVector; });
}

Vector3f Listener::getUpVector()
{
    return withListener([](priv::ListenerState& l) { return l.up; });
}

} // namespace hx
