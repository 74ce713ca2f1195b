#pragma once

namespace hx::priv
{

class Mixer;

// The platform's output, defined under win32/. The audio thread it starts
// opens the default output device, feeds it from Mixer::render, keeps the
// streams fed with Mixer::service, and ends once Mixer::finishIfIdle agrees.
namespace AudioDevice
{

// Starts the audio thread and returns once the device is open: false, with a
// message, when there is no device or no thread.
bool startThread(Mixer& mixer);

// Test hook: the running thread behaves as if the device had been lost.
void simulateDeviceLoss();
// Test hook: the system's id of the running thread (0 when none runs), for
// measuring it.
unsigned long getThreadId();

} // namespace AudioDevice

} // namespace hx::priv
