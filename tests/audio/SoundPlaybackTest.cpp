#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>
#include <halvex/system/Lock.hpp>

#include "AudioCapture.hpp"

#include <gtest/gtest.h>

namespace
{

using audiotest::makeSignal;

class SoundPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(audiotest::captureDir().empty())
            << "run under scripts/wine-env.sh (HX_AUDIO_CAPTURE_DIR)";
        ASSERT_TRUE(audiotest::waitForAudioThread());
        audiotest::clearCaptures();
    }

    // Plays the sounds from the same sample on and returns what was captured.
    std::vector<float> playAndCapture(std::vector<hx::Sound*> sounds)
    {
        {
            // Held, the audio thread cannot mix before every sound is listed.
            hx::Lock lock(hx::priv::Mixer::getInstance().getMutex());
            for (hx::Sound* sound : sounds)
                sound->play();
        }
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
    ASSERT_LE(start + samples.size(), captured.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        differing += captured[start + i] != static_cast<float>(samples[i]) / 32768.f;
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(audiotest::firstSound(captured, start + samples.size()), captured.size())
        << "nothing after the sound";
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Stopped);
}

} // namespace
