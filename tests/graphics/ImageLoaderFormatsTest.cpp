/*
 * Feeds small hand-built image files to the image loader and checks that memory, file and stream
 * loads agree exactly, either on the decoded RGBA bytes or on the refusal message. Nearly all the
 * checks run through loadEveryWay, which uses one image and one message capture for four loads and
 * returns the first memory outcome. expectPicture and expectRefusal then compare that outcome with
 * a hand-written expectation, so a table entry needs only a name, the file's bytes and the result.
 * The BMP helpers build a file and its expected pixels from the same index rows or colour values,
 * and the parameterised truncation test cuts whole files at each length.
 */
#include <halvex/graphics/Image.hpp>
#include <halvex/system/InputStream.hpp>

#include "graphics/FormatFixtures.hpp"
#include "support/BytesStream.hpp"
#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using hxtest::ErrCapture;
namespace fx = hxtest::fixtures;

using testsupport::BytesStream;

// What one load gave: the picture, or the reason after the path's own prefix.
struct Outcome
{
    bool loaded = false;
    hx::Vector2u size;
    // Four bytes per pixel in the order r, g, b, a, top row first; stays empty when the load was
    // refused.
    std::vector<std::uint8_t> pixels;
    // Keeps the message's trailing newline. Text without "Reason: " is kept whole, so anything a
    // successful load writes also takes part in the comparison.
    std::string reason;

    // Compares the reason as well as the picture, so two paths that refuse the same bytes with
    // different explanations count as different.
    bool operator==(const Outcome& other) const
    {
        return loaded == other.loaded && size == other.size && pixels == other.pixels &&
               reason == other.reason;
    }
};

// Runs one load and collects its outcome; the message is taken after the load.
template <typename Load>
Outcome outcomeOf(hx::Image& image, ErrCapture& capture, Load load)
{
    // The size is read whether or not the load worked, but the pixels only after a success. They
    // are copied out because the caller loads into the same image again: a 3 x 2 picture gives 3 *
    // 2 * 4 = 24 bytes.
    Outcome outcome;
    outcome.loaded = load();
    outcome.size = image.getSize();
    if (outcome.loaded)
        outcome.pixels.assign(image.getPixelsPtr(),
                              image.getPixelsPtr() + outcome.size.x * outcome.size.y * 4);
    const std::string message = capture.take();
    // Drops the part that differs between the paths, so that outcomes can be compared. "Failed to
    // load image from memory. Reason: Corrupt PNG (...)" becomes "Corrupt PNG (...)"; 8 is the
    // length of "Reason: ".
    const std::size_t at = message.find("Reason: ");
    outcome.reason = at == std::string::npos ? message : message.substr(at + 8);
    return outcome;
}

// Loads the bytes from memory, from a file and from a stream, and checks that
// all three (and a second memory load) give the same; returns that outcome.
Outcome loadEveryWay(const std::string& name, const std::string& bytes)
{
    // One image serves all four loads, so anything a load leaves behind in it that changes the
    // next one shows up as a difference between outcomes.
    ErrCapture capture;
    hx::Image image;
    const auto fromMemory = [&] { return image.loadFromMemory(bytes.data(), bytes.size()); };
    const Outcome memory = outcomeOf(image, capture, fromMemory);

    // ctest runs the tests in parallel: each writes files of its own.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test holds a slash, which would be read as a directory:
    // "EveryCutIsRefusedInEveryPath/png" becomes "EveryCutIsRefusedInEveryPath-png".
    std::replace(test.begin(), test.end(), '/', '-');
    const std::string file = "hx-formats-" + test + "-" + name;
    {
        // The inner scope closes the file, and so flushes it, before the load below opens it.
        // Binary mode keeps Windows from turning each 0x0A byte into two bytes.
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const Outcome fromFile = outcomeOf(image, capture, [&] { return image.loadFromFile(file); });
    std::remove(file.c_str());

    BytesStream stream(bytes);
    const Outcome fromStream = outcomeOf(image, capture, [&] { return image.loadFromStream(stream); });
    // Repeats the first load after the file and stream loads, so a result that depends on what was
    // loaded before is noticed.
    const Outcome again = outcomeOf(image, capture, fromMemory);

    // These are EXPECT checks because the ASSERT macros return without a value and cannot be used
    // in a function that returns one. They also let all three comparisons report.
    EXPECT_TRUE(fromFile == memory) << name << ": the file differs from memory (" << fromFile.reason << ")";
    EXPECT_TRUE(fromStream == memory)
        << name << ": the stream differs from memory (" << fromStream.reason << ")";
    EXPECT_TRUE(again == memory) << name << ": a second memory load differs";
    return memory;
}

// Loads the bytes every way; they must give this picture.
void expectPicture(const std::string& name, const std::string& bytes, hx::Vector2u size,
                   const std::vector<std::uint8_t>& pixels)
{
    // A failed ASSERT here leaves only this helper, so the loops that call it go on to their next
    // case. It also keeps the size and pixel checks from reporting again on a refused file.
    const Outcome outcome = loadEveryWay(name, bytes);
    ASSERT_TRUE(outcome.loaded) << name << ": " << outcome.reason;
    EXPECT_EQ(outcome.size, size) << name;
    EXPECT_EQ(outcome.pixels, pixels) << name;
}

// Loads the bytes every way; each must be refused for this reason.
void expectRefusal(const std::string& name, const std::string& bytes, std::string reason)
{
    // The library ends its message with a newline, and the comparison below is exact. Adding it
    // here lets the tables give a reason with or without it; the test for an empty string must
    // come first, as back() needs a character.
    if (reason.empty() || reason.back() != '\n')
        reason += '\n';
    const Outcome outcome = loadEveryWay(name, bytes);
    EXPECT_FALSE(outcome.loaded) << name;
    EXPECT_EQ(outcome.reason, reason) << name;
}

// Flattens colours into the byte order that getPixelsPtr gives, so expected pictures can be
// written as lists of colours, row by row from the top.
std::vector<std::uint8_t> rgba(const std::vector<hx::Color>& colors)
{
    std::vector<std::uint8_t> bytes;
    for (const hx::Color& c : colors)
        bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    return bytes;
}

// The colour the fixtures give palette entry i, made opaque, so that expected pixels and the
// file's palette come from the same function.
hx::Color entry(unsigned int i)
{
    const fx::Rgb c = fx::paletteEntry(i);
    return hx::Color(c.r, c.g, c.b, 255);
}

// Red grows by 80 with x, green by 80 with y, and blue numbers the pixels from 7, so each pixel is
// unique and a misplaced one shows. Pixel (2, 1) is (160, 80, 7 + 2 + 3 = 12). The order is plain
// rows, whatever order the file stores them in.
std::vector<std::uint8_t> pngInterlacedPixels()
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 80),
                                         static_cast<std::uint8_t>(7 + x + 3 * y), 255});
    return pixels;
}

