#include "graphics/BmpCodec.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace
{

using hx::priv::PixelBuffer;

const char* const truncated = "Corrupt BMP (the file is truncated)";

std::uint32_t readLe16(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8);
}

std::uint32_t readLe32(const std::uint8_t* bytes)
{
    return readLe16(bytes) | (readLe16(bytes + 2) << 16);
}

// A reason that names a value of the file; valid until the next one on this thread.
const char* describe(const char* format, long long value)
{
    thread_local char text[96];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// The values of the compression field, Windows' meaning.
enum Compression : std::uint32_t
{
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    Bitfields = 3,
    Jpeg = 4,
    Png = 5,
    AlphaBitfields = 6
};

// One channel of a pixel read through a bit-field mask.
struct Channel
{
    std::uint32_t mask = 0;
    unsigned int shift = 0;
    std::uint64_t maximum = 0; // 2^bits - 1; 0 when the mask is empty
    std::uint8_t absent = 0;   // what an empty mask reads

    std::uint8_t read(std::uint32_t pixel) const
    {
        if (maximum == 0)
            return absent;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
    }

    // The byte of a little-endian pixel this channel is, or -1 when it is not a whole byte.
    int byteIndex() const { return (maximum == 0xFF && shift % 8 == 0) ? static_cast<int>(shift / 8) : -1; }
};

// False when the mask's bits are not contiguous.
bool makeChannel(std::uint32_t mask, std::uint8_t absent, Channel& channel)
{
    channel = Channel();
    channel.mask = mask;
    channel.absent = absent;
    if (mask == 0)
        return true;
    while (((mask >> channel.shift) & 1) == 0)
        ++channel.shift;
    const std::uint64_t bits = mask >> channel.shift;
    channel.maximum = bits;
    return (bits & (bits + 1)) == 0;
}

// What the headers say about the pixel data.
struct Layout
{
    std::int64_t width = 0;
    std::int64_t height = 0; // rows, whatever their order
    bool topDown = false;
    unsigned int bitsPerPixel = 0;
    std::uint32_t compression = Rgb;
    bool masked = false; // the bit-field channels below apply
    Channel red, green, blue, alpha;
    std::uint64_t dataOffset = 0;
    // RGBA entries; those the file does not hold are opaque black.
    std::array<std::uint8_t, 256 * 4> palette{};
};

const char* readMasks(const std::uint8_t* masks, bool withAlpha, Layout& layout)
{
    layout.masked = true;
    const bool contiguous = makeChannel(readLe32(masks), 0, layout.red) &&
                            makeChannel(readLe32(masks + 4), 0, layout.green) &&
                            makeChannel(readLe32(masks + 8), 0, layout.blue) &&
                            makeChannel(withAlpha ? readLe32(masks + 12) : 0, 255, layout.alpha);
    return contiguous ? nullptr : "Corrupt BMP (a bit-field mask is not one run of bits)";
}

const char* readLayout(const std::uint8_t* bytes, std::size_t count, Layout& layout)
{
    if (count < 18)
        return truncated;
    const std::uint64_t headerSize = readLe32(bytes + 14);
    const bool core = headerSize == 12; // OS/2 1.x
    const bool windows = headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize >= 108;
    const bool os2 = !core && !windows && headerSize >= 16 && headerSize <= 64; // OS/2 2.x
    if (!core && !windows && !os2)
        return describe("Corrupt BMP (unknown header size %lld)", static_cast<long long>(headerSize));
    if (14 + headerSize > count)
        return truncated;

    // Fields past the end of a short header read as 0.
    std::uint8_t header[124] = {};
    std::memcpy(header, bytes + 14,
                static_cast<std::size_t>(std::min<std::uint64_t>(headerSize, sizeof(header))));
    std::uint32_t colorsUsed = 0;
    if (core)
    {
        layout.width = readLe16(header + 4);
        layout.height = readLe16(header + 6);
        layout.bitsPerPixel = readLe16(header + 10);
    }
    else
    {
        layout.width = static_cast<std::int32_t>(readLe32(header + 4));
        layout.height = static_cast<std::int32_t>(readLe32(header + 8));
        layout.bitsPerPixel = readLe16(header + 14);
        layout.compression = readLe32(header + 16);
        colorsUsed = readLe32(header + 32);
    }

    if (layout.width == 0)
        return "Corrupt BMP (its width is 0)";
    if (layout.width < 0)
        return describe("Corrupt BMP (its width is negative: %lld)", static_cast<long long>(layout.width));
    if (layout.height == 0)
        return "Corrupt BMP (its height is 0)";
    // A negative height stores the rows top first.
    if (layout.height < 0)
    {
        layout.topDown = true;
        layout.height = -layout.height;
    }

    const unsigned int bits = layout.bitsPerPixel;
    std::uint64_t paletteStart = 14 + headerSize;
    switch (layout.compression)
    {
    case Rgb:
        if (bits == 64)
            return "Unsupported BMP (64 bits per pixel)";
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return describe("Corrupt BMP (%lld bits per pixel)", bits);
        break;
    case Rle8:
    case Rle4:
        if (bits != (layout.compression == Rle8 ? 8u : 4u))
            return describe("Corrupt BMP (run-length data with %lld bits per pixel)", bits);
        // The format stores compressed bitmaps bottom-up only.
        if (layout.topDown)
            return "Corrupt BMP (a run-length bitmap cannot be top-down)";
        break;
    case Bitfields:
    case AlphaBitfields:
        if (os2)
            return layout.compression == Bitfields ? "Unsupported BMP (OS/2 Huffman compression)"
                                                   : describe("Corrupt BMP (unknown compression %lld)", 6);
        if (bits != 16 && bits != 24 && bits != 32)
            return describe("Corrupt BMP (bit fields with %lld bits per pixel)", bits);
        if (headerSize >= 52)
        {
            // V2 and later hold the masks, V3 and later the alpha one too.
            if (const char* refused = readMasks(header + 40, headerSize >= 56, layout))
                return refused;
        }
        else
        {
            // After a 40-byte header, the masks come before the palette.
            const unsigned int maskBytes = layout.compression == AlphaBitfields ? 16 : 12;
            if (paletteStart + maskBytes > count)
                return truncated;
            if (const char* refused =
                    readMasks(bytes + paletteStart, layout.compression == AlphaBitfields, layout))
                return refused;
            paletteStart += maskBytes;
        }
        break;
    case Jpeg:
    case Png:
        if (os2 && layout.compression == Jpeg)
            return "Unsupported BMP (OS/2 RLE24 compression)";
        return layout.compression == Jpeg ? "Unsupported BMP (embedded JPEG)"
                                          : "Unsupported BMP (embedded PNG)";
    default:
        return describe("Corrupt BMP (unknown compression %lld)", layout.compression);
    }

    // The palette follows the header; it holds what the header says, or what
    // fits before the pixel data, whichever is less.
    layout.dataOffset = readLe32(bytes + 10);
    if (layout.dataOffset < paletteStart)
        return "Corrupt BMP (its pixel data starts inside its header)";
    if (layout.dataOffset > count)
        return truncated;
    for (std::size_t i = 0; i < 256; ++i)
        layout.palette[i * 4 + 3] = 255;
    if (bits <= 8)
    {
        const std::uint64_t entrySize = core ? 3 : 4;
        std::uint64_t entries = (colorsUsed != 0) ? colorsUsed : (1u << bits);
        entries =
            std::min<std::uint64_t>({entries, 1u << bits, (layout.dataOffset - paletteStart) / entrySize});
        for (std::size_t i = 0; i < entries; ++i)
        {
            const std::uint8_t* entry = bytes + paletteStart + i * entrySize;
            layout.palette[i * 4 + 0] = entry[2];
            layout.palette[i * 4 + 1] = entry[1];
            layout.palette[i * 4 + 2] = entry[0];
        }
    }
    return nullptr;
}

// One uncompressed row into RGBA.
void decodeRow(const Layout& layout, const std::uint8_t* row, std::uint8_t* out)
{
    const std::int64_t width = layout.width;
    const unsigned int bits = layout.bitsPerPixel;
    if (bits <= 8)
    {
        const unsigned int perByte = 8 / bits;
        const unsigned int mask = (1u << bits) - 1;
        for (std::int64_t x = 0; x < width; ++x, out += 4)
        {
            const unsigned int slot = static_cast<unsigned int>(x % perByte);
            const unsigned int index = (row[x / perByte] >> (8 - bits * (slot + 1))) & mask;
            std::memcpy(out, &layout.palette[index * 4], 4);
        }
        return;
    }

    const unsigned int stride = bits / 8;
    if (!layout.masked && bits != 16)
    {
        // BGR or BGRX, the fourth byte not being alpha.
        for (std::int64_t x = 0; x < width; ++x, row += stride, out += 4)
        {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            out[3] = 255;
        }
        return;
    }

    if (layout.masked && bits == 32)
    {
        const int r = layout.red.byteIndex();
        const int g = layout.green.byteIndex();
        const int b = layout.blue.byteIndex();
        const int a = layout.alpha.byteIndex();
        if (r >= 0 && g >= 0 && b >= 0 && (a >= 0 || layout.alpha.maximum == 0))
        {
            // Whole bytes: moved, not computed.
            for (std::int64_t x = 0; x < width; ++x, row += 4, out += 4)
            {
                out[0] = row[r];
                out[1] = row[g];
                out[2] = row[b];
                out[3] = (a >= 0) ? row[a] : 255;
            }
            return;
        }
    }

    // 16 bits without masks are 5-5-5.
    Channel red = layout.red, green = layout.green, blue = layout.blue, alpha = layout.alpha;
    if (!layout.masked)
    {
        makeChannel(0x7C00, 0, red);
        makeChannel(0x03E0, 0, green);
        makeChannel(0x001F, 0, blue);
        makeChannel(0, 255, alpha);
    }
    for (std::int64_t x = 0; x < width; ++x, row += stride, out += 4)
    {
        std::uint32_t pixel = readLe16(row);
        if (stride >= 3)
            pixel |= static_cast<std::uint32_t>(row[2]) << 16;
        if (stride == 4)
            pixel |= static_cast<std::uint32_t>(row[3]) << 24;
        out[0] = red.read(pixel);
        out[1] = green.read(pixel);
        out[2] = blue.read(pixel);
        out[3] = alpha.read(pixel);
    }
}

// RLE8 or RLE4 from the data offset to the end-of-bitmap code. Each pixel is
// drawn at most once, since the data only ever moves right and up, and runs
// off the bitmap are skipped, not walked: the work is that of the file and
// of the picture.
const char* decodeRunLengths(const std::uint8_t* bytes, std::size_t count, const Layout& layout,
                             std::uint8_t* pixels)
{
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    const std::size_t total = static_cast<std::size_t>(width * height);
    for (std::size_t i = 0; i < total; ++i)
        std::memcpy(pixels + i * 4, &layout.palette[0], 4);

    const bool four = layout.compression == Rle4;
    // Row y counts from the bottom of the picture.
    std::int64_t x = 0;
    std::int64_t y = 0;
    const auto draw = [&](std::int64_t column, unsigned int index) {
        std::memcpy(pixels + ((height - 1 - y) * width + column) * 4, &layout.palette[index * 4], 4);
    };
    std::size_t at = static_cast<std::size_t>(layout.dataOffset);
    for (;;)
    {
        if (count - at < 2)
            return truncated;
        const unsigned int first = bytes[at];
        const unsigned int second = bytes[at + 1];
        at += 2;
        if (first > 0)
        {
            // A run of one index, or of two alternating ones.
            if (y < height)
                for (std::int64_t i = 0, end = std::min<std::int64_t>(first, width - x); i < end; ++i)
                    draw(x + i, four ? ((i % 2 == 0) ? second >> 4 : second & 0x0F) : second);
            x += first;
        }
        else if (second == 0) // end of line
        {
            x = 0;
            ++y;
        }
        else if (second == 1) // end of bitmap
            return nullptr;
        else if (second == 2) // delta
        {
            if (count - at < 2)
                return truncated;
            x += bytes[at];
            y += bytes[at + 1];
            at += 2;
        }
        else
        {
            // Indices as they are, padded to a whole number of 16-bit words.
            const std::size_t dataBytes = four ? (second + 1) / 2 : second;
            const std::size_t paddedBytes = dataBytes + (dataBytes % 2);
            if (count - at < paddedBytes)
                return truncated;
            const std::uint8_t* data = bytes + at;
            if (y < height)
                for (std::int64_t i = 0, end = std::min<std::int64_t>(second, width - x); i < end; ++i)
                    draw(x + i, four ? ((i % 2 == 0) ? data[i / 2] >> 4 : data[i / 2] & 0x0F) : data[i]);
            x += second;
            at += paddedBytes;
        }
    }
}

} // namespace

