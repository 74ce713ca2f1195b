// Texts drawn into a window and read back: pixels equal a software composite
// of FreeType's bitmaps, character positions follow clusters and direction,
// and geometry follows the font.
#include "TextCases.hpp"
#include "graphics/FontFace.hpp"
#include "graphics/GLExtensions.hpp"
#include "graphics/GLFixture.hpp"
#include "graphics/GLLoader.hpp"

#include <halvex/graphics/Font.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Text.hpp>
#include <halvex/graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

const std::string dejavu = hxtest::fontDir + "dejavu/DejaVuSans.ttf";

hx::String utf32(const std::u32string& text)
{
    return hx::String(reinterpret_cast<const unsigned int*>(text.c_str()));
}

class TextGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.isOpen());
        ASSERT_TRUE(font.loadFromFile(dejavu));
    }
    hx::Image render(const hx::Drawable& drawable)
    {
        window.clear(hx::Color::Black);
        window.draw(drawable);
        return window.capture();
    }
    hx::RenderWindow window{hx::VideoMode(400, 120), "text", hx::Style::None};
    hx::Font font;
};

// Unshaped text at whole-pixel positions with nearest filtering: every pixel is
// white coverage blended over black, exactly as compositing the bitmaps of
// FreeType at the pen positions of advances and kerning gives it.
TEST_F(TextGL, PixelsEqualACompositeOfTheBitmaps)
{
    const std::u32string line = U"Hello, wörld! Привет ΑΒΓ";
    const unsigned int size = 24;
    font.setSmooth(false);
    hx::Text text(utf32(line), font, size);
    text.setShaping(false);
    text.setPosition(10.f, 20.f);
    const hx::Image captured = render(text);

    std::string error;
    auto face = hx::priv::FontFace::openFile(dejavu, 0, error);
    ASSERT_TRUE(face) << error;
    const float baseline = 20.f + face->getMetrics(size).ascent;
    std::vector<float> expected(400 * 120, 0.f);
    float pen = 10.f;
    unsigned int previous = 0;
    hx::priv::GlyphBitmap bitmap;
    for (char32_t c : line)
    {
        const unsigned int index = face->getGlyphIndex(c);
        pen += face->getKerning(previous, index, size);
        previous = index;
        face->render(index, size, false, 0.f, bitmap);
        for (unsigned int y = 0; y < bitmap.rows; ++y)
            for (unsigned int x = 0; x < bitmap.width; ++x)
            {
                const int px = static_cast<int>(pen) + bitmap.left + static_cast<int>(x);
                const int py = static_cast<int>(baseline) - bitmap.top + static_cast<int>(y);
                float& d = expected[static_cast<std::size_t>(py * 400 + px)];
                const float a = bitmap.coverage[y * bitmap.width + x] / 255.f;
                d = a + d * (1.f - a);
            }
        pen += bitmap.advance;
    }
    std::size_t differing = 0, inked = 0;
    for (unsigned int y = 0; y < 120; ++y)
        for (unsigned int x = 0; x < 400; ++x)
        {
            const int value = static_cast<int>(std::lround(expected[y * 400 + x] * 255.f));
            const hx::Color c = captured.getPixel(x, y);
            inked += value > 0;
            if (c.r != value || c.g != value || c.b != value)
                ++differing;
        }
    EXPECT_GT(inked, 1500u);
    EXPECT_EQ(differing, 0u) << "of 48000 pixels";
}

