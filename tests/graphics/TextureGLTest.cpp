/*
 * Runs hx::Texture against a live OpenGL context and checks the result through the texture's own
 * read-back and through direct OpenGL queries. Images with position-dependent pixels go in by load
 * or update, come back through copyToImage and are compared pixel by pixel. The tests switch
 * extension flags off to reach the fallback paths, above all the one where storage is rounded up
 * to powers of two and is larger than the texture's nominal size. The flags and the texture
 * binding are shared state, so the helpers that bind a texture put the earlier binding back.
 */
#include "GLFixture.hpp"

#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"

#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/system/String.hpp>
#include <halvex/window/Window.hpp>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using hx::Color;
using hx::Image;
using hx::IntRect;
using hx::Texture;
using hx::Vector2u;

// Every pixel different, so that a shifted, flipped or clipped read-back shows.
Image pattern(unsigned int width, unsigned int height)
{
    // Red and green step by odd numbers, so they stay distinct for 256 columns and 256 rows even
    // though the casts wrap at 256. Alpha stays between 200 and 249. Pixel (3, 2), for example, is
    // (22, 24, 9, 203).
    Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           Color(static_cast<std::uint8_t>(x * 7 + 1), static_cast<std::uint8_t>(y * 11 + 2),
                                 static_cast<std::uint8_t>(x + y * 3),
                                 static_cast<std::uint8_t>(200 + x % 50)));
    return image;
}

// The block of `source` at (left, top), width × height.
Image block(const Image& source, unsigned int left, unsigned int top, unsigned int width, unsigned int height)
{
    // Callers pass coordinates that already lie inside the source, so the expected image does not
    // lean on the clamping that the texture tests are checking.
    Image result;
    result.create(width, height);
    result.copy(source, 0, 0,
                IntRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                        static_cast<int>(height)));
    return result;
}

::testing::AssertionResult samePixels(const Image& actual, const Image& expected)
{
    // The sizes are compared first, because the loops below use the size of `actual` to index both
    // images.
    if (actual.getSize() != expected.getSize())
        return ::testing::AssertionFailure()
               << "size " << actual.getSize().x << "x" << actual.getSize().y << " instead of "
               << expected.getSize().x << "x" << expected.getSize().y;
    for (unsigned int y = 0; y < actual.getSize().y; ++y)
        for (unsigned int x = 0; x < actual.getSize().x; ++x)
            if (actual.getPixel(x, y) != expected.getPixel(x, y))
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

Vector2u storageSize(const Texture& texture)
{
    // The level query works on the bound texture, so the texture is bound for a moment and the
    // earlier binding restored. The answer is the size OpenGL allocated, which can exceed
    // getSize(): 128 by 64 for a texture of 100 by 50.
    GLint previous = hxtest::boundTexture();
    glBindTexture(GL_TEXTURE_2D, texture.getNativeHandle());
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
}

std::vector<GLfloat> textureMatrix()
{
    // OpenGL returns the matrix column by column: elements 0 and 5 are the x and y scales, 12 and
    // 13 the x and y translations.
    std::vector<GLfloat> matrix(16);
    glGetFloatv(GL_TEXTURE_MATRIX, matrix.data());
    return matrix;
}

using hxtest::FlagOverride;

// Fixture for the tests that need a current context and loaded extension flags. It insists that
// the two extensions are present, so that a test reaches a fallback path by switching a flag off
// and not by the luck of the driver.
class TextureGL : public hxtest::GLTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the extension flags are loaded with the help of
        // OpenGL.
        hxtest::GLTest::SetUp();
        hx::priv::ensureExtensionsInit();
        ASSERT_NE(hxogl_ext_ARB_texture_non_power_of_two, 0);
        ASSERT_NE(hxogl_ext_SGIS_texture_edge_clamp, 0);
    }
};

