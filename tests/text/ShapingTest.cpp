// Lines split into runs by direction, script and font, each run shaped as
// hb-shape shapes it natively, and the runs put into visual order.
#include "TextCases.hpp"
#include "graphics/TextShaper.hpp"

#include <halvex/graphics/Font.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// One glyph of a run in hb-shape's terms, in integer units with the cluster counted from the run's
// start. Being in this unnamed namespace, it is a different type from hxtest::ReferenceGlyph,
// which holds a rendered bitmap.
struct ReferenceGlyph
{
    unsigned int index;
    std::size_t cluster;
    int xOffset, yOffset, xAdvance, yAdvance;
    // Comparing two vectors of glyphs with EXPECT_EQ needs this operator, and every field takes
    // part.
    bool operator==(const ReferenceGlyph& o) const
    {
        return index == o.index && cluster == o.cluster && xOffset == o.xOffset && yOffset == o.yOffset &&
               xAdvance == o.xAdvance && yAdvance == o.yAdvance;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison in a form
// close to hb-shape's own.
std::ostream& operator<<(std::ostream& out, const ReferenceGlyph& g)
{
    return out << g.index << "=" << g.cluster << "@" << g.xOffset << "," << g.yOffset << "+" << g.xAdvance
               << "," << g.yAdvance;
}

// hb-shape's text output: [gid=cluster@x,y+advance,vertical|...], offsets and
// the vertical advance only when not 0.
std::vector<ReferenceGlyph> parseHbShape(const std::string& text)
{
    std::vector<ReferenceGlyph> glyphs;
    // Drops the surrounding brackets. "[]" leaves an empty string, which splits into no items and
    // so gives an empty vector.
    const std::string inner = text.substr(1, text.size() - 2);
    for (const std::string& item : hxtest::split(inner, '|'))
    {
        ReferenceGlyph g{0, 0, 0, 0, 0, 0};
        std::size_t at = 0;
        // From here on "at" is the index of the separator after the last number read, and "next"
        // the count of characters that number took. For "36=0@5,-3+1200" the index 36 leaves at on
        // '=' (2), the cluster moves it to '@' (4), the offsets to ',' (6) and '+' (9), and the
        // advance to the end (14).
        g.index = static_cast<unsigned int>(std::stoul(item, &at));
        std::size_t next = 0;
        g.cluster = std::stoul(item.substr(at + 1), &next);
        at += 1 + next;
        if (item[at] == '@')
        {
            g.xOffset = std::stoi(item.substr(at + 1), &next);
            at += 1 + next;
            g.yOffset = std::stoi(item.substr(at + 1), &next);
            at += 1 + next;
        }
        // Reading starts after the '+', so a negative advance keeps its own sign.
        g.xAdvance = std::stoi(item.substr(at + 1), &next);
        at += 1 + next;
        if (at < item.size() && item[at] == ',')
            g.yAdvance = std::stoi(item.substr(at + 1));
        glyphs.push_back(g);
    }
    return glyphs;
}

// Spells a script tag as its four characters, highest byte first: 0x4C61746E becomes "Latn".
std::string scriptName(std::uint32_t tag)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name += static_cast<char>((tag >> shift) & 0xFF);
    return name;
}

TEST(ShapingTest, RunsAndGlyphsEqualHbShape)
{
    // make-references.sh shapes for the C locale's language, the default of a
    // process that never called setlocale.
    ASSERT_STREQ(hx::priv::TextShaper::getLanguage(), "c");

    // Case name to hb-shape outputs, in the order of the file. The list is later indexed by
    // logical run number, so the file must give the runs of a case in logical order.
    std::map<std::string, std::vector<std::string>> references;
    for (const std::string& line : hxtest::dataLines(hxtest::referenceDir + "shaping.txt"))
    {
        const std::vector<std::string> w = hxtest::words(line);
        ASSERT_EQ(w.size(), 3u) << line;
        references[w[0]].push_back(w[2]);
    }
    std::size_t cases = 0, glyphsCompared = 0;
    for (const std::string& line : hxtest::dataLines(hxtest::caseDir + "shaping-cases.txt"))
    {
        // The fields are the case name, font files, character size, code points in hex, expected
        // logical runs and expected visual order.
        const std::vector<std::string> fields = hxtest::split(line, '|');
        ASSERT_EQ(fields.size(), 6u) << line;
        const std::string& name = fields[0];
        // Each font sits behind a pointer so that its address stays the same while the vector
        // grows. The fallbacks are added by reference, and the runs' font pointers are compared
        // with these addresses below.
        std::vector<std::unique_ptr<hx::Font>> fonts;
        for (const std::string& file : hxtest::words(fields[1]))
        {
            fonts.push_back(std::make_unique<hx::Font>());
            ASSERT_TRUE(fonts.back()->loadFromFile(hxtest::fontDir + file)) << file;
            // Only the first font gets fallbacks, in the order the table lists them; itemize and
            // shape are handed that font alone.
            if (fonts.size() > 1)
                fonts.front()->addFallback(*fonts.back());
        }
        const unsigned int size = static_cast<unsigned int>(std::stoul(fields[2]));
        std::vector<std::uint32_t> text;
        for (const std::string& hex : hxtest::words(fields[3]))
            text.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));