// Pages hold coverage alone (a quarter of RGBA's memory) where textures can be
// swizzled, else white RGBA texels: both kinds draw the same pixels, through
// the fixed-function stages and through a shader that samples the page, which
// sees white with the coverage for alpha either way.
TEST_F(TextGL, AlphaAndRgbaPagesDrawTheSamePixelsWithOrWithoutAShader)
{
    ASSERT_TRUE(hx::Shader::isAvailable());
    hx::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(
        "uniform sampler2D page;\n"
        "void main() { gl_FragColor = gl_Color * texture2D(page, gl_TexCoord[0].xy); }\n",
        hx::Shader::Fragment));
    shader.setParameter("page", hx::Shader::CurrentTexture);
    hx::priv::ensureExtensionsInit();
    const int swizzle = hxogl_ext_ARB_texture_swizzle;
    ASSERT_EQ(swizzle, 1) << "the driver here swizzles textures";
    std::vector<hx::Image> images;
    for (const auto& [available, format] : {std::make_pair(1, GL_ALPHA8), std::make_pair(0, GL_RGBA)})
    {
        hxogl_ext_ARB_texture_swizzle = available;
        hx::Font pages;
        ASSERT_TRUE(pages.loadFromFile(dejavu));
        hx::Text text(utf32(U"Hello, wörld! Привет \u0645\u0631\u062D\u0628\u0627 office"), pages, 26);
        text.setFillColor(hx::Color(250, 200, 40));
        text.setOutlineColor(hx::Color(30, 90, 220));
        text.setOutlineThickness(1.5f);
        text.setPosition(6.3f, 20.6f); // between pixels: filtering counts too
        images.push_back(render(text));
        window.clear(hx::Color::Black);
        window.draw(text, hx::RenderStates(&shader));
        images.push_back(window.capture());
        GLint internal = 0;
        glBindTexture(GL_TEXTURE_2D, pages.getTexture(26).getNativeHandle());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(internal, format) << available;
    }
    hxogl_ext_ARB_texture_swizzle = swizzle;
    std::size_t inked = 0;
    for (unsigned int y = 0; y < 120; ++y)
        for (unsigned int x = 0; x < 400; ++x)
            inked += images[0].getPixel(x, y) != hx::Color::Black;
    EXPECT_GT(inked, 2000u);
    for (std::size_t i = 1; i < images.size(); ++i)
    {
        std::size_t differing = 0;
        for (unsigned int y = 0; y < 120; ++y)
            for (unsigned int x = 0; x < 400; ++x)
                differing += images[i].getPixel(x, y) != images[0].getPixel(x, y);
        EXPECT_EQ(differing, 0u) << "image " << i << " (fixed function and shader, alpha then RGBA pages)";
    }
}

// A ligature's characters share its width; a right-to-left run starts at its
// right edge; tabs and lines move the pen as documented.
TEST_F(TextGL, CharacterPositionsFollowClustersAndDirection)
{
    hx::Text office(utf32(U"office"), font, 32);
    const float f1 = office.findCharacterPos(1).x, f2 = office.findCharacterPos(2).x;
    const float i3 = office.findCharacterPos(3).x, c4 = office.findCharacterPos(4).x;
    EXPECT_LT(f1, f2);
    EXPECT_NEAR(f2 - f1, i3 - f2, 1e-3f);
    EXPECT_NEAR(c4 - i3, i3 - f2, 1e-3f);
    office.setShaping(false); // one glyph per letter now
    EXPECT_NEAR(office.findCharacterPos(2).x - office.findCharacterPos(1).x,
                font.getGlyph(U'f', 32, false).advance, 1e-3f);

    hx::Text arabic(utf32(U"\u0645\u0631\u062D\u0628\u0627"), font, 32);
    float previous = 1e9f;
    for (std::size_t i = 0; i < 5; ++i)
    {
        const float x = arabic.findCharacterPos(i).x;
        EXPECT_LT(x, previous) << i;
        previous = x;
    }
    EXPECT_GT(arabic.findCharacterPos(0).x, 0.8f * arabic.getLocalBounds().width);

    // Letter spacing adds a third of a space per step after every glyph.
    hx::Text spaced(utf32(U"abc"), font, 20);
    spaced.setShaping(false);
    const float plain = spaced.findCharacterPos(2).x;
    spaced.setLetterSpacing(4.f);
    EXPECT_FLOAT_EQ(spaced.findCharacterPos(2).x, plain + 2.f * font.getGlyph(U' ', 20, false).advance);

    hx::Text lines(utf32(U"a\tb\nc"), font, 20);
    lines.setPosition(5.f, 7.f);
    const float space = font.getGlyph(U' ', 20, false).advance;
    EXPECT_FLOAT_EQ(lines.findCharacterPos(2).x, 5.f + 4.f * space);
    EXPECT_FLOAT_EQ(lines.findCharacterPos(4).x, 5.f);
    EXPECT_FLOAT_EQ(lines.findCharacterPos(4).y, 7.f + font.getLineSpacing(20));
    EXPECT_FLOAT_EQ(lines.findCharacterPos(99).y, 7.f + font.getLineSpacing(20));
}