// Expected by both the raw and the PackBits case, so the two ways of storing the data must give
// the same picture. Green is 0x55 throughout while red and blue change from pixel to pixel.
std::vector<std::uint8_t> psdPixels()
{
    return rgba({hx::Color(0x11, 0x55, 0x99), hx::Color(0x22, 0x55, 0xAA), hx::Color(0x33, 0x55, 0xBB),
                 hx::Color(0x44, 0x55, 0xCC)});
}

TEST(ImageDecoding, HandWrittenFilesDecodePixelExactInEveryPath)
{
    const hx::Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255),
        grey(128, 128, 128), black(0, 0, 0), none(0, 0, 0, 0);
    // Read as 3 x 2, the top row is red, green, blue and the bottom row white, grey, black. No two
    // pixels are equal, so a picture that is mirrored or upside down cannot pass.
    const std::vector<std::uint8_t> rgbThenGreys = rgba({red, green, blue, white, grey, black});

    struct Case
    {
        const char* name;
        std::string bytes;
        hx::Vector2u size;
        std::vector<std::uint8_t> pixels;
    };
    const Case cases[] = {
        {"bmp-top-down", fx::bmpTopDown(), {3, 2}, rgbThenGreys},
        // Indices past the palette read opaque black.
        {"bmp-past-palette",
         fx::bmpPastPalette(),
         {4, 1},
         rgba({hx::Color(10, 20, 30), hx::Color(200, 150, 100), black, black})},
        // All 256 entries of an OS/2 palette are read, the last four too.
        {"bmp-os2", fx::bmpOs2FullPalette(), {4, 1}, rgba({entry(0), entry(100), entry(252), entry(255)})},
        {"tga-right-to-left", fx::tgaRightToLeft(), {3, 2}, rgbThenGreys},
        {"tga-right-to-left-rle", fx::tgaRightToLeftRle(), {3, 2}, rgbThenGreys},
        {"png-past-palette",
         fx::pngPastPalette(),
         {4, 1},
         rgba({hx::Color(10, 20, 30, 128), hx::Color(200, 150, 100), black, black})},
        {"png-16-bit-grey", fx::png16BitGrey(), {2, 1}, rgba({hx::Color(0x12, 0x12, 0x12), white})},
        // Ancillary chunks are the decoder's to skip, damaged or not.
        {"png-bad-crc-text",
         fx::pngWithDamagedTextChunk(),
         {2, 1},
         rgba({hx::Color(1, 2, 3), hx::Color(250, 251, 252)})},
        {"png-corrupt-iccp",
         fx::pngCorruptIccp(),
         {2, 1},
         rgba({hx::Color(1, 2, 3), hx::Color(250, 251, 252)})},
        // The canvas the first frame leaves takes the background colour...
        {"gif-small-frame",
         fx::gifSmallFrame(false),
         {4, 2},
         rgba({blue, red, white, blue, blue, blue, blue, blue})},
        // ... unless that colour is the transparent one.
        {"gif-small-frame-transparent",
         fx::gifSmallFrame(true),
         {4, 2},
         rgba({none, red, white, none, none, none, none, none})},
        // Without any colour table, index i is the grey (i, i, i).
        {"gif-no-colour-table", fx::gifWithoutColourTable(), {2, 1}, rgba({black, hx::Color(3, 3, 3)})},
        {"png-interlaced", fx::pngInterlaced(), {3, 3}, pngInterlacedPixels()},
        {"png-two-data-chunks",
         fx::pngTwoDataChunks(),
         {2, 1},
         rgba({hx::Color(1, 2, 3), hx::Color(250, 251, 252)})},
        {"ppm",
         fx::pnm(true),
         {2, 2},
         rgba({hx::Color(0x10, 0x20, 0x30), hx::Color(0x40, 0x50, 0x60), hx::Color(0x70, 0x80, 0x90),
               hx::Color(0xA0, 0xB0, 0xC0)})},
        {"pgm",
         fx::pnm(false),
         {2, 2},
         rgba({black, hx::Color(0x55, 0x55, 0x55), hx::Color(0xAA, 0xAA, 0xAA), white})},
        {"psd-raw", fx::psd(false), {2, 2}, psdPixels()},
        {"psd-packbits", fx::psd(true), {2, 2}, psdPixels()},
        {"hdr-flat", fx::hdr(false), {2, 2}, rgba({red, green, blue, black})},
        {"hdr-run-length",
         fx::hdr(true),
         {8, 1},
         rgba({red, black, red, black, hx::Color(255, 0, 255), blue, hx::Color(255, 0, 255), blue})},
        {"pic",
         fx::pic(),
         {2, 2},
         rgba({hx::Color(1, 2, 3), hx::Color(4, 5, 6), hx::Color(7, 8, 9), hx::Color(10, 11, 12)})},
        {"tga-colour-mapped", fx::tgaColourMapped(), {2, 2}, rgba({blue, green, red, blue})},
    };
    for (const Case& c : cases)
        expectPicture(c.name, c.bytes, c.size, c.pixels);
}