namespace hx::priv
{

bool startsLikeBmp(const std::uint8_t* head, std::size_t count)
{
    return (count >= 2) && (head[0] == 'B') && (head[1] == 'M');
}

const char* decodeBmp(const std::uint8_t* bytes, std::size_t count, PixelBuffer& pixels, Vector2u& size)
{
    Layout layout;
    if (const char* refused = readLayout(bytes, count, layout))
        return refused;
    if (const char* refused = refuseDeclaredSize(static_cast<std::uint64_t>(layout.width),
                                                 static_cast<std::uint64_t>(layout.height)))
        return refused;

    const bool runLengths = layout.compression == Rle8 || layout.compression == Rle4;
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
    if (!runLengths && (layout.dataOffset + stride * static_cast<std::uint64_t>(layout.height) > count))
        return truncated;

    const std::size_t rowBytes = static_cast<std::size_t>(layout.width) * 4;
    pixels.resize(rowBytes * static_cast<std::size_t>(layout.height));
    if (runLengths)
    {
        if (const char* refused = decodeRunLengths(bytes, count, layout, pixels.data()))
            return refused;
    }
    else
    {
        for (std::int64_t row = 0; row < layout.height; ++row)
        {
            const std::int64_t target = layout.topDown ? row : layout.height - 1 - row;
            decodeRow(layout, bytes + layout.dataOffset + static_cast<std::uint64_t>(row) * stride,
                      pixels.data() + static_cast<std::size_t>(target) * rowBytes);
        }
    }
    size = Vector2u(static_cast<unsigned int>(layout.width), static_cast<unsigned int>(layout.height));
    return nullptr;
}

} // namespace hx::priv
