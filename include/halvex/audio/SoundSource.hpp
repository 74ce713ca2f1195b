#pragma once

#include <halvex/system/Vector3.hpp>

#include <memory>

namespace hx
{

namespace priv
{
class Voice;
}

// What sounds and streams share: status, pitch, volume and place in space.
// Mono sources are placed by their position (stereo panning and distance
// attenuation); stereo sources play as they are, scaled by their volume only.
class SoundSource
{
public:
    enum Status
    {
        Stopped,
        Paused,
        Playing
    };

    virtual ~SoundSource();

    // A playback speed: 2 plays an octave up in half the time. 0 or less is
    // taken as a very small speed rather than refused.
    void setPitch(float pitch);
    // 0 (silent) to 100 (as recorded), clamped.
    void setVolume(float volume);
    void setPosition(float x, float y, float z);
    void setPosition(const Vector3f& position);
    // A relative source's position is in the listener's frame: x to the
    // right, y up, z behind; (0, 0, 0) is the listener itself.
    void setRelativeToListener(bool relative);
    // Closer than this the source plays at full gain; at least a small
    // positive value.
    void setMinDistance(float distance);
    // How fast the gain falls beyond the minimum distance; 0 keeps it constant.
    void setAttenuation(float attenuation);

    float getPitch() const;
    float getVolume() const;
    Vector3f getPosition() const;
    bool isRelativeToListener() const;
    float getMinDistance() const;
    float getAttenuation() const;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual Status getStatus() const = 0;

protected:
    explicit SoundSource(std::shared_ptr<priv::Voice> voice);
    // Copies the settings into the given new voice; the copy is stopped.
    SoundSource(const SoundSource& copy, std::shared_ptr<priv::Voice> voice);
    SoundSource& operator=(const SoundSource& right);

    std::shared_ptr<priv::Voice> voice;
};

} // namespace hx
