#pragma once

// Small image files written byte by byte, for the decoder cases that the
// library's own encoders never produce: top-down and OS/2 BMPs, palette
// indices past the palette, right-to-left TGAs, damaged PNG chunks and GIF
// frames smaller than their canvas. Shared by the loader tests and the seed
// writer of the sanitised runs, which decode the same files.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hxtest::fixtures
{

using Bytes = std::string;

inline void putLe16(Bytes& out, unsigned int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void putLe32(Bytes& out, std::uint32_t value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

inline void putBe32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

struct Rgb
{
    std::uint8_t r, g, b;
};

// --- BMP

// An uncompressed BMP. rows holds each row's pixel bytes top row first,
// unpadded; a negative height stores them top-down, as the header says.
// os2 writes the 12-byte BITMAPCOREHEADER with 3-byte palette entries.
inline Bytes makeBmp(int width, int height, int bitsPerPixel, const std::vector<Rgb>& palette,
                     const std::vector<Bytes>& rows, bool os2 = false)
{
    const std::uint32_t headerSize = os2 ? 12 : 40;
    const std::uint32_t entrySize = os2 ? 3 : 4;
    const std::uint32_t offset = 14 + headerSize + entrySize * static_cast<std::uint32_t>(palette.size());
    Bytes pixels;
    const bool topDown = height < 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        Bytes row = rows[topDown ? i : rows.size() - 1 - i];
        row.resize((row.size() + 3) / 4 * 4, '\0');
        pixels += row;
    }

    Bytes out = "BM";
    putLe32(out, offset + static_cast<std::uint32_t>(pixels.size()));
    putLe32(out, 0);
    putLe32(out, offset);
    putLe32(out, headerSize);
    if (os2)
    {
        putLe16(out, static_cast<unsigned int>(width));
        putLe16(out, static_cast<unsigned int>(height));
    }
    else
    {
        putLe32(out, static_cast<std::uint32_t>(width));
        putLe32(out, static_cast<std::uint32_t>(height));
    }
    putLe16(out, 1); // planes
    putLe16(out, static_cast<unsigned int>(bitsPerPixel));
    if (!os2)
    {
        putLe32(out, 0); // no compression
        putLe32(out, static_cast<std::uint32_t>(pixels.size()));
        putLe32(out, 2835);
        putLe32(out, 2835);
        putLe32(out, static_cast<std::uint32_t>(palette.size()));
        putLe32(out, 0);
    }
    for (const Rgb& c : palette)
    {
        out += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
        if (!os2)
            out.push_back('\0');
    }
    return out + pixels;
}

// A 3 x 2 top-down 24-bit BMP: red, green, blue over white, grey, black.
inline Bytes bmpTopDown()
{
    return makeBmp(
        3, -2, 24, {},
        {Bytes("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00", 9), Bytes("\xFF\xFF\xFF\x80\x80\x80\x00\x00\x00", 9)});
}

// An 8-bit BMP with a two-colour palette whose pixels use indices 0, 1, 2 and 255.
inline Bytes bmpPastPalette()
{
    return makeBmp(4, 1, 8, {{10, 20, 30}, {200, 150, 100}}, {Bytes("\x00\x01\x02\xFF", 4)});
}

// Entry i of a full 256-colour palette, distinct from black and from its neighbours.
inline Rgb paletteEntry(unsigned int i)
{
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i ^ 0x5A)};
}

// An OS/2 BMP with a full 256-colour palette; its pixels use indices 0, 100, 252 and 255.
inline Bytes bmpOs2FullPalette()
{
    std::vector<Rgb> palette;
    for (unsigned int i = 0; i < 256; ++i)
        palette.push_back(paletteEntry(i));
    return makeBmp(4, 1, 8, palette, {Bytes("\x00\x64\xFC\xFF", 4)}, true);
}

// --- TGA

// An uncompressed (type 2) or RLE (type 10) true-colour TGA, 24 bits per
// pixel; descriptor bit 4 puts the origin on the right, bit 5 at the top.
inline Bytes makeTga(int type, unsigned int width, unsigned int height, int descriptor, const Bytes& data)
{
    Bytes out = {0, 0, static_cast<char>(type), 0, 0, 0, 0, 0};
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, width);
    putLe16(out, height);
    out.push_back(24);
    out.push_back(static_cast<char>(descriptor));
    return out + data;
}

