/*
 * Keeps the playback parameters common to sounds and streams: pitch, volume, position and
 * attenuation. They live in the voice, which the mixer also uses, so each access takes the mixer's
 * mutex, through change() and read() for the setters and getters. Limits are applied on the way
 * in, and getters return the stored, limited value.
 */
#include <halvex/audio/SoundSource.hpp>

#include "audio/Mixer.hpp"

#include <halvex/system/Lock.hpp>

#include <algorithm>

namespace hx
{

SoundSource::SoundSource(std::shared_ptr<priv::Voice> voice) : voice(std::move(voice))
{
    // The mixer is made first so that it is destroyed after every static source.
    priv::Mixer::getInstance();
}

// Only the parameters are copied; the new source has a voice of its own. this-> is needed because
// the parameter of the same name has been moved from.
SoundSource::SoundSource(const SoundSource& copy, std::shared_ptr<priv::Voice> voice)
    : voice(std::move(voice))
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    this->voice->params = copy.voice->params;
}

// The voice object stays; only its parameters are overwritten.
SoundSource& SoundSource::operator=(const SoundSource& right)
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    voice->params = right.voice->params;
    return *this;
}

SoundSource::~SoundSource() = default;

namespace
{
// Runs the whole edit under the lock, so that a value of several parts, such as a position, is not
// seen half written.
template <typename Change>
void change(priv::Voice& voice, Change apply)
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    apply(voice.params);
}

// The auto return type yields a copy, made before the lock is released.
template <typename Read>
auto read(const priv::Voice& voice, Read get)
{
    Lock lock(priv::Mixer::getInstance().getMutex());
    return get(voice.params);
}
} // namespace

void SoundSource::setPitch(float pitch)
{
    change(*voice, [&](priv::SourceParams& p) { p.pitch = pitch; });
}

void SoundSource::setVolume(float volume)
{
    // Out-of-range volumes are pulled to the nearest limit: 150 is stored as 100.
    change(*voice, [&](priv::SourceParams& p) { p.volume = std::clamp(volume, 0.f, 100.f); });
}

void SoundSource::setPosition(float x, float y, float z)
{
    setPosition(Vector3f(x, y, z));
}

void SoundSource::setPosition(const Vector3f& position)
{
    change(*voice, [&](priv::SourceParams& p) { p.position = position; });
}

void SoundSource::setRelativeToListener(bool relative)
{
    change(*voice, [&](priv::SourceParams& p) { p.relative = relative; });
}

void SoundSource::setMinDistance(float distance)
{
    // A zero minimum would divide by zero in the attenuation.
    change(*voice, [&](priv::SourceParams& p) { p.minDistance = std::max(distance, 1e-6f); });
}

void SoundSource::setAttenuation(float attenuation)
{
    // Zero turns distance falloff off. A negative factor could bring the divisor in computeGains()
    // down to zero.
    change(*voice, [&](priv::SourceParams& p) { p.attenuation = std::max(attenuation, 0.f); });
}

float SoundSource::getPitch() const
{
    return read(*voice, [](const priv::SourceParams& p) { return p.pitch; });
}

float SoundSource::getVolume() const
{
    return read(*voice, [](const priv::SourceParams& p) { return p.volume; });
}

Vector3f SoundSource::getPosition() const
{
    return read(*voice, [](const priv::SourceParams& p) { return p.position; });
}

bool SoundSource::isRelativeToListener() const
{
    return read(*voice, [](const priv::SourceParams& p) { return p.relative; });
}

float SoundSource::getMinDistance() const
{
    return read(*voice, [](const priv::SourceParams& p) { return p.minDistance; });
}

float SoundSource::getAttenuation() const
{
    return read(*voice, [](const priv::SourceParams& p) { return p.attenuation; });
}

} // namespace hx