TEST(ImageDecoding, RefusalsNameTheirReasonInEveryPath)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The prefix that names the path is already cut off here, so one reason serves memory, file
    // and stream.
    const Case cases[] = {
        {"png-bad-crc-ihdr", fx::pngBadHeaderCrc(), "Corrupt PNG (CRC error in a critical chunk)\n"},
        {"png-damaged-idat", fx::pngDamagedData(), "Corrupt PNG (CRC error in a critical chunk)\n"},
        {"png-invalid-deflate", fx::pngInvalidDeflate(),
         "Corrupt PNG (a deflate block of the reserved type 3)\n"},
        // A cut file is refused, not decoded with its missing rows black.
        {"tga-truncated", fx::tgaTruncated(), "Corrupt TGA (the file is truncated)\n"},
    };
    for (const Case& c : cases)
        expectRefusal(c.name, c.bytes, c.reason);

    // The decoder keeps its last reason, which after a GIF is empty: the
    // failure after it gives its own.
    const std::string gif = fx::gifSmallFrame(false);
    const std::string png = fx::pngInvalidDeflate();
    hx::Image image;
    ErrCapture capture;
    ASSERT_TRUE(image.loadFromMemory(gif.data(), gif.size()));
    EXPECT_FALSE(image.loadFromMemory(png.data(), png.size()));
    // The capture is taken only once, after both loads, so this exact comparison also shows that
    // the successful GIF load wrote no message.
    EXPECT_EQ(
        capture.take(),
        "Failed to load image from memory. Reason: Corrupt PNG (a deflate block of the reserved type 3)\n");
}

// The first loop covers streams whose seek returns a misleading value, the second streams that
// report no usable size. Both hold a complete PNG, so the outcome depends only on how the loader
// treats those return values.
TEST(ImageStream, IgnoresWhatSeekReturnsAndTakesANegativeSizeAsEmpty)
{
    const std::string png = fx::pngRgb2x1();
    const std::vector<std::uint8_t> expected = rgba({hx::Color(1, 2, 3), hx::Color(250, 251, 252)});
    for (const std::int64_t result : {std::int64_t{-1}, std::int64_t{5}})
    {
        BytesStream stream(png);
        // The load starts away from the beginning and must go back to byte 0 itself: from position
        // 3 the PNG signature would be incomplete.
        stream.position = 3;
        // The stream is given a pointer to the loop variable, which therefore has to outlive the
        // load; it does, as the stream belongs to the same pass of the loop.
        stream.seekResult = &result;
        hx::Image image;
        ASSERT_TRUE(image.loadFromStream(stream)) << result;
        // 8 bytes are the whole picture: 2 x 1 pixels of 4 bytes.
        EXPECT_EQ(std::vector<std::uint8_t>(image.getPixelsPtr(), image.getPixelsPtr() + 8), expected);
    }

    for (const std::int64_t size : {std::int64_t{0}, std::int64_t{-1}})
    {
        BytesStream stream(png);
        stream.reportedSize = &size;
        hx::Image image;
        ErrCapture capture;
        EXPECT_FALSE(image.loadFromStream(stream)) << size;
        EXPECT_EQ(capture.take(),
                  "Failed to load image from stream. Reason: No data could be read from the stream\n");
        // The refusal has to come from the reported size alone. Reading would have found a valid
        // PNG.
        EXPECT_EQ(stream.reads, 0) << size;
    }
}

// --- BMP

// The colours a paletted picture shows, top row first; an index past the
// palette is opaque black.
std::vector<std::uint8_t> shown(const std::vector<std::vector<std::uint32_t>>& rows,
                                const std::vector<fx::Rgb>& palette)
{
    std::vector<std::uint8_t> pixels;
    for (const auto& row : rows)
        for (std::uint32_t index : row)
        {
            // The bound is the size of the palette passed in, so a caller decides which entries
            // count as present. With 16 entries, index 15 is looked up and index 16 gives black.
            const fx::Rgb c = index < palette.size() ? palette[index] : fx::Rgb{0, 0, 0};
            pixels.insert(pixels.end(), {c.r, c.g, c.b, 255});
        }
    return pixels;
}

