// Fonts: loading and its failures, and glyphs and metrics against FreeType's
// own rendering of the same files (native Debian FreeType, outside the library).
#include "TextCases.hpp"
#include "graphics/FontFace.hpp"
#include "graphics/GLExtensions.hpp"
#include "graphics/GLFixture.hpp"
#include "graphics/GLLoader.hpp"

#include <halvex/graphics/Font.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/system/InputStream.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace
{

using hxtest::fontDir;

// Paths below fontDir. DejaVu is the single-face font without Han glyphs, and wqy is a collection
// of two faces that has them, so the two together also serve the fallback test. The Arabic font is
// the one that must survive the failed loads.
const char* const dejavu = "dejavu/DejaVuSans.ttf";
const char* const wqy = "wqy/wqy-microhei.ttc";
const char* const devanagari = "noto/NotoSansDevanagari-Regular.ttf";
const char* const arabic = "noto/NotoSansArabic-Regular.ttf";

// An input stream over bytes in memory that hands out at most what is left. With 8 bytes and
// position 5, a request for 10 copies 3, returns 3 and moves the position to 8; the next read
// returns 0.
class MemoryStream : public hx::InputStream
{
public:
    // Inside the parentheses the name means the parameter, so the caller's copy is moved into the
    // member of the same name.
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
    std::int64_t read(void* data, std::int64_t size) override
    {
        const std::int64_t count =
            std::min<std::int64_t>(size, static_cast<std::int64_t>(bytes.size()) - position);
        std::memcpy(data, bytes.data() + position, static_cast<std::size_t>(count));
        position += count;
        return count;
    }
    std::int64_t seek(std::int64_t to) override { return position = to; }
    std::int64_t tell() override { return position; }
    std::int64_t getSize() override { return static_cast<std::int64_t>(bytes.size()); }

private:
    std::vector<std::uint8_t> bytes;
    // Starts past the beginning on purpose: a loader that read from the current position without
    // seeking to 0 first would miss the first five bytes of the font.
    std::int64_t position = 5;
};

TEST(FontTest, LoadsFromFileMemoryAndStream)
{
    const std::vector<std::uint8_t> bytes = hxtest::readBytes(fontDir + dejavu);
    // Stops here if the font file is missing or too short, so that the load failures below can
    // only come from the loader.
    ASSERT_GT(bytes.size(), 100000u);
    hx::Font fromFile, fromMemory, fromStream;
    ASSERT_TRUE(fromFile.loadFromFile(fontDir + dejavu));
    ASSERT_TRUE(fromMemory.loadFromMemory(bytes.data(), bytes.size()));
    MemoryStream stream(bytes);
    ASSERT_TRUE(fromStream.loadFromStream(stream)); // from a position other than 0
    for (const hx::Font* font : {&fromFile, &fromMemory, &fromStream})
    {
        EXPECT_EQ(font->getInfo().family, "DejaVu Sans");
        EXPECT_EQ(font->getInfo().style, "Book");
        EXPECT_EQ(font->getFaceCount(), 1u);
        EXPECT_TRUE(font->hasGlyph(U'Ж'));
        // U+6F22 is a Han character. DejaVu lacks it, which the fallback test further down relies
        // on.
        EXPECT_FALSE(font->hasGlyph(0x6F22));
    }
}

TEST(FontTest, CollectionFacesByIndex)
{
    hx::Font regular, mono;
    // The last argument picks the face within the collection. The face count describes the file,
    // so it is 2 although each font object uses one face.
    ASSERT_TRUE(regular.loadFromFile(fontDir + wqy, 0));
    ASSERT_TRUE(mono.loadFromFile(fontDir + wqy, 1));
    EXPECT_EQ(regular.getFaceCount(), 2u);
    EXPECT_EQ(regular.getInfo().family, "WenQuanYi Micro Hei");
    EXPECT_EQ(mono.getInfo().family, "WenQuanYi Micro Hei Mono");
}

// Every way a load can fail: one message naming the source and the reason,
// false, and the font as it was.
TEST(FontTest, BadFontsFailWithAMessageAndLeaveTheFontAsItWas)
{
    // One load that must fail. The reason is a part of the expected message; an empty one means
    // that only the prefix is checked, because a cut font can fail in different ways depending on
    // where the cut falls.
    struct Case
    {
        std::string name;
        std::vector<std::uint8_t> bytes;
        unsigned int face;
        std::string reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, 0, "(no data)"});
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(30);
    for (std::size_t size : {1u, 12u, 1000u, 70000u})
    {
        std::vector<std::uint8_t> bytes(size);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        // The parenthesis is left open because only the start of the reason is compared; further
        // detail may follow it in the message.
        cases.push_back({"random " + std::to_string(size), bytes, 0, "(not a font file"});
    }
    const std::string text = "This is not a font, though it is long enough to look like a header.";
    cases.push_back({"text", std::vector<std::uint8_t>(text.begin(), text.end()), 0, "(not a font file"});
    cases.push_back({"index 1 of a single face", hxtest::readBytes(fontDir + dejavu), 1,
                     "(face index 1 out of range, the font holds 1 face)"});
    cases.push_back({"index 2 of a pair", hxtest::readBytes(fontDir + wqy), 2,
                     "(face index 2 out of range, the font holds 2 faces)"});
    for (const char* file : {dejavu, wqy, devanagari, arabic})
    {
        const std::vector<std::uint8_t> whole = hxtest::readBytes(fontDir + file);
        ASSERT_FALSE(whole.empty()) << file;
        for (std::size_t cut = 1; cut <= 10; ++cut)
        {
            // Multiplying before dividing spreads the ten cuts evenly: a file of 1100 bytes is cut
            // at 100, 200 and so on up to 1000, so it is never whole.
            const std::size_t size = whole.size() * cut / 11;
            cases.push_back(
                {std::string(file) + " cut at " + std::to_string(size),
                 std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)), 0, ""});
        }
    }

    // One font goes through all 48 cases, each from memory and from a stream, so 96 failed loads
    // in a row must leave the Arabic face in place. A fresh font for each case could not show
    // that.
    hx::Font font;
    ASSERT_TRUE(font.loadFromFile(fontDir + arabic));
    for (const Case& c : cases)
    {
        for (int source = 0; source < 2; ++source)
        {
            // Made anew for each load, so the line count below covers the output of that load
            // alone.
            hxtest::ErrCapture capture;
            bool result;
            if (source == 0)
                result = font.loadFromMemory(c.bytes.data(), c.bytes.size(), c.face);
            else
            {
                MemoryStream stream(c.bytes);
                result = font.loadFromStream(stream, c.face);
            }
            EXPECT_FALSE(result) << c.name;
            const std::vector<std::string> lines = capture.lines();
            ASSERT_EQ(lines.size(), 1u) << c.name << ": " << capture.text();
            const std::string prefix =
                source == 0 ? "Failed to load font from memory (" : "Failed to load font from stream (";
            // Searching backwards from position 0 can match only at the start of the line, so this
            // checks for a prefix.
            EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
            if (!c.reason.empty())
            {
                EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.name << ": " << lines[0];
            }
            EXPECT_EQ(font.getInfo().family, "Noto Sans Arabic") << c.name;
        }
    }
}

