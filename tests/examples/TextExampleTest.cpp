/*
 * Runs the text example with fonts named on the command line and judges the saved picture by
 * counting pixels, not by comparing glyphs. Text is located by ink, meaning pixels that differ
 * from the background, and by exact colours for the title and the underline. A second test covers
 * option order, a capture path outside ASCII and a refused option. The tests are compiled only
 * where HX_TEXT_EXAMPLE is defined.
 */
#include "ExampleProcess.hpp"
#include "PictureCheck.hpp"

#include <halvex/system/String.hpp>

#include <gtest/gtest.h>

#if defined(HX_TEXT_EXAMPLE)

namespace
{

using namespace exampletest;

const hx::Color background(24, 24, 32);

// Counts the pixels in a rectangle that differ at all from the background, so faint anti-aliased
// edges count too. The right and bottom bounds are excluded, and the rectangle must lie inside the
// picture.
std::size_t inkIn(const hx::Image& shot, unsigned int left, unsigned int top, unsigned int right,
                  unsigned int bottom)
{
    std::size_t ink = 0;
    for (unsigned int y = top; y < bottom; ++y)
        for (unsigned int x = left; x < right; ++x)
            ink += shot.getPixel(x, y) != background;
    return ink;
}

// With Debian's fonts in place of Windows' own: every line drawn where the
// example puts it, every character found in the font or a fallback, the
// Arabic line against the right margin, the title outlined, the styled line
// underlined.
TEST(TextExample, HeadlessRunDrawsEveryScript)
{
    ExampleProcess example("text");
    const std::string fonts = "Z:/usr/share/fonts/truetype/";
    ASSERT_EQ(runExample(example, {"--frames", "3", "--capture", example.file("shot.png"), "--font",
                                   fonts + "dejavu/DejaVuSans.ttf", "--devanagari",
                                   fonts + "noto/NotoSansDevanagari-Regular.ttf", "--cjk",
                                   fonts + "wqy/wqy-microhei.ttc"}),
              0)
        << example.standardError();
    EXPECT_EQ(example.standardError(), "");

    hx::Image shot;
    ASSERT_TRUE(shot.loadFromFile(example.file("shot.png")));
    // The regions below are fixed coordinates within this size, so the test stops here if it
    // differs.
    ASSERT_EQ(shot.getSize(), hx::Vector2u(800, 480));
    EXPECT_TRUE(colorNear(shot, 2, 2, background));
    EXPECT_TRUE(colorNear(shot, 797, 477, background));

    std::size_t outline = 0, fill = 0;
    for (unsigned int y = 8; y < 88; ++y)
        for (unsigned int x = 0; x < 800; ++x)
        {
            // Only exact matches count: blended edge pixels belong to neither total, and the
            // thresholds need only the solid parts.
            outline += shot.getPixel(x, y) == hx::Color(150, 30, 30);
            fill += shot.getPixel(x, y) == hx::Color(255, 200, 40);
        }
    EXPECT_GT(outline, 300u);
    EXPECT_GT(fill, 1000u);

    for (unsigned int line = 0; line < 6; ++line)
    {
        const unsigned int top = 90 + 48 * line;
        EXPECT_GT(inkIn(shot, 0, top, 800, top + 44), 800u) << "line " << line;
    }
    const unsigned int arabicTop = 90 + 48 * 3;
    // No ink in the left 300 columns, plenty in the last 200 and some in columns 760 to 780:
    // together these show the line set from the right.
    EXPECT_EQ(inkIn(shot, 0, arabicTop, 300, arabicTop + 44), 0u);
    EXPECT_GT(inkIn(shot, 600, arabicTop, 800, arabicTop + 44), 400u);
    EXPECT_GT(inkIn(shot, 760, arabicTop, 781, arabicTop + 44), 0u);

    std::size_t longestRun = 0;
    for (unsigned int y = 378; y < 430; ++y)
    {
        std::size_t run = 0;
        for (unsigned int x = 0; x < 800; ++x)
        {
            // Any other colour resets the run, so gaps between letters keep text runs short, while
            // an underline carries on across the row. Starting each row at zero stops runs from
            // joining across rows.
            run = shot.getPixel(x, y) == hx::Color(120, 200, 255) ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GT(longestRun, 250u);
}

// Options by name in any order, file names beyond the ANSI code page, and an
// unknown option refused with the usage line.
TEST(TextExample, OptionsInAnyOrderAndUnicodeFileNames)
{
    ExampleProcess example("text");
    const std::string fonts = "Z:/usr/share/fonts/truetype/";
    // Written as UTF-8 bytes, so the name does not depend on the encoding of the source file.
    const std::string shot = example.file("\xE5\x86\x99\xE7\x9C\x9F-shot.png");
    ASSERT_EQ(runExample(example, {"--cjk", fonts + "wqy/wqy-microhei.ttc", "--font",
                                   fonts + "dejavu/DejaVuSans.ttf", "--capture", shot, "--devanagari",
                                   fonts + "noto/NotoSansDevanagari-Regular.ttf", "--frames", "1"}),
              0)
        << example.standardError();
    hx::Image image;
    EXPECT_TRUE(
        image.loadFromFile(hx::String::fromUtf8(shot.data(), shot.data() + shot.size()).toWideString()));

    ExampleProcess unknown("text");
    // The unknown option comes after a valid pair, so a good start to the line does not excuse it.
    EXPECT_EQ(runExample(unknown, {"--frames", "1", "--verbose"}), 2);
    EXPECT_NE(unknown.standardError().find("--verbose"), std::string::npos) << unknown.standardError();
    EXPECT_NE(unknown.standardError().find("usage: text"), std::string::npos) << unknown.standardError();
}

} // namespace

#endif
