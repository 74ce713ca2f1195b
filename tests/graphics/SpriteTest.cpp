// The sprite's rectangle, bounds and colour; the GL suite reads the quad it
// hands to the render target back from the target's vertex cache, where the
// array pointers aim after a small draw.
#include "DrawCheck.hpp"
#include "GLFixture.hpp"
#include "GeometryCheck.hpp"

#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/window/Context.hpp>

#include <gtest/gtest.h>

#include <array>

namespace
{

::testing::AssertionResult boundsNear(const hx::FloatRect& actual, const hx::FloatRect& expected)
{
    // The tolerance is absolute, since a quarter turn computed in float leaves small residues
    // where the table has whole numbers. A NaN in a field fails as well, because its comparison is
    // false.
    const float tolerance = 1e-3f;
    if (std::fabs(actual.left - expected.left) <= tolerance &&
        std::fabs(actual.top - expected.top) <= tolerance &&
        std::fabs(actual.width - expected.width) <= tolerance &&
        std::fabs(actual.height - expected.height) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", " << actual.width
                                         << ", " << actual.height << ")";
}

TEST(Sprite, DefaultHasNothingToShow)
{
    const hx::Sprite sprite;
    EXPECT_EQ(sprite.getTexture(), nullptr);
    EXPECT_EQ(sprite.getTextureRect(), hx::IntRect(0, 0, 0, 0));
    EXPECT_EQ(sprite.getLocalBounds(), hx::FloatRect(0, 0, 0, 0));
    EXPECT_EQ(sprite.getColor(), hx::Color::White);
}

TEST(Sprite, BoundsFollowTheRectangleAndTheTransform)
{
    // `local` depends on the size of the rectangle alone, while `global` is the same box after
    // origin, scale, rotation and position, so each row states both.
    struct Case
    {
        const char* name;
        hx::IntRect rect;
        hx::Vector2f position, scale, origin;
        float rotation;
        hx::FloatRect local, global;
    };
    // The last row by hand: the corner (0, 0) less the origin is (-16, -8), scaled (-32, -16),
    // turned a quarter (16, -32) and placed at (26, -12). The opposite corner (32, 16) ends at
    // (-6, 52). The box therefore starts at (-6, -12) and measures 32 by 64, with width and height
    // exchanged.
    const Case cases[] = {
        {"plain", {0, 0, 32, 16}, {0, 0}, {1, 1}, {0, 0}, 0, {0, 0, 32, 16}, {0, 0, 32, 16}},
        {"mirrored sizes count as positive",
         {10, 20, -30, -40},
         {0, 0},
         {1, 1},
         {0, 0},
         0,
         {0, 0, 30, 40},
         {0, 0, 30, 40}},
        {"placed and scaled", {0, 0, 32, 16}, {10, 20}, {2, 2}, {0, 0}, 0, {0, 0, 32, 16}, {10, 20, 64, 32}},
        // Turned a quarter about its centre: still centred on its position.
        {"turned about the origin",
         {0, 0, 32, 16},
         {10, 20},
         {2, 2},
         {16, 8},
         90,
         {0, 0, 32, 16},
         {-6, -12, 32, 64}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new sprite for each row keeps the transform of one case out of the next.
        hx::Sprite sprite;
        sprite.setTextureRect(c.rect);
        sprite.setPosition(c.position);
        sprite.setScale(c.scale);
        sprite.setOrigin(c.origin);
        sprite.setRotation(c.rotation);
        EXPECT_EQ(sprite.getTextureRect(), c.rect);
        EXPECT_TRUE(boundsNear(sprite.getLocalBounds(), c.local));
        EXPECT_TRUE(boundsNear(sprite.getGlobalBounds(), c.global));
    }
}

// Fixture for the cases that need a real render target. It owns a window and two textures of
// different sizes, so that a rectangle taken from the wrong texture shows, and ends each test by
// looking for a pending OpenGL error.
class SpriteGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open window and on both textures having storage.
        ASSERT_TRUE(window.isOpen());
        ASSERT_TRUE(small.create(64, 32));
        ASSERT_TRUE(large.create(128, 128));
        // Each draw hands its own four vertices to OpenGL at once.
        window.setBatching(false);
    }

    void TearDown() override
    {
        // glGetError reports on the current context, and a test may have made another one current,
        // so the window is activated before the check.
        ASSERT_TRUE(window.setActive(true));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The four vertices the sprite handed to the target, untransformed since
    // the sprite itself is not moved.
    std::array<hx::Vertex, 4> drawnQuad(const hx::Sprite& sprite)
    {
        // The draw has to come right before the read: the array pointer is whatever the last draw
        // left behind. The vertices are copied out by value, so the result does not depend on the
        // cache staying unchanged afterwards.
        window.draw(sprite);
        const auto* cache = static_cast<const hx::Vertex*>(hxtest::arrayPointer(GL_VERTEX_ARRAY_POINTER));
        std::array<hx::Vertex, 4> quad;
        // With no array pointer set there is nothing to read, and the quad keeps its
        // default-constructed vertices for the caller's comparison to judge.
        if (cache)
            for (int i = 0; i < 4; ++i)
                quad[i] = cache[i];
        return quad;
    }

    // Members are destroyed in reverse order, so both textures go before the window does.
    hx::RenderWindow window{hx::VideoMode(200, 200), "sprite", hx::Style::None};
    hx::Texture small;
    hx::Texture large;
};

::testing::AssertionResult quadIs(const std::array<hx::Vertex, 4>& quad,
                                  const std::array<hx::Vector2f, 4>& positions,
                                  const std::array<hx::Vector2f, 4>& texCoords)
{
    // Vertices are compared by index, so their order counts too: top left, bottom left, top right,
    // bottom right. The first mismatch ends the search, and its message carries the index.
    for (int i = 0; i < 4; ++i)
    {
        if (!geometry::pointNear(quad[i].position, positions[i]))
            return ::testing::AssertionFailure()
                   << "position of vertex " << i << ": "
                   << geometry::pointNear(quad[i].position, positions[i]).message();
        if (!geometry::pointNear(quad[i].texCoords, texCoords[i]))
            return ::testing::AssertionFailure()
                   << "texture coordinates of vertex " << i << ": "
                   << geometry::pointNear(quad[i].texCoords, texCoords[i]).message();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SpriteGL, ShowsTheWholeTextureByDefault)
{
    const hx::Sprite sprite(small);
    EXPECT_EQ(sprite.getTexture(), &small);
    EXPECT_EQ(sprite.getTextureRect(), hx::IntRect(0, 0, 64, 32));
    // Texture coordinates are in pixels here, so for an unscaled sprite showing a whole texture
    // one array serves as both positions and coordinates.
    const std::array<hx::Vector2f, 4> corners = {{{0, 0}, {0, 32}, {64, 0}, {64, 32}}};
    EXPECT_TRUE(quadIs(drawnQuad(sprite), corners, corners));
}

TEST_F(SpriteGL, NegativeSizesMirrorTheTextureCoordinates)
{
    hx::Sprite sprite(large);
    // The sign of the width affects the texture coordinates but not the shape: positions still run
    // from 0 to 30, while the coordinates run from 10 down to 10 - 30 = -20. The height is
    // positive, so y goes from 20 to 60 as usual.
    sprite.setTextureRect(hx::IntRect(10, 20, -30, 40));
    EXPECT_EQ(sprite.getLocalBounds(), hx::FloatRect(0, 0, 30, 40));
    EXPECT_TRUE(quadIs(drawnQuad(sprite), {{{0, 0}, {0, 40}, {30, 0}, {30, 40}}},
                       {{{10, 20}, {10, 60}, {-20, 20}, {-20, 60}}}));
}

TEST_F(SpriteGL, AnotherTextureKeepsTheRectangleUnlessAskedToReset)
{
    hx::Sprite sprite(small);
    // The sprite already took 64 by 32 from its first texture. A plain change of texture must keep
    // that, although the new one is larger.
    sprite.setTexture(large);
    EXPECT_EQ(sprite.getTexture(), &large);
    EXPECT_EQ(sprite.getTextureRect(), hx::IntRect(0, 0, 64, 32));

    sprite.setTexture(large, true);
    EXPECT_EQ(sprite.getTextureRect(), hx::IntRect(0, 0, 128, 128));
    const std::array<hx::Vector2f, 4> corners = {{{0, 0}, {0, 128}, {128, 0}, {128, 128}}};
    EXPECT_TRUE(quadIs(drawnQuad(sprite), corners, corners));

    // A rectangle chosen before any texture survives the first one.
    hx::Sprite chosen;
    chosen.setTextureRect(hx::IntRect(4, 4, 8, 8));
    chosen.setTexture(large);
    EXPECT_EQ(chosen.getTextureRect(), hx::IntRect(4, 4, 8, 8));

    const hx::Sprite both(large, hx::IntRect(1, 2, 3, 4));
    EXPECT_EQ(both.getTextureRect(), hx::IntRect(1, 2, 3, 4));
}

TEST_F(SpriteGL, ColourReachesEveryVertex)
{
    hx::Sprite sprite(small);
    const hx::Color tint(255, 0, 0, 128);
    sprite.setColor(tint);
    EXPECT_EQ(sprite.getColor(), tint);
    // The loop binds the returned array to a reference, which keeps that temporary alive until the
    // last vertex has been checked.
    for (const hx::Vertex& vertex : drawnQuad(sprite))
        EXPECT_EQ(vertex.color, tint);
}

TEST_F(SpriteGL, SpriteWithoutTextureDrawsNothing)
{
    // A second context is made current as a marker: if the draw activated the window, the current
    // context would no longer be this one.
    hx::Context other;
    ASSERT_TRUE(other.setActive(true));
    const HGLRC current = wglGetCurrentContext();
    hx::Sprite sprite;
    // The rectangle has an area, so it is the missing texture and not an empty size that has to
    // stop the draw.
    sprite.setTextureRect(hx::IntRect(0, 0, 10, 10));
    window.draw(sprite);
    EXPECT_EQ(wglGetCurrentContext(), current);
}

} // namespace
