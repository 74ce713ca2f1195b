#pragma once

#include "audio/SourceGains.hpp"
#include "audio/Voice.hpp"

#include <halvex/system/Mutex.hpp>

#include <atomic>
#include <memory>
#include <vector>

namespace hx::priv
{

// Mixes the playing voices into the device's buffer, in float, and decides
// when the audio thread runs: from the first voice that plays until none is
// left. One instance, created by the first source.
class Mixer
{
public:
    static Mixer& getInstance();

    // The library uses the one instance. Test hook: a mixer of its own, which
    // never starts a thread, lets a benchmark time render() alone.
    Mixer();
    ~Mixer();

    // Guards every voice and the listener; callers lock it around changes.
    Mutex& getMutex() { return mutex; }
    ListenerState& getListener() { return listener; }

    // Lists the voice as playing, and no more.
    void list(const std::shared_ptr<Voice>& voice);
    // Lists the voice as playing, starting the audio thread if none runs.
    // With no device the voice is left stopped and false returned.
    bool play(const std::shared_ptr<Voice>& voice);
    // Takes the voice off the list with the given status.
    void pause(Voice& voice);
    void stop(Voice& voice);

    // The audio thread's side. render mixes frames at rate into out
    // (channels interleaved) and returns whether any voice is still listed;
    // samples beyond [-1, 1] are clipped to it.
    bool render(float* out, unsigned int frames, unsigned int channels, unsigned int rate);
    void service();
    bool hasVoices();
    // True, and the thread is no longer counted as running, when no voice is listed.
    bool finishIfIdle();
    // The device went away for good: every voice stops and the thread, which
    // ends, is no longer counted as running, in one step.
    void deviceGone();
    bool isShuttingDown();

    // Counted by the threads themselves, so that the mixer can outlive them.
    void threadStarted() { ++threads; }
    void threadEnded() { --threads; }
    // Test hook: how many audio threads are alive.
    int getThreadCount() const { return threads.load(); }
    // Test hook: times a stream had fewer samples ready than a render needed.
    unsigned int getUnderrunCount();

    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

private:
    void unlist(Voice& voice);
    // Mixes one voice into out; false when the voice has ended.
    bool mixVoice(Voice& voice, float* out, unsigned int frames, unsigned int channels, unsigned int rate);

    Mutex mutex;
    std::vector<std::shared_ptr<Voice>> voices;
    ListenerState listener;
    bool threadRunning;
    bool shuttingDown;
    std::atomic<int> threads;
    unsigned int underruns;
    // Source frames of one voice, and that voice's output, reused by every render.
    std::vector<float> source;
    std::vector<float> voiceOut;
};

// The 32.32 step through the source for one output frame.
std::uint64_t stepFor(float pitch, unsigned int sourceRate, unsigned int outputRate);

} // namespace hx::priv
