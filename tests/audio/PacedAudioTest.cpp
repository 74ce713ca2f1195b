// Real-time behaviour, run by the audio.paced test: the device's FIFO is read
// at its byte rate by tests/audio/reader, as a sound card would take it.
#include <halvex/audio/Music.hpp>
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>

#include "AudioCapture.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace
{

class PacedAudio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = audiotest::unixFolder("HX_PACED_DIR");
        if (dir.empty())
            GTEST_SKIP() << "run through the audio.paced test (HX_PACED_DIR)";
        ASSERT_TRUE(audiotest::waitForAudioThread());
    }

    // The reader's sessions so far: one per opened stream.
    int sessionCount() const
    {
        int n = 0;
        while (std::filesystem::exists(dir / ("session." + std::to_string(n) + ".raw")))
            ++n;
        return n;
    }

    std::filesystem::path session(int n, const char* suffix) const
    {
        return dir / ("session." + std::to_string(n) + suffix);
    }

    static long long counter()
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }

    std::filesystem::path dir;
};

// From play() to the first sample the reader takes, for a stream opened by
// that call; the first of the process also loads the system's audio code.
TEST_F(PacedAudio, FirstSampleWithin30Milliseconds)
{
    const std::vector<std::int16_t> samples = audiotest::makeSignal(4800, 2, 48000, 3);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000));
    hx::Sound sound(buffer);
    double worst = 0;
    for (int trial = 0; trial < 6; ++trial)
    {
        // A new stream must find the reader waiting, not in the last session.
        const int before = sessionCount();
        hx::Clock wait;
        while (before > 0 && !std::filesystem::exists(session(before - 1, ".done")) &&
               wait.getElapsedTime() < hx::seconds(5))
            hx::sleep(hx::milliseconds(5));
        const long long start = counter();
        sound.play();
        ASSERT_TRUE(audiotest::waitForAudioThread());
        // The reader writes the time once it has seen the sound.
        hx::Clock clock;
        long long first = 0;
        while (first == 0 && clock.getElapsedTime() < hx::seconds(5))
        {
            for (int n = before; n < sessionCount() && first == 0; ++n)
                std::ifstream(session(n, ".first")) >> first;
            hx::sleep(hx::milliseconds(5));
        }
        ASSERT_NE(first, 0) << "the reader never saw the sound";
        const double ms = (first - start) / 10000.0;
        std::printf("trial %d: play to first sample %.1f ms%s\n", trial, ms,
                    trial == 0 ? " (first in process)" : "");
        EXPECT_GT(ms, 0.0);
        if (trial > 0)
            worst = std::max(worst, ms);
    }
    EXPECT_LE(worst, 30.0);
}

// Sixteen sources, two of them streamed, while this thread sleeps 200 ms at a
// time: the reader never meets a 10 ms block of silence inserted by Wine's
// tick, and no stream ran dry.
TEST_F(PacedAudio, SixteenSourcesNeverStarve)
{
    std::vector<std::unique_ptr<hx::SoundBuffer>> buffers;
    std::vector<std::unique_ptr<hx::Sound>> sounds;
    for (int i = 0; i < 14; ++i)
    {
        const unsigned int rate = i % 2 ? 44100 : 48000;
        const unsigned int channels = i % 3 ? 2 : 1;
        const std::vector<std::int16_t> samples =
            audiotest::makeSignal(rate / 2 + i * 97, channels, rate, 100 + i);
        buffers.push_back(std::make_unique<hx::SoundBuffer>());
        ASSERT_TRUE(buffers.back()->loadFromSamples(samples.data(), samples.size(), channels, rate));
        sounds.push_back(std::make_unique<hx::Sound>(*buffers.back()));
        sounds.back()->setLoop(true);
        sounds.back()->setVolume(6);
        sounds.back()->setPitch(1.f + 0.01f * i);
    }
    std::vector<std::filesystem::path> files;
    std::vector<std::unique_ptr<hx::Music>> music;
    for (int i = 0; i < 2; ++i)
    {
        files.push_back(std::filesystem::temp_directory_path() /
                        ("halvex-paced-" + std::to_string(i) + ".ogg"));
        const std::vector<std::int16_t> samples = audiotest::makeSignal(48000 * 3, 2, 48000, 200 + i);
        hx::SoundBuffer source;
        ASSERT_TRUE(source.loadFromSamples(samples.data(), samples.size(), 2, 48000));
        ASSERT_TRUE(source.saveToFile(files.back()));
        music.push_back(std::make_unique<hx::Music>());
        ASSERT_TRUE(music.back()->openFromFile(files.back()));
        music.back()->setLoop(true);
        music.back()->setVolume(6);
    }

    const int before = sessionCount();
    hx::Clock wait;
    while (before > 0 && !std::filesystem::exists(session(before - 1, ".done")) &&
           wait.getElapsedTime() < hx::seconds(5))
        hx::sleep(hx::milliseconds(5));
    const unsigned int underruns = hx::priv::Mixer::getInstance().getUnderrunCount();
    for (auto& sound : sounds)
        sound->play();
    for (auto& m : music)
        m->play();
    for (int i = 0; i < 10; ++i)
        hx::sleep(hx::milliseconds(200));
    for (auto& sound : sounds)
        sound->stop();
    for (auto& m : music)
        m->stop();
    ASSERT_TRUE(audiotest::waitForAudioThread());
    EXPECT_EQ(hx::priv::Mixer::getInstance().getUnderrunCount(), underruns);
    music.clear();
    for (const auto& file : files)
        std::filesystem::remove(file);

    ASSERT_EQ(sessionCount(), before + 1);
    hx::sleep(hx::milliseconds(100));
    const std::vector<float> captured = audiotest::readFloats(session(before, ".raw"));
    const std::size_t start = audiotest::firstSound(captured) / 2;
    // The end: the last frame that is not silent.
    std::size_t end = captured.size() / 2;
    while (end > start && captured[end * 2 - 1] == 0.f && captured[end * 2 - 2] == 0.f)
        --end;
    std::printf("captured %.2f s of sixteen sources\n", (end - start) / 48000.0);
    EXPECT_GT(end - start, 48000u * 19 / 10);
    std::size_t run = 0, longest = 0;
    for (std::size_t i = start; i < end; ++i)
    {
        run = captured[i * 2] == 0.f && captured[i * 2 + 1] == 0.f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 480u) << "a block of silence was inserted";
}

} // namespace