TEST_F(TextureGL, PowerOfTwoStorageWithoutTheExtension)
{
    // With the flag off, each side is rounded up on its own to a power of two: 100 becomes 128 and
    // 50 becomes 64, while getSize() keeps the requested numbers.
    FlagOverride npot(hxogl_ext_ARB_texture_non_power_of_two);
    Texture texture;
    ASSERT_TRUE(texture.create(100, 50));
    EXPECT_EQ(texture.getSize(), Vector2u(100, 50));
    EXPECT_EQ(storageSize(texture), Vector2u(128, 64));

    Texture::bind(&texture, Texture::Pixels);
    // Pixel coordinates are divided by the storage size and not by the texture's size. The right
    // edge of the picture is thus 100 / 128 = 0.78125, where the used part of the storage ends. A
    // zero in element 13 means there is no vertical flip.
    const std::vector<GLfloat> matrix = textureMatrix();
    EXPECT_FLOAT_EQ(matrix[0], 1.f / 128);
    EXPECT_FLOAT_EQ(matrix[5], 1.f / 64);
    EXPECT_FLOAT_EQ(matrix[13], 0.f);
    // Binding has to go through the texture matrix mode to load its scale. If it did not return to
    // modelview, the caller's next matrix call would change the wrong matrix.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // Unbinding resets the texture matrix.
    Texture::bind(nullptr);
    EXPECT_EQ(hxtest::boundTexture(), 0);
    EXPECT_FLOAT_EQ(textureMatrix()[0], 1.f);
}

TEST_F(TextureGL, ExactStorageAndNormalizedBindingLeavesTheMatrixAlone)
{
    Texture texture;
    ASSERT_TRUE(texture.create(100, 50));
    EXPECT_EQ(storageSize(texture), Vector2u(100, 50));

    // The marker is neither the identity nor a scale that a 100 by 50 texture would produce, so a
    // reset and a reload would both show. Its values are exact in float, which allows the
    // comparison below without a tolerance.
    const GLfloat marker[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(marker);
    glMatrixMode(GL_MODELVIEW);
    Texture::bind(&texture, Texture::Normalized);
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(texture.getNativeHandle()));
    EXPECT_EQ(textureMatrix(), std::vector<GLfloat>(marker, marker + 16));
    Texture::bind(nullptr);
}

TEST_F(TextureGL, SizeErrors)
{
    // The table derives its sizes from the driver's limit and counts on that limit being a power
    // of two. Only then does rounding maxSize + 1 upwards give maxSize * 2, as with 16384 + 1 and
    // 32768.
    const unsigned int maxSize = Texture::getMaximumSize();
    ASSERT_GE(maxSize, 1024u);
    const std::string max = std::to_string(maxSize);

    struct Case
    {
        unsigned int width;
        unsigned int height;
        bool powerOfTwoOnly;
        std::string message;
    };
    // The same request of maxSize + 1 appears on both paths, because the message must name the
    // internal size: the exact number with the extension and the rounded one without it. A zero
    // side is refused before any rounding, so its message shows the sizes as given.
    const Case cases[] = {
        {0, 10, false, "Failed to create texture, invalid size (0x10)\n"},
        {10, 0, true, "Failed to create texture, invalid size (10x0)\n"},
        {maxSize + 1, 1, false,
         "Failed to create texture, its internal size is too high (" + std::to_string(maxSize + 1) +
             "x1, maximum is " + max + "x" + max + ")\n"},
        {maxSize + 1, 1, true,
         "Failed to create texture, its internal size is too high (" + std::to_string(maxSize * 2) +
             "x1, maximum is " + max + "x" + max + ")\n"},
        // No power of two above 2^31 fits in 32 bits: refused, neither looped nor wrapped.
        {0x80000001u, 1, true,
         "Failed to create texture, its internal size is too high (2147483649x1, maximum is " + max + "x" +
             max + ")\n"},
        {UINT_MAX, UINT_MAX, true,
         "Failed to create texture, its internal size is too high (4294967295x4294967295, maximum is " + max +
             "x" + max + ")\n"},
    };

    Texture texture;
    // A valid 4 by 2 texture comes first, so that each refused create has a state it could damage.
    ASSERT_TRUE(texture.create(4, 2));
    for (const Case& c : cases)
    {
        // The override leaves the flag at 0, which suits the power-of-two rows; the others set it
        // back to 1 for their exact storage.
        FlagOverride npot(hxogl_ext_ARB_texture_non_power_of_two);
        if (!c.powerOfTwoOnly)
            hxogl_ext_ARB_texture_non_power_of_two = 1;
        hxtest::ErrCapture capture;
        EXPECT_FALSE(texture.create(c.width, c.height)) << c.width << "x" << c.height;
        // The whole text is compared and not searched, so a second message, for instance from a
        // later stage of the same create, would fail the row.
        EXPECT_EQ(capture.text(), c.message);
        // A refused create leaves the texture as it was.
        EXPECT_EQ(texture.getSize(), Vector2u(4, 2));
    }

    // Just below the limit still works without the extension.
    FlagOverride npot(hxogl_ext_ARB_texture_non_power_of_two);
    // Half the limit plus one rounds up to the limit itself, for example 8193 to 16384, which is
    // the largest size that still has to be accepted.
    EXPECT_TRUE(texture.create(maxSize / 2 + 1, 1));
    EXPECT_EQ(storageSize(texture), Vector2u(maxSize, 1));
}