// Sets only what tells the BMP variants apart. Size, palette, masks and pixel data keep the
// defaults of BmpFile until the caller fills them in.
fx::BmpFile bmpOf(std::uint32_t headerSize, unsigned int bits, std::uint32_t compression = 0)
{
    fx::BmpFile file;
    file.headerSize = headerSize;
    file.bitsPerPixel = bits;
    file.compression = compression;
    return file;
}

struct BmpCase
{
    std::string name;
    std::string bytes;
    hx::Vector2u size;
    std::vector<std::uint8_t> pixels;
};

// Paletted variants of one picture: 3 rows of width indices below colours.
void addPaletted(std::vector<BmpCase>& cases, const std::string& name, fx::BmpFile file, unsigned int width,
                 unsigned int colours, bool topDown = false)
{
    // The same rows go into the file and into the expected picture. A negative height marks a
    // top-down BMP, and packRows gets the same flag so that the stored order agrees with the sign;
    // the expected picture does not change.
    const auto rows = fx::bmpIndices(width, colours);
    file.width = static_cast<std::int32_t>(width);
    file.height = topDown ? -3 : 3;
    file.pixels = fx::packRows(rows, file.bitsPerPixel, topDown);
    // Only the first 2^bits entries can be reached; those past 256 never.
    std::vector<fx::Rgb> reachable = file.palette;
    // Cuts an oversized palette down for the expectation only: of 300 entries 256 stay, while
    // makeBmp still gets all 300.
    reachable.resize(std::min<std::size_t>(reachable.size(), 256));
    cases.push_back({name, fx::makeBmp(file), {width, 3}, shown(rows, reachable)});
}

