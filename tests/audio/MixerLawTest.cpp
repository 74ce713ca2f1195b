// Gains measured from the capture against the panning and distance law, in
// the listener's frame and in the world's.
#include <halvex/audio/Listener.hpp>
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>

#include "AudioCapture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{

// One row of the table: a sound, a listener and the gain each output channel must show. The gains
// are ratios to the source's own RMS, so they don't depend on how loud the test tone is.
struct LawCase
{
    const char* name;
    unsigned int channels;
    bool relative;
    hx::Vector3f position;
    // The rows follow min / (min + attenuation * (max(distance, min) - min)). Closer than the
    // minimum the gain stays 1, which is why the row at distance 0 expects no boost.
    float minDistance;
    float attenuation;
    float volume;
    float globalVolume;
    hx::Vector3f listenerPosition;
    hx::Vector3f listenerDirection;
    // The law, worked out by hand: linear gains on the left and right.
    double left;
    double right;
};

constexpr double pi = 3.14159265358979323846;
// A centred mono sound gives each side cos(pi/4) = sin(pi/4) = 0.7071, so the two powers add up to
// 1.
const double centre = std::cos(pi / 4);
// Front right at 45 degrees, distance sqrt 2: pan sin(45) = 0.7071.
const double frontRightTheta = (1 + std::sqrt(0.5)) * pi / 4;
// Comes to 0.7071. With the angle above, about 1.3408 rad, the row expects roughly 0.161 on the
// left and 0.689 on the right.
const double frontRightDistance = 1 / (1 + (std::sqrt(2.0) - 1));

const LawCase cases[] = {
    {"at the listener", 1, true, {0, 0, 0}, 1, 1, 100, 100, {}, {0, 0, -1}, centre, centre},
    {"straight ahead, far", 1, true, {0, 0, -5}, 1, 1, 100, 100, {}, {0, 0, -1}, centre / 5, centre / 5},
    {"hard right at the minimum", 1, true, {1, 0, 0}, 1, 1, 100, 100, {}, {0, 0, -1}, 0, 1},
    {"hard left, twice the minimum", 1, true, {-2, 0, 0}, 1, 1, 100, 100, {}, {0, 0, -1}, 0.5, 0},
    {"front right, 45 degrees",
     1,
     true,
     {1, 0, -1},
     1,
     1,
     100,
     100,
     {},
     {0, 0, -1},
     frontRightDistance* std::cos(frontRightTheta),
     frontRightDistance* std::sin(frontRightTheta)},
    // Facing +x, +z is to the right; 2 / (2 + 0.5 (5 - 2)) = 0.5714.
    {"world frame, listener turned",
     1,
     false,
     {10, 0, 5},
     2,
     0.5f,
     100,
     100,
     {10, 0, 0},
     {1, 0, 0},
     0,
     2 / 3.5},
    {"no attenuation", 1, false, {0, 0, 40}, 1, 0, 100, 100, {}, {0, 0, -1}, centre, centre},
    {"volumes", 1, true, {0, 0, 0}, 1, 1, 25, 50, {}, {0, 0, -1}, 0.125 * centre, 0.125 * centre},
    {"stereo plays as is", 2, false, {30, 0, 0}, 1, 1, 50, 100, {}, {0, 0, -1}, 0.5, 0.5},
};

// Takes interleaved stereo; from and frames count frames, not samples. Nothing is checked here, so
// the caller must make sure that from + frames lies inside the data and that frames is not 0.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t frames, unsigned int channel)
{
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i)
        sum += static_cast<double>(samples[(from + i) * 2 + channel]) * samples[(from + i) * 2 + channel];
    return std::sqrt(sum / frames);
}

TEST(MixerLaw, MeasuredGainsFollowTheLawToATenthOfADecibel)
{
    ASSERT_FALSE(audiotest::captureDir().empty());
    const unsigned int rate = 48000;
    // 0.2 s, or 200 periods of 48 frames each.
    const std::size_t frames = 9600;
    // Whole periods of 1 kHz, so the RMS of each window is exact.
    std::vector<std::int16_t> mono(frames), stereo(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
    {
        mono[i] = static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * pi * 1000 * i / rate)));
        stereo[i * 2] = stereo[i * 2 + 1] = mono[i];
    }
    // The floats still hold 16-bit values, so dividing by 32768 brings them to the capture's
    // scale. Mono and both stereo channels carry the same tone, so one figure serves every row.
    const double sourceRms = rms(std::vector<float>(stereo.begin(), stereo.end()), 0, frames, 0) / 32768;

    for (const LawCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous row's output has to be finished and deleted first, or the search for the
        // first sound would find the old tone.
        ASSERT_TRUE(audiotest::waitForAudioThread());
        audiotest::clearCaptures();
        hx::SoundBuffer buffer;
        const std::vector<std::int16_t>& samples = c.channels == 1 ? mono : stereo;
        ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), c.channels, rate));
        hx::Listener::setPosition(c.listenerPosition);
        hx::Listener::setDirection(c.listenerDirection);
        hx::Listener::setGlobalVolume(c.globalVolume);
        hx::Sound sound(buffer);
        sound.setRelativeToListener(c.relative);
        sound.setPosition(c.position);
        sound.setMinDistance(c.minDistance);
        sound.setAttenuation(c.attenuation);
        sound.setVolume(c.volume);
        sound.play();
        ASSERT_TRUE(audiotest::waitForAudioThread());
        const std::vector<float> captured = audiotest::readCaptures();
        // Halving turns a sample index into a frame index, also when the left side is silent and
        // the first sound sits at an odd index.
        const std::size_t start = audiotest::firstSound(captured) / 2;
        ASSERT_GE(captured.size() / 2, start + frames);
        // Whole periods from the first sample on.
        const double expected[2] = {c.left, c.right};
        for (unsigned int channel = 0; channel < 2; ++channel)
        {
            // 9000 frames are 187.5 periods. The square of a sine repeats every half period, so
            // the RMS is still exact wherever the window starts, and the window ends before the
            // 9600-frame tone does.
            const double gain = rms(captured, start, 9000, channel) / sourceRms;
            std::printf("%-30s %s: gain %.5f, law %.5f\n", c.name, channel ? "right" : "left ", gain,
                        expected[channel]);
            // A ratio to zero has no value in decibels, so a silent side gets an absolute limit,
            // 100 dB below the source.
            if (expected[channel] == 0)
                EXPECT_LT(gain, 1e-5);
            else
                EXPECT_NEAR(20 * std::log10(gain / expected[channel]), 0.0, 0.1);
        }
    }
    // The listener is set through static calls and outlives this test, so the values are put back
    // for whatever runs next in the process.
    hx::Listener::setPosition(0, 0, 0);
    hx::Listener::setDirection(0, 0, -1);
    hx::Listener::setGlobalVolume(100);
}

} // namespace