TEST_F(TextureGL, LoadWholeImagesAndClampedAreas)
{
    const Image image = pattern(20, 20);
    // `area` is what the caller asks for, and the four numbers are the block of the image that has
    // to arrive after clamping.
    struct Case
    {
        IntRect area;
        unsigned int left, top, width, height;
    };
    // An area without width or height stands for the whole image, hence the third row. In the
    // INT_MAX row, left + width does not fit in an int, so the cut has to come from what is left
    // of the image: 20 - 1 = 19. In the INT_MIN row, left becomes 0 first and the width is then
    // cut to 20.
    const Case cases[] = {
        {IntRect(0, 0, 0, 0), 0, 0, 20, 20},
        {IntRect(-3, -3, 30, 30), 0, 0, 20, 20},
        {IntRect(5, 6, 0, 4), 0, 0, 20, 20},
        // Left and top are clamped; width and height are not reduced by it.
        {IntRect(-5, -5, 10, 10), 0, 0, 10, 10},
        {IntRect(3, 4, 5, 6), 3, 4, 5, 6},
        {IntRect(15, 15, 10, 10), 15, 15, 5, 5},
        // Extreme sizes are cut at the image without overflowing.
        {IntRect(1, 1, INT_MAX, INT_MAX), 1, 1, 19, 19},
        {IntRect(INT_MIN, 2, INT_MAX, 3), 0, 2, 20, 3},
    };
    for (const Case& c : cases)
    {
        Texture texture;
        // A failed load ends the test here, since there would be no pixels to compare below.
        ASSERT_TRUE(texture.loadFromImage(image, c.area)) << c.area.left << "," << c.area.top;
        EXPECT_TRUE(samePixels(texture.copyToImage(), block(image, c.left, c.top, c.width, c.height)))
            << c.area.left << "," << c.area.top << " " << c.area.width << "x" << c.area.height;
    }

    // An area wholly outside the image leaves nothing to load.
    Texture outside;
    // Column 25 lies beyond the 20 columns of the image, so the clamped width has nothing left and
    // the load ends in the error of a create with an invalid size.
    hxtest::ErrCapture capture;
    EXPECT_FALSE(outside.loadFromImage(image, IntRect(25, 0, 5, 5)));
    EXPECT_NE(capture.text().find("Failed to create texture"), std::string::npos);
}

TEST_F(TextureGL, UpdatesAndReadBackOnBothPaths)
{
    // Neither side is a power of two, so the second pass stores the picture in 32 by 16 and the
    // read-back has to leave out the padding on the right and at the bottom.
    const Image image = pattern(20, 12);
    for (bool exactStorage : {true, false})
    {
        FlagOverride npot(hxogl_ext_ARB_texture_non_power_of_two);
        // The flag is set before the texture exists, because storage is chosen when the pixels are
        // loaded.
        hxogl_ext_ARB_texture_non_power_of_two = exactStorage ? 1 : 0;

        Texture texture;
        ASSERT_TRUE(texture.loadFromImage(image));
        EXPECT_EQ(storageSize(texture), exactStorage ? Vector2u(20, 12) : Vector2u(32, 16));
        EXPECT_TRUE(samePixels(texture.copyToImage(), image));

        // A 3 × 2 block at (4, 5).
        Image expected = image;
        // Three columns, two rows and four bytes per pixel make 24 bytes. They count down from 250
        // to 227, so no value repeats and a swapped channel or row shows.
        std::vector<std::uint8_t> patch(3 * 2 * 4);
        for (std::size_t i = 0; i < patch.size(); ++i)
            patch[i] = static_cast<std::uint8_t>(250 - i);
        texture.update(patch.data(), 3, 2, 4, 5);
        for (unsigned int y = 0; y < 2; ++y)
            for (unsigned int x = 0; x < 3; ++x)
            {
                // The rows are packed without gaps: pixel (2, 1) of the patch starts at byte (1 *
                // 3 + 2) * 4 = 20.
                const std::uint8_t* p = &patch[(y * 3 + x) * 4];
                expected.setPixel(4 + x, 5 + y, Color(p[0], p[1], p[2], p[3]));
            }
        EXPECT_TRUE(samePixels(texture.copyToImage(), expected)) << (exactStorage ? "exact" : "power of two");

        // An image at an offset, and a null pointer that changes nothing.
        const Image small = pattern(2, 2);
        // The patch from before stays in `expected`, so this comparison also proves that the
        // second update left the first one alone.
        texture.update(small, 10, 1);
        expected.copy(small, 10, 1);
        texture.update(static_cast<const std::uint8_t*>(nullptr), 2, 2, 0, 0);
        EXPECT_TRUE(samePixels(texture.copyToImage(), expected)) << (exactStorage ? "exact" : "power of two");
    }
}

