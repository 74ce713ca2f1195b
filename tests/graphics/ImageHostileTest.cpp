// Hostile files: small files declaring huge pictures, decompression bombs,
// damaged data. Each is loaded in a process of its own (halvex-load-child),
// from a file, from memory and from a stream, so that the process's peak
// working set measures what that one load took; each must be refused, or
// decoded, within the loader's memory bound and in under a second.
#include <halvex/graphics/Image.hpp>

#include "graphics/FormatFixtures.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fx = hxtest::fixtures;

// What the child printed: its outcome line and the library's message.
struct ChildLoad
{
    bool ran = false;
    bool loaded = false;
    unsigned int width = 0;
    unsigned int height = 0;
    long long peak = 0;
    double seconds = 0;
    std::string reason;
    std::string output;
};

// Loads bytes in a child process of their own, in the way mode names.
ChildLoad loadInChild(const std::string& name, const std::string& bytes, const char* mode)
{
    ChildLoad result;
    testsupport::ChildProcess child(testsupport::fromAnsi("hostile-" + name + "-" + mode));
    const std::wstring file = child.path(L"input");
    {
        std::ofstream out(file.c_str(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!child.start(testsupport::executableDirectory() + L"\\halvex-load-child.exe",
                     {file, testsupport::fromAnsi(mode)}))
    {
        result.output = "the child did not start";
        return result;
    }
    // A child stuck in a load is ended, and the check below says which file it was.
    const long exitCode = child.waitForExit(60000);
    result.output = child.readStandardError() + child.readStandardOutput();
    if (exitCode != 0)
    {
        result.output += "(exit code " + std::to_string(exitCode) + ")";
        return result;
    }

    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::size_t reason = line.find("Reason: ");
        if (reason != std::string::npos)
            result.reason = line.substr(reason + 8);
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "loaded" || word == "refused")
        {
            result.loaded = word == "loaded";
            if (result.loaded)
                words >> result.width >> result.height;
            std::string label;
            words >> label >> result.peak >> label >> result.seconds;
            result.ran = !words.fail();
        }
    }
    if (!result.reason.empty() && result.reason.back() == '\r')
        result.reason.pop_back();
    return result;
}

std::string bmpHeaderOnly(std::int32_t width, std::int32_t height)
{
    fx::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitsPerPixel = 24;
    return fx::makeBmp(file);
}

std::string tgaHeader(unsigned int type, unsigned int width, unsigned int height, const std::string& data)
{
    fx::Bytes out = {0, 0, static_cast<char>(type), 0, 0, 0, 0, 0};
    fx::putLe16(out, 0);
    fx::putLe16(out, 0);
    fx::putLe16(out, width);
    fx::putLe16(out, height);
    out += {24, 0};
    return out + data;
}

// A PNG of the given size whose image data is a handful of bytes.
std::string pngWithTinyData(std::uint32_t width, std::uint32_t height)
{
    return fx::makePng(width, height, 6, std::string(), fx::zlibStored({std::string(8, '\0')}));
}

// A baseline JPEG header for width x height grey pixels, and almost no data.
std::string jpegHeaderOnly(unsigned int width, unsigned int height)
{
    fx::Bytes out("\xFF\xD8", 2);
    // Quantisation table 0, all ones.
    out += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    // Start of frame: 8 bits, height, width, one component, 1x1, table 0.
    out += std::string("\xFF\xC0\x00\x0B\x08", 5);
    fx::putBe16(out, height);
    fx::putBe16(out, width);
    out += std::string("\x01\x01\x11\x00", 4);
    // DC and AC tables of one 1-bit code each.
    out += std::string("\xFF\xC4\x00\x14\x00\x01", 6) + std::string(15, '\0') + std::string(1, '\0');
    out += std::string("\xFF\xC4\x00\x14\x10\x01", 6) + std::string(15, '\0') + std::string(1, '\0');
    out += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    return out + std::string(16, '\0') + "\xFF\xD9";
}

// Every chunk a valid 1 x 1 PNG can carry besides its data: a million small
// ancillary chunks before it.
std::string pngManyChunks(std::size_t count)
{
    const std::string plain = fx::makePng(1, 1, 0, std::string(), fx::zlibStored({std::string(1, '\x80')}));
    const std::string chunk = fx::pngChunk("tEXt", std::string("a\0b", 3));
    std::string out = plain.substr(0, 8 + 25); // signature and IHDR
    out.reserve(plain.size() + count * chunk.size());
    for (std::size_t i = 0; i < count; ++i)
        out += chunk;
    return out + plain.substr(8 + 25);
}

