/*
 * Picks a decoder by the first bytes of a stream and decodes whole files through it. open() lets
 * the chosen reader parse its header, then checks the channel count and sample rate once for all
 * formats, so callers get either a usable reader or a reason. readAll() then calls the reader's
 * read() block by block and weighs the result against the header and the frame limit.
 */
#include "audio/SoundFileReader.hpp"

#include "audio/FlacReader.hpp"
#include "audio/VorbisReader.hpp"
#include "audio/WavReader.hpp"

#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <cstring>

namespace hx::priv
{
namespace
{
// 2^31 samples: beyond that, a 16-bit buffer of 4 GiB.
constexpr std::uint64_t defaultMaximumFrames = std::uint64_t(1) << 30;
std::uint64_t maximumFrames = defaultMaximumFrames;
} // namespace

void SoundFileReader::setMaximumFrames(std::uint64_t frames)
{
    maximumFrames = frames == 0 ? defaultMaximumFrames : frames;
}

std::uint64_t SoundFileReader::getMaximumFrames()
{
    return maximumFrames;
}

std::unique_ptr<SoundFileReader> SoundFileReader::open(InputStream& stream, std::string& reason)
{
    // Zero-filled so that the "WAVE" comparison at offset 8 reads defined bytes even when only 4
    // to 11 were available.
    char magic[12] = {};
    if (stream.seek(0) != 0 || stream.read(magic, sizeof(magic)) < 4)
    {
        reason = stream.getSize() <= 0 ? "Empty data" : "Unsupported format";
        return nullptr;
    }
    std::unique_ptr<SoundFileReader> reader;
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
        reader = std::make_unique<WavReader>();
    else if (std::memcmp(magic, "fLaC", 4) == 0)
        reader = std::make_unique<FlacReader>();
    else if (std::memcmp(magic, "OggS", 4) == 0)
        reader = std::make_unique<VorbisReader>();
    else
    {
        reason = "Unsupported format";
        return nullptr;
    }
    // The readers parse from the first byte, so the bytes taken for recognition are given back.
    if (stream.seek(0) != 0 || !reader->openStream(stream))
    {
        reason = reader->error;
        return nullptr;
    }
    if (reader->info.channelCount < 1 || reader->info.channelCount > 2)
    {
        reason = "Unsupported channel count " + std::to_string(reader->info.channelCount) + " (1 or 2)";
        return nullptr;
    }
    if (reader->info.sampleRate == 0 || reader->info.sampleRate > 768000)
    {
        reason = "Unsupported sample rate " + std::to_string(reader->info.sampleRate);
        return nullptr;
    }
    return reader;
}

std::unique_ptr<SoundFileReader> SoundFileReader::open(std::unique_ptr<InputStream> stream,
                                                       std::string& reason)
{
    std::unique_ptr<SoundFileReader> reader = open(*stream, reason);
    // Moving the unique_ptr does not move the stream itself, so the reference the reader was
    // opened with stays valid. On failure the stream is destroyed with the parameter.
    if (reader)
        reader->owned = std::move(stream);
    return reader;
}

bool SoundFileReader::readAll(std::vector<std::int16_t>& samples)
{
    const unsigned int channels = info.channelCount;
    if (info.frameCount > maximumFrames)
    {
        error = "Too many samples";
        return false;
    }
    // The header's count is a promise, not a fact: grow with what decodes.
    samples.clear();
    // The reservation is capped at 2^20 frames, 2 MiB per channel, whatever the header claims.
    samples.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(info.frameCount, 1u << 20) * channels));
    std::vector<std::int16_t> block(4096 * channels);
    for (;;)
    {
        const std::uint64_t n = read(block.data(), 4096);
        if (n == 0)
            break;
        // Checked for each block as well, because a stream may decode to more frames than its
        // header declares.
        if ((samples.size() / channels) + n > maximumFrames)
        {
            error = "Too many samples";
            return false;
        }
        samples.insert(samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(n * channels));
    }
    // read() returns 0 both at the end and on failure; only the error text tells them apart.
    if (!error.empty())
        return false;
    // Only a shortfall is an error: 900 frames against a declared 1000 fail, while 1100 pass.
    if (samples.size() / channels < info.frameCount)
    {
        error = "Truncated data";
        return false;
    }
    // An empty buffer is no sound: the buffers made from samples refuse it too.
    if (samples.empty())
    {
        error = "No samples";
        return false;
    }
    return true;
}

} // namespace hx::priv
