/*
 * Checks the bidirectional text code against two data files of the Unicode Character Database and
 * against its own unshortened path. The conformance file supplies expected levels and orders to
 * the first test and, through its text field alone, inputs to the second, which adds random lines.
 * The third builds its expected class table from the derived class file. Per-case mismatches are
 * counted in full but reported only up to a small limit, and a data file that cannot be opened
 * fails the test.
 */
#include <gtest/gtest.h>

#include "graphics/Bidi.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The Unicode Character Database as Debian's unicode-data package installs it
// (under Wine the Unix root is drive Z:).
#if defined(_WIN32)
#define HX_UCD_DIR "Z:/usr/share/unicode/"
#else
// The trailing slash is needed, because file names are joined on as adjacent string literals.
#define HX_UCD_DIR "/usr/share/unicode/"
#endif

namespace bidi = hx::priv::bidi;

namespace
{

// Takes hexadecimal numbers separated by spaces, so "05D0 0061" gives 0x05D0 and 0x61. An empty
// field gives an empty vector, and std::stoul throws on a word that does not start as a number.
std::vector<std::uint32_t> parseCodePoints(const std::string& field)
{
    std::vector<std::uint32_t> result;
    std::istringstream in(field);
    std::string hex;
    while (in >> hex)
        result.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    return result;
}

// Empty fields in the middle are kept, but one after a final separator is not: "a;;b" gives three
// fields, "a;b;" two. An empty line gives none, so callers skip those before indexing.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

} // namespace

