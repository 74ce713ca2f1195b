/*
 * Checks what hx::Image does with pixels in memory: creating, copying with clipping and blending,
 * masking by colour and flipping. Most pictures come from tagged(), which writes each pixel's
 * coordinates into its colour, so a test can work out with tag() which source pixel belongs at any
 * place. Expected results are computed pixel by pixel, apart from the operation under test, and
 * many are compared as text so that a failure shows all four channels. Empty images take part in
 * most tests, as they must be accepted without changing anything.
 */
#include <halvex/graphics/Image.hpp>
#include <halvex/system/Err.hpp>

#include "system/ErrCapture.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

namespace
{

using hxtest::ErrCapture;

// Every pixel distinct, and its position readable from its colour.
hx::Color tag(unsigned int x, unsigned int y)
{
    // Red holds x and green holds y, so pixels stay distinct up to 256 x 256. In the sizes used
    // here, up to 6 x 6, alpha runs from 40 to 225 without wrapping, so a blend always mixes both
    // sides.
    return hx::Color(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200,
                     static_cast<std::uint8_t>(40 + 30 * x + 7 * y));
}

hx::Image tagged(unsigned int width, unsigned int height)
{
    // The size has to be set first, since setPixel needs the pixels to exist.
    hx::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y, tag(x, y));
    return image;
}

