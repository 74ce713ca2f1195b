// The audio thread's life: handles and threads come back, a lost device is
// reopened, and no device at all stops sources at once.
#include <halvex/audio/Music.hpp>
#include <halvex/audio/Sound.hpp>
#include <halvex/audio/SoundBuffer.hpp>

#include "CaptureFixture.hpp"
#include "audio/AudioDevice.hpp"
#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{

int threadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

DWORD handleCount()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

using AudioDevice = audiotest::CaptureTest;

// The capture holds two streams: the first ends inside the sound, the second
// starts exactly on a later frame of it, at most the 60 ms the first still
// held unplayed, and plays it to the end.
void expectContinuedInSecondStream(const std::vector<std::int16_t>& samples)
{
    const auto files = audiotest::captureFiles();
    ASSERT_EQ(files.size(), 2u);
    const std::vector<float> before = audiotest::readFloats(files[0]);
    const std::vector<float> after = audiotest::readFloats(files[1]);
    const std::size_t start = audiotest::firstSound(before);
    std::size_t played = 0;
    while (start + played < before.size() && before[start + played] == samples[played] / 32768.f)
        ++played;
    EXPECT_EQ(audiotest::firstSound(before, start + played), before.size())
        << "the old stream ends in its sound";
    ASSERT_GT(played, 0u);
    ASSERT_LT(played, samples.size());
    const std::size_t resumed = audiotest::firstSound(after);
    // The frame where 64 samples in a row agree: a single value may repeat.
    auto agrees = [&](std::size_t frame) {
        for (std::size_t i = 0; i < 64; ++i)
            if (frame * 2 + i >= samples.size() || resumed + i >= after.size() ||
                samples[frame * 2 + i] / 32768.f != after[resumed + i])
                return false;
        return true;
    };
    std::size_t frame = played / 2;
    while (frame * 2 < samples.size() && !agrees(frame))
        ++frame;
    EXPECT_LE(frame - played / 2, 48000u * 60 / 1000);
    ASSERT_GE(after.size(), resumed + samples.size() - frame * 2);
    std::size_t differing = 0;
    for (std::size_t i = frame * 2; i < samples.size(); ++i)
        differing += after[resumed + i - frame * 2] != samples[i] / 32768.f;
    EXPECT_EQ(differing, 0u);
}

TEST_F(AudioDevice, ThousandSoundsLeaveHandlesAndThreadsAsTheyWere)
{
    const std::vector<std::int16_t> samples = audiotest::makeSignal(48000, 2, 48000, 1);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000));
    // The first stream loads the system's audio code, which stays.
    {
        hx::Sound warmUp(buffer);
        warmUp.play();
        warmUp.stop();
        ASSERT_TRUE(audiotest::waitForAudioThread());
    }
    const DWORD handles = handleCount();
    const int threads = threadCount();

    std::vector<std::unique_ptr<hx::Sound>> sounds;
    for (int i = 0; i < 1000; ++i)
    {
        sounds.push_back(std::make_unique<hx::Sound>(buffer));
        sounds.back()->setPlayingOffset(hx::milliseconds(i % 900));
        sounds.back()->setVolume(0.1f);
        sounds.back()->play();
    }
    EXPECT_EQ(hx::priv::Mixer::getInstance().getThreadCount(), 1);
    for (auto& sound : sounds)
        sound->stop();
    sounds.clear();
    // And the thread started and ended again and again.
    hx::Sound churn(buffer);
    for (int i = 0; i < 50; ++i)
    {
        churn.play();
        churn.stop();
        ASSERT_TRUE(audiotest::waitForAudioThread());
    }
    EXPECT_EQ(handleCount(), handles);
    EXPECT_EQ(threadCount(), threads);
}

// Run by the audio.nodevice test, with an ALSA configuration that has no device.
TEST(NoDevice, SourcesStopAtOnceWithOneMessage)
{
    if (!std::getenv("HX_AUDIO_NO_DEVICE"))
        GTEST_SKIP() << "run through the audio.nodevice test";
    const std::vector<std::int16_t> samples = audiotest::makeSignal(4800, 1, 48000, 5);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 1, 48000));
    hx::Sound sound(buffer);
    hxtest::ErrCapture err;
    hx::Clock clock;
    sound.play();
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Stopped);
    sound.play();
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Stopped);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "halvex-nodevice.wav";
    ASSERT_TRUE(buffer.saveToFile(path));
    {
        hx::Music music;
        ASSERT_TRUE(music.openFromFile(path));
        music.play();
        EXPECT_EQ(music.getStatus(), hx::SoundSource::Stopped);
        EXPECT_EQ(music.getPlayingOffset(), hx::Time::Zero)
            << "a play that failed leaves the music where it was";
    }
    std::filesystem::remove(path);
    std::printf("three plays without a device took %.1f ms\n",
                clock.getElapsedTime().asMicroseconds() / 1000.0);
    EXPECT_LT(clock.getElapsedTime(), hx::seconds(5));
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), 1u) << err.text();
    EXPECT_EQ(lines[0].rfind("Failed to open the audio device (no default output device, 0x", 0), 0u)
        << lines[0];
    EXPECT_EQ(hx::priv::Mixer::getInstance().getThreadCount(), 0);
}

} // namespace