TEST(FontTest, FileFailuresNameTheFile)
{
    const std::string empty = "halvex-empty-font.ttf";
    // Leaves a file of zero bytes in the working directory. It can be opened but holds nothing,
    // which must give a different reason from a file that cannot be opened.
    std::ofstream(empty, std::ios::binary).close();
    const std::pair<std::string, std::string> cases[] = {
        {"no-such-font.ttf", "Failed to load font \"no-such-font.ttf\" (unable to open file)"},
        {empty, "Failed to load font \"" + empty + "\" (no data)"},
    };
    for (const auto& [name, message] : cases)
    {
        hx::Font font;
        hxtest::ErrCapture capture;
        EXPECT_FALSE(font.loadFromFile(name));
        // Compares the whole captured text, so a second message or a missing newline fails as
        // well.
        EXPECT_EQ(capture.text(), message + "\n");
        EXPECT_EQ(font.getFaceCount(), 0u);
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the temporary file is
    // removed even after a mismatch.
    std::remove(empty.c_str());
}

// Where a glyph's bitmap is in its page, read back from OpenGL.
class PageReader
{
public:
    // Reads a texture back once and keeps the image under the texture's address. The image is a
    // snapshot: glyphs drawn into the page afterwards do not appear in it, so the tests here
    // request their glyphs before they use a reader. The returned reference stays valid when more
    // pages are added, since map insertions do not move elements.
    const hx::Image& page(const hx::Texture* texture)
    {
        auto found = pages.find(texture);
        if (found == pages.end())
            found = pages.emplace(texture, texture->copyToImage()).first;
        return found->second;
    }
    // Coverage (alpha) of the rectangle, and whether the colour is white throughout.
    std::vector<std::uint8_t> coverage(const hx::Glyph& glyph, bool& white)
    {
        const hx::Image& image = page(glyph.texture);
        std::vector<std::uint8_t> result;
        white = true;
        // Goes row by row from the top, so pixel (x, y) lands at y * width + x, the order in which
        // the reference bitmaps are compared. An empty rectangle gives an empty vector and leaves
        // white true.
        for (int y = 0; y < glyph.textureRect.height; ++y)
            for (int x = 0; x < glyph.textureRect.width; ++x)
            {
                const hx::Color c = image.getPixel(static_cast<unsigned int>(glyph.textureRect.left + x),
                                                   static_cast<unsigned int>(glyph.textureRect.top + y));
                // Once one pixel is not white the flag stays false for the rest of the rectangle.
                white = white && c.r == 255 && c.g == 255 && c.b == 255;
                result.push_back(c.a);
            }
        return result;
    }
    void forget() { pages.clear(); }

private:
    std::map<const hx::Texture*, hx::Image> pages;
};

// Loads each font on first use and keeps it for the rest of the test. GoogleTest builds a new
// fixture for each test, so pages and fallbacks of these fonts do not carry over from one test to
// the next.
class FontGL : public hxtest::GLTest
{
protected:
    hx::Font& font(const std::string& file, unsigned int face)
    {
        // The subscript inserts a null pointer for a key not seen before, which marks the font as
        // still to be loaded. The face belongs in the key because two faces of one collection
        // share a file name.
        std::unique_ptr<hx::Font>& slot = fonts[file + "|" + std::to_string(face)];
        if (!slot)
        {
            slot = std::make_unique<hx::Font>();
            // An ASSERT cannot be used here, as it returns without a value and this function
            // returns a reference.
            EXPECT_TRUE(slot->loadFromFile(fontDir + file, face));
        }
        return *slot;
    }
    std::map<std::string, std::unique_ptr<hx::Font>> fonts;
};

// Every glyph of glyph-cases.txt (code points x sizes x regular, bold,
// outlined): advance, bitmap placement and every coverage byte as the native
// FreeType gives them.
TEST_F(FontGL, GlyphsEqualFreeTypesOwnRendering)
{
    const std::vector<hxtest::ReferenceGlyph> references = hxtest::referenceGlyphs();
    ASSERT_GT(references.size(), 150u);
    // Holds copies, so each entry stays as it was first handed out and can be compared with a
    // second request below.
    std::vector<hx::Glyph> glyphs;
    for (const hxtest::ReferenceGlyph& r : references)
        glyphs.push_back(font(r.font, r.face).getGlyph(r.codePoint, r.size, r.bold, r.outline));
    // Read the pages after all glyphs are in, so later glyphs must not have disturbed earlier ones.
    PageReader reader;
    std::size_t compared = 0, drawn = 0;
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        const hxtest::ReferenceGlyph& r = references[i];
        const hx::Glyph& g = glyphs[i];
        const std::string what = r.font + " U+" + std::to_string(r.codePoint) + " at " +
                                 std::to_string(r.size) + (r.bold ? " bold" : "") +
                                 (r.outline > 0 ? " outline" : "");
        EXPECT_EQ(g.advance, r.advance) << what;
        EXPECT_EQ(font(r.font, r.face).getGlyph(r.codePoint, r.size, r.bold, r.outline).textureRect,
                  g.textureRect)
            << what;
        // Glyphs without a bitmap, such as a space, still had their advance compared above; here
        // they must have empty bounds and take no area in the page.
        if (r.width == 0 || r.rows == 0)
        {
            EXPECT_EQ(g.bounds, hx::FloatRect()) << what;
            EXPECT_EQ(g.textureRect.width * g.textureRect.height, 0) << what;
            ++compared;
            continue;
        }
        // The reference measures top upwards from the baseline while bounds grow downwards, hence
        // the sign: a top of 18 becomes a bounds top of -18.
        EXPECT_EQ(g.bounds, hx::FloatRect(static_cast<float>(r.left), static_cast<float>(-r.top),
                                          static_cast<float>(r.width), static_cast<float>(r.rows)))
            << what;
        ASSERT_EQ(g.textureRect.width, static_cast<int>(r.width)) << what;
        ASSERT_EQ(g.textureRect.height, static_cast<int>(r.rows)) << what;
        bool white = false;
        EXPECT_EQ(reader.coverage(g, white), r.coverage) << what;
        EXPECT_TRUE(white) << what;
        ++compared;
        ++drawn;
    }
    EXPECT_EQ(compared, references.size());
    EXPECT_GT(drawn, 150u);
}