std::string describe(const hx::Color& c)
{
    // std::to_string prints the 8-bit channels as numbers; streaming them directly would print
    // characters.
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

TEST(Image, CreateAndPixelLayout)
{
    hx::Image image;
    EXPECT_EQ(image.getSize(), hx::Vector2u(0, 0));

    // Exactly 3 x 2 x 4 = 24 bytes, the amount create() takes for this size. Each value is its
    // offset plus 1, so a wrong offset is easy to read from a failure.
    const std::uint8_t bytes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    image.create(3, 2, bytes);
    ASSERT_EQ(image.getSize(), hx::Vector2u(3, 2));
    // The image must hold its own copy, so the caller's array may change or go away afterwards.
    EXPECT_NE(image.getPixelsPtr(), bytes);
    EXPECT_EQ(image.getPixel(0, 0), hx::Color(1, 2, 3, 4));
    // (x + y * width) * 4: column 1 of row 1 starts at byte 16.
    EXPECT_EQ(image.getPixel(1, 1), hx::Color(17, 18, 19, 20));
    // Column 2 of row 0 covers bytes 8 to 11, so the first and last channel are looked up there in
    // the raw data.
    image.setPixel(2, 0, hx::Color(90, 91, 92, 93));
    EXPECT_EQ(image.getPixelsPtr()[8], 90);
    EXPECT_EQ(image.getPixelsPtr()[11], 93);

    // A copy owns its own pixels.
    hx::Image copy = image;
    copy.setPixel(0, 0, hx::Color::White);
    EXPECT_EQ(image.getPixel(0, 0), hx::Color(1, 2, 3, 4));

    // Shrinking refills every pixel.
    hx::Image big;
    // Filled with red at the larger size, so any pixel kept from before would show after the
    // second call.
    big.create(4, 4, hx::Color::Red);
    big.create(2, 2, hx::Color(9, 8, 7, 6));
    ASSERT_EQ(big.getSize(), hx::Vector2u(2, 2));
    for (unsigned int y = 0; y < 2; ++y)
        for (unsigned int x = 0; x < 2; ++x)
            EXPECT_EQ(big.getPixel(x, y), hx::Color(9, 8, 7, 6));
}

TEST(Image, DegenerateCreateEmptiesAndEmptyPixelsAreReported)
{
    // For the huge sizes this array is far too small. It is there to be non-null, so the size
    // check has to refuse them before a byte is copied.
    const std::uint8_t bytes[16] = {};
    struct Case
    {
        const char* what;
        unsigned int width;
        unsigned int height;
        // Chooses the overload: true copies from the pixels pointer, which may be null, and false
        // fills with a colour.
        bool fromPixels;
        const std::uint8_t* pixels;
    };
    // The first huge case is exactly at the limit: 32768 x 16384 is 2^29 pixels, times 4 gives
    // 2^31 bytes. In the second, a 32-bit product of 65536 x 65536 would be 0 and pass for a small
    // picture.
    const Case cases[] = {
        {"0 x 5 colour", 0, 5, false, nullptr},
        {"5 x 0 colour", 5, 0, false, nullptr},
        {"3 x 2 null pixels", 3, 2, true, nullptr},
        {"0 x 2 pixels", 0, 2, true, bytes},
        // Buffers of 2^31 bytes or more: beyond what 32-bit offsets address.
        {"2^31 bytes colour", 32768, 16384, false, nullptr},
        {"2^32 pixels colour, 0 in 32 bits", 65536, 65536, false, nullptr},
        {"2^33 bytes pixels", 0x40000000u, 2, true, bytes},
        // Whose byte count is 2^64, 0 in 64 bits.
        {"2^31 x 2^31 colour", 0x80000000u, 0x80000000u, false, nullptr},
        {"2^31 x 2^31 pixels", 0x80000000u, 0x80000000u, true, bytes},
    };
    for (const Case& c : cases)
    {
        // Starts as a valid 4 x 4 picture, so the test shows that a refused create() empties the
        // image instead of keeping the old pixels.
        hx::Image image;
        image.create(4, 4, hx::Color::Green);
        if (c.fromPixels)
            image.create(c.width, c.height, c.pixels);
        else
            image.create(c.width, c.height, hx::Color::Red);
        EXPECT_EQ(image.getSize(), hx::Vector2u(0, 0)) << c.what;
        // Begins after create(), so the text checked below comes from the pixel access alone.
        ErrCapture capture;
        EXPECT_EQ(image.getPixelsPtr(), nullptr) << c.what;
        EXPECT_EQ(capture.text(), "Trying to access the pixels of an empty image\n") << c.what;
    }
}

TEST(Image, CopyClipsToBothImages)
{
    // Its blue of 3 never occurs in a tagged pixel, where blue is 200, so untouched places can be
    // told from plainly copied ones.
    const hx::Color marker(1, 2, 3, 4);
    struct Case
    {
        const char* what;
        unsigned int destX;
        unsigned int destY;
        hx::IntRect rect;
        // What must be copied: source left, top, width, height (0 width: nothing).
        int left, top, width, height;
    };
    // A negative corner moves to 0 without shrinking the rectangle: (-2, -1, 3, 3) still copies 3
    // x 3. At the far edges it does shrink: (2, 3, 4, 4) leaves 2 columns and 1 row of a 4 x 4
    // source. With destX at UINT_MAX - 1, adding the width 4 in 32 bits would give 2 and seem to
    // fit.
    const Case cases[] = {
        {"whole source", 0, 0, hx::IntRect(), 0, 0, 4, 4},
        {"width 0 means whole", 1, 0, hx::IntRect(2, 3, 0, 1), 0, 0, 4, 4},
        {"height 0 means whole", 0, 1, hx::IntRect(2, 3, 1, 0), 0, 0, 4, 4},
        {"sub-rectangle", 2, 1, hx::IntRect(1, 2, 2, 2), 1, 2, 2, 2},
        {"clipped by destination", 3, 3, hx::IntRect(), 0, 0, 2, 2},
        {"destX at the edge", 5, 0, hx::IntRect(), 0, 0, 0, 0},
        {"destY at the edge", 0, 5, hx::IntRect(), 0, 0, 0, 0},
        {"destX that would wrap", UINT_MAX - 1, 0, hx::IntRect(), 0, 0, 0, 0},
        {"negative corner clamps to 0", 0, 0, hx::IntRect(-2, -1, 3, 3), 0, 0, 3, 3},
        {"past the source's right and bottom", 0, 0, hx::IntRect(2, 3, 4, 4), 2, 3, 2, 1},
        {"huge width", 0, 0, hx::IntRect(1, 0, INT_MAX, 2), 1, 0, 3, 2},
        {"left beyond the source", 0, 0, hx::IntRect(4, 0, 2, 2), 0, 0, 0, 0},
        {"negative width", 0, 0, hx::IntRect(1, 1, -2, 2), 0, 0, 0, 0},
    };
    const hx::Image source = tagged(4, 4);
    for (const Case& c : cases)
    {
        for (bool applyAlpha : {false, true})
        {
            hx::Image dest;
            dest.create(5, 5, marker);
            dest.copy(source, c.destX, c.destY, c.rect, applyAlpha);
            for (unsigned int y = 0; y < 5; ++y)
                for (unsigned int x = 0; x < 5; ++x)
                {
                    hx::Color expected = marker;
                    // Signed 64-bit, so places left of or above the target come out negative;
                    // unsigned, 0 - 2 would be 4294967294.
                    const long long sx = static_cast<long long>(x) - c.destX;
                    const long long sy = static_cast<long long>(y) - c.destY;
                    // Tells whether this place was copied to. For the sub-rectangle case, (3, 2)
                    // gives offsets 1 and 1 and so source pixel (2, 3). Clipping by the
                    // destination needs no test, as the loops stay inside it.
                    if (sx >= 0 && sy >= 0 && sx < c.width && sy < c.height)
                    {
                        expected = tag(static_cast<unsigned int>(c.left + sx),
                                       static_cast<unsigned int>(c.top + sy));
                        if (applyAlpha)
                        {
                            // Held as int so the products do not overflow 8 bits. Source pixel (0,
                            // 0) is (0, 0, 200, 40); over the marker, blue is (200 x 40 + 3 x 215)
                            // / 255 = 33 and alpha is 40 + 860 / 255 = 43.
                            const int a = expected.a;
                            expected = hx::Color(
                                static_cast<std::uint8_t>((expected.r * a + marker.r * (255 - a)) / 255),
                                static_cast<std::uint8_t>((expected.g * a + marker.g * (255 - a)) / 255),
                                static_cast<std::uint8_t>((expected.b * a + marker.b * (255 - a)) / 255),
                                static_cast<std::uint8_t>(a + marker.a * (255 - a) / 255));
                        }
                    }
                    ASSERT_EQ(describe(dest.getPixel(x, y)), describe(expected))
                        << c.what << (applyAlpha ? " (alpha)" : "") << " at " << x << "," << y;
                }
        }
    }

    // An empty image on either side changes nothing.
    hx::Image empty;
    hx::Image dest = tagged(2, 2);
    dest.copy(empty, 0, 0);
    EXPECT_EQ(dest.getPixel(1, 1), tag(1, 1));
    empty.copy(source, 0, 0);
    EXPECT_EQ(empty.getSize(), hx::Vector2u(0, 0));
}

TEST(Image, CopyWithAlphaBlendsBySourceAlpha)
{
    struct Case
    {
        hx::Color source;
        hx::Color dest;
        hx::Color expected;
    };
    // The ends of the range must be exact: alpha 0 leaves the destination as it was, its alpha
    // being 0 + (40 x 255) / 255 = 40, and alpha 255 replaces it completely.
    const Case cases[] = {
        // (200 x 128) / 255 = 100 ...; 128 + (255 x 127) / 255 = 255.
        {hx::Color(200, 100, 50, 128), hx::Color(0, 0, 0, 255), hx::Color(100, 50, 25, 255)},
        {hx::Color(200, 100, 50, 0), hx::Color(10, 20, 30, 40), hx::Color(10, 20, 30, 40)},
        {hx::Color(200, 100, 50, 255), hx::Color(10, 20, 30, 40), hx::Color(200, 100, 50, 255)},
        // Over transparent black: colour scaled by alpha, alpha kept.
        {hx::Color(255, 255, 255, 128), hx::Color(0, 0, 0, 0), hx::Color(128, 128, 128, 128)},
        // Truncating division: (10 x 1 + 250 x 254) / 255 = 249; 1 + (100 x 254) / 255 = 100.
        {hx::Color(10, 10, 10, 1), hx::Color(250, 250, 250, 100), hx::Color(249, 249, 249, 100)},
    };
    for (const Case& c : cases)
    {
        hx::Image source;
        source.create(1, 1, c.source);
        hx::Image dest;
        dest.create(1, 1, c.dest);
        dest.copy(source, 0, 0, hx::IntRect(), true);
        EXPECT_EQ(describe(dest.getPixel(0, 0)), describe(c.expected))
            << describe(c.source) << " over " << describe(c.dest);
    }
}

TEST(Image, CopyOntoItselfMatchesACopyFromADuplicate)
{
    struct Case
    {
        unsigned int destX;
        unsigned int destY;
        hx::IntRect rect;
    };
    // The directions matter because source and target overlap. In the first case rows 0 to 3 go to
    // rows 2 to 5, so a plain top-down copy would overwrite rows 2 and 3 before reading them.
    const Case cases[] = {
        {2, 2, hx::IntRect(0, 0, 4, 4)}, // down and right
        {0, 0, hx::IntRect(2, 2, 4, 4)}, // up and left
        {1, 0, hx::IntRect(0, 0, 5, 3)}, // right within the same rows
        {0, 0, hx::IntRect(1, 0, 5, 3)}, // left within the same rows
        {0, 1, hx::IntRect(2, 0, 3, 5)}, // down and left
        {3, 0, hx::IntRect(0, 2, 3, 3)}, // up and right
        {0, 0, hx::IntRect()},           // onto exactly itself
    };
    for (const Case& c : cases)
    {
        for (bool applyAlpha : {false, true})
        {
            hx::Image self = tagged(6, 6);
            hx::Image expected = self;
            // Separate storage with the same pixels: copying from it cannot read anything already
            // overwritten, which makes it the reference for the self-copy.
            const hx::Image duplicate = self;
            expected.copy(duplicate, c.destX, c.destY, c.rect, applyAlpha);
            self.copy(self, c.destX, c.destY, c.rect, applyAlpha);
            for (unsigned int y = 0; y < 6; ++y)
                for (unsigned int x = 0; x < 6; ++x)
                    ASSERT_EQ(self.getPixel(x, y), expected.getPixel(x, y))
                        << "to " << c.destX << "," << c.destY << (applyAlpha ? " alpha" : "") << " at " << x
                        << "," << y;
        }
    }
}

TEST(Image, MaskMatchesAllFourComponents)
{
    const hx::Color key(10, 20, 30, 255);
    struct Case
    {
        hx::Color pixel;
        // What alpha must be after masking: 0 on a full match, otherwise the pixel's own value.
        std::uint8_t expectedAlpha;
    };
    const Case cases[] = {
        {key, 0},
        {hx::Color(10, 20, 30, 254), 254}, // alpha differs
        {hx::Color(11, 20, 30, 255), 255},
        {hx::Color(10, 21, 30, 255), 255},
        {hx::Color(10, 20, 31, 255), 255},
    };
    hx::Image image;
    image.create(5, 1);
    for (unsigned int i = 0; i < 5; ++i)
        image.setPixel(i, 0, cases[i].pixel);
    image.createMaskFromColor(key, 0);
    for (unsigned int i = 0; i < 5; ++i)
    {
        const hx::Color p = image.getPixel(i, 0);
        // Colours are compared along with alpha, so a mask that also cleared the red, green or
        // blue of a matching pixel would fail.
        EXPECT_EQ(describe(p), describe(hx::Color(cases[i].pixel.r, cases[i].pixel.g, cases[i].pixel.b,
                                                  cases[i].expectedAlpha)))
            << i;
    }

    hx::Image empty;
    empty.createMaskFromColor(key, 0);
    EXPECT_EQ(empty.getSize(), hx::Vector2u(0, 0));
}

TEST(Image, FlipsMirrorWholePixels)
{
    // Covers single rows and columns as well as odd and even sides. With an odd width the middle
    // column stays in place: at width 3, column 1 maps to 3 - 1 - 1 = 1.
    const hx::Vector2u sizes[] = {{1, 3}, {3, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 4}};
    for (const hx::Vector2u& size : sizes)
    {
        hx::Image horizontal = tagged(size.x, size.y);
        horizontal.flipHorizontally();
        hx::Image vertical = tagged(size.x, size.y);
        vertical.flipVertically();
        for (unsigned int y = 0; y < size.y; ++y)
            for (unsigned int x = 0; x < size.x; ++x)
            {
                // In the 5 x 4 picture, column 0 must now hold what was in column 4. The tag
                // includes alpha, so a flip that moved channels separately would show.
                ASSERT_EQ(horizontal.getPixel(x, y), tag(size.x - 1 - x, y)) << size.x << "x" << size.y;
                ASSERT_EQ(vertical.getPixel(x, y), tag(x, size.y - 1 - y)) << size.x << "x" << size.y;
            }
    }

    hx::Image empty;
    ErrCapture capture;
    empty.flipHorizontally();
    empty.flipVertically();
    EXPECT_EQ(empty.getSize(), hx::Vector2u(0, 0));
    // Flipping an empty image must be silent too, so it may not go through the pixel access that
    // reports empty images.
    EXPECT_EQ(capture.text(), "");
}

} // namespace
