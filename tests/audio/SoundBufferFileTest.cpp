/*
 * Checks how hx::SoundBuffer reads and writes sound files: WAV depths against values computed
 * here, round trips through WAV, FLAC and Vorbis, refusal of damaged input, and loading through a
 * user's stream. Files are written to the temporary folder under names from scratch(), and the
 * tests that need raw bytes read them back, delete the file and work from memory. Failure cases
 * capture the error output, since the number of lines and their wording are part of what is
 * checked.
 */
#include <halvex/audio/SoundBuffer.hpp>
#include <halvex/system/InputStream.hpp>

#include "AudioCapture.hpp"
#include "WavBuilder.hpp"
#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace
{

// Binary mode keeps Windows from translating line ends or stopping at a Ctrl-Z byte. A file that
// cannot be opened gives an empty string.
std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary folder is shared (natively, by every checkout's runs): the
// process id keeps two runs at once apart.
std::filesystem::path scratch(const std::string& name)
{
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    return std::filesystem::temp_directory_path() / ("halvex-audio-" + std::to_string(process) + "-" + name);
}

// In the table below, format 1 marks integer samples and 3 marks floating point.
struct WavCase
{
    const char* name;
    unsigned int format;
    unsigned int bits;
    audiotest::WavLayout layout;
};

// Every depth decodes to the top 16 bits of each sample (8-bit WAV is
// unsigned, float is scaled by 32768 and clipped).
TEST(SoundBufferFiles, WavDepthsAndLayoutsDecodeToSixteenBits)
{
    const WavCase cases[] = {
        {"pcm 8", 1, 8, audiotest::WavLayout::Plain},
        {"pcm 16", 1, 16, audiotest::WavLayout::Plain},
        {"pcm 24", 1, 24, audiotest::WavLayout::Plain},
        {"pcm 32", 1, 32, audiotest::WavLayout::Plain},
        {"float 32", 3, 32, audiotest::WavLayout::Plain},
        {"float 64", 3, 64, audiotest::WavLayout::Plain},
        {"extensible pcm 24", 1, 24, audiotest::WavLayout::Extensible},
        {"extensible float 32", 3, 32, audiotest::WavLayout::Extensible},
    };
    // The list is read as interleaved stereo, so its length must stay even: 400 + 2 values make
    // 201 frames. The -1.0 at the end reaches the negative limit of every depth.
    std::vector<double> values;
    for (int i = 0; i < 400; ++i)
        values.push_back(std::sin(i * 0.37) * 0.9 - (i == 7 ? 0.1 : 0.0));
    values.push_back(-1.0);
    values.push_back(0.5);
    for (const WavCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = audiotest::buildWav(values, 2, 22050, c.format, c.bits, c.layout);
        hx::SoundBuffer buffer;
        ASSERT_TRUE(buffer.loadFromMemory(file.data(), file.size()));
        EXPECT_EQ(buffer.getChannelCount(), 2u);
        EXPECT_EQ(buffer.getSampleRate(), 22050u);
        ASSERT_EQ(buffer.getSampleCount(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            double expected;
            // A 32-bit float file holds the value already rounded to float, so the expectation has
            // to start from that rounded value.
            const double stored = c.bits == 32 ? static_cast<float>(values[i]) : values[i];
            // For 0.5, float gives 0.5 * 32768 = 16384 and 8 bits give 64 * 256 = 16384. Deeper
            // integers drop their low bits, rounding down and not towards zero: a 24-bit -300
            // divided by 256 is -1.17 and becomes -2.
            if (c.format == 3)
                expected = std::clamp(std::round(stored * 32768), -32768.0, 32767.0);
            else if (c.bits == 8)
                expected = std::lround(values[i] * 128) * 256.0;
            else
                expected = std::floor(std::llround(values[i] * std::ldexp(1.0, c.bits - 1)) /
                                      std::ldexp(1.0, c.bits - 16));
            ASSERT_EQ(buffer.getSamples()[i], expected) << "sample " << i;
        }
    }
}

// Saved and loaded again: WAV and FLAC exactly, Vorbis within its loss.
TEST(SoundBufferFiles, SavedFilesLoadBack)
{
    const std::vector<std::int16_t> samples = audiotest::makeSignal(22050, 2, 44100, 5);
    hx::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 2, 44100));
    // The name is Unicode on purpose, and the extension's case does not matter.
    for (const char* extension : {".wav", ".FLAC", ".ogg"})
    {
        SCOPED_TRACE(extension);
        // The += returns a reference to the temporary path, so the result is kept as a copy and
        // not as a reference.
        const std::filesystem::path path = scratch(u8"t\u00f6ne") += extension;
        ASSERT_TRUE(buffer.saveToFile(path));
        hx::SoundBuffer loaded;
        ASSERT_TRUE(loaded.loadFromFile(path));
        // Deleted before the comparisons, so that a mismatch leaves no file behind.
        std::filesystem::remove(path);
        EXPECT_EQ(loaded.getSampleRate(), 44100u);
        EXPECT_EQ(loaded.getChannelCount(), 2u);
        // Must stop the test on a difference, because the code below reads as many samples from
        // loaded as the original has.
        ASSERT_EQ(loaded.getSampleCount(), samples.size());
        if (std::string(extension) != ".ogg")
        {
            EXPECT_TRUE(std::equal(samples.begin(), samples.end(), loaded.getSamples()));
            continue;
        }
        // The tones after the noise segment: white noise is what a perceptual
        // codec keeps least of.
        double signal = 0, noise = 0;
        // Skips the first 8820 samples, a tenth of a second in stereo.
        for (std::size_t i = 44100 / 10 * 2; i < samples.size(); ++i)
        {
            signal += double(samples[i]) * samples[i];
            // The difference is turned into a double before it is multiplied; squaring it as an
            // int could overflow, as it can reach 65535.
            noise += double(samples[i] - loaded.getSamples()[i]) * (samples[i] - loaded.getSamples()[i]);
        }
        const double snr = 10 * std::log10(signal / noise);
        std::printf("Vorbis round trip: SNR %.1f dB\n", snr);
        // 35 dB means that the error holds less than about 1/3162 of the signal's energy.
        EXPECT_GT(snr, 35.0);
    }
}

// Damaged files are refused with one line each, never half loaded: each
// format cut at ten places, random bytes, nothing at all, a missing file.
TEST(SoundBufferFiles, DamagedDataGivesAMessageAndFalse)
{
    const std::vector<std::int16_t> samples = audiotest::makeSignal(8000, 1, 16000, 9);
    hx::SoundBuffer source;
    ASSERT_TRUE(source.loadFromSamples(samples.data(), samples.size(), 1, 16000));
    for (const char* extension : {".wav", ".flac", ".ogg"})
    {
        SCOPED_TRACE(extension);
        const std::filesystem::path path = scratch("cut") += extension;
        ASSERT_TRUE(source.saveToFile(path));
        const std::string whole = readBytes(path);
        std::filesystem::remove(path);
        for (int cut = 0; cut < 10; ++cut)
        {
            // Starts at one byte and ends just past nine tenths: a 1000-byte file is cut to 1, 101
            // and so on up to 901. The empty input is tested separately below.
            const std::size_t size = 1 + whole.size() * cut / 10;
            SCOPED_TRACE(size);
            hxtest::ErrCapture err;
            hx::SoundBuffer buffer;
            // Two samples at 8000 Hz cannot be mistaken for the 16000 Hz source, so even a partly
            // applied load would show.
            ASSERT_TRUE(buffer.loadFromSamples(samples.data(), 2, 1, 8000));
            EXPECT_FALSE(buffer.loadFromMemory(whole.data(), size));
            const std::vector<std::string> lines = err.lines();
            ASSERT_EQ(lines.size(), 1u);
            // rfind with position 0 looks only at the start of the line, so this tests for a
            // prefix.
            EXPECT_EQ(lines[0].rfind("Failed to load sound from memory. Reason: ", 0), 0u) << lines[0];
            // A failed load leaves the buffer as it was.
            EXPECT_EQ(buffer.getSampleCount(), 2u);
            EXPECT_EQ(buffer.getSampleRate(), 8000u);
        }
    }

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // Random bytes, behind each format's signature too, and a WAV file that
    // holds no samples at all.
    const std::string noSamples = audiotest::buildWav({}, 2, 8000, 1, 16, audiotest::WavLayout::Plain);
    // The RIFF header contains zero bytes, so its length is given; as a plain C string it would
    // end at the first of them.
    for (const std::string& data : {noise, std::string("RIFF\x10\x00\x00\x00WAVE", 12) + noise,
                                    "fLaC" + noise, "OggS" + noise, noSamples})
    {
        hxtest::ErrCapture err;
        hx::SoundBuffer buffer;
        EXPECT_FALSE(buffer.loadFromMemory(data.data(), data.size()));
        EXPECT_EQ(err.lines().size(), 1u) << err.text();
    }

    // One capture covers the five failing calls below, and the lines are checked by index, so the
    // order of the calls matters.
    hxtest::ErrCapture err;
    hx::SoundBuffer buffer;
    // The pointer is valid and only the size is 0, so the refusal has to come from the size.
    EXPECT_FALSE(buffer.loadFromMemory(noise.data(), 0));
    const std::filesystem::path empty = scratch("empty.wav");
    std::ofstream(empty).close();
    EXPECT_FALSE(buffer.loadFromFile(empty));
    std::filesystem::remove(empty);
    EXPECT_FALSE(buffer.loadFromFile(scratch("missing.flac").string()));
    // Every load into this buffer has failed, so it still has no samples to save.
    EXPECT_FALSE(buffer.saveToFile(scratch("empty.wav")));
    EXPECT_FALSE(buffer.saveToFile(scratch("x.mp3")));
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(lines.size(), 5u) << err.text();
    EXPECT_EQ(lines[0], "Failed to load sound from memory. Reason: No data provided");
    EXPECT_EQ(lines[1], "Failed to load sound file \"" + empty.u8string() + "\". Reason: Empty data");
    EXPECT_NE(lines[2].find("Reason: Unable to open file"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("Reason: The buffer is empty"), std::string::npos) << lines[3];
    // A refused save must not leave an empty file behind either.
    EXPECT_EQ(std::filesystem::exists(scratch("x.mp3")), false);
}

} // namespace

namespace
{

// The application's own stream, left at some position: it is read from its
// start, and gives what memory gives.
class BytesStream : public hx::InputStream
{
public:
    // Starts at byte 17, so a loader that reads without first seeking to 0 would miss the format's
    // signature.
    explicit BytesStream(std::string bytes) : bytes(std::move(bytes)), at(17) {}
    std::int64_t read(void* data, std::int64_t size) override
    {
        // Gives no more than what is left, and 0 at the end. Neither the count nor the position
        // can go past the data.
        const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(size, getSize() - at));
        std::memcpy(data, bytes.data() + at, static_cast<std::size_t>(n));
        at += n;
        return n;
    }
    std::int64_t seek(std::int64_t position) override
    {
        // Seeking exactly to the end is allowed. A position out of range returns -1 and leaves the
        // current one as it was.
        if (position < 0 || position > getSize())
            return -1;
        return at = position;
    }
    std::int64_t tell() override { return at; }
    std::int64_t getSize() override { return static_cast<std::int64_t>(bytes.size()); }

private:
    std::string bytes;
    std::int64_t at;
};

// The reference is the same bytes loaded from memory, not the generated signal, so the comparison
// can be exact for Vorbis too.
TEST(SoundBufferFiles, StreamsLoadLikeMemory)
{
    const std::vector<std::int16_t> samples = audiotest::makeSignal(5000, 2, 32000, 13);
    hx::SoundBuffer source;
    ASSERT_TRUE(source.loadFromSamples(samples.data(), samples.size(), 2, 32000));
    for (const char* extension : {".wav", ".flac", ".ogg"})
    {
        SCOPED_TRACE(extension);
        const std::filesystem::path path = scratch("stream") += extension;
        ASSERT_TRUE(source.saveToFile(path));
        const std::string bytes = readBytes(path);
        std::filesystem::remove(path);
        hx::SoundBuffer fromMemory, fromStream;
        ASSERT_TRUE(fromMemory.loadFromMemory(bytes.data(), bytes.size()));
        BytesStream stream(bytes);
        ASSERT_TRUE(fromStream.loadFromStream(stream));
        // Has to hold before the samples are compared, since std::equal takes its length from
        // fromMemory alone.
        ASSERT_EQ(fromStream.getSampleCount(), fromMemory.getSampleCount());
        EXPECT_TRUE(std::equal(fromMemory.getSamples(), fromMemory.getSamples() + fromMemory.getSampleCount(),
                               fromStream.getSamples()));
        EXPECT_EQ(fromStream.getSampleRate(), 32000u);
    }
}

} // namespace