// 3 x 2 pixels stored right to left, top row first: the rows read
// (red, green, blue) and (white, grey, black) once mirrored.
inline Bytes tgaRightToLeft()
{
    return makeTga(2, 3, 2, 0x30,
                   Bytes("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF"
                         "\x00\x00\x00\x80\x80\x80\xFF\xFF\xFF",
                         18));
}

// The same picture, RLE-compressed, origin at the bottom right.
inline Bytes tgaRightToLeftRle()
{
    // Bottom row first: black, grey, white as raw packets; then the top row as
    // a raw packet of blue, green and red.
    return makeTga(10, 3, 2, 0x10,
                   Bytes("\x02\x00\x00\x00\x80\x80\x80\xFF\xFF\xFF"
                         "\x02\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF",
                         20));
}

// A 4 x 3 uncompressed TGA, top row first, cut in the middle of its last row.
inline Bytes tgaTruncated()
{
    Bytes data;
    for (int i = 0; i < 12; ++i)
        data += {static_cast<char>(i * 20), static_cast<char>(100 + i), static_cast<char>(250 - i * 20)};
    return makeTga(2, 4, 3, 0x20, data.substr(0, 4 * 3 * 2 + 5));
}

// --- PNG

inline std::uint32_t crc32(const Bytes& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

inline Bytes pngChunk(const char* type, const Bytes& data)
{
    Bytes out;
    putBe32(out, static_cast<std::uint32_t>(data.size()));
    const Bytes body = Bytes(type) + data;
    out += body;
    putBe32(out, crc32(body));
    return out;
}

// A zlib stream of one stored block holding the rows, each after a 0 filter byte.
inline Bytes zlibStored(const std::vector<Bytes>& rows)
{
    Bytes raw;
    for (const Bytes& row : rows)
        raw += '\0' + row;
    Bytes out = {0x78, 0x01, 0x01};
    putLe16(out, static_cast<unsigned int>(raw.size()));
    putLe16(out, static_cast<unsigned int>(~raw.size() & 0xFFFF));
    out += raw;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char c : raw)
    {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBe32(out, (b << 16) | a);
    return out;
}

// A PNG: signature, IHDR, the given chunks, one IDAT and IEND.
inline Bytes makePng(std::uint32_t width, std::uint32_t height, int colorType, const Bytes& chunksBeforeData,
                     const Bytes& compressed, int bitDepth = 8)
{
    Bytes ihdr;
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    ihdr += {static_cast<char>(bitDepth), static_cast<char>(colorType), 0, 0, 0};
    return Bytes("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + chunksBeforeData +
           pngChunk("IDAT", compressed) + pngChunk("IEND", Bytes());
}

inline Bytes pngRgb2x1()
{
    return makePng(2, 1, 2, Bytes(), zlibStored({Bytes("\x01\x02\x03\xFA\xFB\xFC", 6)}));
}

// A 16-bit grey PNG of the samples 0x12FF and 0xFF00: the high byte is kept,
// so they read 0x12 (not 0x13 as rounding would give) and 0xFF.
inline Bytes png16BitGrey()
{
    return makePng(2, 1, 0, Bytes(), zlibStored({Bytes("\x12\xFF\xFF\x00", 4)}), 16);
}

// A paletted PNG of two colours, the second half transparent, whose pixels
// use indices 0, 1, 2 and 255.
inline Bytes pngPastPalette()
{
    return makePng(4, 1, 3, pngChunk("PLTE", Bytes("\x0A\x14\x1E\xC8\x96\x64", 6)) + pngChunk("tRNS", "\x80"),
                   zlibStored({Bytes("\x00\x01\x02\xFF", 4)}));
}

// The 2 x 1 RGB PNG with its IHDR chunk intact but its CRC wrong.
inline Bytes pngBadHeaderCrc()
{
    Bytes png = pngRgb2x1();
    png[8 + 8 + 13 + 3] ^= 0x01; // signature, length and type, 13 data bytes, the CRC's last byte
    return png;
}

// The 2 x 1 RGB PNG with a pixel byte of its IDAT chunk changed after the CRC
// was computed (the stored block carries it verbatim).
inline Bytes pngDamagedData()
{
    Bytes png = pngRgb2x1();
    const std::size_t idat = png.find("IDAT");
    png[idat + 4 + 7 + 1] ^= 0x40; // past the zlib and block headers and the filter byte: red of pixel 0
    return png;
}

// The same picture with a damaged CRC in an ancillary text chunk.
inline Bytes pngWithDamagedTextChunk()
{
    Bytes text = pngChunk("tEXt", Bytes("Comment\0made by hand", 20));
    text[text.size() - 1] ^= 0x01;
    return makePng(2, 1, 2, text, zlibStored({Bytes("\x01\x02\x03\xFA\xFB\xFC", 6)}));
}

// An iCCP chunk whose profile is no zlib stream at all.
inline Bytes pngCorruptIccp()
{
    return makePng(2, 1, 2, pngChunk("iCCP", Bytes("profile\0\0not deflated", 21)),
                   zlibStored({Bytes("\x01\x02\x03\xFA\xFB\xFC", 6)}));
}

// Image data whose first deflate block has the reserved type 3.
inline Bytes pngInvalidDeflate()
{
    return makePng(1, 1, 2, Bytes(), Bytes("\x78\x01\x07\x00", 4));
}

// --- GIF

// LZW codes for the indices with a minimum code size of 2. A clear code before
// every second index keeps each code 3 bits wide, so no dictionary is needed.
inline Bytes gifRaster(const std::vector<int>& indices)
{
    std::vector<int> codes;
    for (std::size_t i = 0; i < indices.size(); ++i)
    {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(indices[i]);
    }
    codes.push_back(5);
    Bytes packed;
    unsigned int bits = 0;
    int count = 0;
    for (int code : codes)
    {
        bits |= static_cast<unsigned int>(code) << count;
        count += 3;
        while (count >= 8)
        {
            packed.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        packed.push_back(static_cast<char>(bits & 0xFF));
    return Bytes(1, '\x02') + static_cast<char>(packed.size()) + packed + '\0';
}

// A 4 x 2 canvas with the four-colour table red, green, blue, white and
// background index 2 (blue); its only frame is 2 x 1 at (1, 0), drawn with
// indices 0 and 3. With transparentBackground, index 2 is the transparent one.
inline Bytes gifSmallFrame(bool transparentBackground)
{
    Bytes out = "GIF89a";
    putLe16(out, 4);
    putLe16(out, 2);
    out += {static_cast<char>(0x81), 2, 0}; // global table of 4 colours, background index 2
    out += Bytes("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    if (transparentBackground)
        out += Bytes("\x21\xF9\x04\x01\x00\x00\x02\x00", 8);
    out += Bytes("\x2C\x01\x00\x00\x00\x02\x00\x01\x00\x00", 10);
    return out + gifRaster({0, 3}) + ';';
}

// Every fixture, named, for the seed writer.
inline std::vector<std::pair<std::string, Bytes>> allFixtures()
{
    return {{"bmp-top-down", bmpTopDown()},
            {"bmp-past-palette", bmpPastPalette()},
            {"bmp-os2-full-palette", bmpOs2FullPalette()},
            {"tga-right-to-left", tgaRightToLeft()},
            {"tga-right-to-left-rle", tgaRightToLeftRle()},
            {"tga-truncated", tgaTruncated()},
            {"png-past-palette", pngPastPalette()},
            {"png-16-bit-grey", png16BitGrey()},
            {"png-bad-crc-ihdr", pngBadHeaderCrc()},
            {"png-damaged-idat", pngDamagedData()},
            {"png-bad-crc-text", pngWithDamagedTextChunk()},
            {"png-corrupt-iccp", pngCorruptIccp()},
            {"png-invalid-deflate", pngInvalidDeflate()},
            {"gif-small-frame", gifSmallFrame(false)},
            {"gif-small-frame-transparent", gifSmallFrame(true)}};
}

} // namespace hxtest::fixtures
