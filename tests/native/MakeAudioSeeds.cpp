// Writes the audio fuzzer's seed corpus: the same short sound saved by each
// of the library's encoders, and WAV files in the layouts of other writers.
// Usage: make-audio-seeds OUTPUT_DIR
#include <halvex/audio/SoundBuffer.hpp>

#include "audio/AudioCapture.hpp"
#include "audio/WavBuilder.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Fills the sound_memory folder in two passes: encoder output for one and two channels, then WAV
// bytes assembled in memory. A sound that cannot be loaded or saved ends the run with 1, leaving
// earlier files in place.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(argv[1]) / "sound_memory";
    // Creates missing parents too and accepts an existing folder, so a rerun writes over the same
    // names.
    fs::create_directories(dir);
    int count = 0;
    for (unsigned int channels : {1u, 2u})
    {
        const std::vector<std::int16_t> samples = audiotest::makeSignal(3000, channels, 22050, channels);
        hx::SoundBuffer buffer;
        if (!buffer.loadFromSamples(samples.data(), samples.size(), channels, 22050))
            return 1;
        for (const char* extension : {".wav", ".flac", ".ogg"})
        {
            // Only the extension differs between the three saves, so it selects the encoder; the
            // channel count keeps names apart, as in seed2.ogg.
            if (!buffer.saveToFile(dir / ("seed" + std::to_string(channels) + extension)))
                return 1;
            ++count;
        }
    }
    std::vector<double> values;
    for (int i = 0; i < 300; ++i)
        values.push_back(((i * 37) % 200 - 100) / 128.0);
    const struct
    {
        const char* name;
        // In a WAV header, format 1 is integer PCM and 3 is IEEE floating point.
        unsigned int format, bits;
        audiotest::WavLayout layout;
    } wavs[] = {{"pcm8.wav", 1, 8, audiotest::WavLayout::Plain},
                {"pcm24.wav", 1, 24, audiotest::WavLayout::Plain},
                {"float64.wav", 3, 64, audiotest::WavLayout::Plain},
                {"extensible32.wav", 3, 32, audiotest::WavLayout::Extensible}};
    for (const auto& wav : wavs)
    {
        const std::string bytes = audiotest::buildWav(values, 2, 8000, wav.format, wav.bits, wav.layout);
        // Binary mode keeps Windows from expanding newline bytes within the samples.
        std::ofstream(dir / wav.name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++count;
    }
    std::printf("%d audio seeds written to %s\n", count, dir.string().c_str());
    return 0;
}