namespace
{

// Wine tells of a new default output when the driver's DefaultOutput value
// changes in the registry; it never reports a stream's device as lost.
class DefaultOutputChange
{
public:
    DefaultOutputChange()
    {
        DWORD disposition = 0;
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
        created = disposition == REG_CREATED_NEW_KEY;
        const wchar_t device[] = L"default";
        RegSetValueExW(key, L"DefaultOutput", 0, REG_SZ, reinterpret_cast<const BYTE*>(device),
                       sizeof(device));
    }
    ~DefaultOutputChange()
    {
        RegDeleteValueW(key, L"DefaultOutput");
        RegCloseKey(key);
        if (created)
            RegDeleteKeyW(HKEY_CURRENT_USER, path);
    }

private:
    static constexpr const wchar_t* path = L"Software\\Wine\\Drivers\\winealsa.drv";
    HKEY key = nullptr;
    bool created = false;
};

// The device is taken as lost in mid-sound, or Wine says the default output
// changed: one message, and the sound goes on in a new stream from where the
// mixer had got to. What the old stream still held unplayed is lost with it,
// at most its queued 60 ms.
TEST_F(AudioDevice, LostOrChangedDeviceIsReopenedAndPlaybackContinues)
{
    struct Case
    {
        const char* name;
        // Makes the change and waits for the audio thread to end.
        bool (*change)();
    };
    const Case cases[] = {{"lost",
                           [] {
                               hx::priv::AudioDevice::simulateDeviceLoss();
                               return audiotest::waitForAudioThread();
                           }},
                          {"default changed", [] {
                               DefaultOutputChange change;
                               return audiotest::waitForAudioThread();
                           }}};
    const std::vector<std::int16_t> samples = audiotest::makeSignal(4 * 48000, 2, 48000, 2);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        audiotest::clearCaptures();
        hx::Sound sound(buffer);
        hxtest::ErrCapture err;
        sound.play();
        hx::sleep(hx::milliseconds(50));
        ASSERT_TRUE(c.change());
        const std::vector<std::string> lines = err.lines();
        ASSERT_EQ(lines.size(), 1u) << err.text();
        EXPECT_EQ(lines[0], "The audio device was lost or changed: playback goes on on the default device");
        expectContinuedInSecondStream(samples);
    }
}

// The device goes away (ALSA's configuration has none) and the default is
// said to change: one message, the sound stops. Once the device is back, the
// next play() plays.
TEST_F(AudioDevice, DeviceGoneThenBack)
{
    const char* config = std::getenv("ALSA_CONFIG_PATH");
    ASSERT_NE(config, nullptr);
    const std::filesystem::path path = std::string("Z:") + config;
    std::string original;
    {
        std::ifstream in(path, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // ALSA reads its configuration again when the file's time in whole
    // seconds changes: each rewrite moves it on by two.
    const auto written = std::filesystem::last_write_time(path);
    int rewrites = 0;
    auto rewrite = [&](const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::last_write_time(path, written + std::chrono::seconds(2 * ++rewrites));
    };

    const std::vector<std::int16_t> samples = audiotest::makeSignal(4 * 48000, 2, 48000, 6);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 48000));
    hx::Sound sound(buffer);
    hxtest::ErrCapture err;
    sound.play();
    hx::sleep(hx::milliseconds(50));
    rewrite("# no devices\n");
    bool ended;
    {
        DefaultOutputChange change;
        ended = audiotest::waitForAudioThread();
    }
    rewrite(original);
    ASSERT_TRUE(ended);
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Stopped);
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), 1u) << err.text();
    EXPECT_EQ(lines[0].rfind("The audio device was lost and none can be opened (", 0), 0u) << lines[0];

    audiotest::clearCaptures();
    sound.play();
    EXPECT_EQ(sound.getStatus(), hx::SoundSource::Playing);
    sound.stop();
    ASSERT_TRUE(audiotest::waitForAudioThread());
    EXPECT_EQ(audiotest::captureFiles().size(), 1u);
}

} // namespace
