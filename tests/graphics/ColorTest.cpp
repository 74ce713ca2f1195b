/*
 * Checks colours as four 8-bit components: the named constants, equality, packing into an integer,
 * and arithmetic that clamps instead of wrapping. The tests do not depend on one another, and most
 * run through a table of cases whose label appears in the failure message. PrintTo lives in the
 * colour's own namespace because GoogleTest finds it there by argument-dependent lookup.
 */
#include <halvex/graphics/Color.hpp>

#include <gtest/gtest.h>

#include <ostream>

namespace hx
{
// Readable failure messages.
void PrintTo(const Color& c, std::ostream* os)
{
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
} // namespace hx

namespace
{

using hx::Color;

TEST(Color, NamedColorsAndDefault)
{
    struct Case
    {
        const char* what;
        const Color& color;
        Color expected;
    };
    const Case cases[] = {
        {"Black", Color::Black, {0, 0, 0, 255}},
        {"White", Color::White, {255, 255, 255, 255}},
        {"Red", Color::Red, {255, 0, 0, 255}},
        {"Green", Color::Green, {0, 255, 0, 255}},
        {"Blue", Color::Blue, {0, 0, 255, 255}},
        {"Yellow", Color::Yellow, {255, 255, 0, 255}},
        {"Magenta", Color::Magenta, {255, 0, 255, 255}},
        {"Cyan", Color::Cyan, {0, 255, 255, 255}},
        {"Transparent", Color::Transparent, {0, 0, 0, 0}},
    };
    // Compared by component, so that this check does not rest on the equality operator.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.color.r, c.expected.r) << c.what;
        EXPECT_EQ(c.color.g, c.expected.g) << c.what;
        EXPECT_EQ(c.color.b, c.expected.b) << c.what;
        EXPECT_EQ(c.color.a, c.expected.a) << c.what;
    }

    const Color none;
    EXPECT_EQ(none, Color::Black) << "opaque black";
    EXPECT_NE(none, Color::Transparent);
    EXPECT_EQ(none.a, 255);
}

TEST(Color, EqualityLooksAtEveryComponent)
{
    const Color base(1, 2, 3, 4);
    // Each entry changes one component to 9, a value base does not contain.
    const Color differing[] = {{9, 2, 3, 4}, {1, 9, 3, 4}, {1, 2, 9, 4}, {1, 2, 3, 9}};
    for (const Color& other : differing)
    {
        EXPECT_FALSE(base == other) << ::testing::PrintToString(other);
        EXPECT_TRUE(base != other) << ::testing::PrintToString(other);
    }
    EXPECT_TRUE(base == Color(1, 2, 3, 4));
    EXPECT_FALSE(base != Color(1, 2, 3, 4));
}

TEST(Color, IntegerRoundTrip)
{
    // Red is the highest byte and alpha the lowest.
    const Color c(0x11223344u);
    EXPECT_EQ(c, Color(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(c.toInteger(), 0x11223344u);
    const unsigned int values[] = {0u, 0xFFFFFFFFu, 0x000000FFu, 0xFF000000u, 0x80FF017Fu};
    for (unsigned int v : values)
        EXPECT_EQ(Color(v).toInteger(), v) << std::hex << v;
    EXPECT_EQ(Color::Red.toInteger(), 0xFF0000FFu);
}

TEST(Color, SaturatingArithmetic)
{
    struct Case
    {
        const char* what;
        Color result;
        Color expected;
    };
    // Products are divided by 255 and rounded down: 128 * 128 / 255 gives 64, and 1 * 254 / 255
    // gives 0. Dividing by 256 would break the neutral case, turning 17 into 16.
    const Case cases[] = {
        {"sum clamps at 255", Color(200, 100, 50, 255) + Color(100, 200, 250, 10), {255, 255, 255, 255}},
        {"sum below the limit", Color(1, 2, 3, 4) + Color(10, 20, 30, 40), {11, 22, 33, 44}},
        {"sum reaching exactly 255", Color(128, 0, 0, 0) + Color(127, 0, 0, 0), {255, 0, 0, 0}},
        {"difference clamps at 0", Color(10, 20, 30, 40) - Color(20, 10, 40, 50), {0, 10, 0, 0}},
        {"modulation rounds down", Color(128, 255, 1, 0) * Color(128, 255, 254, 255), {64, 255, 0, 0}},
        {"255 is neutral", Color(17, 99, 200, 3) * Color::White, {17, 99, 200, 3}},
        {"0 absorbs", Color(17, 99, 200, 3) * Color::Transparent, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Color, CompoundOperatorsStoreIntoTheLeftOperand)
{
    Color c(200, 100, 50, 255);
    // The addresses show that the operator returns the left operand itself, not a copy. Each step
    // continues from the previous result, so their order matters.
    EXPECT_EQ(&(c += Color(100, 0, 0, 0)), &c);
    EXPECT_EQ(c, Color(255, 100, 50, 255));
    EXPECT_EQ(&(c -= Color(0, 150, 10, 5)), &c);
    EXPECT_EQ(c, Color(255, 0, 40, 250));
    // Blue becomes 40 * 128 / 255 = 20, rounded down.
    EXPECT_EQ(&(c *= Color(128, 255, 128, 255)), &c);
    EXPECT_EQ(c, Color(128, 0, 20, 250));
}

} // namespace
