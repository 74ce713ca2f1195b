/*
 * Checks the point and overlap rules of the integer and float rectangles, mostly from tables of
 * cases. Each table keeps one rectangle fixed and puts every row through two equivalent calls, so
 * an overload or an operand order that disagrees fails with the row named in the message.
 */
#include <halvex/graphics/Rect.hpp>

#include <gtest/gtest.h>

namespace
{

using hx::FloatRect;
using hx::IntRect;

TEST(Rect, ContainsCountsTheLeftAndTopEdgesOnly)
{
    const IntRect r(10, 20, 30, 40);
    const struct
    {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 20, true}, {39, 59, true},  {25, 40, true},  {40, 30, false},   {30, 60, false},
        {9, 30, false}, {20, 19, false}, {40, 60, false}, {-10, -20, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(r.contains(hx::Vector2i(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }

    // Negative sizes span to the left and up; a size of 0 holds nothing.
    EXPECT_TRUE(IntRect(10, 10, -5, -5).contains(5, 5));
    // With a negative size the origin is the far edge: the span runs from 10 - 5 = 5 up to, but
    // not including, 10 on both axes.
    EXPECT_FALSE(IntRect(10, 10, -5, -5).contains(10, 10));
    EXPECT_FALSE(IntRect(10, 10, 0, 5).contains(10, 12));
    EXPECT_TRUE(FloatRect(0.f, 0.f, 1.f, 1.f).contains(0.999f, 0.f));
    EXPECT_FALSE(FloatRect(0.f, 0.f, 1.f, 1.f).contains(1.f, 0.5f));
}

TEST(Rect, IntersectsNeedsSharedArea)
{
    // Spans 0 to 10 on both axes. The row {12, 12, -4, -4} covers 8 to 12, so the two share 8 to
    // 10, while {0, 0, -4, -4} ends at 0 and only meets the corner.
    const IntRect r(0, 0, 10, 10);
    const struct
    {
        const char* what;
        IntRect other;
        bool shares;
    } cases[] = {
        {"overlapping corner", {5, 5, 10, 10}, true},
        {"inside", {2, 2, 3, 3}, true},
        {"around", {-5, -5, 30, 30}, true},
        {"touching on the right", {10, 0, 5, 5}, false},
        {"touching below", {0, 10, 5, 5}, false},
        {"apart", {20, 20, 5, 5}, false},
        {"of width 0 inside", {5, 5, 0, 3}, false},
        {"negative size over it", {12, 12, -4, -4}, true},
        {"negative size touching", {0, 0, -4, -4}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(r.intersects(c.other), c.shares) << c.what;
        EXPECT_EQ(c.other.intersects(r), c.shares) << c.what << ", the other way";
    }
}

} // namespace
