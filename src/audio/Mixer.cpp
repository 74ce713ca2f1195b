/*
 * Mixes the listed voices into one float buffer and tracks whether an audio thread is needed. play
 * lists a voice and starts the thread if none runs; render and service then work through the list,
 * and finishIfIdle lets the thread end. One mutex guards the list, the voices and the flags, and
 * it has to be recursive because play calls list while holding it. A voice's listed flag always
 * matches its presence in the list.
 */
#include "audio/Mixer.hpp"

#include "audio/AudioDevice.hpp"
#include "audio/Resampler.hpp"

#include <halvex/system/Lock.hpp>
#include <halvex/system/Sleep.hpp>

#include <algorithm>
#include <cmath>

namespace hx::priv
{

// A step of 2^32 is one whole source frame. Pitch 1 with a 22050 Hz source and 44100 Hz output
// gives 0.5 * 2^32 = 2147483648. outputRate must not be 0.
std::uint64_t stepFor(float pitch, unsigned int sourceRate, unsigned int outputRate)
{
    // A pitch of 0 or less would freeze the voice; the smallest step keeps it moving.
    const double step = std::max(static_cast<double>(pitch), 1e-3) * sourceRate / outputRate;
    // The step must stay above 0, because mixVoice divides by it.
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(step * 4294967296.0)));
}

Mixer& Mixer::getInstance()
{
    static Mixer instance;
    return instance;
}

Mixer::Mixer() : threadRunning(false), shuttingDown(false), threads(0), underruns(0) {}

Mixer::~Mixer()
{
    {
        Lock lock(mutex);
        shuttingDown = true;
        // Sources may still share these voices, so each is marked stopped and not just dropped
        // from the list.
        for (const auto& voice : voices)
        {
            voice->status = SoundSource::Stopped;
            voice->listed = false;
        }
        voices.clear();
    }
    // The thread sees the empty list within a period; it touches nothing of
    // the mixer after it has counted itself out.
    for (int i = 0; i < 2000 && threads.load() > 0; ++i)
        sleep(milliseconds(1));
}

void Mixer::list(const std::shared_ptr<Voice>& voice)
{
    Lock lock(mutex);
    voice->status = SoundSource::Playing;
    // Playing a voice twice must not list it twice, or it would be mixed twice in each render.
    if (!voice->listed)
    {
        voice->listed = true;
        voices.push_back(voice);
    }
}

bool Mixer::play(const std::shared_ptr<Voice>& voice)
{
    Lock lock(mutex);
    list(voice);
    if (threadRunning)
        return true;
    // Set before the start and under the mutex, so that another play cannot start a second thread.
    // If the start fails, the flag and the whole list are undone, since nothing would render those
    // voices.
    threadRunning = true;
    if (AudioDevice::startThread(*this))
        return true;
    threadRunning = false;
    for (const auto& listed : voices)
    {
        listed->status = SoundSource::Stopped;
        listed->listed = false;
    }
    voices.clear();
    return false;
}

// The caller holds the mutex. A listed voice is sure to be found, so the erase gets a valid
// iterator. The flag is cleared first because the erase gives up the mixer's share in the voice.
void Mixer::unlist(Voice& voice)
{
    if (!voice.listed)
        return;
    voice.listed = false;
    voices.erase(
        std::find_if(voices.begin(), voices.end(), [&](const auto& v) { return v.get() == &voice; }));
}

void Mixer::pause(Voice& voice)
{
    Lock lock(mutex);
    // Only a playing voice becomes paused; a stopped one stays stopped.
    if (voice.status == SoundSource::Playing)
        voice.status = SoundSource::Paused;
    unlist(voice);
}

void Mixer::stop(Voice& voice)
{
    Lock lock(mutex);
    voice.status = SoundSource::Stopped;
    unlist(voice);
}

void Mixer::deviceGone()
{
    Lock lock(mutex);
    threadRunning = false;
    for (const auto& voice : voices)
    {
        voice->status = SoundSource::Stopped;
        voice->listed = false;
        voice->position = 0;
    }
    voices.clear();
}

bool Mixer::hasVoices()
{
    Lock lock(mutex);
    return !voices.empty();
}

bool Mixer::isShuttingDown()
{
    Lock lock(mutex);
    return shuttingDown;
}

unsigned int Mixer::getUnderrunCount()
{
    Lock lock(mutex);
    return underruns;
}

bool Mixer::finishIfIdle()
{
    // The test and the flag change share one lock. Otherwise a voice listed in between would see a
    // running thread that is about to end, and nobody would render it.
    Lock lock(mutex);
    if (!voices.empty() && !shuttingDown)
        return false;
    threadRunning = false;
    return true;
}

