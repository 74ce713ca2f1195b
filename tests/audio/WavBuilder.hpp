#pragma once

// Builds WAV files byte by byte, in the layouts other programs write, so that
// the reader is tried on more than what the library itself writes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace audiotest
{

enum class WavLayout
{
    Plain,
    Extensible
};

inline void put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// values in [-1, 1); format 1 (integer PCM of 8 to 32 bits) or 3 (float).
inline std::string buildWav(const std::vector<double>& values, unsigned int channels, unsigned int rate,
                            unsigned int format, unsigned int bits, WavLayout layout)
{
    std::string data;
    for (double v : values)
    {
        if (format == 3 && bits == 32)
        {
            const float f = static_cast<float>(v);
            std::uint32_t raw;
            std::memcpy(&raw, &f, 4);
            put(data, raw, 4);
        }
        else if (format == 3)
        {
            std::uint64_t raw;
            std::memcpy(&raw, &v, 8);
            put(data, raw, 8);
        }
        else if (bits == 8)
        {
            put(data, static_cast<std::uint64_t>(std::lround(v * 128) + 128), 1);
        }
        else
        {
            const double scale = std::ldexp(1.0, static_cast<int>(bits) - 1);
            put(data, static_cast<std::uint64_t>(std::llround(v * scale)), static_cast<int>(bits / 8));
        }
    }
    std::string fmt;
    const unsigned int block = channels * bits / 8;
    put(fmt, layout == WavLayout::Extensible ? 0xFFFE : format, 2);
    put(fmt, channels, 2);
    put(fmt, rate, 4);
    put(fmt, rate * block, 4);
    put(fmt, block, 2);
    put(fmt, bits, 2);
    if (layout == WavLayout::Extensible)
    {
        put(fmt, 22, 2);
        put(fmt, bits, 2);
        put(fmt, channels == 1 ? 4 : 3, 4);
        put(fmt, format, 4);
        fmt += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    }
    std::string out = "RIFF";
    // A chunk the reader must step over, of odd length with its pad byte.
    const std::string extra = std::string("LIST") + std::string("\x03\x00\x00\x00"
                                                                "abc\x00",
                                                                8);
    put(out, 4 + 8 + fmt.size() + extra.size() + 8 + data.size(), 4);
    out += "WAVEfmt ";
    put(out, fmt.size(), 4);
    out += fmt + extra + "data";
    put(out, data.size(), 4);
    return out + data;
}

} // namespace audiotest