TEST_F(FontGL, SizeMetricsEqualFreeTypes)
{
    std::size_t compared = 0;
    for (const std::string& line : hxtest::dataLines(hxtest::referenceDir + "glyphs.txt"))
    {
        const std::vector<std::string> w = hxtest::words(line);
        if (w[0] != "metrics")
            continue;
        // The second word joins file, face and size with '|'. The five numbers after it must match
        // exactly, without a tolerance.
        const std::vector<std::string> key = hxtest::split(w[1], '|');
        const hx::Font& f = font(key[0], static_cast<unsigned int>(std::stoul(key[1])));
        const unsigned int size = static_cast<unsigned int>(std::stoul(key[2]));
        EXPECT_EQ(f.getAscent(size), std::stof(w[2])) << line;
        EXPECT_EQ(f.getDescent(size), std::stof(w[3])) << line;
        EXPECT_EQ(f.getLineSpacing(size), std::stof(w[4])) << line;
        EXPECT_EQ(f.getUnderlinePosition(size), std::stof(w[5])) << line;
        EXPECT_EQ(f.getUnderlineThickness(size), std::stof(w[6])) << line;
        ++compared;
    }
    EXPECT_GE(compared, 9u);
}

TEST_F(FontGL, FallbacksSupplyMissingGlyphsWithTheirOwnPagesAndNotdefIsReportedOnce)
{
    hx::Font& latin = font(dejavu, 0);
    hx::Font& cjk = font(wqy, 0);
    latin.addFallback(cjk);
    latin.addFallback(latin); // ignored: a font is no fallback of itself
    ASSERT_EQ(latin.getFallbacks().size(), 1u);

    const hx::Glyph& han = latin.getGlyph(0x6F22, 24, false);
    // Comparing addresses shows that the glyph lies in the fallback's own page and was not copied
    // into one of the first font.
    EXPECT_EQ(han.texture, &cjk.getTexture(24));
    EXPECT_EQ(han.textureRect, cjk.getGlyph(0x6F22, 24, false).textureRect);
    EXPECT_EQ(han.advance, cjk.getGlyph(0x6F22, 24, false).advance);
    EXPECT_EQ(latin.getGlyph(U'A', 24, false).texture, &latin.getTexture(24));
    EXPECT_FALSE(latin.hasGlyph(0x6F22));

    // A code point no font has: .notdef of the first font, reported once per process.
    hxtest::ErrCapture capture;
    const hx::Glyph& missing = latin.getGlyph(0x10FFFD, 24, false);
    const hx::Glyph& notdef = latin.getGlyphByIndex(0, 24, false);
    EXPECT_EQ(missing.textureRect, notdef.textureRect);
    // Rules out that the two rectangles above are equal merely because both are empty.
    EXPECT_GT(missing.textureRect.width, 0);
    for (int frame = 0; frame < 3; ++frame)
        latin.getGlyph(0x10FFFE, 24, false);
    // Four requests found no glyph, one for U+10FFFD and three for U+10FFFE, yet only the first
    // may leave a line. As the report is made once per process, an earlier test that triggered it
    // would leave this capture empty.
    EXPECT_EQ(
        capture.text(),
        "No glyph for U+10FFFD in font \"DejaVu Sans\" or its fallbacks; drawing .notdef (reported once)\n");

    latin.clearFallbacks();
    EXPECT_EQ(latin.getGlyph(0x6F22, 24, false).texture, &latin.getTexture(24));
}

