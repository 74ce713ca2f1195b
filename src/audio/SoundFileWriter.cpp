/*
 * Saves 16-bit samples to a file, choosing the encoder from the extension, and contains the WAV
 * encoder itself. writeSoundFile() opens the file and checks the stream once the encoder is done,
 * so writeWav() only reports data too large for the format.
 */
#include "audio/SoundFileWriter.hpp"

#include "system/FileName.hpp"

#include <cctype>
#include <fstream>

namespace hx::priv
{
namespace
{

// Low byte first, as WAV requires whatever the host's byte order: 0x1234 becomes 34 12.
void put16(std::ostream& out, unsigned int v)
{
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    out.write(b, 2);
}

void put32(std::ostream& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

bool writeWav(std::ostream& out, const SampleData& data, std::string& reason)
{
    const std::uint64_t bytes = data.frameCount * data.channelCount * 2;
    // The RIFF size field is 32 bits and counts 36 header bytes besides the samples, so their sum
    // must fit.
    if (bytes > 0xFFFFFFFFu - 36)
    {
        reason = "Too many samples for a WAV file";
        return false;
    }
    out.write("RIFF", 4);
    put32(out, static_cast<std::uint32_t>(36 + bytes));
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, data.channelCount);
    put32(out, data.sampleRate);
    // Bytes per second, followed by bytes per frame: 176400 and 4 for stereo at 44100.
    put32(out, data.sampleRate * data.channelCount * 2);
    put16(out, data.channelCount * 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, static_cast<std::uint32_t>(bytes));
    const std::uint64_t count = data.frameCount * data.channelCount;
    for (std::uint64_t i = 0; i < count; ++i)
        put16(out, static_cast<std::uint16_t>(data.samples[i]));
    return true;
}

bool writeSoundFile(const std::filesystem::path& name, const SampleData& data, std::string& reason)
{
    std::string extension = fileNameToUtf8(name.extension());
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // UTF-8 bytes can be as plain char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool (*encoder)(std::ostream&, const SampleData&, std::string&) = nullptr;
    if (extension == ".wav")
        encoder = &writeWav;
    else if (extension == ".flac")
        encoder = &writeFlac;
    else if (extension == ".ogg")
        encoder = &writeVorbis;
    if (!encoder)
    {
        reason = "Unsupported extension (.wav, .flac or .ogg)";
        return false;
    }
    // Opened only once an encoder is known, so an unsupported extension does not truncate an
    // existing file.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out)
    {
        reason = "Unable to open file";
        return false;
    }
    if (!encoder(out, data, reason))
        return false;
    // Buffered bytes can still fail to reach the disk; flushing brings that out before success is
    // reported.
    out.flush();
    if (!out)
    {
        reason = "Writing failed";
        return false;
    }
    return true;
}

} // namespace hx::priv
