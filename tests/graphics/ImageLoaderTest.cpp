/*
 * Exercises reading and writing of pictures from files, memory and streams, mostly through
 * hx::Image and in one test through the loader itself. Helpers build pictures whose pixels follow
 * from their coordinates, or PNG bytes put together by hand, and the tests push these through a
 * save, a load or both before comparing pixels, sizes and the exact error text. File tests share a
 * fixture that makes a directory before the test body and removes it afterwards, so names have to
 * go through path() to land there. Error text is gathered by an ErrCapture that must exist before
 * the call it watches.
 */
#include <halvex/graphics/Image.hpp>
#include <halvex/system/Err.hpp>
#include <halvex/system/InputStream.hpp>

#include "graphics/ImageFixtures.hpp"
#include "graphics/ImageLoader.hpp"
#include "support/BytesStream.hpp"
#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using hxtest::ErrCapture;

// 8-bit PNG made without the encoder under test; rows are the raw samples,
// without filter bytes.
std::string makePng(std::uint32_t width, std::uint32_t height, int colorType, const std::string& rows)
{
    namespace fixtures = hxtest::fixtures;
    // Both guards matter for a header without data: height 0 would divide by zero, and empty rows
    // give 0 bytes per row, so the loop adds nothing. A 2 x 2 RGBA picture has 16 bytes, hence 8
    // per row.
    const std::size_t rowBytes = height ? rows.size() / height : 0;
    std::vector<fixtures::Bytes> split;
    for (std::uint32_t y = 0; y < height && rowBytes; ++y)
        split.push_back(rows.substr(y * rowBytes, rowBytes));
    return fixtures::makePng(width, height, colorType, fixtures::Bytes(), fixtures::zlibStored(split));
}

// Distinct colours with varied alpha, so that any channel or pixel mix-up shows.
hx::Image makeTestImage(unsigned int width, unsigned int height)
{
    // The casts wrap modulo 256: pixel (6, 4) becomes (227, 219, 110, 184), its alpha being 696 -
    // 512. Row 0 and column 0 get alpha 0, so a lossless round trip must also keep the colours of
    // fully transparent pixels.
    hx::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(
                x, y,
                hx::Color(static_cast<std::uint8_t>(x * 37 + 5), static_cast<std::uint8_t>(y * 53 + 7),
                          static_cast<std::uint8_t>((x + y) * 11), static_cast<std::uint8_t>(x * y * 29)));
    return image;
}

// A smooth picture, the kind JPEG is made for.
hx::Image makeSmoothImage(unsigned int width, unsigned int height)
{
    // Keep both sides at 64 or less. There x * 4 ends at 252 and blue at 128 + 126 = 254; a larger
    // side would wrap to 0 and put a hard edge into the picture, which JPEG reproduces badly.
    hx::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           hx::Color(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                                     static_cast<std::uint8_t>(128 + (x + y)), 255));
    return image;
}

bool samePixels(const hx::Image& a, const hx::Image& b)
{
    // Equal sizes come first, because the byte count below is taken from one image and used to
    // read both.
    if (a.getSize() != b.getSize())
        return false;
    // Widened before multiplying, so the product is not cut to 32 bits. With 0 bytes the pixel
    // pointers are not requested, since asking an empty image for them yields null and writes a
    // message to the error output.
    const std::size_t bytes = static_cast<std::size_t>(a.getSize().x) * a.getSize().y * 4;
    return bytes == 0 || std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), bytes) == 0;
}