TEST(BmpDecoding, EveryLayoutOfTheFormatsDecodesPixelExactInEveryPath)
{
    std::vector<BmpCase> cases;
    // Takes the file by value and returns the changed copy, so one expression can build a case.
    const auto withPalette = [](fx::BmpFile file, unsigned int entries) {
        file.palette = fx::bmpPalette(entries);
        return file;
    };
    // The widths leave rows ending inside a byte: 9 pixels of 1 bit spill into a second byte, 5 of
    // 2 bits take 10 bits, and 7 of 4 bits stop halfway through the fourth byte.
    addPaletted(cases, "pal1", withPalette(bmpOf(40, 1), 2), 9, 2);
    addPaletted(cases, "pal2", withPalette(bmpOf(40, 2), 4), 5, 4);
    addPaletted(cases, "pal4", withPalette(bmpOf(40, 4), 16), 7, 16);
    addPaletted(cases, "pal8", withPalette(bmpOf(40, 8), 256), 5, 256);
    addPaletted(cases, "pal8-few-colours", withPalette(bmpOf(40, 8), 7), 6, 7);
    fx::BmpFile implied = withPalette(bmpOf(40, 8), 256);
    implied.colorsUsed = 0; // 0 means all 256
    addPaletted(cases, "pal8-0", implied, 6, 256);
    // A 12-byte header is the older OS/2 one, whose palette entries take 3 bytes; the 16-byte and
    // 64-byte headers below use 4-byte entries. Reading with the wrong entry size would shift all
    // colours after the first.
    addPaletted(cases, "pal8os2", withPalette(bmpOf(12, 8), 256), 4, 256);
    addPaletted(cases, "pal8os2v2", withPalette(bmpOf(64, 8), 256), 4, 256);
    addPaletted(cases, "pal8os2v2-16", withPalette(bmpOf(16, 8), 256), 4, 256);
    addPaletted(cases, "pal8v4", withPalette(bmpOf(108, 8), 256), 5, 256);
    addPaletted(cases, "pal8v5", withPalette(bmpOf(124, 8), 256), 5, 256);
    addPaletted(cases, "pal8topdown", withPalette(bmpOf(40, 8), 256), 5, 256, true);
    fx::BmpFile gap = withPalette(bmpOf(40, 8), 256);
    gap.gap = 100; // the pixel data starts where the header says, not after the palette
    addPaletted(cases, "pal8offs", gap, 5, 256);
    // No pixel can name entries 256 to 299, yet they take up room in the file, so the pixel data
    // must be found behind all 300.
    addPaletted(cases, "pal8oversizepal", withPalette(bmpOf(40, 8), 300), 5, 256);
    addPaletted(cases, "pal4os2", withPalette(bmpOf(12, 4), 16), 7, 16);

    // Builds a picture one row high with a pixel for each value, so row order plays no part. bits
    // must equal file.bitsPerPixel: the first packs the pixels, the second is what the header
    // declares.
    const auto direct = [&](const std::string& name, fx::BmpFile file, unsigned int bits,
                            const std::vector<std::uint32_t>& values, const std::vector<hx::Color>& colours) {
        const unsigned int width = static_cast<unsigned int>(values.size());
        file.width = static_cast<std::int32_t>(width);
        file.height = 1;
        file.pixels = fx::packRows({values}, bits);
        cases.push_back({name, fx::makeBmp(file), {width, 1}, rgba(colours)});
    };
    // A channel of n bits becomes v * 255 / (2^n - 1), rounded down.
    const std::vector<std::uint32_t> rgb555 = {31u << 10, 31u << 5, 31u, (16u << 10) | (8u << 5) | 1u,
                                               0,         0x7FFF};
    // The fourth value mixes the channels: 16 * 255 / 31 = 131, 8 * 255 / 31 = 65 and 1 * 255 / 31
    // = 8, each rounded down.
    const std::vector<hx::Color> rgb555Shown = {hx::Color(255, 0, 0), hx::Color(0, 255, 0),
                                                hx::Color(0, 0, 255), hx::Color(131, 65, 8),
                                                hx::Color(0, 0, 0),   hx::Color(255, 255, 255)};
    direct("rgb16", bmpOf(40, 16), 16, rgb555, rgb555Shown);
    // Spells out the masks that an uncompressed 16-bit file implies, so the same values must give
    // the same picture.
    fx::BmpFile rgb16bf = bmpOf(40, 16, 3);
    rgb16bf.masks = {0x7C00, 0x03E0, 0x001F};
    direct("rgb16bfdef", rgb16bf, 16, rgb555, rgb555Shown);
    const std::vector<std::uint32_t> rgb565 = {0xF800, 0x07E0, 0x001F, (16u << 11) | (32u << 5) | 16u,
                                               (1u << 11) | (1u << 5) | 1u};
    // Green has 6 bits here, so its divisor is 63: 32 * 255 / 63 = 129, where 16 of 31 in red and
    // blue gives 131. A 1 becomes 8 in red and blue but 4 in green.
    const std::vector<hx::Color> rgb565Shown = {hx::Color(255, 0, 0), hx::Color(0, 255, 0),
                                                hx::Color(0, 0, 255), hx::Color(131, 129, 131),
                                                hx::Color(8, 4, 8)};
    fx::BmpFile bf565 = bmpOf(40, 16, 3);
    bf565.masks = {0xF800, 0x07E0, 0x001F};
    direct("rgb16-565", bf565, 16, rgb565, rgb565Shown);
    bf565.palette = fx::bmpPalette(256); // a palette a direct-colour file may carry, unused
    direct("rgb16-565pal", bf565, 16, rgb565, rgb565Shown);
    // The masks are in the order red, green, blue, alpha. In 0x80F0 the alpha bits are 8, giving 8
    // * 255 / 15 = 136, and the green bits are 15, giving 255; 0x000F has alpha 0 but keeps its
    // blue.
    fx::BmpFile argb4444 = bmpOf(56, 16, 3);
    argb4444.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    direct("rgba16-4444", argb4444, 16, {0xFF00, 0x80F0, 0x000F},
           {hx::Color(255, 0, 0, 255), hx::Color(0, 255, 0, 136), hx::Color(0, 0, 255, 0)});
    // Written as 0xRRGGBB. BMP stores the low byte first, so blue leads in the file although red
    // leads in the number.
    const std::vector<std::uint32_t> bgr = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030};
    const std::vector<hx::Color> bgrShown = {hx::Color(255, 0, 0), hx::Color(0, 255, 0), hx::Color(0, 0, 255),
                                             hx::Color(0x10, 0x20, 0x30)};
    direct("rgb24", bmpOf(40, 24), 24, bgr, bgrShown);
    fx::BmpFile rgb24pal = bmpOf(40, 24);
    rgb24pal.palette = fx::bmpPalette(256);
    direct("rgb24pal", rgb24pal, 24, bgr, bgrShown);
    // Changing the palette does not touch the case above, because direct took its own copy of the
    // file and has already turned it into bytes.
    rgb24pal.palette = fx::bmpPalette(300);
    direct("rgb24largepal", rgb24pal, 24, bgr, bgrShown);
    direct("rgb32", bmpOf(40, 32), 32, bgr, bgrShown);
    // The fourth byte of an uncompressed 32-bit pixel is no alpha.
    direct("rgb32fakealpha", bmpOf(40, 32), 32, {0x80FF0000, 0x0100FF00, 0xFF0000FF, 0x40102030}, bgrShown);
    // These masks put red in the low byte, the reverse of the usual layout. 0x302010 therefore
    // reads as red 0x10, green 0x20, blue 0x30, which is the last colour of bgrShown.
    fx::BmpFile rgb32bf = bmpOf(40, 32, 3);
    rgb32bf.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    direct("rgb32bf", rgb32bf, 32, {0x0000FF, 0x00FF00, 0xFF0000, 0x302010}, bgrShown);
    rgb32bf.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    direct("rgb32bfdef", rgb32bf, 32, bgr, bgrShown);
    // With an alpha mask the fourth byte does count, unlike in rgb32fakealpha: 0x80 gives alpha
    // 128, and 0x00 gives a transparent pixel that keeps its green.
    fx::BmpFile rgba32 = bmpOf(124, 32, 3);
    rgba32.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    direct("rgba32", rgba32, 32, {0x80FF0000, 0x0000FF00, 0xFF0000FF},
           {hx::Color(255, 0, 0, 128), hx::Color(0, 255, 0, 0), hx::Color(0, 0, 255, 255)});
    // Compression 6 lets a 40-byte header be followed by four masks, alpha included, where
    // compression 3 has three.
    fx::BmpFile rgba32abf = bmpOf(40, 32, 6);
    rgba32abf.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    direct("rgba32abf", rgba32abf, 32, {0x80FF0000, 0x0000FF00},
           {hx::Color(255, 0, 0, 128), hx::Color(0, 255, 0, 0)});
    // Channels wider than 8 bits are scaled down by the same rule: 1024 * 255 / 2047 = 127 for
    // red, 1 * 255 / 2047 = 0 for green and 512 * 255 / 1023 = 127 for blue.
    fx::BmpFile rgb111110 = bmpOf(40, 32, 3);
    rgb111110.masks = {0xFFE00000, 0x001FFC00, 0x000003FF};
    direct("rgb32-111110", rgb111110, 32,
           {0xFFE00000, 0x001FFC00, 0x000003FF, (1024u << 21) | (1u << 10) | 512u},
           {hx::Color(255, 0, 0), hx::Color(0, 255, 0), hx::Color(0, 0, 255), hx::Color(127, 0, 127)});

    // Run-length data, bottom row first. Skipped pixels show entry 0.
    const std::vector<fx::Rgb> palette = fx::bmpPalette(16);
    // data goes into the file as it stands, bottom row first, while rows lists the expected
    // picture from the top; the first codes in data therefore describe the last entry of rows.
    // Compression is 1 for 8 bits and 2 for 4 bits.
    const auto runLength = [&](const std::string& name, unsigned int bits, unsigned int width,
                               const std::string& data, const std::vector<std::vector<std::uint32_t>>& rows) {
        fx::BmpFile file = bmpOf(40, bits, bits == 8 ? 1 : 2);
        file.palette = palette;
        file.width = static_cast<std::int32_t>(width);
        file.height = static_cast<std::int32_t>(rows.size());
        file.pixels = data;
        cases.push_back(
            {name, fx::makeBmp(file), {width, static_cast<unsigned int>(rows.size())}, shown(rows, palette)});
    };
    // The lengths are given explicitly because the data holds zero bytes, at which a plain literal
    // would end. The last run asks for 10 pixels in a row of 5 and must be clipped, not carried
    // into another row.
    runLength("pal8rle", 8, 5,
              std::string("\x02\x07\x01\x00\x02\x09\x00\x00"         // 7 7 0 9 9, end of line
                          "\x00\x03\x03\x04\x05\x00\x02\x06\x00\x00" // 3 4 5 (padded) 6 6, end of line
                          "\x0A\x01\x00\x01", // a run past the row's end, end of bitmap
                          22),
              {{1, 1, 1, 1, 1}, {3, 4, 5, 6, 6}, {7, 7, 0, 9, 9}});
    // A 4-bit run alternates the two halves of its byte, high half first: count 5 with 0x12 gives
    // 1 2 1 2 1.
    runLength("pal4rle", 4, 6,
              std::string("\x05\x12\x01\x30\x00\x00" // 1 2 1 2 1 then 3, end of line
                          "\x00\x05\x45\x67\x80\x00" // 4 5 6 7 8 (3 bytes, padded to 4)
                          "\x01\x90\x00\x01",        // 9, end of bitmap
                          16),
              {{4, 5, 6, 7, 8, 9}, {1, 2, 1, 2, 1, 3}});
    // After two pixels of 1, the code 00 02 02 01 moves 2 right and 1 up, from column 2 to column
    // 4 of the middle row, where a single 2 is drawn. The end of line then leads to the top row,
    // filled with 3s; the pixels jumped over show entry 0.
    runLength("rle8-delta", 8, 5, std::string("\x02\x01\x00\x02\x02\x01\x01\x02\x00\x00\x05\x03\x00\x01", 14),
              {{3, 3, 3, 3, 3}, {0, 0, 0, 0, 2}, {1, 1, 0, 0, 0}});
    // The end-of-bitmap code comes after one pixel of the bottom row. The file is complete all the
    // same, and the five pixels not drawn show entry 0.
    runLength("rle8-early-end", 8, 3, std::string("\x01\x05\x00\x01", 4), {{0, 0, 0}, {5, 0, 0}});

    for (const BmpCase& c : cases)
        expectPicture(c.name, c.bytes, c.size, c.pixels);
}

