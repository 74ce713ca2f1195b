#include <gtest/gtest.h>

#include "graphics/GlyphPacker.hpp"

#include <random>
#include <vector>

namespace
{

struct Placed
{
    unsigned int x, y, w, h;
};

bool overlap(const Placed& a, const Placed& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

// Random glyph-like sizes until the page is full, growing it twice: no two
// places overlap, none leaves the page, and growing adds room without moving
// anything handed out.
TEST(GlyphPackerTest, PlacesNeverOverlapAndSurviveGrowth)
{
    hx::priv::GlyphPacker packer(128, 128);
    std::mt19937 random(7);
    std::vector<Placed> placed;
    for (int round = 0; round < 3; ++round)
    {
        std::size_t refused = 0;
        while (refused < 20)
        {
            const unsigned int w = 3 + random() % 20, h = 8 + random() % 14;
            unsigned int x = 0, y = 0;
            if (!packer.insert(w, h, x, y))
            {
                ++refused;
                continue;
            }
            ASSERT_LE(x + w, packer.getWidth());
            ASSERT_LE(y + h, packer.getHeight());
            placed.push_back({x, y, w, h});
        }
        if (round < 2)
            packer.grow(packer.getWidth() * 2, packer.getHeight() * (round == 0 ? 1 : 2));
    }
    ASSERT_GT(placed.size(), 200u);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            ASSERT_FALSE(overlap(placed[i], placed[j])) << i << " and " << j;
    // Rows are reused when tall enough and not much taller: little is lost.
    double used = 0;
    for (const Placed& p : placed)
        used += double(p.w) * p.h;
    EXPECT_GT(used / (double(packer.getWidth()) * packer.getHeight()), 0.6);
}

TEST(GlyphPackerTest, RowsTakeOnlyRectanglesThatFitThem)
{
    hx::priv::GlyphPacker packer(64, 64);
    unsigned int x = 0, y = 0;
    ASSERT_TRUE(packer.insert(10, 20, x, y));
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    // Same row: as tall or a little shorter.
    ASSERT_TRUE(packer.insert(10, 17, x, y));
    EXPECT_EQ(y, 0u);
    EXPECT_EQ(x, 10u);
    // Much shorter, or taller: a new row.
    ASSERT_TRUE(packer.insert(10, 8, x, y));
    EXPECT_EQ(y, 20u);
    ASSERT_TRUE(packer.insert(10, 21, x, y));
    EXPECT_EQ(y, 28u);
    // Wider than the page, or taller than what is left: refused.
    EXPECT_FALSE(packer.insert(65, 4, x, y));
    EXPECT_FALSE(packer.insert(4, 30, x, y));
    packer.grow(64, 128);
    EXPECT_TRUE(packer.insert(4, 30, x, y));
    EXPECT_EQ(y, 49u);
}
