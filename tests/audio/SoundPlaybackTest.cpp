/*
 * Plays known signals through the mixer and compares the captured output with the expected values,
 * mostly sample for sample. Most tests hand their sounds to playAndCapture(), which starts them
 * together, waits for the audio thread and returns the captured floats; firstSound() then finds
 * where the signal begins, and indices count from there. Samples are interleaved stereo, so frame
 * n begins at index 2n. A test that captures twice either clears the captures in between or reads
 * the files of the two streams separately.
 */
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>
#include <halvex/system/Lock.hpp>

#include "CaptureFixture.hpp"
#include "audio/Resampler.hpp"
#include "audio/SampleTime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{

using audiotest::makeSignal;

class SoundPlayback : public audiotest::CaptureTest
{
protected:
    // Plays the sounds from the same sample on and returns what was captured.
    std::vector<float> playAndCapture(std::vector<hx::Sound*> sounds)
    {
        {
            // Held, the audio thread cannot mix before every sound is listed.
            hx::Lock lock(hx::priv::Mixer::getInstance().getMutex());
            for (hx::Sound* sound : sounds)
                sound->play();
        }
        // Waiting comes before reading, so that the capture holds the sounds to their end. A fatal
        // ASSERT cannot be used in a function that returns a value, so after a failed wait the
        // test goes on with whatever was captured.
        EXPECT_TRUE(audiotest::waitForAudioThread());
        return audiotest::readCaptures();
    }
};

TEST_F(SoundPlayback, StereoAtDeviceRateArrivesSampleExact)
{
    const std::vector<std::int16_t> samples = makeSignal(24000, 2, 48000, 7);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000));
    hx::Sound sound(buffer);
    sound.setRelativeToListener(true);

    const std::vector<float> captured = playAndCapture({&sound});
    const std::size_t start = audiotest::firstSound(captured);
    // A silent capture fails here: firstSound() then gives the capture's size, as the check after
    // the loop relies on, and the loop would read past the end.
    ASSERT_LE(start + samples.size(), captured.size());
    std::size_t differing = 0;
    // Dividing a 16-bit value by 32768, a power of two, is exact in a float, so != needs no
    // tolerance. Mismatches are counted to give one failure instead of one per sample.
    for (std::size_t i = 0; i < samples.size(); ++i)
        differing += captured[start + i] != static_cast<float>(samples[i]) / 32768.f;
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(audiotest::firstSound(captured, start + samples.size()), captured.size())
        << "nothing after the sound";
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Stopped);
}

} // namespace