// Growing a page moves no glyph, so a text drawn before and after its page
// grew looks the same; a reloaded font makes the text rebuild with the new face.
TEST_F(TextGL, GeometryFollowsTheFontButNotItsPageGrowth)
{
    hx::Text text(utf32(U"Grow"), font, 28);
    const hx::Image before = render(text);
    const hx::Vector2u pageBefore = font.getTexture(28).getSize();
    for (unsigned int index = 1; index < 400; ++index)
        font.getGlyphByIndex(index, 28, false);
    ASSERT_NE(font.getTexture(28).getSize(), pageBefore);
    const hx::Image after = render(text);
    EXPECT_EQ(std::vector<std::uint8_t>(before.getPixelsPtr(), before.getPixelsPtr() + 400 * 120 * 4),
              std::vector<std::uint8_t>(after.getPixelsPtr(), after.getPixelsPtr() + 400 * 120 * 4));

    const hx::FloatRect sans = text.getLocalBounds();
    ASSERT_TRUE(font.loadFromFile(hxtest::fontDir + "dejavu/DejaVuSerif.ttf"));
    EXPECT_NE(text.getLocalBounds(), sans);
}

TEST_F(TextGL, StylesOutlineAndColours)
{
    hx::Text plain(utf32(U"Style"), font, 30);
    hx::Text italic(utf32(U"Style"), font, 30);
    italic.setStyle(hx::Text::Italic);
    // The slant leans right by about a fifth of the ascent.
    EXPECT_NEAR(italic.getLocalBounds().width - plain.getLocalBounds().width,
                0.2126f * (-font.getGlyph(U'S', 30, false).bounds.top), 3.f);
    hx::Text bold(utf32(U"Style"), font, 30);
    bold.setStyle(hx::Text::Bold);
    EXPECT_GT(bold.getLocalBounds().width, plain.getLocalBounds().width + 4.f);

    // An underline is a solid row of fill colour as wide as the line.
    hx::Text underlined(utf32(U"under"), font, 30);
    underlined.setStyle(hx::Text::Underlined);
    underlined.setFillColor(hx::Color(0, 255, 0));
    underlined.setPosition(10.f, 10.f);
    const hx::Image lined = render(underlined);
    const unsigned int row = static_cast<unsigned int>(
        std::floor(10.f + font.getAscent(30) + font.getUnderlinePosition(30) - 0.5f + 0.5f));
    std::size_t green = 0;
    for (unsigned int x = 12; x < 60; ++x)
        green += lined.getPixel(x, row) == hx::Color(0, 255, 0);
    EXPECT_EQ(green, 48u);

    // Struck through: a solid row halfway up the x-height, above the baseline.
    hx::Text struck(utf32(U"strike"), font, 30);
    struck.setStyle(hx::Text::StrikeThrough);
    struck.setFillColor(hx::Color(0, 255, 0));
    struck.setPosition(10.f, 10.f);
    const hx::Image through = render(struck);
    const float baseline = 10.f + font.getAscent(30);
    const float xHeight = -font.getGlyph(U'x', 30, false).bounds.top;
    std::size_t longest = 0;
    unsigned int longestRow = 0;
    for (unsigned int y = 10; y < 60; ++y)
    {
        std::size_t run = 0;
        for (unsigned int x = 10; x < 200; ++x)
        {
            run = through.getPixel(x, y) == hx::Color(0, 255, 0) ? run + 1 : 0;
            if (run > longest)
            {
                longest = run;
                longestRow = y;
            }
        }
    }
    EXPECT_GT(longest, 60u);
    EXPECT_NEAR(static_cast<float>(longestRow), baseline - xHeight / 2.f, 2.f);

    // The outline is drawn under the fill: outline colour around, fill inside.
    hx::Text outlined(utf32(U"O"), font, 60);
    outlined.setOutlineThickness(3.f);
    outlined.setOutlineColor(hx::Color(255, 0, 0));
    outlined.setPosition(20.f, 0.f);
    const hx::Image image = render(outlined);
    std::size_t red = 0, white = 0;
    for (unsigned int y = 0; y < 120; ++y)
        for (unsigned int x = 0; x < 400; ++x)
        {
            const hx::Color c = image.getPixel(x, y);
            red += c == hx::Color(255, 0, 0);
            white += c == hx::Color(255, 255, 255);
        }
    EXPECT_GT(red, 200u);
    EXPECT_GT(white, 200u);
    // Colour changes repaint without moving anything.
    const hx::FloatRect bounds = outlined.getLocalBounds();
    outlined.setFillColor(hx::Color(0, 0, 255));
    EXPECT_EQ(outlined.getLocalBounds(), bounds);
    const hx::Image blue = render(outlined);
    std::size_t blueCount = 0;
    for (unsigned int y = 0; y < 120; ++y)
        for (unsigned int x = 0; x < 400; ++x)
            blueCount += blue.getPixel(x, y) == hx::Color(0, 0, 255);
    EXPECT_EQ(blueCount, white);
}