TEST_F(TextureGL, EveryOperationRestoresTheCallersBinding)
{
    // The first size query makes and drops a context of its own, which leaves
    // the thread's internal context current: take it out of the way first.
    Texture::getMaximumSize();
    ASSERT_TRUE(context.setActive(true));

    // A texture name of the test's own, and not 0, serves as the binding: an operation that merely
    // unbinds at the end would pass with 0 but fails here.
    GLuint sentinel = 0;
    glGenTextures(1, &sentinel);
    glBindTexture(GL_TEXTURE_2D, sentinel);

    const Image image = pattern(8, 8);
    Texture texture;
    ASSERT_TRUE(texture.create(8, 8));
    // The binding is checked after each call and not once at the end, so the label names the
    // operation that lost it.
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "create";
    ASSERT_TRUE(texture.loadFromImage(image));
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "loadFromImage";
    ASSERT_TRUE(texture.loadFromImage(image, IntRect(1, 1, 4, 4)));
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "loadFromImage with an area";
    texture.update(pattern(4, 4), 0, 0);
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "update";
    texture.copyToImage();
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "copyToImage";
    texture.setSmooth(true);
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "setSmooth";
    texture.setRepeated(true);
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "setRepeated";
    {
        Texture copy(texture);
        EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(sentinel)) << "copy";
    }
    // Deleting a bound texture returns the binding to 0, so nothing needs to be unbound first.
    glDeleteTextures(1, &sentinel);
}

TEST_F(TextureGL, FilteringAndWrappingParameters)
{
    Texture texture;
    ASSERT_TRUE(texture.create(4, 4));
    // The parameters are read from OpenGL and not from the texture object, so a setter that merely
    // stored its flag would be caught.
    auto parameter = [&](GLenum name) { return hxtest::textureParameter(texture, name); };
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    texture.setSmooth(true);
    EXPECT_TRUE(texture.isSmooth());
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    texture.setRepeated(true);
    EXPECT_TRUE(texture.isRepeated());
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);

    // Without edge clamping: GL_CLAMP, and the warning once from create and
    // once from setRepeated.
    FlagOverride edgeClamp(hxogl_ext_SGIS_texture_edge_clamp);
    const std::string warning = "OpenGL extension SGIS_texture_edge_clamp unavailable\n"
                                "Artifacts may occur along texture edges\n"
                                "Ensure that hardware acceleration is enabled if available\n";
    // Four calls need edge clamping while it is missing: two setRepeated(false) and two create.
    // One warning is allowed for each kind, so the text must hold the warning twice and not four
    // times. The setRepeated(true) in between makes the second setRepeated(false) a real change.
    hxtest::ErrCapture capture;
    texture.setRepeated(false);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
    texture.setRepeated(true);
    texture.setRepeated(false);
    Texture other;
    ASSERT_TRUE(other.create(2, 2));
    ASSERT_TRUE(other.create(2, 2));
    EXPECT_EQ(capture.text(), warning + warning);
}