namespace
{

// Two sounds mixed, and one at half volume: still exact, as float sums and
// halves of 16-bit values are; a sum beyond full scale is clipped to it.
TEST_F(SoundPlayback, SumsAndHalvesStayExact)
{
    const std::vector<std::int16_t> a = makeSignal(9600, 2, 48000, 11);
    const std::vector<std::int16_t> b = makeSignal(4800, 2, 48000, 12);
    hx::SoundBuffer bufferA, bufferB;
    ASSERT_TRUE(bufferA.loadFromSamples(a.data(), a.size(), 2, 48000));
    ASSERT_TRUE(bufferB.loadFromSamples(b.data(), b.size(), 2, 48000));
    hx::Sound soundA(bufferA), soundB(bufferB), half(bufferA);
    half.setVolume(50);

    const std::vector<float> sum = playAndCapture({&soundA, &soundB});
    const std::size_t start = audiotest::firstSound(sum);
    ASSERT_LE(start + a.size(), sum.size());
    std::size_t differing = 0, clipped = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // The addition is done in int and cannot wrap at 16 bits: 20000 + 20000 gives 40000, exact
        // becomes 1.2207 and the clamp expects 1. Past the end of b, a alone is expected.
        const float exact = (a[i] + (i < b.size() ? b[i] : 0)) / 32768.f;
        clipped += std::fabs(exact) > 1.f;
        differing += sum[start + i] != std::clamp(exact, -1.f, 1.f);
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(clipped, 0u) << "the noise segments overlap beyond full scale";

    // Drops the mix recorded above, so that firstSound() finds the start of the halved sound
    // instead.
    audiotest::clearCaptures();
    const std::vector<float> halved = playAndCapture({&half});
    const std::size_t from = audiotest::firstSound(halved);
    ASSERT_LE(from + a.size(), halved.size());
    differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += halved[from + i] != a[i] / 65536.f;
    EXPECT_EQ(differing, 0u);
}

// The resampler against its own definition computed in double precision:
// 44.1 kHz at pitch 1.5 steps 1.378125 source frames per output frame.
TEST_F(SoundPlayback, ResampledOutputMatchesDoublePrecisionReference)
{
    const unsigned int rate = 44100;
    const std::vector<std::int16_t> samples = makeSignal(8820, 2, rate, 21);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, rate));
    hx::Sound sound(buffer);
    sound.setPitch(1.5f);

    const std::vector<float> captured = playAndCapture({&sound});
    const std::size_t start = audiotest::firstSound(captured);

    using hx::priv::Resampler;
    // Positions are 32.32 fixed point: the upper 32 bits hold the source frame, the lower ones its
    // fraction. After 8 steps of 1.378125 the position is 11.025, so centre is 11 and the kernel
    // is evaluated at k - 11.025.
    const std::uint64_t step = hx::priv::stepFor(1.5f, rate, 48000);
    const double scale = Resampler::scaleFor(step);
    const int reach = Resampler::reachFor(scale);
    const std::int64_t frames = static_cast<std::int64_t>(samples.size() / 2);
    double signal = 0, noise = 0;
    std::size_t outputs = 0;
    for (std::uint64_t position = 0; static_cast<std::int64_t>(position >> 32) < frames;
         position += step, ++outputs)
    {
        const std::int64_t centre = static_cast<std::int64_t>(position >> 32);
        const double at = static_cast<double>(position) / 4294967296.0;
        for (int c = 0; c < 2; ++c)
        {
            double expected = 0;
            // Takes 2 * reach frames around the position: a reach of 4 at centre 11 would cover
            // frames 8 to 15. Frames before the start or after the end count as silence.
            for (std::int64_t k = centre - reach + 1; k <= centre + reach; ++k)
                if (k >= 0 && k < frames)
                    expected += samples[static_cast<std::size_t>(k * 2 + c)] / 32768.0 *
                                Resampler::kernel(static_cast<double>(k) - at, scale);
            const std::size_t index = start + outputs * 2 + c;
            ASSERT_LT(index, captured.size());
            signal += expected * expected;
            noise += (captured[index] - expected) * (captured[index] - expected);
        }
    }
    // Both sums are powers, hence the factor 10: above 100 dB the error has less than 1e-10 of the
    // signal's power.
    const double snr = 10 * std::log10(signal / noise);
    std::printf("resampled output: %zu frames, SNR against the double reference %.1f dB\n", outputs, snr);
    EXPECT_GT(snr, 100.0);
}

// An offset set in any status lands on that very frame, and a loop goes on
// from the first frame after the last.
TEST_F(SoundPlayback, PlayingOffsetAndLoopAreSampleExact)
{
    const std::vector<std::int16_t> samples = makeSignal(4800, 2, 48000, 31, 0.1);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000));
    hx::Sound sound(buffer);
    const std::size_t offsetFrame = 1234;
    sound.setPlayingOffset(hx::priv::frameToTime(offsetFrame, 48000));
    // 1234 / 48000 s is 25.708333... ms, which no decimal fraction of a second holds exactly, so
    // the two conversions must round in a way that leads back to the same frame.
    EXPECT_EQ(hx::priv::timeToFrame(sound.getPlayingOffset(), 48000), offsetFrame);

    const std::vector<float> captured = playAndCapture({&sound});
    const std::size_t start = audiotest::firstSound(captured);
    ASSERT_EQ(captured.size() - start >= samples.size() - offsetFrame * 2, true);
    EXPECT_EQ(captured[start], samples[offsetFrame * 2] / 32768.f);
    EXPECT_EQ(captured[start + 1], samples[offsetFrame * 2 + 1] / 32768.f);

    // Three turns of a loop, then stopped from here.
    audiotest::clearCaptures();
    sound.setLoop(true);
    // The comparison below begins at samples[0], so this play() has to start at the first frame
    // and not at the offset set earlier.
    sound.play();
    const std::size_t frames = samples.size() / 2;
    // A looping sound does not run out, so the capture is polled until it holds three turns and
    // 9600 values to spare for silence before the sound. If the audio thread ends early the wait
    // ends too, and the size check below reports it.
    while (hx::priv::Mixer::getInstance().getThreadCount() > 0 &&
           audiotest::readCaptures().size() < 3 * samples.size() + 9600)
        hx::sleep(hx::milliseconds(5));
    sound.stop();
    ASSERT_TRUE(audiotest::waitForAudioThread());
    const std::vector<float> looped = audiotest::readCaptures();
    const std::size_t from = audiotest::firstSound(looped);
    ASSERT_GE(looped.size(), from + 3 * samples.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < 3 * frames * 2; ++i)
        differing += looped[from + i] != samples[i % samples.size()] / 32768.f;
    EXPECT_EQ(differing, 0u);
}

