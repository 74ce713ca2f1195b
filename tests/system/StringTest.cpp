/*
 * Checks how hx::String converts between code points and UTF-8, UTF-16 and wide text, and then how
 * it searches, edits and orders text. Most tests walk a table of inputs and expected results, and
 * the failure message names the case. The directions differ on bad data: the encoders drop
 * whatever is not a Unicode scalar value, the UTF-8 and UTF-16 decoders put U+FFFD in its place,
 * and wide text keeps lone surrogates as they are. The table-driven decoding tests place their
 * input in a GuardedBuffer, so that a read past the end shows.
 */
#include "StringTestSupport.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace stringtest;

TEST(String, Utf8EncodingTable)
{
    // The values sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800,
    // 0xFFFF and 0x10000. For 0x20AC the bits split into 0010, 000010 and 101100, which gives E2
    // 82 AC. An empty expectation means the string holds the code point but the encoder writes
    // nothing for it.
    const Utf8Case cases[] = {
        {0x41, {0x41}},
        {0x00, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0xE9, {0xC3, 0xA9}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0x20AC, {0xE2, 0x82, 0xAC}},
        {0xD7FF, {0xED, 0x9F, 0xBF}},
        {0xE000, {0xEE, 0x80, 0x80}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0xD800, {}},
        {0xDC00, {}},
        {0xDFFF, {}},
        {0x110000, {}},
        {0xFFFFFFFF, {}},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(hx::String(c.codePoint).toUtf8(), c.expected) << std::hex << c.codePoint;

    // Dropped code points leave their neighbours intact.
    EXPECT_EQ(fromCodePoints({0x41, 0xD800, 0xE9, 0x110000, 0x42}).toUtf8(), Bytes({0x41, 0xC3, 0xA9, 0x42}));
}

struct Utf16Case
{
    unsigned int codePoint;
    Units16 expected;
};

TEST(String, Utf16AndWideEncodingTables)
{
    // Above 0xFFFF, 0x10000 is subtracted and the rest split into two halves of ten bits: 0x1F600
    // leaves 0xF600, whose halves 0x3D and 0x200 give D83D and DE00.
    const Utf16Case utf16[] = {
        {0x41, {0x41}},
        {0xFFFF, {0xFFFF}},
        {0x10000, {0xD800, 0xDC00}},
        {0x1F600, {0xD83D, 0xDE00}},
        {0x10FFFF, {0xDBFF, 0xDFFF}},
        {0xD800, {}},
        {0xDFFF, {}},
        {0x110000, {}},
    };
    for (const Utf16Case& c : utf16)
        EXPECT_EQ(hx::String(c.codePoint).toUtf16(), c.expected) << std::hex << c.codePoint;

    // The compiler's own encoding of a wide literal is the platform's wide text:
    // a surrogate pair where wchar_t is 16 bits, one unit where it is 32.
    struct WideCase
    {
        unsigned int codePoint;
        std::wstring expected;
    };
    const WideCase wide[] = {
        {0x41, L"A"},
        {0xE9, L"\u00E9"},
        {0xFFFF, L"\uFFFF"},
        {0x10000, L"\U00010000"},
        {0x1F600, L"\U0001F600"},
        {0x20000, L"\U00020000"},
        {0x10FFFF, L"\U0010FFFF"},
        {0xD800, L""},
        {0xDC00, L""},
        {0x110000, L""},
    };
    for (const WideCase& c : wide)
    {
        EXPECT_EQ(hx::String(c.codePoint).toWideString(), c.expected) << std::hex << c.codePoint;
        // A dropped code point leaves no text to read back, so only the others are tried in the
        // other direction, through both the string and the pointer constructor.
        if (!c.expected.empty())
        {
            EXPECT_EQ(hx::String(c.expected), hx::String(c.codePoint)) << std::hex << c.codePoint;
            EXPECT_EQ(hx::String(c.expected.c_str()), hx::String(c.codePoint)) << std::hex << c.codePoint;
        }
    }
    // The assignment converts implicitly, and this way must drop the surrogate just as
    // toWideString does.
    const std::wstring viaOperator = fromCodePoints({0x48, 0x1F600, 0xD800, 0x49});
    EXPECT_EQ(viaOperator, L"H\U0001F600I");
}

// Unlike fromUtf16, which replaces them, the wide constructors keep unpaired surrogates. A pair in
// the wrong order counts as two lone ones.
TEST(String, WideTextKeepsLoneSurrogatesAsCodePoints)
{
    struct LoneCase
    {
        const char* name;
        std::vector<wchar_t> units;
        Units32 expected;
    };
    const LoneCase cases[] = {
        {"low first", {0xDE00, 0xD83D}, {0xDE00, 0xD83D}},
        {"high then bmp", {0xD83D, 0x41}, {0xD83D, 0x41}},
        {"high at end", {0x41, 0xD83D}, {0x41, 0xD83D}},
        {"lone low", {0x41, 0xDC00, 0x42}, {0x41, 0xDC00, 0x42}},
    };
    for (const LoneCase& c : cases)
    {
        const std::wstring text(c.units.begin(), c.units.end());
        EXPECT_EQ(hx::String(text).toUtf32(), c.expected) << c.name;
        EXPECT_EQ(hx::String(text.c_str()).toUtf32(), c.expected) << c.name;
    }
    // The encoder never forms a pair out of surrogate code points.
    EXPECT_TRUE(fromCodePoints({0xD83D, 0xDE00}).toWideString().empty());

    // 16-bit wchar_t must be zero-extended, not sign-extended.
    EXPECT_EQ(hx::String(static_cast<wchar_t>(0xFFFF))[0], 0xFFFFu);
    EXPECT_EQ(hx::String(L"\xFFFE")[0], 0xFFFEu);
}

TEST(String, EveryScalarValueRoundTripsThroughWideText)
{
    Units32 all;
    for (unsigned int c = 0; c <= 0x10FFFF; ++c)
    {
        // The encoder would drop surrogates, and the text read back would then be shorter than the
        // original. That leaves 0x110000 - 0x800 = 1,112,064 values.
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(c);
    }
    const hx::String text(all);
    const std::wstring wide = text.toWideString();
    EXPECT_EQ(hx::String(wide), text);
    // Zero ends the text for the pointer form: start past U+0000.
    EXPECT_EQ(hx::String(wide.c_str() + 1), text.substring(1));
}

TEST(String, ConstructorsTreatNullAsEmptyAndKeepEmbeddedZeros)
{
    EXPECT_TRUE(hx::String(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_TRUE(hx::String("").isEmpty());
    EXPECT_TRUE(hx::String(static_cast<const wchar_t*>(nullptr)).isEmpty());
    EXPECT_TRUE(hx::String(static_cast<const unsigned int*>(nullptr)).isEmpty());
    EXPECT_TRUE(hx::String().isEmpty());

    // The pointer form stops at the zero and does not check values: a surrogate and a number above
    // 0x10FFFF are stored as they are, and only the encoders leave them out.
    const unsigned int utf32[] = {0x1F600, 0xD800, 0x110000, 0};
    EXPECT_EQ(hx::String(utf32).toUtf32(), Units32({0x1F600, 0xD800, 0x110000}));

    // The explicit length puts the zero into the std::string; built from the bare literal it would
    // end after 'a'.
    const hx::String embedded(std::string("a\0b", 3));
    EXPECT_EQ(embedded, fromCodePoints({'a', 0, 'b'}));
    EXPECT_EQ(embedded.getSize(), 3u);
    // One element past the size there is a zero, so the data can be passed on as terminated text.
    EXPECT_EQ(embedded.getData()[3], 0u);

    hx::String original("abc");
    hx::String copy = original;
    // Writing to the copy must not show in the original.
    copy[0] = 'x';
    EXPECT_EQ(original, hx::String("abc"));
    EXPECT_EQ(copy, hx::String("xbc"));
}

struct DecodeCase
{
    const char* what;
    Bytes input;
    Units32 expected;
};

TEST(String, Utf8DecodingIsStrictAndStaysInBounds)
{
    // The replacement character, named briefly to keep the table readable.
    const unsigned int R = 0xFFFD;
    // A well-formed start that is cut short becomes one R as a whole, and the byte that cut it is
    // decoded afresh: E2 82 'A' gives R, 'A'. Where the second byte is already out of range for
    // its lead, the lead alone becomes R and decoding resumes at the next byte: after ED, A0 would
    // make a surrogate, so ED A0 80 gives three.
    const DecodeCase cases[] = {
        {"empty", {}, {}},
        {"ascii", {'a', 'b'}, {'a', 'b'}},
        {"all lengths",
         {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80},
         {0x41, 0xE9, 0x20AC, 0x1F600}},
        {"limits", {0xF4, 0x8F, 0xBF, 0xBF, 0xEF, 0xBF, 0xBF, 0xED, 0x9F, 0xBF}, {0x10FFFF, 0xFFFF, 0xD7FF}},
        {"stray continuation", {0x80, 'a'}, {R, 'a'}},
        {"overlong two bytes", {0xC0, 0x80}, {R, R}},
        {"overlong C1", {0xC1, 0xBF}, {R, R}},
        {"overlong three bytes", {0xE0, 0x80, 0x80}, {R, R, R}},
        {"overlong four bytes", {0xF0, 0x8F, 0xBF, 0xBF}, {R, R, R, R}},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, {R, R, R}},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, {R, R, R, R}},
        {"F5 lead", {0xF5, 0x80}, {R, R}},
        {"FF byte", {0xFF}, {R}},
        {"only continuation bytes", {0x80, 0xBF, 0x80}, {R, R, R}},
        {"ascii run after stray bytes",
         {0x80, 0x80, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'},
         {R, R, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}},
        {"cut by an ascii byte", {0xE2, 0x82, 'A'}, {R, 'A'}},
        {"cut by a new lead", {0xF0, 0x9F, 0xC3, 0xA9}, {R, 0xE9}},
        {"truncated two bytes at end", {'x', 0xC3}, {'x', R}},
        {"truncated three bytes at end", {0xE2, 0x82}, {R}},
        {"truncated four bytes at end", {0xF0, 0x9F, 0x98}, {R}},
        {"non-ascii after an ascii run",
         {'0', '1', '2', '3', '4', '5', '6', '7', '8', 0xC3, 0xA9, '9'},
         {'0', '1', '2', '3', '4', '5', '6', '7', '8', 0xE9, '9'}},
    };
    GuardedBuffer guard;
    ASSERT_TRUE(guard.valid());
    for (const DecodeCase& c : cases)
    {
        // The end pointer comes from the input's size, as the bytes have no terminator that could
        // stop the decoder.
        const unsigned char* begin = guard.place(c.input);
        const hx::String decoded = hx::String::fromUtf8(begin, begin + c.input.size());
        EXPECT_EQ(decoded.toUtf32(), c.expected) << c.what;
    }

    // Every length below the 8-byte fast path's width, ending at the guard.
    const Bytes ascii = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q'};
    // Up to 17 bytes, so that the lengths cover none, one and two full blocks of eight, with and
    // without a remainder.
    for (std::size_t length = 1; length <= ascii.size(); ++length)
    {
        const Bytes input = ascii.substr(0, length);
        const unsigned char* begin = guard.place(input);
        EXPECT_EQ(hx::String::fromUtf8(begin, begin + length).toUtf32(), Units32(input.begin(), input.end()));
    }

    // The end pointer leaves out the literal's terminator, which would otherwise be decoded as a
    // fifth byte.
    const char text[] = "\xE2\x82\xAC!";
    EXPECT_EQ(hx::String::fromUtf8(text, text + 4), fromCodePoints({0x20AC, '!'}));
    EXPECT_TRUE(hx::String::fromUtf8(static_cast<const char*>(nullptr), nullptr).isEmpty());
}

// The one-argument forms for titles and narrow file names: the same strict
// decoder, ending at the terminator or at the view's end.
TEST(String, Utf8InOneArgument)
{
    const Units32 greeting = {'G', 'r',    0xFC,   0xDF,   'e', ' ',    0x2013,
                              ' ', 0x65E5, 0x672C, 0x8A9E, ' ', 0x1F600};
    // The literal is split before the 'e', which a hex escape would otherwise take as a further
    // digit of \x9F.
    const char* utf8 = "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80";
    EXPECT_EQ(hx::String::fromUtf8(utf8).toUtf32(), greeting);
    EXPECT_EQ(hx::String::fromUtf8(std::string_view(utf8)).toUtf32(), greeting);
    EXPECT_EQ(hx::String::fromUtf8(std::string(utf8)).toUtf32(), greeting)
        << "a std::string converts to a view";
    // The narrow constructor reads the same bytes one by one, as ANSI.
    EXPECT_NE(hx::String(utf8).toUtf32(), greeting);

    EXPECT_TRUE(hx::String::fromUtf8(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_TRUE(hx::String::fromUtf8("").isEmpty());
    // The pointer form ends at the first zero, while a view with a length keeps it.
    EXPECT_EQ(hx::String::fromUtf8("a\0b").toUtf32(), Units32({'a'}));
    EXPECT_EQ(hx::String::fromUtf8(std::string_view("a\0b", 3)).toUtf32(), Units32({'a', 0, 'b'}));
    EXPECT_EQ(hx::String::fromUtf8("x\xC3").toUtf32(), Units32({'x', 0xFFFD})) << "cut short at the end";
    // The third byte of the sequence is in memory but outside the view; a decoder that read on
    // would return 0x20AC.
    EXPECT_EQ(hx::String::fromUtf8(std::string_view("\xE2\x82\xAC", 2)).toUtf32(), Units32({0xFFFD}))
        << "nothing read past the view";
}

struct Decode16Case
{
    const char* what;
    Units16 input;
    Units32 expected;
};

TEST(String, Utf16DecodingCombinesPairsAndReplacesLoneSurrogates)
{
    const unsigned int R = 0xFFFD;
    // The pairs include the lowest and the highest, 0x10000 and 0x10FFFF. A high surrogate
    // followed by another is replaced alone, and the second may still start a pair: D83D D83D DE00
    // gives R, 0x1F600.
    const Decode16Case cases[] = {
        {"bmp", {0x41, 0xFFFF}, {0x41, 0xFFFF}},
        {"pairs", {0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0xD83D, 0xDE00}, {0x10000, 0x10FFFF, 0x1F600}},
        {"lone low", {0xDC00, 0x41}, {R, 0x41}},
        {"high then bmp", {0xD83D, 0x41}, {R, 0x41}},
        {"high then high then low", {0xD83D, 0xD83D, 0xDE00}, {R, 0x1F600}},
        {"high at end", {0x41, 0xD83D}, {0x41, R}},
    };
    GuardedBuffer guard;
    ASSERT_TRUE(guard.valid());
    for (const Decode16Case& c : cases)
    {
        const unsigned short* begin = guard.place(c.input);
        EXPECT_EQ(hx::String::fromUtf16(begin, begin + c.input.size()).toUtf32(), c.expected) << c.what;
    }
}

TEST(String, FindAndReplace)
{
    const hx::String ab("ab");
    // An empty text is found wherever the search starts, the end of the string included, but not
    // beyond it.
    EXPECT_EQ(ab.find(hx::String(), 2), 2u);
    EXPECT_EQ(ab.find(hx::String(), 3), hx::String::InvalidPos);
    EXPECT_EQ(ab.find(hx::String("abc")), hx::String::InvalidPos);
    EXPECT_EQ(hx::String("xabab").find(ab), 1u);
    EXPECT_EQ(hx::String("xabab").find(ab, 2), 3u);
    EXPECT_EQ(hx::String("xabab").find(ab, 4), hx::String::InvalidPos);
    // A start past the end is not an error here, unlike in the editing methods: the search just
    // finds nothing.
    EXPECT_EQ(hx::String("xabab").find(ab, 100), hx::String::InvalidPos);
    EXPECT_EQ(hx::String::InvalidPos, 0xFFFFFFFFFFFFFFFFull);

    struct ReplaceCase
    {
        const char* text;
        const char* searchFor;
        const char* replaceWith;
        const char* expected;
    };
    // Matches are taken from the left without overlap: "aaa" with "aa" for "b" gives "ba". The
    // search goes on behind the inserted text, so replacing "a" by "aa" ends instead of matching
    // its own output. An empty search text changes nothing.
    const ReplaceCase cases[] = {
        {"abab", "ab", "x", "xx"}, {"aa", "a", "aa", "aaaa"},  {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},   {"", "", "x", ""},          {"abc", "abcd", "x", "abc"},
        {"a.b.c", ".", "", "abc"}, {"xyz", "y", "yy", "xyyz"}, {"ab", "b", "ab", "aab"},
    };
    for (const ReplaceCase& c : cases)
    {
        hx::String text(c.text);
        text.replace(hx::String(c.searchFor), hx::String(c.replaceWith));
        EXPECT_EQ(text, hx::String(c.expected)) << c.text << " / " << c.searchFor << " / " << c.replaceWith;
    }

    hx::String ranged("abcdef");
    ranged.replace(1, 2, hx::String("XYZ"));
    EXPECT_EQ(ranged, hx::String("aXYZdef"));
    // A count that runs past the end is cut there: from position 5 of "aXYZdef" only "ef" is
    // replaced.
    ranged.replace(5, hx::String::InvalidPos, hx::String("!"));
    EXPECT_EQ(ranged, hx::String("aXYZd!"));
}

TEST(String, EditingAndOutOfRangePositions)
{
    const hx::String abc("abc");
    EXPECT_EQ(abc.substring(1, hx::String::InvalidPos), hx::String("bc"));
    EXPECT_EQ(abc.substring(1), hx::String("bc"));
    // The position just past the last character is valid and gives an empty string; one further
    // throws, as checked below.
    EXPECT_EQ(abc.substring(3), hx::String());
    EXPECT_EQ(abc.substring(0, 2), hx::String("ab"));

    hx::String erased = abc;
    erased.erase(1, 100);
    EXPECT_EQ(erased, hx::String("a"));
    // Erasing at the very end is allowed and removes nothing.
    erased.erase(1, 5);
    EXPECT_EQ(erased, hx::String("a"));

    hx::String inserted = abc;
    inserted.insert(3, hx::String("d"));
    EXPECT_EQ(inserted, hx::String("abcd"));
    inserted.insert(0, hx::String("_"));
    EXPECT_EQ(inserted, hx::String("_abcd"));

    hx::String unchanged = abc;
    // Position 4 lies past the end of three characters, so each method must throw, and the
    // comparison after them shows that none changed the text first.
    EXPECT_THROW(unchanged.insert(4, hx::String("d")), std::out_of_range);
    EXPECT_THROW(unchanged.erase(4, 1), std::out_of_range);
    EXPECT_THROW(unchanged.replace(4, 1, hx::String("d")), std::out_of_range);
    EXPECT_THROW((void)unchanged.substring(4, 1), std::out_of_range);
    EXPECT_EQ(unchanged, abc);

    hx::String joined = abc + hx::String(0x1F600u);
    joined += hx::String(L"!");
    EXPECT_EQ(joined, fromCodePoints({'a', 'b', 'c', 0x1F600, '!'}));
    // Iteration goes by code point, so U+1F600 counts once, though UTF-16 needs two units for it.
    EXPECT_EQ(joined.end() - joined.begin(), 5);
    for (unsigned int& c : joined)
        c = 'z';
    EXPECT_EQ(joined, hx::String("zzzzz"));
    joined.clear();
    EXPECT_TRUE(joined.isEmpty());
    // The terminator is there even when the text is empty.
    EXPECT_EQ(joined.getData()[0], 0u);
}

TEST(String, OrderingIsByUnsignedCodePoints)
{
    struct OrderCase
    {
        hx::String smaller;
        hx::String larger;
    };
    // The last two pairs catch wrong comparisons: by UTF-16 units, 0x10000 would begin with D800
    // and sort before 0xFFFF, and as signed numbers 0x80000000 would be negative. A text that is
    // the start of another sorts first.
    const OrderCase cases[] = {
        {hx::String("ab"), hx::String("abc")},       {hx::String("abc"), hx::String("abd")},
        {hx::String("abc"), hx::String("b")},        {hx::String(), hx::String("a")},
        {hx::String(0xFFFFu), hx::String(0x10000u)}, {hx::String(0x7FFFFFFFu), hx::String(0x80000000u)},
    };
    for (const OrderCase& c : cases)
    {
        // Each of the six operators is checked, so that none can disagree with the others on the
        // same pair.
        EXPECT_TRUE(c.smaller < c.larger);
        EXPECT_TRUE(c.larger > c.smaller);
        EXPECT_TRUE(c.smaller <= c.larger);
        EXPECT_TRUE(c.larger >= c.smaller);
        EXPECT_TRUE(c.smaller != c.larger);
        EXPECT_FALSE(c.larger < c.smaller);
        EXPECT_FALSE(c.smaller >= c.larger);
        EXPECT_FALSE(c.smaller == c.larger);
    }
    EXPECT_TRUE(hx::String("abc") == hx::String(L"abc"));
    EXPECT_TRUE(hx::String("abc") <= hx::String("abc"));
    EXPECT_TRUE(hx::String("abc") >= hx::String("abc"));
}

} // namespace
