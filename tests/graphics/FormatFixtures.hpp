#pragma once

// More files written byte by byte: every BMP layout the Windows and OS/2
// formats allow, one valid file of each other format the loader reads, and
// the hostile files (sizes the data cannot hold, decompression bombs). Shared
// by the loader tests and the seed writer of the sanitised runs.

#include "graphics/ImageFixtures.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hxtest::fixtures
{

inline void putBe16(Bytes& out, unsigned int value)
{
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

// --- BMP

// A BMP as its headers describe it; pixels is the data as stored.
struct BmpFile
{
    std::uint32_t headerSize = 40; // 12 (OS/2 1.x), 16 to 64 (OS/2 2.x), 40, 52, 56, 108, 124
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: top-down
    unsigned int bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks; // inside the header from V2 on, else right after it
    std::vector<Rgb> palette;
    std::int64_t colorsUsed = -1; // -1: the palette's size
    std::size_t gap = 0;          // bytes between the palette and the pixel data
    Bytes pixels;
};

inline Bytes makeBmp(const BmpFile& f)
{
    const bool core = f.headerSize == 12;
    Bytes header;
    putLe32(header, f.headerSize);
    if (core)
    {
        putLe16(header, static_cast<unsigned int>(f.width));
        putLe16(header, static_cast<unsigned int>(f.height));
        putLe16(header, 1);
        putLe16(header, f.bitsPerPixel);
    }
    else
    {
        // The longest header, cut to the size asked for.
        Bytes fields;
        putLe32(fields, static_cast<std::uint32_t>(f.width));
        putLe32(fields, static_cast<std::uint32_t>(f.height));
        putLe16(fields, 1);
        putLe16(fields, f.bitsPerPixel);
        putLe32(fields, f.compression);
        putLe32(fields, static_cast<std::uint32_t>(f.pixels.size()));
        putLe32(fields, 2835);
        putLe32(fields, 2835);
        putLe32(fields, static_cast<std::uint32_t>(f.colorsUsed < 0 ? f.palette.size() : f.colorsUsed));
        putLe32(fields, 0);
        if (f.headerSize >= 52)
            for (std::size_t i = 0; i < 4; ++i)
                putLe32(fields, i < f.masks.size() ? f.masks[i] : 0);
        fields.resize(f.headerSize - 4, '\0');
        header += fields;
    }
    if (!core && f.headerSize < 52)
        for (std::uint32_t mask : f.masks)
            putLe32(header, mask);
    for (const Rgb& c : f.palette)
    {
        header += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
        if (!core)
            header.push_back('\0');
    }
    for (std::size_t i = 0; i < f.gap; ++i)
        header.push_back(static_cast<char>(0xA5));

    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(header.size());
    Bytes out = "BM";
    putLe32(out, offset + static_cast<std::uint32_t>(f.pixels.size()));
    putLe32(out, 0);
    putLe32(out, offset);
    return out + header + f.pixels;
}

// Rows of pixel values (palette indices, or whole pixels of bits bits, little
// endian), top row first, stored as a BMP stores them: bottom-up unless
// topDown, each row padded to 4 bytes.
inline Bytes packRows(const std::vector<std::vector<std::uint32_t>>& rows, unsigned int bits,
                      bool topDown = false)
{
    Bytes out;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::vector<std::uint32_t>& row = rows[topDown ? i : rows.size() - 1 - i];
        Bytes packed;
        if (bits < 8)
        {
            unsigned int byte = 0;
            unsigned int used = 0;
            for (std::uint32_t value : row)
            {
                byte |= value << (8 - bits - used);
                used += bits;
                if (used == 8)
                {
                    packed.push_back(static_cast<char>(byte));
                    byte = 0;
                    used = 0;
                }
            }
            if (used > 0)
                packed.push_back(static_cast<char>(byte));
        }
        else
            for (std::uint32_t value : row)
                for (unsigned int b = 0; b < bits; b += 8)
                    packed.push_back(static_cast<char>((value >> b) & 0xFF));
        packed.resize((packed.size() + 3) / 4 * 4, '\0');
        out += packed;
    }
    return out;
}

// A palette of n distinct colours, none of them black.
inline std::vector<Rgb> bmpPalette(unsigned int n)
{
    std::vector<Rgb> palette;
    for (unsigned int i = 0; i < n; ++i)
        palette.push_back({static_cast<std::uint8_t>(1 + (i * 37) % 255),
                           static_cast<std::uint8_t>(255 - i % 256),
                           static_cast<std::uint8_t>(128 ^ (i * 11 % 256))});
    return palette;
}

// The indices every paletted variant shows: width x 3, all values below n.
inline std::vector<std::vector<std::uint32_t>> bmpIndices(unsigned int width, unsigned int n)
{
    std::vector<std::vector<std::uint32_t>> rows(3);
    for (unsigned int y = 0; y < 3; ++y)
        for (unsigned int x = 0; x < width; ++x)
            rows[y].push_back((x * 3 + y * 5 + x * y) % n);
    return rows;
}

// --- Other formats, one small valid file each

// A 2 x 2 binary PPM (P6) or PGM (P5).
inline Bytes pnm(bool colour)
{
    return colour ? Bytes("P6\n# a comment\n2 2\n255\n", 23) +
                        Bytes("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12)
                  : Bytes("P5 2 2 255\n", 11) + Bytes("\x00\x55\xAA\xFF", 4);
}

// A 2 x 2 RGB PSD, raw or with PackBits rows.
inline Bytes psd(bool packBits)
{
    Bytes out = "8BPS";
    putBe16(out, 1);
    out += Bytes(6, '\0');
    putBe16(out, 3); // channels
    putBe32(out, 2); // height
    putBe32(out, 2); // width
    putBe16(out, 8);
    putBe16(out, 3); // RGB
    putBe32(out, 0); // colour mode data
    putBe32(out, 0); // image resources
    putBe32(out, 0); // layers and masks
    putBe16(out, packBits ? 1 : 0);
    const Bytes planes[3] = {Bytes("\x11\x22\x33\x44", 4), Bytes("\x55\x55\x55\x55", 4),
                             Bytes("\x99\xAA\xBB\xCC", 4)};
    if (!packBits)
    {
        for (const Bytes& plane : planes)
            out += plane;
        return out;
    }
    // Each row of each plane: two literal bytes, or one run of two.
    const Bytes rows[3][2] = {{Bytes("\x01\x11\x22", 3), Bytes("\x01\x33\x44", 3)},
                              {Bytes("\xFF\x55", 2), Bytes("\xFF\x55", 2)},
                              {Bytes("\x01\x99\xAA", 3), Bytes("\x01\xBB\xCC", 3)}};
    for (const auto& plane : rows)
        for (const Bytes& row : plane)
            putBe16(out, static_cast<unsigned int>(row.size()));
    for (const auto& plane : rows)
        for (const Bytes& row : plane)
            out += row;
    return out;
}

// A Radiance HDR: 2 x 2 flat, or 8 x 1 run-length encoded. Its samples are 0
// or at least 1.0, so that they come out as 0 or 255 whatever the rounding.
inline Bytes hdr(bool runLength)
{
    Bytes out = Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n") + (runLength ? "-Y 1 +X 8\n" : "-Y 2 +X 2\n");
    if (!runLength)
        return out + Bytes("\x80\x00\x00\x88\x00\x80\x00\x88\x00\x00\x80\x88\x00\x00\x00\x00", 16);
    out += Bytes("\x02\x02\x00\x08", 4);
    out += Bytes("\x08\x80\x00\x80\x00\x80\x00\x80\x00", 9); // red: a literal of 8
    out += Bytes("\x88\x00", 2);                             // green: a run of 8 zeros
    out += Bytes("\x84\x00\x84\x80", 4);                     // blue: two runs of 4
    out += Bytes("\x88\x88", 2);                             // exponent: a run of 8
    return out;
}

// A 2 x 2 Softimage PIC, one uncompressed RGB packet.
inline Bytes pic()
{
    Bytes out = Bytes("\x53\x80\xF6\x34", 4) + Bytes(84, '\0') + "PICT";
    putBe16(out, 2);
    putBe16(out, 2);
    out += Bytes(8, '\0');                       // ratio, fields, padding
    out += Bytes("\x00\x08\x00\xE0", 4);         // last packet, 8 bits, uncompressed, R G B
    out += Bytes("\x01\x02\x03\x04\x05\x06", 6); // row 0
    out += Bytes("\x07\x08\x09\x0A\x0B\x0C", 6); // row 1
    return out;
}

// A 2 x 2 TGA through a colour map of three entries (type 1).
inline Bytes tgaColourMapped()
{
    Bytes out = {0, 1, 1};
    putLe16(out, 0);
    putLe16(out, 3);
    out.push_back(24);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, 2);
    putLe16(out, 2);
    out.push_back(8);
    out.push_back(0x20);
    out += Bytes("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9); // blue, green, red as BGR
    return out + Bytes("\x00\x01\x02\x00", 4);
}

// A 3 x 3 interlaced RGB PNG: each pass's rows after a 0 filter byte. Pixel
// (x, y) is (x * 80, y * 80, 7 + x + 3 * y).
inline Bytes pngInterlaced()
{
    const auto pixel = [](int x, int y) {
        return Bytes{static_cast<char>(x * 80), static_cast<char>(y * 80), static_cast<char>(7 + x + 3 * y)};
    };
    // Adam7 on 3 x 3: passes 1, 4, 5, 6 and 7 hold pixels; 2 and 3 none.
    const std::vector<std::vector<std::pair<int, int>>> rows = {{{0, 0}}, {{2, 0}}, {{0, 2}, {2, 2}},
                                                                {{1, 0}}, {{1, 2}}, {{0, 1}, {1, 1}, {2, 1}}};
    std::vector<Bytes> raw;
    for (const auto& row : rows)
    {
        Bytes bytes;
        for (const auto& [x, y] : row)
            bytes += pixel(x, y);
        raw.push_back(bytes);
    }
    Bytes ihdr;
    putBe32(ihdr, 3);
    putBe32(ihdr, 3);
    ihdr += {8, 2, 0, 0, 1};
    return Bytes("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", zlibStored(raw)) +
           pngChunk("IEND", Bytes());
}

// The 2 x 1 RGB PNG with its image data split over two chunks.
inline Bytes pngTwoDataChunks()
{
    const Bytes data = zlibStored({Bytes("\x01\x02\x03\xFA\xFB\xFC", 6)});
    Bytes ihdr;
    putBe32(ihdr, 2);
    putBe32(ihdr, 1);
    ihdr += {8, 2, 0, 0, 0};
    return Bytes("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", data.substr(0, 5)) +
           pngChunk("IDAT", data.substr(5)) + pngChunk("IEND", Bytes());
}

// The 2 x 1 RGB PNG whose zlib stream ends with a wrong Adler-32.
inline Bytes pngBadAdler()
{
    Bytes data = zlibStored({Bytes("\x01\x02\x03\xFA\xFB\xFC", 6)});
    data[data.size() - 1] ^= 0x01;
    return makePng(2, 1, 2, Bytes(), data);
}

// A GIF whose LZW codes fill the table and go on without a clear code (the
// deferred clear): width x height indices into four colours, the first code
// a clear code and no other. Returns the file; indices receives the picture.
inline Bytes gifDeferredClear(unsigned int width, unsigned int height, std::vector<int>& indices)
{
    unsigned int seed = 99;
    indices.clear();
    for (unsigned int i = 0; i < width * height; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        indices.push_back(static_cast<int>((seed >> 16) & 3));
    }
    // LZW with a minimum code size of 2: clear 4, end 5, new codes from 6,
    // each new code a known one followed by one more index.
    std::map<std::pair<int, int>, int> codes;
    int nextCode = 6;
    int codeWidth = 3;
    Bytes packed;
    unsigned int bits = 0;
    int count = 0;
    const auto emit = [&](int code) {
        bits |= static_cast<unsigned int>(code) << count;
        count += codeWidth;
        while (count >= 8)
        {
            packed.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    emit(4);
    int current = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i)
    {
        const auto known = codes.find({current, indices[i]});
        if (known != codes.end())
        {
            current = known->second;
            continue;
        }
        emit(current);
        // A full table takes no more codes, and the code width stays at 12.
        if (nextCode < 4096)
        {
            codes[{current, indices[i]}] = nextCode++;
            if (nextCode == (1 << codeWidth) + 1 && codeWidth < 12)
                ++codeWidth;
        }
        current = indices[i];
    }
    emit(current);
    emit(5);
    if (count > 0)
        packed.push_back(static_cast<char>(bits & 0xFF));

    Bytes out = "GIF89a";
    putLe16(out, width);
    putLe16(out, height);
    out += {static_cast<char>(0x81), 0, 0};
    out += Bytes("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    out += Bytes("\x2C\x00\x00\x00\x00", 5);
    putLe16(out, width);
    putLe16(out, height);
    out += {0, 2};
    for (std::size_t at = 0; at < packed.size(); at += 255)
    {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<char>(n));
        out += packed.substr(at, n);
    }
    return out + '\0' + ';';
}

// A 2 x 1 GIF with no colour table at all, drawn with indices 0 and 3.
inline Bytes gifWithoutColourTable()
{
    Bytes out = "GIF89a";
    putLe16(out, 2);
    putLe16(out, 1);
    out += {0, 0, 0};
    out += Bytes("\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00", 10);
    return out + gifRaster({0, 3}) + ';';
}

// --- Decompression bombs, made at test time

// Appends bits to a deflate stream, least significant first.
struct BitWriter
{
    Bytes out;
    unsigned int buffer = 0;
    int count = 0;

    void put(unsigned int value, int bits)
    {
        buffer |= value << count;
        count += bits;
        while (count >= 8)
        {
            out.push_back(static_cast<char>(buffer & 0xFF));
            buffer >>= 8;
            count -= 8;
        }
    }
    // A Huffman code, most significant bit first.
    void putCode(unsigned int code, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            put((code >> i) & 1, 1);
    }
    Bytes finish()
    {
        if (count > 0)
            out.push_back(static_cast<char>(buffer & 0xFF));
        return out;
    }
};

// A zlib stream that inflates to 1 + 258 * runs zero bytes, two bits for each
// run of 258 (the most deflate compresses): one dynamic block whose codes are
// 1 bit for a 258-byte match, 2 bits for the literal 0 and the end, and 1 bit
// for distance 1.
inline Bytes zlibZeros(std::uint64_t runs)
{
    BitWriter w;
    w.put(1, 1);  // final block
    w.put(2, 2);  // dynamic codes
    w.put(29, 5); // 286 literal and length codes
    w.put(1, 5);  // 2 distance codes
    w.put(14, 4); // 18 code length codes
    // Their lengths in the format's order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1:
    // 18 -> 1 bit, 1 -> 2 bits, 2 -> 2 bits.
    const int lengths[18] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    for (int length : lengths)
        w.put(static_cast<unsigned int>(length), 3);
    // Code length codes: 18 = 0, 1 = 10, 2 = 11.
    const auto zeros = [&](int n) {
        while (n > 0)
        {
            const int run = std::min(n, 138);
            w.putCode(0, 1);
            w.put(static_cast<unsigned int>(run - 11), 7);
            n -= run;
        }
    };
    w.putCode(3, 2); // literal 0: length 2
    zeros(255);      // 1 to 255
    w.putCode(3, 2); // 256 (end): length 2
    zeros(28);       // 257 to 284
    w.putCode(2, 2); // 285 (length 258): 1 bit
    w.putCode(2, 2); // distance 0: 1 bit
    w.putCode(2, 2); // distance 1: 1 bit
    // Literal and length codes: 285 = 0, 0 = 10, 256 = 11; distances: 0 = 0.
    w.putCode(2, 2); // the literal 0
    for (std::uint64_t i = 0; i < runs; ++i)
        w.put(0, 2); // length 258, distance 1
    w.putCode(3, 2); // end of block
    Bytes deflated = w.finish();
    Bytes out = {0x78, 0x01};
    out += deflated;
    // Adler-32 of n zero bytes: s1 = 1, s2 = n.
    putBe32(out, static_cast<std::uint32_t>(((1 + 258 * runs) % 65521) << 16 | 1));
    return out;
}

// A 1 x 1 grey PNG whose image data inflates to about inflated bytes.
inline Bytes pngBomb(std::uint64_t inflated)
{
    Bytes ihdr;
    putBe32(ihdr, 1);
    putBe32(ihdr, 1);
    ihdr += {8, 0, 0, 0, 0};
    return Bytes("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", zlibZeros(inflated / 258)) + pngChunk("IEND", Bytes());
}

// The files above, named, for the seed writer: one of each layout and format.
inline std::vector<std::pair<std::string, Bytes>> formatFixtures()
{
    std::vector<std::pair<std::string, Bytes>> files;
    const auto bmp = [&](const char* name, std::uint32_t headerSize, unsigned int bits,
                         std::uint32_t compression, std::vector<std::uint32_t> masks, unsigned int colours,
                         const Bytes& pixels, std::int32_t width, std::int32_t height) {
        BmpFile file;
        file.headerSize = headerSize;
        file.bitsPerPixel = bits;
        file.compression = compression;
        file.masks = std::move(masks);
        file.palette = bmpPalette(colours);
        file.width = width;
        file.height = height;
        file.pixels = pixels;
        files.emplace_back(name, makeBmp(file));
    };
    bmp("bmp-pal4", 40, 4, 0, {}, 16, packRows(bmpIndices(7, 16), 4), 7, 3);
    bmp("bmp-pal1-os2v2", 64, 1, 0, {}, 2, packRows(bmpIndices(9, 2), 1), 9, 3);
    bmp("bmp-rle8", 40, 8, 1, {}, 4,
        Bytes("\x05\x01\x00\x00\x00\x03\x01\x02\x03\x00\x00\x02\x01\x00\x00\x01", 16), 5, 2);
    bmp("bmp-rle4", 40, 4, 2, {}, 16, Bytes("\x05\x12\x00\x02\x01\x01\x00\x05\x45\x67\x80\x00\x00\x01", 14),
        6, 2);
    bmp("bmp-rgb565", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, 0, packRows({{0xF800, 0x07E0, 0x1234}}, 16), 3, 1);
    bmp("bmp-rgba32-v5", 124, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 0,
        packRows({{0x80FF0000, 0x0000FF00}}, 32), 2, 1);
    bmp("bmp-rgb32-111110", 40, 32, 3, {0xFFE00000, 0x001FFC00, 0x000003FF}, 0,
        packRows({{0xFFE00000, 0x3FF}}, 32), 2, 1);
    files.emplace_back("ppm", pnm(true));
    files.emplace_back("pgm", pnm(false));
    files.emplace_back("psd-raw", psd(false));
    files.emplace_back("psd-packbits", psd(true));
    files.emplace_back("hdr-flat", hdr(false));
    files.emplace_back("hdr-run-length", hdr(true));
    files.emplace_back("pic", pic());
    files.emplace_back("tga-colour-mapped", tgaColourMapped());
    files.emplace_back("png-interlaced", pngInterlaced());
    files.emplace_back("png-two-data-chunks", pngTwoDataChunks());
    files.emplace_back("png-bad-adler", pngBadAdler());
    files.emplace_back("png-bomb-10mb", pngBomb(10000000));
    files.emplace_back("gif-no-colour-table", gifWithoutColourTable());
    std::vector<int> indices;
    files.emplace_back("gif-deferred-clear", gifDeferredClear(160, 160, indices));
    return files;
}

} // namespace hxtest::fixtures