bool Mixer::render(float* out, unsigned int frames, unsigned int channels, unsigned int rate)
{
    Lock lock(mutex);
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.f);
    for (std::size_t i = 0; i < voices.size();)
    {
        Voice& voice = *voices[i];
        if (mixVoice(voice, out, frames, channels, rate))
        {
            ++i;
            continue;
        }
        // These changes come before the erase, which may release the last owner of the voice. i is
        // not advanced, because the next voice moves into this slot.
        voice.status = SoundSource::Stopped;
        voice.position = 0;
        voice.listed = false;
        voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Clipping waits until all voices are summed: two voices at 0.8 add up to 1.6 and come out as
    // 1.
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * channels; ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
    return !voices.empty();
}

// Works out how many output frames the source can supply, resamples or copies them, adds them to
// out with gains applied, and moves the position on by just that many steps. The caller holds the
// mutex, which also protects the shared scratch buffers.
bool Mixer::mixVoice(Voice& voice, float* out, unsigned int frames, unsigned int channels, unsigned int rate)
{
    const unsigned int sourceChannels = voice.channelCount;
    const std::uint64_t step = stepFor(voice.params.pitch, voice.sampleRate, rate);
    const std::uint64_t start = voice.position;
    const std::uint64_t centre = start >> 32;
    bool ends = false;
    const std::uint64_t available = voice.available(centre, ends);
    // At one source frame per output frame and no fraction, samples can be copied without the
    // resampler, and no look-ahead is needed.
    const bool exact = step == Resampler::One && (start & 0xFFFFFFFFu) == 0;
    const int reach = exact ? 0 : Resampler::reachFor(Resampler::scaleFor(step));
    // A stream that is only behind must also have the kernel's look-ahead.
    const std::uint64_t usable =
        ends ? available : (available > std::uint64_t(reach) ? available - reach : 0);

    // Output frames whose centre frame exists.
    std::uint64_t count = 0;
    if (usable > 0)
    {
        const std::uint64_t last = (centre + usable) << 32; // first position not usable
        // The division rounds up. From position 0 with 10 usable frames and a step of 1.5, it
        // gives 7 outputs, the last at 9.
        count = std::min<std::uint64_t>(frames, (last - start + step - 1) / step);
    }

    const std::size_t n = static_cast<std::size_t>(count);
    if (n > 0)
    {
        voiceOut.resize(n * sourceChannels);
        if (exact)
        {
            voice.fetch(voiceOut.data(), static_cast<std::int64_t>(centre), n);
        }
        else
        {
            // The kernel needs frames from centre - reach + 1 to lastCentre + reach. Near the
            // start of the source, first can be negative, hence the signed type.
            const std::uint64_t lastCentre = (start + (count - 1) * step) >> 32;
            const std::int64_t first = static_cast<std::int64_t>(centre) - reach + 1;
            const std::size_t span = static_cast<std::size_t>(lastCentre - centre) + 2 * reach;
            source.resize(span * sourceChannels);
            voice.fetch(source.data(), first, span);
            Resampler::get().process(source.data(), first, sourceChannels, start, step, voiceOut.data(), n);
        }

        const Gains gains = computeGains(voice.params, sourceChannels, listener);
        const float* in = voiceOut.data();
        if (channels == 1)
        {
            // Mono output is the average of both sides. For a mono source, both indexes name the
            // same sample.
            for (std::size_t i = 0; i < n; ++i, in += sourceChannels)
                out[i] += 0.5f * (in[0] * gains.left + in[sourceChannels - 1] * gains.right);
        }
        else
        {
            for (std::size_t i = 0; i < n; ++i, in += sourceChannels, out += channels)
            {
                out[0] += in[0] * gains.left;
                out[1] += in[sourceChannels - 1] * gains.right;
            }
        }
        // Only frames really produced are counted, so a stream that fell behind resumes where it
        // stopped.
        voice.position = start + count * step;
        voice.wrapPosition();
    }

    // A voice whose last frame just fills the buffer stays listed; the next call finds nothing
    // left and ends it.
    if (n == frames)
        return true;
    if (ends)
        return false;
    ++underruns;
    return true;
}

void Mixer::service()
{
    // The copied pointers keep the voices alive after the lock is released, and feeding without
    // the mutex keeps slow decoding from blocking other threads.
    std::vector<std::shared_ptr<Voice>> hungry;
    {
        Lock lock(mutex);
        for (const auto& voice : voices)
            if (voice->wantsData())
                hungry.push_back(voice);
    }
    for (const auto& voice : hungry)
        voice->feed();
}

} // namespace hx::priv
