// The native build has no sound device: the audio thread never starts, as on
// a machine without an output, so the portable audio code links and every
// source stays stopped.
#include "audio/AudioDevice.hpp"

namespace hx::priv::AudioDevice
{

bool startThread(Mixer&)
{
    return false;
}

void simulateDeviceLoss() {}

} // namespace hx::priv::AudioDevice