TEST(BmpDecoding, RefusalsNameWhatIsWrong)
{
    // The 64 zero bytes are more than these small pictures need (4 x 4 at 24 bits takes 48), so a
    // refusal comes from the header field under test and not from a lack of data.
    const auto one = [](fx::BmpFile file, std::int32_t width, std::int32_t height) {
        file.width = width;
        file.height = height;
        file.pixels = std::string(64, '\0');
        return fx::makeBmp(file);
    };
    fx::BmpFile rle = bmpOf(40, 8, 1);
    rle.palette = fx::bmpPalette(2);
    fx::BmpFile masked = bmpOf(40, 32, 3);
    // 0xF0F0 has two groups of set bits with zeros between them, so it does not describe one
    // channel value.
    masked.masks = {0xF0F0, 0x0F00, 0x000F};
    // Compression 3 means Huffman coding with a 64-byte OS/2 header but bit fields with a 40-byte
    // one, so the header size has to be looked at before the compression number.
    fx::BmpFile os2Huffman = bmpOf(64, 1, 3);
    // Byte 10 is the low byte of the file header's data offset. The two headers end at 14 + 40 =
    // 54, so an offset of 20 points into the second one.
    std::string insideHeader = one(bmpOf(40, 24), 1, 1);
    insideHeader[10] = 20; // the pixel data would start inside the header
    // The row's two pixels are all there, yet the file is refused: run-length data must close with
    // its end-of-bitmap code, as rle8-early-end does.
    fx::BmpFile noEnd = rle;
    noEnd.width = 2;
    noEnd.height = 1;
    noEnd.pixels = std::string("\x02\x01\x00\x00", 4); // a row, and no end-of-bitmap code

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"zero width", one(bmpOf(40, 24), 0, 4), "Corrupt BMP (its width is 0)"},
        {"zero height", one(bmpOf(40, 24), 4, 0), "Corrupt BMP (its height is 0)"},
        {"negative width", one(bmpOf(40, 24), -4, 4), "Corrupt BMP (its width is negative: -4)"},
        {"64 bits", one(bmpOf(40, 64), 1, 1), "Unsupported BMP (64 bits per pixel)"},
        {"embedded jpeg", one(bmpOf(40, 24, 4), 1, 1), "Unsupported BMP (embedded JPEG)"},
        {"embedded png", one(bmpOf(40, 24, 5), 1, 1), "Unsupported BMP (embedded PNG)"},
        {"os2 huffman", one(os2Huffman, 8, 1), "Unsupported BMP (OS/2 Huffman compression)"},
        {"top-down rle", one(rle, 2, -2), "Corrupt BMP (a run-length bitmap cannot be top-down)"},
        {"rle8 of 4 bits", one(bmpOf(40, 4, 1), 2, 2), "Corrupt BMP (run-length data with 4 bits per pixel)"},
        {"bit fields of 8 bits", one(bmpOf(40, 8, 3), 2, 2),
         "Corrupt BMP (bit fields with 8 bits per pixel)"},
        {"mask with a hole", one(masked, 1, 1), "Corrupt BMP (a bit-field mask is not one run of bits)"},
        {"header of 13 bytes", one(bmpOf(13, 24), 1, 1), "Corrupt BMP (unknown header size 13)"},
        {"data inside the header", insideHeader, "Corrupt BMP (its pixel data starts inside its header)"},
        {"no end of bitmap", fx::makeBmp(noEnd), "Corrupt BMP (the file is truncated)"},
    };
    for (const Case& c : cases)
        expectRefusal(c.name, c.bytes, c.reason);
}