TEST(ImageHostile, EachFileIsRefusedOrDecodedWithinItsBoundsInUnderASecond)
{
    struct Case
    {
        std::string name;
        std::string bytes;
        const char* reason; // null: it decodes
        hx::Vector2u size;  // when it decodes
    };
    const std::vector<Case> cases = {
        // Decompression bombs: 1 x 1 pictures whose data inflates to 500 MB and 2000 MB.
        {"png-bomb-500mb", fx::pngBomb(500000000), "Corrupt PNG (more image data than its size)", {}},
        {"png-bomb-2000mb", fx::pngBomb(2000000000), "Corrupt PNG (more image data than its size)", {}},
        // Sizes that the data cannot hold.
        {"bmp-16384-squared-no-data", bmpHeaderOnly(16384, 16384), "Corrupt BMP (the file is truncated)", {}},
        {"ppm-16384-squared", "P6\n16384 16384\n255\n", "Corrupt PNM (the file is truncated)", {}},
        {"hdr-11000x12000",
         "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 12000 +X 11000\n\x02\x02\x2A\xF8",
         "Corrupt HDR (the file is truncated)",
         {}},
        {"pic-16000-squared",
         std::string("\x53\x80\xF6\x34", 4) + std::string(84, '\0') + "PICT" +
             std::string("\x3E\x80\x3E\x80", 4) + std::string(8, '\0') + std::string("\x00\x08\x02\xE0", 4),
         "Corrupt PIC (the file is truncated)",
         {}},
        {"tga-23000-squared",
         tgaHeader(2, 23000, 23000, std::string(100, '\x7F')),
         "Corrupt TGA (the file is truncated)",
         {}},
        {"tga-rle-65297x255",
         tgaHeader(10, 65297, 255, std::string(198, '\xFF')),
         "Corrupt TGA (the file is truncated)",
         {}},
        {"png-16384-squared-tiny-data",
         pngWithTinyData(16384, 16384),
         "Corrupt PNG (less image data than its size)",
         {}},
        {"jpeg-16384-squared-no-data",
         jpegHeaderOnly(16384, 16384),
         "Corrupt JPEG (the file is truncated)",
         {}},
        // Damaged and degenerate headers.
        {"png-badadler", fx::pngBadAdler(), "Corrupt PNG (Adler-32 error in the image data)", {}},
        {"png-2pow31-by-1", pngWithTinyData(0x80000000u, 1), "too large", {}},
        {"png-0-by-1", pngWithTinyData(0, 1), "Corrupt PNG (its width or height is 0)", {}},
        {"bmp-0-by-4", bmpHeaderOnly(0, 4), "Corrupt BMP (its width is 0)", {}},
        {"bmp-minus-4-by-4", bmpHeaderOnly(-4, 4), "Corrupt BMP (its width is negative: -4)", {}},
        {"tga-truncated", fx::tgaTruncated(), "Corrupt TGA (the file is truncated)", {}},
        // Valid files decode, within the same bounds.
        {"png-million-chunks", pngManyChunks(1000000), nullptr, {1, 1}},
        {"png-interlaced", fx::pngInterlaced(), nullptr, {3, 3}},
        {"gif-no-colour-table", fx::gifWithoutColourTable(), nullptr, {2, 1}},
    };

    std::printf("%-28s %-7s %10s %12s %9s  %s\n", "file", "path", "bytes", "peak KiB", "ms", "outcome");
    for (const Case& c : cases)
    {
        const double decoded = c.reason ? 0.0 : 4.0 * c.size.x * c.size.y;
        const double bound = 2.2 * decoded + 2.0 * static_cast<double>(c.bytes.size()) + 1024 * 1024;
        for (const char* mode : {"file", "memory", "stream"})
        {
            const ChildLoad load = loadInChild(c.name, c.bytes, mode);
            ASSERT_TRUE(load.ran) << c.name << " " << mode << ": " << load.output;
            std::printf("%-28s %-7s %10zu %12.0f %9.1f  %s\n", c.name.c_str(), mode, c.bytes.size(),
                        static_cast<double>(load.peak) / 1024, load.seconds * 1000,
                        load.loaded ? "decoded" : load.reason.c_str());
            if (c.reason)
            {
                EXPECT_FALSE(load.loaded) << c.name << " " << mode;
                EXPECT_EQ(load.reason, c.reason) << c.name << " " << mode;
            }
            else
            {
                EXPECT_TRUE(load.loaded) << c.name << " " << mode << ": " << load.reason;
                EXPECT_EQ(hx::Vector2u(load.width, load.height), c.size) << c.name << " " << mode;
            }
            EXPECT_LE(static_cast<double>(load.peak), bound) << c.name << " " << mode;
            EXPECT_LT(load.seconds, 1.0) << c.name << " " << mode;
        }
    }
}

} // namespace