        // The runs as the table says the algorithm splits them.
        std::vector<hx::priv::ShapedRun> logical;
        hx::priv::TextShaper::itemize(*fonts.front(), text.data(), text.size(), logical);
        const std::vector<std::string> expectedRuns = hxtest::split(fields[4], ';');
        ASSERT_EQ(logical.size(), expectedRuns.size()) << name;
        for (std::size_t r = 0; r < logical.size(); ++r)
        {
            const hx::priv::ShapedRun& run = logical[r];
            // Built in the table's own notation, "start+length level script font", so "0+5 1 Arab
            // 0" is five characters from 0 at level 1 in the first font. A font outside the list
            // would show as the list's size and match no valid number.
            const std::string actual =
                std::to_string(run.start) + "+" + std::to_string(run.length) + " " +
                std::to_string(run.level) + " " + scriptName(run.script) + " " +
                std::to_string(std::find_if(fonts.begin(), fonts.end(),
                                            [&](const auto& f) { return f.get() == run.font; }) -
                               fonts.begin());
            EXPECT_EQ(actual, expectedRuns[r]) << name << " run " << r;
        }

        // Visual order, and each run's glyphs as hb-shape gave them; its
        // clusters count from the run's start, ours from the line's.
        hx::priv::ShapedLine shaped;
        hx::priv::TextShaper::shape(*fonts.front(), text.data(), text.size(), size, shaped);
        const std::vector<std::string> order = hxtest::words(fields[5]);
        // These counts are asserted because the loop below uses them as bounds for order and the
        // references. Looking up an unknown name creates an empty list, so a case without
        // references stops here as soon as it has a run.
        ASSERT_EQ(shaped.visual.size(), order.size()) << name;
        ASSERT_EQ(shaped.runs.size(), logical.size()) << name;
        ASSERT_EQ(references[name].size(), logical.size()) << name;
        for (std::size_t v = 0; v < shaped.visual.size(); ++v)
        {
            // The table's visual order consists of logical run numbers: "1 0" means that the
            // second logical run is drawn first. shaped.runs stays in logical order, hence r and
            // not v as its index.
            const std::size_t r = std::stoul(order[v]);
            EXPECT_EQ(shaped.visual[v], r) << name << " visual run " << v;
            const hx::priv::ShapedRun& run = shaped.runs[r];
            EXPECT_EQ(run.start, logical[r].start) << name << " run " << r;
            std::vector<ReferenceGlyph> actual;
            for (std::size_t i = run.firstGlyph; i < run.firstGlyph + run.glyphCount; ++i)
            {
                const hx::priv::ShapedGlyph& g = shaped.glyphs[i];
                // A glyph with cluster 8 in a run starting at 6 becomes cluster 2, the number
                // hb-shape gives when it shapes that run alone.
                actual.push_back(
                    {g.glyphIndex, g.cluster - run.start, g.xOffset, g.yOffset, g.xAdvance, g.yAdvance});
            }
            const std::vector<ReferenceGlyph> expected = parseHbShape(references[name][r]);
            EXPECT_EQ(actual, expected) << name << " run " << r << ": hb-shape " << references[name][r];
            glyphsCompared += expected.size();
        }
        ++cases;
    }
    // A case file that cannot be opened yields no lines and would leave the loop with nothing to
    // fail. These totals catch that, and the first must change whenever a case is added to or
    // removed from the table.
    EXPECT_EQ(cases, 7u);
    EXPECT_GT(glyphsCompared, 60u);
}

} // namespace