bool fileExists(const std::string& path)
{
    // The overload with an error code does not throw; a path that cannot be examined counts as not
    // existing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
    // gives an empty string, so callers that compare two files also check a minimum size.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The stream's destructor flushes and closes the file, so the bytes are there for a loader as
    // soon as this returns.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets its own directory: ctest runs test cases in parallel.
class ImageFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Suite and test name together make the directory unique within the program. It is
        // relative to the working directory, and a leftover from an interrupted run is reused, as
        // create_directory does not fail on an existing directory.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string("hx-images-") + info->test_suite_name() + "-" + info->name();
        std::filesystem::create_directory(dir);
    }

    void TearDown() override
    {
        // With an error code, a file that is still held open leaves the directory behind instead
        // of throwing out of the teardown.
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }

    // '/' separates on Windows too, and keeps these names meaningful elsewhere.
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Empty until SetUp has run; path() depends on it.
    std::string dir;
};

using MemoryStream = testsupport::BytesStream;

TEST_F(ImageFiles, LosslessFormatsRoundTripPixelExact)
{
    // The sides differ and are odd, so swapped dimensions or a wrong row length cannot go
    // unnoticed.
    const hx::Image original = makeTestImage(7, 5);
    // The extension is matched case-insensitively and needs no dot.
    for (const char* name : {"a.bmp", "b.tga", "c.png", "d.BMP", "e.Png", "fpng"})
    {
        // A new capture per name ties any stray output to its format: a successful save and load
        // must print nothing.
        ErrCapture capture;
        ASSERT_TRUE(original.saveToFile(path(name))) << name;
        hx::Image loaded;
        ASSERT_TRUE(loaded.loadFromFile(path(name))) << name;
        EXPECT_TRUE(samePixels(original, loaded)) << name;
        EXPECT_EQ(capture.take(), "") << name;
    }
}

