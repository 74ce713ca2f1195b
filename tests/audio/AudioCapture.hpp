#pragma once

// What the tests read back of the sound they play: scripts/wine-env.sh gives
// every Wine process an ALSA device that writes each opened stream into a new
// file of HX_AUDIO_CAPTURE_DIR (float32, the device's channels and rate).
#include "audio/Mixer.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/system/Sleep.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest
{

// A Unix folder as Wine names it.
inline std::filesystem::path unixFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return {};
    return std::filesystem::path(std::string("Z:") + value);
}

inline std::filesystem::path captureDir()
{
    return unixFolder("HX_AUDIO_CAPTURE_DIR");
}

// The audio thread ends once nothing plays and its queue has played out.
inline bool waitForAudioThread(float seconds = 20.f)
{
    hx::Clock clock;
    while (hx::priv::Mixer::getInstance().getThreadCount() > 0)
    {
        if (clock.getElapsedTime() > hx::seconds(seconds))
            return false;
        hx::sleep(hx::milliseconds(2));
    }
    return true;
}

inline std::vector<std::filesystem::path> captureFiles()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(captureDir(), error))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline void clearCaptures()
{
    for (const auto& file : captureFiles())
        std::filesystem::remove(file);
}

inline std::vector<float> readFloats(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * sizeof(float)),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

// Everything captured since the last clear, in the order the streams opened.
inline std::vector<float> readCaptures()
{
    std::vector<float> all;
    for (const auto& file : captureFiles())
    {
        const std::vector<float> part = readFloats(file);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The index of the first sample that is not zero, or the size.
inline std::size_t firstSound(const std::vector<float>& samples, std::size_t from = 0)
{
    for (std::size_t i = from; i < samples.size(); ++i)
        if (samples[i] != 0.f)
            return i;
    return samples.size();
}

// Deterministic noise and tones, as 16-bit samples.
inline std::vector<std::int16_t> makeSignal(std::size_t frames, unsigned int channels, unsigned int rate,
                                            std::uint32_t seed, double noiseSeconds = 0.05)
{
    std::vector<std::int16_t> samples(frames * channels);
    const std::size_t noise = static_cast<std::size_t>(noiseSeconds * rate);
    for (std::size_t i = 0; i < frames; ++i)
        for (unsigned int c = 0; c < channels; ++c)
        {
            seed = seed * 1664525u + 1013904223u;
            double v;
            if (i < noise)
                v = static_cast<double>(static_cast<std::int32_t>(seed) >> 16) / 32768.0 * 0.8;
            else
                v = 0.5 *
                    std::sin(2 * 3.14159265358979 * (440.0 + 110.0 * c) * static_cast<double>(i) / rate);
            samples[i * channels + c] = static_cast<std::int16_t>(std::lround(v * 32767.0));
        }
    // Never 0 at the start, so that the first captured sample shows where it begins.
    for (unsigned int c = 0; c < channels; ++c)
        if (samples[c] == 0)
            samples[c] = 1234;
    return samples;
}

} // namespace audiotest