TEST_F(FontGL, KerningComesFromTheKernTableOfOneFont)
{
    hx::Font& serif = font("dejavu/DejaVuSerif.ttf", 0);
    // DejaVu's kern table pulls A and V together; pairs across fonts never kern.
    EXPECT_LT(serif.getKerning(U'A', U'V', 32), 0.f);
    EXPECT_EQ(serif.getKerning(U'A', U'A', 32), 0.f);
    EXPECT_EQ(serif.getKerning(U'A', 0x6F22, 32), 0.f);
    // Equal to its own floor means a whole number of pixels: -2 passes, while -1.5 would give -2
    // and fail.
    EXPECT_EQ(std::floor(serif.getKerning(U'A', U'V', 32)), serif.getKerning(U'A', U'V', 32));
}

// 20 000 distinct glyphs over five sizes: pages grow and multiply, yet every
// glyph keeps the rectangle it was first given and its bitmap stays there,
// and the pages hold little more than the glyphs.
TEST_F(FontGL, AtlasUnderPressureMovesNoGlyph)
{
    hx::Font& cjk = font(wqy, 0);
    std::string error;
    auto face = hx::priv::FontFace::openFile(fontDir + wqy, 0, error);
    ASSERT_TRUE(face) << error;
    // The loop below asks for indices 1 to 4000 at five sizes, 20 000 glyphs in all, so the face
    // must really hold that many indices.
    ASSERT_GT(face->getGlyphCount(), 20000u);
    const unsigned int sizes[] = {10, 16, 24, 48, 80};
    struct Handed
    {
        unsigned int size;
        unsigned int index;
        hx::Glyph glyph;
    };
    std::vector<Handed> handed;
    double glyphArea = 0;
    for (unsigned int size : sizes)
        for (unsigned int index = 1; index <= 4000; ++index)
        {
            const hx::Glyph& glyph = cjk.getGlyphByIndex(index, size, false);
            handed.push_back({size, index, glyph});
            // Counts two extra texels in each direction: a 10 x 12 glyph adds 12 * 14 = 168. The
            // page limit below is measured against this padded area.
            glyphArea += double(glyph.textureRect.width + 2) * (glyph.textureRect.height + 2);
        }
    ASSERT_EQ(handed.size(), 20000u);

    double pageArea = 0;
    std::size_t pages = 0;
    for (unsigned int size : sizes)
    {
        for (std::size_t p = 0; p < cjk.getPageCount(size); ++p)
        {
            const hx::Vector2u pageSize = cjk.getTexture(size, p).getSize();
            pageArea += double(pageSize.x) * pageSize.y;
            ++pages;
        }
    }
    std::printf("atlas: %zu pages, %.1f MTexels for %.1f MTexels of glyphs (%.2f)\n", pages, pageArea / 1e6,
                glyphArea / 1e6, pageArea / glyphArea);
    // Doubling leaves a page at most half empty, rows waste a little more.
    EXPECT_LT(pageArea, 2.6 * glyphArea);
    EXPECT_GT(cjk.getPageCount(80), 1u); // the largest size fills a page of the largest size and goes on

    PageReader reader;
    std::size_t wrong = 0, moved = 0;
    hx::priv::GlyphBitmap bitmap;
    for (const Handed& h : handed)
    {
        // A repeated request must return the same page and rectangle as the first, even after
        // thousands of later glyphs.
        const hx::Glyph& now = cjk.getGlyphByIndex(h.index, h.size, false);
        if (now.textureRect != h.glyph.textureRect || now.texture != h.glyph.texture)
            ++moved;
        face->render(h.index, h.size, false, 0.f, bitmap);
        bool white = false;
        // The order matters: coverage() sets white, and || evaluates its left side first, so the
        // flag is up to date when it is read. The expected bytes come from a separate face opened
        // on the same file.
        if (reader.coverage(h.glyph, white) != bitmap.coverage || !white)
            ++wrong;
    }
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(wrong, 0u);
}