// A buffer that goes away or changes stops its sounds first.
TEST_F(SoundPlayback, BufferGoneOrReloadedStopsItsSounds)
{
    const std::vector<std::int16_t> samples = makeSignal(96000, 2, 48000, 41);
    auto buffer = std::make_unique<hx::SoundBuffer>();
    ASSERT_TRUE(buffer->loadFromSamples(samples.data(), samples.size(), 2, 48000));
    hx::Sound first(*buffer), second(*buffer);
    first.play();
    second.play();
    EXPECT_EQ(first.getStatus(), hx::SoundSource::Playing);
    // Reloading stops the sounds but leaves them attached to the same buffer object, unlike its
    // destruction further down.
    ASSERT_TRUE(buffer->loadFromSamples(samples.data(), 2000, 2, 48000));
    EXPECT_EQ(first.getStatus(), hx::SoundSource::Stopped);
    EXPECT_EQ(first.getBuffer(), buffer.get());
    // Started again so that the buffer is destroyed under a playing sound; second is still stopped
    // from the reload.
    first.play();
    buffer.reset();
    EXPECT_EQ(first.getStatus(), hx::SoundSource::Stopped);
    EXPECT_EQ(second.getStatus(), hx::SoundSource::Stopped);
    EXPECT_EQ(first.getBuffer(), nullptr);
    // Without a buffer, play() must leave the status at Stopped.
    first.play();
    EXPECT_EQ(first.getStatus(), hx::SoundSource::Stopped);
    EXPECT_TRUE(audiotest::waitForAudioThread());
}

} // namespace

namespace
{

// Paused, a sound holds its offset, the thread ends once the queue has played
// out, and play() goes on from the very next frame in a new stream.
TEST_F(SoundPlayback, PauseAndResumeContinueExactly)
{
    const std::vector<std::int16_t> samples = makeSignal(3 * 48000, 2, 48000, 51);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000));
    hx::Sound sound(buffer);
    sound.play();
    hx::sleep(hx::milliseconds(40));
    sound.pause();
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Paused);
    const hx::Time offset = sound.getPlayingOffset();
    EXPECT_GT(offset, hx::Time::Zero);
    // The first stream has to end before play() is called again, so that the rest goes to a
    // capture file of its own; two files are expected below.
    ASSERT_TRUE(audiotest::waitForAudioThread());
    EXPECT_EQ(sound.getPlayingOffset(), offset);
    sound.play();
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Playing);
    ASSERT_TRUE(audiotest::waitForAudioThread());

    const auto files = audiotest::captureFiles();
    ASSERT_EQ(files.size(), 2u);
    std::vector<float> joined = audiotest::readFloats(files[0]);
    // The first stream ends on its last sound; the second starts on its first.
    while (!joined.empty() && joined.back() == 0.f)
        joined.pop_back();
    // Trimming zeros can also remove a right-hand value that was itself 0, leaving half a frame.
    // An odd size such as 4801 grows to 4802 with a zero, which keeps the channels of the second
    // stream in step.
    joined.resize(joined.size() + joined.size() % 2);
    const std::vector<float> second = audiotest::readFloats(files[1]);
    joined.insert(joined.end(), second.begin() + static_cast<std::ptrdiff_t>(audiotest::firstSound(second)),
                  second.end());
    const std::size_t start = audiotest::firstSound(joined);
    ASSERT_LE(start + samples.size(), joined.size());
    std::size_t differing = 0;
    // A frame lost or repeated where the streams join would shift everything after it, and so show
    // up as a large count.
    for (std::size_t i = 0; i < samples.size(); ++i)
        differing += joined[start + i] != samples[i] / 32768.f;
    EXPECT_EQ(differing, 0u);
}

} // namespace