TEST_F(ImageFiles, JpegIsLossyOpaqueAndIgnoresAlpha)
{
    hx::Image original = makeSmoothImage(32, 24);
    ASSERT_TRUE(original.saveToFile(path("smooth.jpg")));
    hx::Image loaded;
    ASSERT_TRUE(loaded.loadFromFile(path("smooth.jpg")));
    ASSERT_EQ(loaded.getSize(), original.getSize());
    // Largest difference in any colour channel of any pixel. One bound on the maximum is stricter
    // than an average, which could hide a single bad block.
    int worst = 0;
    for (unsigned int y = 0; y < 24; ++y)
        for (unsigned int x = 0; x < 32; ++x)
        {
            const hx::Color a = original.getPixel(x, y);
            const hx::Color b = loaded.getPixel(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            ASSERT_EQ(b.a, 255);
        }
    EXPECT_LE(worst, 8);

    // Alpha is dropped, not blended: transparent and opaque red encode alike.
    hx::Image transparentRed;
    // Both pictures differ in alpha alone. Blending would turn the transparent one into the
    // background colour and the files would differ.
    transparentRed.create(16, 16, hx::Color(255, 0, 0, 0));
    hx::Image opaqueRed;
    opaqueRed.create(16, 16, hx::Color(255, 0, 0, 255));
    ASSERT_TRUE(transparentRed.saveToFile(path("t.jpg")));
    ASSERT_TRUE(opaqueRed.saveToFile(path("o.JPG")));
    const std::string transparentBytes = readFile(path("t.jpg"));
    // Two unreadable files would both come back as empty strings and compare equal; the size check
    // rules that out.
    EXPECT_GT(transparentBytes.size(), 100u);
    EXPECT_EQ(transparentBytes, readFile(path("o.JPG")));
}

// What a program without the library writes: an RGB copy of the pixels, then
// libjpeg with its defaults at quality 90, baseline.
std::string bareRgbJpeg(const std::string& name, const hx::Image& image)
{
    const unsigned int width = image.getSize().x;
    const unsigned int height = image.getSize().y;
    std::vector<unsigned char> rgb;
    const std::uint8_t* rgba = image.getPixelsPtr();
    // Takes three bytes of every four: pixel 1 contributes bytes 4, 5 and 6 and leaves out its
    // alpha in byte 7.
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        rgb.insert(rgb.end(), rgba + 4 * i, rgba + 4 * i + 3);

    std::FILE* file = std::fopen(name.c_str(), "wb");
    // The empty result makes the caller's size assertion fail, so an unopened file cannot pass as
    // a match.
    if (!file)
        return "";
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created, because creation can
    // already report errors. This standard one ends the process on a fatal error, so only pictures
    // libjpeg accepts may be passed in.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_stdio_dest(&compressor, file);
    // The defaults depend on the input colour space set above, and they include a quality of their
    // own, so the quality call must come after them.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    // The library advances next_scanline with each row written, which is what ends this loop.
    while (compressor.next_scanline < compressor.image_height)
    {
        // Rows lie back to back without padding: at width 33, row 2 starts at byte 2 x 33 x 3 =
        // 198.
        JSAMPROW row = &rgb[static_cast<std::size_t>(compressor.next_scanline) * width * 3];
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Finishing writes out the buffered rest of the picture. The file must then be closed before
    // it is read back, or its tail could still sit in the stdio buffer.
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::fclose(file);
    return readFile(name);
}

TEST_F(ImageFiles, JpegSaveIsByteForByteABareRgbSave)
{
    // Widths that are not multiples of the SIMD and block sizes, and noise in
    // every channel, alpha included, so that no row is shortcut.
    const hx::Vector2u sizes[] = {{1, 1}, {33, 17}, {300, 7}, {64, 64}};
    // A fixed start and unsigned arithmetic, which wraps modulo 2^32, give the same pixels in
    // every run. The sequence carries on from one size to the next.
    std::uint32_t seed = 7;
    for (const hx::Vector2u& size : sizes)
    {
        hx::Image image;
        image.create(size.x, size.y);
        for (unsigned int y = 0; y < size.y; ++y)
            for (unsigned int x = 0; x < size.x; ++x)
            {
                seed = seed * 1664525u + 1013904223u;
                image.setPixel(
                    x, y,
                    hx::Color(static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(x * 5 + y),
                              static_cast<std::uint8_t>(seed >> 8), static_cast<std::uint8_t>(seed >> 16)));
            }
        ASSERT_TRUE(image.saveToFile(path("library.jpg"))) << size.x << "x" << size.y;
        const std::string bare = bareRgbJpeg(path("bare.jpg"), image);
        // Shows that the reference was really written, before it is used to judge the library's
        // file.
        ASSERT_GT(bare.size(), 100u);
        EXPECT_TRUE(readFile(path("library.jpg")) == bare) << size.x << "x" << size.y;
    }
}

TEST_F(ImageFiles, GreyAndColourPngsLoadAsOpaqueRgba)
{
    struct Case
    {
        const char* what;
        // The PNG colour type: 0 is grey, 2 is RGB and 4 is grey with alpha. It fixes how many
        // samples make a pixel, so the sample string needs 2, 6 or 4 bytes for two pixels.
        int colorType;
        std::string samples; // 2 x 1 pixels
        hx::Color first;
        hx::Color second;
    };
    // Lengths are given explicitly, so the strings may hold any byte. Grey is spread over three
    // channels, and alpha is 255 unless the file brings its own: 0x20 0x40 loads as (32, 32, 32,
    // 64).
    const Case cases[] = {
        {"grey", 0, std::string("\x10\xF0", 2), hx::Color(16, 16, 16, 255), hx::Color(240, 240, 240, 255)},
        {"rgb", 2, std::string("\x01\x02\x03\xFA\xFB\xFC", 6), hx::Color(1, 2, 3, 255),
         hx::Color(250, 251, 252, 255)},
        {"grey+alpha", 4, std::string("\x20\x40\x60\x80", 4), hx::Color(32, 32, 32, 64),
         hx::Color(96, 96, 96, 128)},
    };
    for (const Case& c : cases)
    {
        const std::string file = path(std::string(c.what) + ".png");
        writeFile(file, makePng(2, 1, c.colorType, c.samples));
        hx::Image image;
        ASSERT_TRUE(image.loadFromFile(file)) << c.what;
        ASSERT_EQ(image.getSize(), hx::Vector2u(2, 1)) << c.what;
        EXPECT_EQ(image.getPixel(0, 0), c.first) << c.what;
        EXPECT_EQ(image.getPixel(1, 0), c.second) << c.what;
    }
}

TEST_F(ImageFiles, RejectedSavesReportAndCreateNoFile)
{
    // A valid picture, so that in the cases using it the name alone is the cause of the refusal.
    const hx::Image image = makeTestImage(3, 3);
    const hx::Image empty;
    const std::string unsupported = "Unsupported extension (the name must end in bmp, tga, png or jpg)";
    const std::string cannotOpen = "Unable to open file: "; // and the system's text
    struct Case
    {
        const hx::Image* image;
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {&image, "abc", unsupported},    // 3 characters: no room for a name
        {&image, "x.jpeg", unsupported}, // "peg" is no known extension
        {&image, "x.gif", unsupported},  // nor is "gif"
        {&empty, "empty.png", "The image is empty"},
        {&image, "missing/dir/x.bmp", cannotOpen}, // every format's file open fails
        {&image, "missing/dir/x.tga", cannotOpen},
        {&image, "missing/dir/x.png", cannotOpen},
        {&image, "missing/dir/x.jpg", cannotOpen},
    };
    for (const Case& c : cases)
    {
        // "abc" is relative to the working directory; the rest to our directory.
        const std::string name = c.name == "abc" ? c.name : path(c.name);
        // Taken per case, so the message compared below belongs to this one save.
        ErrCapture capture;
        EXPECT_FALSE(c.image->saveToFile(name)) << name;
        const std::string message = capture.take();
        const std::string expected = "Failed to save image \"" + name + "\". Reason: " + c.reason;
        if (c.reason == cannotOpen)
        {
            // The system's text follows, on the same line.
            EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
            // The extra 1 stands for the final newline: passing means at least one character of
            // system text follows the prefix.
            EXPECT_GT(message.size(), expected.size() + 1) << message;
            // The first newline found must be the last character, so the report is a single line.
            EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        }
        else
            EXPECT_EQ(message, expected + "\n") << name;
        EXPECT_FALSE(fileExists(name)) << name;
    }
}

TEST_F(ImageFiles, JpegFatalErrorIsASaveFailureNotAnExit)
{
    // Wider than JPEG allows (65500): libjpeg's default handler would exit.
    hx::Image wide;
    // One row is enough to exceed the limit and keeps the picture at 280000 bytes.
    wide.create(70000, 1, hx::Color::Blue);
    const std::string name = path("wide.jpg");
    {
        ErrCapture capture;
        EXPECT_FALSE(wide.saveToFile(name));
        EXPECT_EQ(capture.take(), "Failed to save image \"" + name +
                                      "\". Reason: Maximum supported image dimension is 65500 pixels\n");
    }
    // A failed save must not leave a partial file under the requested name.
    EXPECT_FALSE(fileExists(name));

    // The failure leaves nothing behind that breaks the next save.
    const hx::Image small = makeSmoothImage(8, 8);
    EXPECT_TRUE(small.saveToFile(path("after.jpg")));
    hx::Image loaded;
    EXPECT_TRUE(loaded.loadFromFile(path("after.jpg")));
    EXPECT_EQ(loaded.getSize(), hx::Vector2u(8, 8));
}

TEST_F(ImageFiles, BadInputFailsWithTheReason)
{
    const hx::Image source = makeTestImage(16, 16);
    ASSERT_TRUE(source.saveToFile(path("good.png")));
    ASSERT_TRUE(makeSmoothImage(64, 64).saveToFile(path("good.jpg")));
    const std::string png = readFile(path("good.png"));
    const std::string jpg = readFile(path("good.jpg"));
    // These minimums keep the cuts below meaningful: taking 300 bytes of a file over 600 long
    // removes at least half of it.
    ASSERT_GT(png.size(), 200u);
    ASSERT_GT(jpg.size(), 600u);

    std::string randomBytes(1000, '\0');
    unsigned int seed = 12345;
    for (char& c : randomBytes)
    {
        // The top byte is used because the low bits of such a generator repeat after short
        // periods. The fixed seed keeps a failure reproducible.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    // A valid header for an image far beyond what 32-bit offsets can address.
    const std::string huge = makePng(100000, 100000, 6, std::string()); // with an empty IDAT

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason; // null: any reason
    };
    const Case cases[] = {
        {"empty", std::string(), nullptr},
        {"truncated png", png.substr(0, png.size() / 2), nullptr},
        {"truncated jpg", jpg.substr(0, 300), nullptr},
        {"random", randomBytes, nullptr},
        {"huge png header", huge, "too large"},
        // A Huffman table of 16 x 255 codes, more than a table can hold.
        {"jpeg huffman table", std::string("\xFF\xD8\xFF\xC4\x00\x13\x00", 7) + std::string(16, '\xFF'),
         "Bogus Huffman table definition"},
        // Cut inside the compressed data: a failure, not a picture padded with grey.
        {"jpg cut in its data", jpg.substr(0, jpg.size() * 3 / 4), "Corrupt JPEG (the file is truncated)"},
        {"16-bit ppm", std::string("P6\n1 1\n65535\n") + std::string(6, '\x7F'),
         "16-bit PNM is not supported"},
    };
    for (const Case& c : cases)
    {
        // The extension names no image format, so the name gives the loader no hint about the
        // contents.
        const std::string file = path(std::string(c.what) + ".bin");
        writeFile(file, c.bytes);
        const std::string filePrefix = "Failed to load image \"" + file + "\". Reason: ";
        const std::string memoryPrefix = "Failed to load image from memory. Reason: ";

        // Starts with a 2 x 2 picture, so the size of 0 x 0 expected below proves that a failed
        // load discards the old one.
        hx::Image image = makeTestImage(2, 2);
        ErrCapture capture;
        EXPECT_FALSE(image.loadFromFile(file)) << c.what;
        std::string message = capture.take();
        EXPECT_EQ(message.rfind(filePrefix, 0), 0u) << c.what << ": " << message;
        if (c.reason)
        {
            EXPECT_EQ(message, filePrefix + c.reason + "\n");
        }
        EXPECT_EQ(image.getSize(), hx::Vector2u(0, 0)) << c.what;
        EXPECT_EQ(image.getPixelsPtr(), nullptr) << c.what;
        // Asking the emptied image for its pixels has just written a message of its own. It is
        // thrown away here, or it would precede the message of the memory load.
        capture.take();

        if (c.bytes.empty())
            continue; // that is the "no data" case, tested on its own
        EXPECT_FALSE(image.loadFromMemory(c.bytes.data(), c.bytes.size())) << c.what;
        message = capture.take();
        EXPECT_EQ(message.rfind(memoryPrefix, 0), 0u) << c.what << ": " << message;
        if (c.reason)
        {
            EXPECT_EQ(message, memoryPrefix + c.reason + "\n");
        }
        EXPECT_EQ(image.getSize(), hx::Vector2u(0, 0)) << c.what;
    }

    hx::Image image;
    ErrCapture capture;
    // Nothing was written under this name, which separates a file that cannot be opened from one
    // that cannot be decoded.
    const std::string missing = path("missing.png");
    EXPECT_FALSE(image.loadFromFile(missing));
    EXPECT_EQ(capture.take(), "Failed to load image \"" + missing + "\". Reason: Unable to open file\n");
}

TEST_F(ImageFiles, LoaderEmptiesTheBufferButKeepsTheSize)
{
    // The loader itself leaves the size alone; Image resets it (see above).
    hx::priv::PixelBuffer pixels(64, 7);
    hx::Vector2u size(4, 4);
    ErrCapture capture;
    EXPECT_FALSE(hx::priv::ImageLoader::getInstance().loadImageFromFile(path("none.png"), pixels, size));
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(size, hx::Vector2u(4, 4));
}

TEST(ImageMemory, LoadsAndRejectsWhatItCannotRead)
{
    const std::string png = makePng(2, 1, 2, std::string("\x01\x02\x03\x04\x05\x06", 6));
    hx::Image image;
    ASSERT_TRUE(image.loadFromMemory(png.data(), png.size()));
    EXPECT_EQ(image.getPixel(1, 0), hx::Color(4, 5, 6, 255));

    // No data: nothing is touched, not even the previous picture.
    for (std::uint64_t count : {std::uint64_t{0}, std::uint64_t{10}})
    {
        // Either fault is enough alone: the first pass has a valid pointer with count 0, the
        // second a null pointer with count 10.
        ErrCapture capture;
        const void* data = count ? nullptr : png.data();
        EXPECT_FALSE(image.loadFromMemory(data, count));
        EXPECT_EQ(capture.take(), "Failed to load image from memory, no data provided\n");
        ASSERT_EQ(image.getSize(), hx::Vector2u(2, 1));
        EXPECT_EQ(image.getPixel(1, 0), hx::Color(4, 5, 6, 255));
    }

    // Counts beyond the decoder's int are refused before any byte is read;
    // 2^32 + n cut to 32 bits would even decode this valid PNG.
    for (std::uint64_t count : {std::uint64_t{0x80000000u}, (std::uint64_t{1} << 32) + png.size()})
    {
        // Each pass starts from a copy that still holds the 2 x 1 picture. Unlike the no-data
        // case, this refusal must empty it. The counts far exceed the real buffer, so reading that
        // much would run past its end.
        hx::Image other = image;
        ErrCapture capture;
        EXPECT_FALSE(other.loadFromMemory(png.data(), count)) << count;
        EXPECT_EQ(capture.take(),
                  "Failed to load image from memory. Reason: Data too large (more than 2147483647 bytes)\n");
        EXPECT_EQ(other.getSize(), hx::Vector2u(0, 0));
        EXPECT_EQ(other.getPixelsPtr(), nullptr);
    }
}

TEST(ImageStream, StartsFromTheBeginningAndSurvivesReadErrors)
{
    const std::string png = makePng(2, 2, 6,
                                    std::string("\x01\x02\x03\x04\x05\x06\x07\x08"
                                                "\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10",
                                                16));
    MemoryStream stream(png);
    // Only a loader that rewinds first can decode from here, as no bytes are left after this
    // position.
    stream.position = static_cast<std::int64_t>(png.size()); // at the end
    hx::Image image;
    ASSERT_TRUE(image.loadFromStream(stream));
    ASSERT_EQ(image.getSize(), hx::Vector2u(2, 2));
    EXPECT_EQ(image.getPixel(1, 1), hx::Color(13, 14, 15, 16));

    // A stream that reports -1 on every read is an empty one, not a crash.
    MemoryStream broken(png);
    broken.failReads = true;
    ErrCapture capture;
    EXPECT_FALSE(image.loadFromStream(broken));
    EXPECT_EQ(capture.take().rfind("Failed to load image from stream. Reason: ", 0), 0u);
    // The picture loaded from the good stream is gone: a failed stream load empties the image as a
    // failed file load does.
    EXPECT_EQ(image.getSize(), hx::Vector2u(0, 0));

    // Reads succeed here but the data ends early, so the failure has to come from decoding. Its
    // wording is left open; just the prefix is checked.
    MemoryStream truncated(png.substr(0, png.size() / 2));
    EXPECT_FALSE(image.loadFromStream(truncated));
    EXPECT_EQ(capture.take().rfind("Failed to load image from stream. Reason: ", 0), 0u);
}

} // namespace