// A page grows by a copy inside OpenGL when the driver can, else through a
// read-back: every road keeps the glyphs made before at their places.
TEST_F(FontGL, PageGrowthKeepsEarlierGlyphsOnEveryPath)
{
    hx::priv::ensureExtensionsInit();
    // These flags are global, so the driver's values are saved before the loop overwrites them and
    // put back at the end for the tests that follow.
    const int savedCopy = hxogl_ext_ARB_copy_image, savedFramebuffer = hxogl_ext_EXT_framebuffer_object;
    ASSERT_EQ(savedCopy, 1) << "the driver here has glCopyImageSubData";
    std::string error;
    auto face = hx::priv::FontFace::openFile(fontDir + dejavu, 0, error);
    ASSERT_TRUE(face) << error;
    // Each pair holds the copy-image flag and then the framebuffer flag. The last pair turns both
    // off, so growth has to manage without either extension.
    const std::pair<int, int> paths[] = {{1, 1}, {0, 1}, {0, 0}};
    for (const auto& [copy, framebuffer] : paths)
    {
        hxogl_ext_ARB_copy_image = copy;
        hxogl_ext_EXT_framebuffer_object = framebuffer;
        // Created after the flags are set, so all its pages are made and grown under the current
        // pair.
        hx::Font f;
        ASSERT_TRUE(f.loadFromFile(fontDir + dejavu));
        std::vector<hx::Glyph> early;
        for (unsigned int index = 1; index <= 20; ++index)
            early.push_back(f.getGlyphByIndex(index, 30, false));
        const hx::Vector2u before = f.getTexture(30).getSize();
        for (unsigned int index = 21; index <= 400; ++index)
            f.getGlyphByIndex(index, 30, false);
        // If the 380 further glyphs had not changed the page's size, the comparison below would
        // prove nothing about growth.
        EXPECT_NE(f.getTexture(30).getSize(), before) << copy << framebuffer;
        PageReader reader;
        hx::priv::GlyphBitmap bitmap;
        for (unsigned int index = 1; index <= 20; ++index)
        {
            face->render(index, 30, false, 0.f, bitmap);
            bool white = false;
            // Indices start at 1 and the vector at 0, hence the shift. The rectangles were
            // recorded before the growth and are read from the grown page.
            EXPECT_EQ(reader.coverage(early[index - 1], white), bitmap.coverage)
                << copy << framebuffer << " " << index;
            EXPECT_TRUE(white);
        }
    }
    hxogl_ext_ARB_copy_image = savedCopy;
    hxogl_ext_EXT_framebuffer_object = savedFramebuffer;
}

TEST_F(FontGL, ReloadingStartsFreshPagesAndANewGeneration)
{
    hx::Font f;
    ASSERT_TRUE(f.loadFromFile(fontDir + dejavu));
    f.getGlyph(U'A', 20, false);
    const std::uint64_t before = f.getGeneration();
    EXPECT_EQ(f.getPageCount(20), 1u);
    ASSERT_TRUE(f.loadFromFile(fontDir + arabic));
    EXPECT_NE(f.getGeneration(), before);
    // Loading drops the old pages and makes none; a page appears with the first glyph requested,
    // as the count of 1 above shows.
    EXPECT_EQ(f.getPageCount(20), 0u);
    // A failed load keeps both the face and the pages.
    f.getGlyph(0x645, 20, false);
    const std::uint64_t loaded = f.getGeneration();
    hxtest::ErrCapture capture;
    EXPECT_FALSE(f.loadFromFile("no-such-font.ttf"));
    EXPECT_EQ(f.getGeneration(), loaded);
    EXPECT_EQ(f.getPageCount(20), 1u);
}

} // namespace