// --- Every format, cut short

// A file, and the length from which a prefix of it is known to be of its
// format: a shorter one is refused as no image at all.
struct TruncationCase
{
    std::string name;
    std::string bytes;
    // Below this length the test asks only for a refusal; from it on, the reason must also say
    // that the file is truncated.
    std::size_t known;
};

// Runs when the tests are registered, before any of them starts, which is why the JPEG entry has
// no bytes yet: the test itself has the library write that file.
std::vector<TruncationCase> truncationCases()
{
    fx::BmpFile pal8 = bmpOf(40, 8);
    pal8.palette = fx::bmpPalette(4);
    pal8.width = 5;
    pal8.height = 2;
    pal8.pixels = fx::packRows({{0, 1, 2, 3, 0}, {3, 2, 1, 0, 3}}, 8);
    fx::BmpFile os2 = bmpOf(12, 4);
    os2.palette = fx::bmpPalette(3);
    os2.width = 3;
    os2.height = 2;
    os2.pixels = fx::packRows({{0, 1, 2}, {2, 1, 0}}, 4);
    fx::BmpFile rle8 = bmpOf(40, 8, 1);
    rle8.palette = fx::bmpPalette(4);
    rle8.width = 5;
    rle8.height = 2;
    // Five pixels of 1, end of line, three literal pixels with a padding byte, two pixels of 0,
    // end of bitmap. Cuts thus fall inside runs, literals, padding and the closing code.
    rle8.pixels = std::string("\x05\x01\x00\x00\x00\x03\x01\x02\x03\x00\x02\x00\x00\x01", 14);
    // This local variable hides the function rgba for the rest of this function.
    fx::BmpFile rgba = bmpOf(108, 32, 3);
    rgba.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    rgba.width = 2;
    rgba.height = 2;
    rgba.pixels = std::string(16, '\x7F');
    // The last number is how many bytes identify the format: 8 for the PNG signature, 11 for
    // "#?RADIANCE" and its newline. TGA has no signature at its start, so its whole 18-byte header
    // is needed, and for PIC the mark "PICT" ends at byte 92.
    return {
        {"png", fx::pngRgb2x1(), 8},
        {"png_two_data_chunks", fx::pngTwoDataChunks(), 8},
        {"png_interlaced", fx::pngInterlaced(), 8},
        {"bmp_pal8", fx::makeBmp(pal8), 2},
        {"bmp_os2", fx::makeBmp(os2), 2},
        {"bmp_rle8", fx::makeBmp(rle8), 2},
        {"bmp_rgba", fx::makeBmp(rgba), 2},
        {"tga", fx::tgaRightToLeft(), 18},
        {"tga_rle", fx::tgaRightToLeftRle(), 18},
        {"tga_colour_mapped", fx::tgaColourMapped(), 18},
        {"gif", fx::gifSmallFrame(true), 6},
        {"gif_no_colour_table", fx::gifWithoutColourTable(), 6},
        {"ppm", fx::pnm(true), 2},
        {"pgm", fx::pnm(false), 2},
        {"psd_raw", fx::psd(false), 4},
        {"psd_packbits", fx::psd(true), 4},
        {"hdr_flat", fx::hdr(false), 11},
        {"hdr_run_length", fx::hdr(true), 11},
        {"pic", fx::pic(), 92},
        {"jpeg", std::string(), 2}, // written by the library in the test
    };
}