TEST_F(TextureGL, MipmapsFollowThePixelsUntilTheyChange)
{
    // Left half red, right half blue: the second level is one red and one blue
    // column, the third their average.
    Image picture;
    // A 4 by 2 picture has two smaller levels, 2 by 1 and 1 by 1, small enough to state their
    // pixels by hand.
    picture.create(4, 2);
    for (unsigned int y = 0; y < 2; ++y)
        for (unsigned int x = 0; x < 4; ++x)
            picture.setPixel(x, y, x < 2 ? hx::Color(255, 0, 0) : hx::Color(0, 0, 255));
    Texture texture;
    EXPECT_FALSE(texture.generateMipmap()) << "no texture yet";
    ASSERT_TRUE(texture.loadFromImage(picture));
    auto minFilter = [&] { return hxtest::textureParameter(texture, GL_TEXTURE_MIN_FILTER); };
    // Reads one level into `pixels` and returns its width, which is 0 if the level does not exist.
    // The buffer has room for two rows of RGBA, enough for this picture's levels: level 1 fills 8
    // of its 16 bytes. A texture taller than two rows would need a larger buffer.
    auto level = [&](int index, std::vector<std::uint8_t>& pixels) {
        GLint previous = hxtest::boundTexture();
        glBindTexture(GL_TEXTURE_2D, texture.getNativeHandle());
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_WIDTH, &width);
        pixels.assign(static_cast<std::size_t>(width) * 4 * 2, 0);
        if (width > 0)
            glGetTexImage(GL_TEXTURE_2D, index, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        return width;
    };

    ASSERT_TRUE(texture.generateMipmap());
    // The filter between texels still follows the smooth flag, here off, while the step between
    // levels is linear. Switching smoothing on below must therefore change the first half of the
    // name and keep the mipmap part.
    EXPECT_EQ(minFilter(), GL_NEAREST_MIPMAP_LINEAR);
    std::vector<std::uint8_t> pixels;
    // The width is asserted before the pixels are read, since a missing level would leave the
    // buffer empty.
    ASSERT_EQ(level(1, pixels), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 8),
              (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    ASSERT_EQ(level(2, pixels), 1);
    // Half of 255 is 127.5, which a driver may round either way, so a difference of one is
    // allowed.
    EXPECT_NEAR(pixels[0], 128, 1);
    EXPECT_NEAR(pixels[2], 128, 1);
    texture.setSmooth(true);
    EXPECT_EQ(minFilter(), GL_LINEAR_MIPMAP_LINEAR);

    // New pixels leave the levels stale: sampling goes back to level 0.
    texture.update(picture);
    EXPECT_EQ(minFilter(), GL_LINEAR);
    // The levels are made again so that the create that follows has a mipmap filter to drop.
    ASSERT_TRUE(texture.generateMipmap());
    ASSERT_TRUE(texture.create(8, 8));
    EXPECT_EQ(minFilter(), GL_LINEAR);

    // Without framebuffer objects, generation has to refuse and leave the filter alone. A mipmap
    // filter on a texture without its levels would make it incomplete, and it would not be sampled
    // as intended.
    FlagOverride framebuffers(hxogl_ext_EXT_framebuffer_object);
    EXPECT_FALSE(texture.generateMipmap()) << "without the extension";
    EXPECT_EQ(minFilter(), GL_LINEAR);
}

TEST_F(TextureGL, CopyAndAssignmentMakeIndependentTextures)
{
    const Image image = pattern(6, 5);
    Texture original;
    ASSERT_TRUE(original.loadFromImage(image));
    // Smoothing is switched on before copying, because the copy must carry the setting along with
    // the pixels.
    original.setSmooth(true);

    Texture copy(original);
    EXPECT_NE(copy.getNativeHandle(), 0u);
    // Different handles show that the copy has storage of its own. If both objects shared one
    // name, destroying one would take the pixels from the other.
    EXPECT_NE(copy.getNativeHandle(), original.getNativeHandle());
    EXPECT_TRUE(copy.isSmooth());
    EXPECT_TRUE(samePixels(copy.copyToImage(), image));

    Texture assigned;
    assigned = original;
    EXPECT_NE(assigned.getNativeHandle(), original.getNativeHandle());
    EXPECT_TRUE(samePixels(assigned.copyToImage(), image));

    // Changing the original changes neither.
    const Image other = pattern(6, 5);
    // The pattern is the same as `image` until it is flipped. The width of 6 is even, so there is
    // no middle column that stays in place and each column really changes.
    Image changed = other;
    changed.flipHorizontally();
    original.update(changed);
    EXPECT_TRUE(samePixels(copy.copyToImage(), image));
    EXPECT_TRUE(samePixels(assigned.copyToImage(), image));

    // Self-assignment keeps the pixels.
    Texture& self = assigned;
    // The assignment goes through a reference to the same object. If it gave up or overwrote its
    // storage before reading the source, the pixels would be lost here.
    assigned = self;
    EXPECT_TRUE(samePixels(assigned.copyToImage(), image));

    // A copy of a texture that never got storage has none either.
    Texture empty;
    Texture emptyCopy(empty);
    // A handle of 0 marks a texture without storage, and its read-back is an empty image.
    EXPECT_EQ(emptyCopy.getNativeHandle(), 0u);
    EXPECT_EQ(emptyCopy.copyToImage().getSize(), Vector2u(0, 0));
}

TEST_F(TextureGL, WindowCopyIsFlippedIntoPlace)
{
    // With power-of-two storage, the 48 by 20 texture sits in 64 by 32, so the flip has to reckon
    // with the padding as well.
    FlagOverride npot(hxogl_ext_ARB_texture_non_power_of_two);
    hx::Window window(hx::VideoMode(48, 20), hx::String("texture copy"), hx::Style::None);
    ASSERT_TRUE(window.isOpen());
    ASSERT_EQ(window.getSize(), Vector2u(48, 20));
    ASSERT_TRUE(window.setActive(true));

    // Top half red, bottom half blue (OpenGL rows count from the bottom).
    glDisable(GL_SCISSOR_TEST);
    // glClear respects the scissor box, so the test is off while blue fills the whole window and
    // on while red covers the upper part. Starting at row 10 from the bottom, the box covers
    // OpenGL rows 10 to 19, which are image rows 0 to 9.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 10, 48, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    Texture texture;
    ASSERT_TRUE(texture.create(48, 20));
    texture.update(window);
    const Image copied = texture.copyToImage();
    ASSERT_EQ(copied.getSize(), Vector2u(48, 20));
    // The four samples are opposite corners of the two halves. Rows 9 and 10 lie on either side of
    // the border, so a picture shifted by one row fails as surely as one upside down.
    EXPECT_EQ(copied.getPixel(0, 0), Color::Red);
    EXPECT_EQ(copied.getPixel(47, 9), Color::Red);
    EXPECT_EQ(copied.getPixel(0, 10), Color::Blue);
    EXPECT_EQ(copied.getPixel(47, 19), Color::Blue);

    Texture::bind(&texture, Texture::Pixels);
    // The flip is done in the matrix: row y maps to (20 - y) / 32. Row 0 gives 20 / 32 = 0.625,
    // the upper end of the used storage, and row 20 gives 0. Measured from 32 instead of 20, the
    // picture would slide into the padding.
    const std::vector<GLfloat> matrix = textureMatrix();
    EXPECT_FLOAT_EQ(matrix[0], 1.f / 64);
    EXPECT_FLOAT_EQ(matrix[5], -1.f / 32);
    EXPECT_FLOAT_EQ(matrix[13], 20.f / 32);
    Texture::bind(nullptr);

    // A pixel update marks the texture upright again.
    const Image image = pattern(48, 20);
    texture.update(image);
    // Were the flip still recorded, the read-back would turn this upright picture upside down.
    EXPECT_TRUE(samePixels(texture.copyToImage(), image));
    window.close();
}

TEST_F(TextureGL, LoadFailuresKeepTheTexture)
{
    Texture texture;
    ASSERT_TRUE(texture.create(3, 3));
    // One capture collects the output of the three failures below, so the checks search for a part
    // of the text and do not compare the whole.
    hxtest::ErrCapture capture;
    EXPECT_FALSE(texture.loadFromFile("no-such-picture.png"));
    EXPECT_FALSE(texture.loadFromMemory("garbage", 7));
    EXPECT_NE(capture.text().find("Failed to load image \"no-such-picture.png\""), std::string::npos);
    EXPECT_NE(capture.text().find("Failed to load image from memory"), std::string::npos);
    // Both loads fail before there are pixels to upload, so the 3 by 3 storage must still be the
    // one in use.
    EXPECT_EQ(texture.getSize(), Vector2u(3, 3));

    // Updating from an empty image uploads nothing and says why.
    texture.update(Image());
    EXPECT_NE(capture.text().find("Trying to access the pixels of an empty image"), std::string::npos);
}

} // namespace
