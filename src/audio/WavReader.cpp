/*
 * Finds the sample data in a WAVE file and converts it to 16-bit samples. openStream walks the
 * chunks until it reaches the data, checking the format on the way, and leaves the stream at the
 * first frame. read and seek then work from the layout it recorded and share nextFrame, which has
 * to match the stream's place, so they need an openStream that succeeded. The input is kept by
 * pointer and must stay alive as long as they are used.
 */
#include "audio/WavReader.hpp"

#include <halvex/system/InputStream.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hx::priv
{
namespace
{

std::uint32_t le32(const unsigned char* p)
{
    // The top byte is widened first: shifted as an int, a value of 128 or more would run into the
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

unsigned int le16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

std::int16_t fromFloat(double value)
{
    // NaN lands on 0; everything else is clipped to the 16-bit range.
    if (!(value == value))
        return 0;
    // 0.5 gives 16384 and -1 gives -32768, while 1 gives 32768 and is clipped to 32767.
    const double scaled = std::round(value * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

constexpr unsigned int formatPcm = 1;
constexpr unsigned int formatFloat = 3;
constexpr unsigned int formatExtensible = 0xFFFE;
// The tail shared by the PCM and IEEE float subformat GUIDs.
const unsigned char guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

bool WavReader::openStream(InputStream& input)
{
    stream = &input;
    const std::int64_t size = input.getSize();
    unsigned char header[12];
    if (input.read(header, 12) != 12)
    {
        error = "Truncated header";
        return false;
    }

    bool haveFormat = false;
    unsigned int format = 0;
    unsigned int bits = 0;
    unsigned int blockAlign = 0;
    std::int64_t at = 12;
    for (;;)
    {
        unsigned char chunk[8];
        // Reaching the end of the file fails here, which is what ends the walk when there is no
        // data chunk.
        if (input.seek(at) != at || input.read(chunk, 8) != 8)
        {
            error = haveFormat ? "No data chunk" : "No format chunk";
            return false;
        }
        const std::uint32_t length = le32(chunk + 4);
        const std::int64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            unsigned char fmt[40] = {};
            // Only the first 40 bytes matter; a shorter chunk leaves the rest of fmt at zero, and
            // one under 16 lacks the basic fields.
            if (length < 16 ||
                input.read(fmt, std::min<std::int64_t>(length, 40)) < std::min<std::uint32_t>(length, 40))
            {
                error = "Bad format chunk";
                return false;
            }
            format = le16(fmt);
            info.channelCount = le16(fmt + 2);
            info.sampleRate = le32(fmt + 4);
            blockAlign = le16(fmt + 12);
            bits = le16(fmt + 14);
            if (format == formatExtensible)
            {
                // The subformat GUID starts at byte 24: two bytes hold the real format code, and
                // the other 14 must match the shared tail.
                if (length < 40 || std::memcmp(fmt + 26, guidTail, 14) != 0)
                {
                    error = "Unsupported extensible format";
                    return false;
                }
                format = le16(fmt + 24);
            }
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                error = "No format chunk before the data";
                return false;
            }
            if (!(format == formatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
                !(format == formatFloat && (bits == 32 || bits == 64)))
            {
                error = "Unsupported sample format " + std::to_string(format) + " with " +
                        std::to_string(bits) + " bits";
                return false;
            }
            bytesPerSample = bits / 8;
            isFloat = format == formatFloat;
            // 24-bit stereo needs a block of 6 bytes. This also rules out a zero blockAlign before
            // the division below.
            if (info.channelCount == 0 || blockAlign != info.channelCount * bytesPerSample)
            {
                error = "Bad block alignment";
                return false;
            }
            // Summed in 64 bits, so that a length near the 32-bit limit cannot wrap round and
            // pass.
            if (body + static_cast<std::int64_t>(length) > size)
            {
                error = "Truncated data";
                return false;
            }
            dataStart = body;
            // An incomplete last frame is dropped: 1003 bytes in blocks of 4 make 250 frames.
            info.frameCount = length / blockAlign;
            nextFrame = 0;
            return input.seek(dataStart) == dataStart;
        }
        // Chunks are padded to an even length.
        at = body + length + (length & 1);
    }
}

bool WavReader::seek(std::uint64_t frame)
{
    // A frame past the end is taken as the end, where read returns 0.
    nextFrame = std::min(frame, info.frameCount);
    const std::int64_t at =
        dataStart + static_cast<std::int64_t>(nextFrame * info.channelCount * bytesPerSample);
    return stream->seek(at) == at;
}

std::uint64_t WavReader::read(std::int16_t* samples, std::uint64_t maxFrames)
{
    // nextFrame never exceeds frameCount, so the difference cannot wrap.
    const std::uint64_t frames = std::min(maxFrames, info.frameCount - nextFrame);
    if (frames == 0)
        return 0;
    const std::size_t count = static_cast<std::size_t>(frames) * info.channelCount;
    bytes.resize(count * bytesPerSample);
    // A short read refuses the whole request: no sample is converted and nextFrame stays.
    if (stream->read(bytes.data(), static_cast<std::int64_t>(bytes.size())) !=
        static_cast<std::int64_t>(bytes.size()))
    {
        error = "Truncated data";
        return 0;
    }
    const unsigned char* p = bytes.data();
    for (std::size_t i = 0; i < count; ++i, p += bytesPerSample)
    {
        if (isFloat)
        {
            if (bytesPerSample == 4)
            {
                float value;
                // Put together as an integer and copied bit for bit, which avoids an unaligned
                // float access.
                const std::uint32_t raw = le32(p);
                std::memcpy(&value, &raw, 4);
                samples[i] = fromFloat(value);
            }
            else
            {
                double value;
                const std::uint64_t raw = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
                std::memcpy(&value, &raw, 8);
                samples[i] = fromFloat(value);
            }
            continue;
        }
        switch (bytesPerSample)
        {
        case 1:
            // 8-bit samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives
            // 32512.
            samples[i] = static_cast<std::int16_t>((p[0] - 128) * 256);
            break;
        case 2:
            samples[i] = static_cast<std::int16_t>(le16(p));
            break;
        // Wider integers keep their top 16 bits.
        case 3:
            // Skips the low byte: 0x123456, stored as 56 34 12, gives 0x1234, cut off rather than
            // rounded.
            samples[i] = static_cast<std::int16_t>(le16(p + 1));
            break;
        default:
            samples[i] = static_cast<std::int16_t>(le16(p + 2));
            break;
        }
    }
    nextFrame += frames;
    return frames;
}

} // namespace hx::priv
