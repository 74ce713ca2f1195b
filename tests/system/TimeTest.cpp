/*
 * Checks hx::Time as a signed count of microseconds: its construction from seconds, milliseconds
 * and microseconds, its arithmetic and its comparisons. Most results are worked out first, then
 * collected in a table and compared through asMicroseconds(), so rounding shows up as a different
 * whole number.
 */
#include <halvex/system/Time.hpp>

#include <gtest/gtest.h>

#include <climits>

namespace
{

struct TimeCase
{
    const char* what;
    hx::Time result;
    long long expected;
};

TEST(Time, ArithmeticAndTruncation)
{
    using namespace hx;
    // The suffixes matter in this test: LL selects the integer operators, f the floating-point
    // ones.
    Time compound = microseconds(10);
    compound += microseconds(5); // 15
    compound -= microseconds(3); // 12
    compound *= 2LL;             // 24
    compound /= 3LL;             // 8
    compound %= microseconds(5); // 3
    Time floatCompound = milliseconds(10);
    floatCompound *= 0.5f; // 5000
    floatCompound /= 2.f;  // 2500

    // Fractions are cut toward zero, so 1.5 microseconds become 1 and -1.5 become -1, and a
    // remainder takes the sign of its left operand. INT_MAX milliseconds would overflow if
    // multiplied by 1000 in 32 bits. In the float rows, 16777217 is 2^24 + 1, which a float cannot
    // hold. 1000001 would fit exactly, so its expected loss pins down that the product is not
    // taken from the raw count.
    const TimeCase cases[] = {
        {"default", Time(), 0},
        {"Zero", Time::Zero, 0},
        {"seconds(0.1)", seconds(0.1f), 100000},
        {"seconds(1.5e-6) truncates", seconds(0.0000015f), 1},
        {"seconds(-1.5e-6) truncates toward zero", seconds(-0.0000015f), -1},
        {"milliseconds(-1)", milliseconds(-1), -1000},
        {"milliseconds(INT_MAX) widens first", milliseconds(INT_MAX), 2147483647000LL},
        {"microseconds", microseconds(-1500), -1500},
        {"negation", -microseconds(42), -42},
        {"sum", microseconds(40) + microseconds(2), 42},
        {"difference", microseconds(40) - microseconds(42), -2},
        {"-7 % 3", microseconds(-7) % microseconds(3), -1},
        {"7 % -3", microseconds(7) % microseconds(-3), 1},
        {"ms(10) * 0.5f", milliseconds(10) * 0.5f, 5000},
        {"0.5f * ms(10)", 0.5f * milliseconds(10), 5000},
        {"ms(10) / 4.f", milliseconds(10) / 4.f, 2500},
        {"7 / 2", microseconds(7) / 2LL, 3},
        {"-7 / 2", microseconds(-7) / 2LL, -3},
        {"7 * 3", microseconds(7) * 3LL, 21},
        {"3 * 7", 3LL * microseconds(7), 21},
        {"float product loses the microsecond", microseconds(1000001) * 1.0f, 1000000},
        {"float product rounds to 24 bits", microseconds(16777217) * 1.0f, 16777216},
        {"float product of an exact float", microseconds(3600000000LL) * 1.0f, 3600000000LL},
        {"compound integer chain", compound, 3},
        {"compound float chain", floatCompound, 2500},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(c.result.asMicroseconds(), c.expected) << c.what;

    // Division cuts toward zero here as well; rounding down would give -2.
    EXPECT_EQ(microseconds(-1500).asMilliseconds(), -1);
    EXPECT_EQ(microseconds(2999).asMilliseconds(), 2);
    EXPECT_FLOAT_EQ(microseconds(250000).asSeconds(), 0.25f);
    EXPECT_FLOAT_EQ(seconds(1.5f) / seconds(0.5f), 3.0f);
}

TEST(Time, Comparisons)
{
    using namespace hx;
    // Values of opposite sign are used because an unsigned comparison would order them the other
    // way round.
    const Time a = microseconds(-1);
    const Time b = microseconds(1);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(milliseconds(1) == microseconds(1000));
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(b <= a);
    EXPECT_FALSE(a >= b);
}

} // namespace