// Test names and failures show the case's name, not its bytes.
void PrintTo(const TruncationCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImageTruncation : public ::testing::TestWithParam<TruncationCase>
{
};

TEST_P(ImageTruncation, EveryCutIsRefusedInEveryPath)
{
    // A copy, since the parameter is constant and the JPEG case still has to receive its bytes.
    TruncationCase c = GetParam();
    if (c.name == "jpeg")
    {
        hx::Image picture;
        picture.create(16, 8, hx::Color(90, 160, 30));
        const std::string file = "hx-truncation-source.jpg";
        ASSERT_TRUE(picture.saveToFile(file));
        std::ifstream in(file, std::ios::binary);
        c.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Closed before the removal, because Windows does not delete a file that is open this way.
        in.close();
        std::remove(file.c_str());
    }
    // The uncut file has to load first; otherwise the refusals below would prove nothing about
    // cutting.
    ASSERT_TRUE(loadEveryWay(c.name, c.bytes).loaded) << c.name << " whole";
    // Covers the lengths from 1 to one byte short of the whole. loadEveryWay loads each cut four
    // times and compares the paths, so checking the one outcome it returns is enough here.
    for (std::size_t length = 1; length < c.bytes.size(); ++length)
    {
        const std::string name = c.name + "-" + std::to_string(length);
        const Outcome outcome = loadEveryWay(name, c.bytes.substr(0, length));
        EXPECT_FALSE(outcome.loaded) << name;
        if (length >= c.known)
        {
            // Looks for the word only, because the format's name in front of it differs from case
            // to case.
            EXPECT_NE(outcome.reason.find("truncated"), std::string::npos) << name << ": " << outcome.reason;
        }
    }
    std::printf("%s: %zu bytes, %zu cuts, each refused from memory, a file and a stream\n", c.name.c_str(),
                c.bytes.size(), c.bytes.size() - 1);
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique.
// The truncation cases are therefore spelled with underscores where the other tables use hyphens.
INSTANTIATE_TEST_SUITE_P(EveryFormat, ImageTruncation, ::testing::ValuesIn(truncationCases()),
                         [](const ::testing::TestParamInfo<TruncationCase>& info) {
                             return info.param.name;
                         });

// --- GIF and PNG details

TEST(ImageDecoding, GifTableFullWithoutClearCodeKeepsDecoding)
{
    // Filled by the fixture with the index of each pixel, row by row. Each must be below 4, as it
    // is used unchecked on the four colours below.
    std::vector<int> indices;
    const std::string gif = fx::gifDeferredClear(256, 256, indices);
    const hx::Color colours[4] = {hx::Color(255, 0, 0), hx::Color(0, 255, 0), hx::Color(0, 0, 255),
                                  hx::Color(255, 255, 255)};
    std::vector<std::uint8_t> expected;
    for (int index : indices)
        expected.insert(expected.end(), {colours[index].r, colours[index].g, colours[index].b, 255});
    // GIF codes have at most 12 bits, so the code table stops growing at 4096 entries. A decoder
    // then has to keep reading 12-bit codes with the full table until a clear code arrives.
    const Outcome outcome = loadEveryWay("gif-deferred-clear", gif);
    ASSERT_TRUE(outcome.loaded) << outcome.reason;
    EXPECT_EQ(outcome.size, hx::Vector2u(256, 256));
    EXPECT_TRUE(outcome.pixels == expected);
}

TEST(ImageDecoding, PngImageDataIsCheckedWhole)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Colour type 2 is RGB, so a 2 x 1 picture holds one row of 2 * 3 = 6 sample bytes. The first
    // string supplies them all, and the second is what goes beyond the declared size.
    std::string tooMuch = fx::makePng(2, 1, 2, std::string(),
                                      fx::zlibStored({std::string("\x01\x02\x03\xFA\xFB\xFC", 6), "\x07"}));
    const Case cases[] = {
        {"badadler", fx::pngBadAdler(), "Corrupt PNG (Adler-32 error in the image data)"},
        // A row more than the header's size.
        {"more data", tooMuch, "Corrupt PNG (more image data than its size)"},
        {"less data",
         fx::makePng(2, 2, 2, std::string(), fx::zlibStored({std::string("\x01\x02\x03\xFA\xFB\xFC", 6)})),
         "Corrupt PNG (less image data than its size)"},
        {"zero width", fx::makePng(0, 1, 2, std::string(), fx::zlibStored({std::string()})),
         "Corrupt PNG (its width or height is 0)"},
    };
    for (const Case& c : cases)
        expectRefusal(c.name, c.bytes, c.reason);
}

} // namespace