// Texts go through the render target's batching like sprites: a scene of texts
// in two fonts (one a fallback), outlined and not, looks the same collected
// into streams as drawn call by call.
TEST_F(TextGL, BatchedAndUnbatchedTextsDrawTheSamePixels)
{
    hx::Font cjk;
    ASSERT_TRUE(cjk.loadFromFile(hxtest::fontDir + "wqy/wqy-microhei.ttc"));
    font.addFallback(cjk);
    std::vector<hx::Text> texts;
    for (int i = 0; i < 12; ++i)
    {
        texts.emplace_back(utf32(i % 3 ? U"Batch \u6F22\u5B57 " : U"\u0645\u0631\u062D\u0628\u0627 ok"), font,
                           14 + 2 * (i % 4));
        texts.back().setPosition(static_cast<float>(10 + 30 * (i % 4)), static_cast<float>(8 * i));
        texts.back().setRotation(static_cast<float>(i * 7));
        if (i % 4 == 1)
            texts.back().setOutlineThickness(1.5f);
    }
    hx::Image shots[2];
    for (int batching = 0; batching < 2; ++batching)
    {
        window.setBatching(batching == 1);
        window.clear(hx::Color::Black);
        for (const hx::Text& text : texts)
            window.draw(text);
        shots[batching] = window.capture();
    }
    const std::size_t bytes = 400 * 120 * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(shots[0].getPixelsPtr(), shots[0].getPixelsPtr() + bytes),
              std::vector<std::uint8_t>(shots[1].getPixelsPtr(), shots[1].getPixelsPtr() + bytes));
    std::size_t inked = 0;
    for (unsigned int y = 0; y < 120; ++y)
        for (unsigned int x = 0; x < 400; ++x)
            inked += shots[1].getPixel(x, y) != hx::Color::Black;
    EXPECT_GT(inked, 2000u);
}

TEST_F(TextGL, EmptyAndFontlessTextsDrawNothing)
{
    hx::Text none;
    EXPECT_EQ(none.getLocalBounds(), hx::FloatRect());
    EXPECT_EQ(none.findCharacterPos(3), hx::Vector2f(0.f, 0.f));
    hx::Text empty(hx::String(), font, 20);
    EXPECT_EQ(empty.getLocalBounds(), hx::FloatRect());
    const hx::Image image = render(empty);
    EXPECT_EQ(image.getPixel(200, 60), hx::Color::Black);
}

} // namespace
