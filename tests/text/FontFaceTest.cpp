// The face code on real and damaged fonts; natively it runs under the
// sanitisers, where a read past a truncated table would show.
#include "graphics/FontFace.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#if defined(_WIN32)
#define HX_FONT_DIR "Z:/usr/share/fonts/truetype/"
#else
#define HX_FONT_DIR "/usr/share/fonts/truetype/"
#endif

namespace
{

std::vector<std::uint8_t> readFont(const char* name)
{
    std::ifstream file(std::string(HX_FONT_DIR) + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const char* const testFonts[] = {"dejavu/DejaVuSans.ttf", "wqy/wqy-microhei.ttc",
                                 "noto/NotoSansDevanagari-Regular.ttf", "noto/NotoSansArabic-Regular.ttf"};

void renderSome(hx::priv::FontFace& face)
{
    hx::priv::GlyphBitmap bitmap;
    for (unsigned int index : {0u, 1u, 3u, face.getGlyphIndex(U'A'), face.getGlyphCount() - 1})
        for (int style = 0; style < 3; ++style)
        {
            face.render(index, 19, style == 1, style == 2 ? 2.f : 0.f, bitmap);
            ASSERT_EQ(bitmap.coverage.size(), std::size_t(bitmap.width) * bitmap.rows);
        }
}

} // namespace

TEST(FontFaceTest, WholeFontsOpenAndRender)
{
    for (const char* name : testFonts)
    {
        std::string error;
        auto face = hx::priv::FontFace::open(readFont(name), 0, error);
        ASSERT_TRUE(face) << name << ": " << error;
        EXPECT_GT(face->getGlyphCount(), 100u) << name;
        renderSome(*face);
        hx::priv::GlyphBitmap a;
        ASSERT_TRUE(
            face->render(face->getGlyphIndex(U'A') ? face->getGlyphIndex(U'A') : 5, 30, false, 0.f, a));
        EXPECT_GT(a.width * a.rows, 0u) << name;
    }
}

// A glyph larger than a page is refused before FreeType draws it (a hostile
// font can ask for gigabytes), plain, bold and outlined alike; its advance
// still moves the pen.
TEST(FontFaceTest, GlyphsLargerThanAPageAreRefusedBeforeDrawing)
{
    std::string error;
    auto face = hx::priv::FontFace::open(readFont("dejavu/DejaVuSans.ttf"), 0, error);
    ASSERT_TRUE(face) << error;
    const unsigned int index = face->getGlyphIndex(U'W');
    hx::priv::GlyphBitmap bitmap;
    for (int style = 0; style < 3; ++style)
    {
        const bool bold = style == 1;
        const float outline = style == 2 ? 4.f : 0.f;
        EXPECT_TRUE(face->render(index, 2000, bold, outline, bitmap)) << style;
        EXPECT_GT(bitmap.width, 1500u) << style;
        EXPECT_LE(bitmap.width, hx::priv::FontFace::largestGlyph) << style;
        EXPECT_FALSE(face->render(index, 9000, bold, outline, bitmap)) << style;
        EXPECT_EQ(bitmap.width * bitmap.rows, 0u) << style;
        EXPECT_GT(bitmap.advance, 4096.f) << style;
    }
}

// Ten cuts of each font and random bytes: refused with a reason, never a crash
// or a read outside the data.
TEST(FontFaceTest, DamagedFontsAreRefused)
{
    std::size_t refused = 0;
    for (const char* name : testFonts)
    {
        const std::vector<std::uint8_t> whole = readFont(name);
        ASSERT_FALSE(whole.empty()) << name;
        for (std::size_t cut = 1; cut <= 10; ++cut)
        {
            std::string error;
            const std::vector<std::uint8_t> part(whole.begin(),
                                                 whole.begin() + long(whole.size() * cut / 11));
            auto face = hx::priv::FontFace::open(part, 0, error);
            EXPECT_FALSE(face) << name << " cut " << cut;
            EXPECT_FALSE(error.empty());
            refused += !face;
        }
    }
    std::mt19937 random(11);
    for (std::size_t size : {0u, 3u, 64u, 5000u})
    {
        std::vector<std::uint8_t> bytes(size);
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random());
        std::string error;
        EXPECT_FALSE(hx::priv::FontFace::open(bytes, 0, error));
        EXPECT_FALSE(error.empty());
    }
    // A header that declares a table far past the end of the data.
    std::vector<std::uint8_t> header = {0,   1,   0, 0, 0, 1, 0, 16, 0, 0,  0,    0,    'g',  'l',
                                        'y', 'f', 0, 0, 0, 0, 0, 0,  0, 28, 0x7F, 0xFF, 0xFF, 0xFF};
    std::string error;
    EXPECT_FALSE(hx::priv::FontFace::open(header, 0, error));
    EXPECT_NE(error.find("truncated: table 'glyf' ends at byte"), std::string::npos) << error;
    EXPECT_EQ(refused, 40u);
}
