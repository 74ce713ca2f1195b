#include <halvex/graphics/Image.hpp>
#include <halvex/system/InputStream.hpp>

#include "graphics/ImageFixtures.hpp"
#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using hxtest::ErrCapture;
namespace fx = hxtest::fixtures;

class BytesStream : public hx::InputStream
{
public:
    explicit BytesStream(std::string bytes) : data(std::move(bytes)) {}

    std::int64_t read(void* destination, std::int64_t count) override
    {
        ++reads;
        const std::int64_t available = static_cast<std::int64_t>(data.size()) - position;
        const std::int64_t n = std::max<std::int64_t>(0, std::min(count, available));
        std::memcpy(destination, data.data() + position, static_cast<std::size_t>(n));
        position += n;
        return n;
    }

    std::int64_t seek(std::int64_t to) override
    {
        position =
            std::min<std::int64_t>(std::max<std::int64_t>(to, 0), static_cast<std::int64_t>(data.size()));
        return seekResult ? *seekResult : position;
    }

    std::int64_t tell() override { return position; }
    std::int64_t getSize() override
    {
        return reportedSize ? *reportedSize : static_cast<std::int64_t>(data.size());
    }

    std::string data;
    std::int64_t position = 0;
    int reads = 0;
    const std::int64_t* seekResult = nullptr;
    const std::int64_t* reportedSize = nullptr;
};

// What one load gave: the picture, or the reason after the path's own prefix.
struct Outcome
{
    bool loaded = false;
    hx::Vector2u size;
    std::vector<std::uint8_t> pixels;
    std::string reason;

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
    Outcome outcome;
    outcome.loaded = load();
    outcome.size = image.getSize();
    if (outcome.loaded)
        outcome.pixels.assign(image.getPixelsPtr(),
                              image.getPixelsPtr() + outcome.size.x * outcome.size.y * 4);
    const std::string message = capture.take();
    const std::size_t at = message.find("Reason: ");
    outcome.reason = at == std::string::npos ? message : message.substr(at + 8);
    return outcome;
}

// Loads the bytes from memory, from a file and from a stream, and checks that
// all three (and a second memory load) give the same; returns that outcome.
Outcome loadEveryWay(const std::string& name, const std::string& bytes)
{
    ErrCapture capture;
    hx::Image image;
    const auto fromMemory = [&] { return image.loadFromMemory(bytes.data(), bytes.size()); };
    const Outcome memory = outcomeOf(image, capture, fromMemory);

    const std::string file = "hx-formats-" + name;
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const Outcome fromFile = outcomeOf(image, capture, [&] { return image.loadFromFile(file); });
    std::remove(file.c_str());

    BytesStream stream(bytes);
    const Outcome fromStream = outcomeOf(image, capture, [&] { return image.loadFromStream(stream); });
    const Outcome again = outcomeOf(image, capture, fromMemory);

    EXPECT_TRUE(fromFile == memory) << name << ": the file differs from memory (" << fromFile.reason << ")";
    EXPECT_TRUE(fromStream == memory)
        << name << ": the stream differs from memory (" << fromStream.reason << ")";
    EXPECT_TRUE(again == memory) << name << ": a second memory load differs";
    return memory;
}

std::vector<std::uint8_t> rgba(std::initializer_list<hx::Color> colors)
{
    std::vector<std::uint8_t> bytes;
    for (const hx::Color& c : colors)
        bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    return bytes;
}

hx::Color entry(unsigned int i)
{
    const fx::Rgb c = fx::paletteEntry(i);
    return hx::Color(c.r, c.g, c.b, 255);
}

TEST(ImageDecoding, HandWrittenFilesDecodePixelExactInEveryPath)
{
    const hx::Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255),
        grey(128, 128, 128), black(0, 0, 0), none(0, 0, 0, 0);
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
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = loadEveryWay(c.name, c.bytes);
        EXPECT_TRUE(outcome.loaded) << c.name << ": " << outcome.reason;
        if (!outcome.loaded)
            continue;
        EXPECT_EQ(outcome.size, c.size) << c.name;
        EXPECT_EQ(outcome.pixels, c.pixels) << c.name;
    }
}

TEST(ImageDecoding, RefusalsNameTheirReasonInEveryPath)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"png-bad-crc-ihdr", fx::pngBadHeaderCrc(), "Corrupt PNG (CRC error in a critical chunk)\n"},
        {"png-damaged-idat", fx::pngDamagedData(), "Corrupt PNG (CRC error in a critical chunk)\n"},
        {"png-invalid-deflate", fx::pngInvalidDeflate(),
         "Corrupt PNG (a deflate block of the reserved type 3)\n"},
        // A cut file is refused, not decoded with its missing rows black.
        {"tga-truncated", fx::tgaTruncated(), "Corrupt TGA (the file is truncated)\n"},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = loadEveryWay(c.name, c.bytes);
        EXPECT_FALSE(outcome.loaded) << c.name;
        EXPECT_EQ(outcome.reason, c.reason) << c.name;
    }

    // The decoder keeps its last reason, which after a GIF is empty: the
    // failure after it gives its own.
    const std::string gif = fx::gifSmallFrame(false);
    const std::string png = fx::pngInvalidDeflate();
    hx::Image image;
    ErrCapture capture;
    ASSERT_TRUE(image.loadFromMemory(gif.data(), gif.size()));
    EXPECT_FALSE(image.loadFromMemory(png.data(), png.size()));
    EXPECT_EQ(
        capture.take(),
        "Failed to load image from memory. Reason: Corrupt PNG (a deflate block of the reserved type 3)\n");
}

TEST(ImageStream, IgnoresWhatSeekReturnsAndTakesANegativeSizeAsEmpty)
{
    const std::string png = fx::pngRgb2x1();
    const std::vector<std::uint8_t> expected = rgba({hx::Color(1, 2, 3), hx::Color(250, 251, 252)});
    for (const std::int64_t result : {std::int64_t{-1}, std::int64_t{5}})
    {
        BytesStream stream(png);
        stream.position = 3;
        stream.seekResult = &result;
        hx::Image image;
        ASSERT_TRUE(image.loadFromStream(stream)) << result;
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
        EXPECT_EQ(stream.reads, 0) << size;
    }
}

} // namespace
