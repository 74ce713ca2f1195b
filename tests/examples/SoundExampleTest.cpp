#include "ExampleProcess.hpp"
#include "audio/AudioCapture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace exampletest;

double rms(const std::vector<float>& samples, std::size_t fromFrame, std::size_t frames, int channel)
{
    double sum = 0;
    for (std::size_t i = fromFrame; i < fromFrame + frames; ++i)
        sum += static_cast<double>(samples[i * 2 + channel]) * samples[i * 2 + channel];
    return std::sqrt(sum / frames);
}

// The tone starts in front, then Right twice takes it to the right: the
// capture is balanced first and then louder on the right, where only the
// music is heard on the left.
TEST(SoundExample, PlaysAndPansWithTheArrowKeys)
{
    ASSERT_FALSE(audiotest::captureDir().empty());
    audiotest::clearCaptures();
    ExampleProcess example("sound");
    ASSERT_TRUE(example.start({"--seconds", "60"}));
    HWND window = example.waitForWindow(L"halvex sound", 20000);
    ASSERT_NE(window, nullptr);
    // The capture runs ahead of real time: wait for a second of it at the start.
    hx::Clock clock;
    while (audiotest::readCaptures().size() < 48000 * 2 && clock.getElapsedTime() < hx::seconds(20))
        hx::sleep(hx::milliseconds(20));
    const std::size_t beforeKeys = audiotest::readCaptures().size() / 2;
    const LPARAM right = 1 | (static_cast<LPARAM>(MapVirtualKeyW(VK_RIGHT, 0)) << 16) | (1 << 24);
    for (int i = 0; i < 2; ++i)
    {
        PostMessageW(window, WM_KEYDOWN, VK_RIGHT, right);
        PostMessageW(window, WM_KEYUP, VK_RIGHT, right | (1u << 30) | (1u << 31));
    }
    hx::sleep(hx::milliseconds(300));
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(example.waitForExit(30000), 0) << example.standardError();
    EXPECT_EQ(example.standardError(), "");

    const std::string out = example.standardOutput();
    for (const char* line : {"tone at 0 degrees", "music: chord.wav, 2 channels at 44100 Hz, 1 s",
                             "tone playing, music playing", "tone at 45 degrees", "tone at 90 degrees"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    const std::vector<float> captured = audiotest::readCaptures();
    const std::size_t start = audiotest::firstSound(captured) / 2;
    const std::size_t end = captured.size() / 2;
    ASSERT_GT(beforeKeys, start + 24000);
    ASSERT_GT(end, beforeKeys + 24000);
    const double left = rms(captured, start, 24000, 0), rightBefore = rms(captured, start, 24000, 1);
    EXPECT_NEAR(left / rightBefore, 1.0, 0.05) << "a tone in front sounds on both sides alike";
    const double leftAfter = rms(captured, end - 24000, 24000, 0),
                 rightAfter = rms(captured, end - 24000, 24000, 1);
    EXPECT_GT(rightAfter / leftAfter, 1.5) << "the tone moved to the right";
}

} // namespace