// Every case of the Consortium's conformance file: paragraph level, the level
// of every character after the line rules ("x" for removed ones), and the
// visual order.
TEST(BidiTest, ConformsToBidiCharacterTest)
{
    std::ifstream file(HX_UCD_DIR "BidiCharacterTest.txt");
    ASSERT_TRUE(file) << "install Debian's unicode-data package";
    std::string line;
    std::size_t cases = 0, passed = 0, lineNumber = 0;
    std::vector<std::string> failures;
    while (std::getline(file, line))
    {
        // Counted before comments and blank lines are skipped, so that failure messages give the
        // file's own line numbers.
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = split(line, ';');
        ASSERT_EQ(fields.size(), 5u) << "line " << lineNumber;
        const std::vector<std::uint32_t> text = parseCodePoints(fields[0]);
        const int direction = std::stoi(fields[1]);
        const int expectedParagraph = std::stoi(fields[2]);
        std::vector<std::string> expectedLevels;
        std::istringstream levelsIn(fields[3]);
        for (std::string level; levelsIn >> level;)
            expectedLevels.push_back(level);
        std::vector<std::size_t> expectedOrder;
        std::istringstream orderIn(fields[4]);
        for (std::size_t index; orderIn >> index;)
            expectedOrder.push_back(index);

        std::vector<std::uint8_t> levels;
        // The file writes 2 where the paragraph level is to be found from the text, which
        // resolveLevels takes as -1; 0 and 1 pass through unchanged.
        const int paragraph =
            bidi::resolveLevels(text.data(), text.size(), direction == 2 ? -1 : direction, levels);
        // Changes the levels in place, treating the whole text as one line. It must run before the
        // comparison and before visualOrder, since the file's levels and order are those after the
        // line rules.
        bidi::resetWhitespace(text.data(), text.size(), paragraph, levels.data());
        std::vector<std::string> actualLevels;
        for (std::uint8_t level : levels)
            actualLevels.push_back(level == bidi::removedLevel ? "x" : std::to_string(level));
        const std::vector<std::size_t> order = bidi::visualOrder(levels.data(), levels.size());

        ++cases;
        if (paragraph == expectedParagraph && actualLevels == expectedLevels && order == expectedOrder)
            ++passed;
        else if (failures.size() < 10)
            failures.push_back("line " + std::to_string(lineNumber) + ": " + line);
    }
    std::printf("BidiCharacterTest.txt: %zu of %zu cases pass\n", passed, cases);
    // Without a lower bound a truncated file would pass, as zero of zero cases also compares
    // equal.
    EXPECT_GT(cases, 90000u);
    EXPECT_EQ(passed, cases);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

// The shortcuts (a left-to-right line, a paragraph with nothing explicit
// resolved as one sequence, the weak rules in one pass) against every rule
// applied in turn: on every case of the conformance file in each direction,
// and on random lines of the classes that take the shortcuts, long and short.
TEST(BidiTest, ShortcutsResolveAsEveryRuleDoes)
{
    std::vector<std::vector<std::uint32_t>> texts;
    std::ifstream file(HX_UCD_DIR "BidiCharacterTest.txt");
    ASSERT_TRUE(file) << "install Debian's unicode-data package";
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#')
            texts.push_back(parseCodePoints(split(line, ';')[0]));
    ASSERT_GT(texts.size(), 90000u);
    // One character of each class but the explicit ones, brackets and marks among them.
    const std::uint32_t pool[] = {U'a', U'Z',   0x05D0, 0x0627, 0x0645, U'1',   0x0661, U'+',
                                  U'-', U'$',   U'%',   U',',   U'.',   U':',   0x0300, 0x064B,
                                  U' ', U'\t',  0x2029, U'!',   U';',   U'(',   U')',   U'[',
                                  U']', 0x2329, 0x3009, 0x00AD, 0x200B, 0x06F1, 0x0660};
    // A fixed seed, and a remainder instead of a library distribution, give the same lines on
    // every run and with every standard library.
    std::mt19937 random(30);
    for (int i = 0; i < 20000; ++i)
    {
        // Lengths run from 1 to 24, and from 1 to 400 for every tenth line; no line is empty.
        std::vector<std::uint32_t> text(1 + random() % (i % 10 == 0 ? 400 : 24));
        for (std::uint32_t& c : text)
            c = pool[random() % (sizeof(pool) / sizeof(pool[0]))];
        texts.push_back(text);
    }
    std::size_t compared = 0, differing = 0;
    std::vector<std::uint8_t> shortcut, everyRule;
    for (const std::vector<std::uint32_t>& text : texts)
        for (int direction : {-1, 0, 1})
        {
            const int a = bidi::resolveLevels(text.data(), text.size(), direction, shortcut);
            const int b = bidi::resolveLevelsByEveryRule(text.data(), text.size(), direction, everyRule);
            ++compared;
            // The increment stands after the comparison, so it runs only for a mismatch. All
            // mismatches are counted, but only the first five are printed.
            if ((a != b || shortcut != everyRule) && ++differing <= 5)
            {
                std::string codes;
                for (std::uint32_t c : text)
                    codes += std::to_string(c) + " ";
                ADD_FAILURE() << "direction " << direction << ": " << codes;
            }
        }
    EXPECT_EQ(differing, 0u) << "of " << compared;
}

// The generated class table against the database it came from, code point by
// code point, defaults of unassigned ranges included.
TEST(BidiTest, ClassTableMatchesDerivedBidiClass)
{
    std::ifstream file(HX_UCD_DIR "extracted/DerivedBidiClass.txt");
    ASSERT_TRUE(file);
    // Indexed by the value of getClass, so the order here must stay that of the class constants.
    const char* names[] = {"L",  "R",  "AL",  "EN",  "ES",  "ET",  "AN",  "CS",  "NSM", "BN",  "B",  "S",
                           "WS", "ON", "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"};
    // Unlisted code points take the defaults of the "@missing" lines, given
    // with long names, which the explicit lines then override.
    const std::pair<const char*, const char*> longNames[] = {{"Left_To_Right", "L"},
                                                             {"Right_To_Left", "R"},
                                                             {"Arabic_Letter", "AL"},
                                                             {"European_Terminator", "ET"},
                                                             {"Boundary_Neutral", "BN"}};
    // One entry for each code point from 0 to 0x10FFFF, starting as L for those that no line of
    // the file covers.
    std::vector<std::string> expected(0x110000, "L");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    std::size_t explicitLines = 0;
    // Pass 0 applies only the defaults and pass 1 only the explicit lines. In a single pass, a
    // default standing later in the file could overwrite an explicit class.
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& line : lines)
        {
            const bool missing = line.rfind("# @missing: ", 0) == 0;
            if (pass == 0 && !missing)
                continue;
            // The "# @missing: " prefix is 12 characters long, and what follows it has the form of
            // an ordinary line. Ordinary lines are cut at their trailing comment, which leaves a
            // pure comment line empty, without a semicolon, and so skipped below.
            const std::string data = missing ? line.substr(12) : line.substr(0, line.find('#'));
            if ((pass == 1 && missing) || data.find(';') == std::string::npos)
                continue;
            const std::vector<std::string> fields = split(data, ';');
            // Reading the value as a word drops the spaces around it, which would spoil the
            // comparison of names.
            std::istringstream value(fields[1]);
            std::string name;
            value >> name;
            for (const auto& [longName, shortName] : longNames)
                if (name == longName)
                    name = shortName;
            const std::string range = fields[0];
            // "0041..005A" gives 0x41 to 0x5A, both included. Without dots the whole field is
            // parsed, and std::stoul stops at the padding after the number.
            const std::size_t dots = range.find("..");
            const unsigned long first = std::stoul(range.substr(0, dots), nullptr, 16);
            const unsigned long last =
                dots == std::string::npos ? first : std::stoul(range.substr(dots + 2), nullptr, 16);
            for (unsigned long c = first; c <= last; ++c)
                expected[c] = name;
            // Adds 0 in the pass of defaults and 1 in the other, so only explicit lines count
            // towards the minimum below.
            explicitLines += pass;
        }
    EXPECT_GT(explicitLines, 2000u);
    std::size_t wrong = 0;
    for (std::uint32_t c = 0; c < 0x110000; ++c)
    {
        if (expected[c] != names[bidi::getClass(c)] && ++wrong <= 5)
            ADD_FAILURE() << std::hex << "U+" << c << ": " << names[bidi::getClass(c)] << ", expected "
                          << expected[c];
    }
    // The first value past the last code point must still get an answer, and that answer is L.
    EXPECT_EQ(bidi::getClass(0x110000), bidi::L);
    EXPECT_EQ(wrong, 0u);
}
