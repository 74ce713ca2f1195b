// Shapes without OpenGL: their points, bounds and outlines.
#include <halvex/graphics/CircleShape.hpp>
#include <halvex/graphics/ConvexShape.hpp>
#include <halvex/graphics/RectangleShape.hpp>
#include <halvex/graphics/VertexArray.hpp>

#include "graphics/GeometryCheck.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using hx::FloatRect;
using hx::Vector2f;

::testing::AssertionResult rectNear(const FloatRect& actual, const FloatRect& expected,
                                    float tolerance = 1e-4f)
{
    // The tolerance is absolute and applies to each field separately. A NaN fails every comparison
    // and so is reported as a mismatch.
    if (std::fabs(actual.left - expected.left) <= tolerance &&
        std::fabs(actual.top - expected.top) <= tolerance &&
        std::fabs(actual.width - expected.width) <= tolerance &&
        std::fabs(actual.height - expected.height) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.left << ", " << actual.top << ", " << actual.width << ", " << actual.height
           << "), expected (" << expected.left << ", " << expected.top << ", " << expected.width << ", "
           << expected.height << ")";
}

// Checks local bounds for both point directions, then how a transform acts on bounds that include
// an outline.
TEST(Shape, BoundsGrowWithAnOutwardOutlineOnly)
{
    struct Case
    {
        const char* what;
        float thickness;
        // An outward outline of 3 moves left and top to -3 and adds 6 to each size, giving 36 x
        // 26. An inward one stays within the shape and changes nothing.
        FloatRect local;
    };
    const Case cases[] = {
        {"no outline", 0.f, {0.f, 0.f, 30.f, 20.f}},
        {"outward", 3.f, {-3.f, -3.f, 36.f, 26.f}},
        {"inward", -3.f, {0.f, 0.f, 30.f, 20.f}},
    };
    for (const Case& c : cases)
    {
        // Both directions round the shape: the outside is found either way.
        hx::RectangleShape rectangle({30.f, 20.f});
        rectangle.setOutlineThickness(c.thickness);
        EXPECT_TRUE(rectNear(rectangle.getLocalBounds(), c.local)) << c.what;

        // The same 30 x 20 box, so the expected bounds are shared with the rectangle above.
        hx::ConvexShape reversed(4);
        reversed.setPoint(0, {0.f, 0.f});
        reversed.setPoint(1, {0.f, 20.f});
        reversed.setPoint(2, {30.f, 20.f});
        reversed.setPoint(3, {30.f, 0.f});
        reversed.setOutlineThickness(c.thickness);
        EXPECT_TRUE(rectNear(reversed.getLocalBounds(), c.local)) << c.what << ", points the other way round";
    }

    hx::RectangleShape placed({30.f, 20.f});
    placed.setOutlineThickness(2.f);
    placed.setPosition(100.f, 50.f);
    placed.setScale(2.f, 1.f);
    // The outline is scaled with the shape: local bounds (-2, -2, 34, 24) become (-4, -2, 68, 24)
    // under the scale, and the position moves them to (96, 48).
    EXPECT_TRUE(rectNear(placed.getGlobalBounds(), {96.f, 48.f, 68.f, 24.f}));
}

TEST(Shape, SharpCornersAreCutAtTheMiterLimit)
{
    // A needle: the mitre at its tip would reach about 57 thicknesses out.
    hx::ConvexShape needle(3);
    needle.setPoint(0, {0.f, 0.f});
    needle.setPoint(1, {100.f, 1.f});
    needle.setPoint(2, {0.f, 2.f});
    needle.setOutlineThickness(1.f);
    const FloatRect bounds = needle.getLocalBounds();
    // The thickness is 1, so the limit itself is the farthest distance allowed beyond the tip at x
    // = 100; the last term absorbs rounding.
    EXPECT_LE(bounds.left + bounds.width, 100.f + hx::Shape::MiterLimit + 1e-3f);
    // The lower bound makes sure that cutting the corner still leaves some outline past the tip.
    EXPECT_GE(bounds.left + bounds.width, 100.5f);
}

// The centre is at (radius, radius), not at the local origin, so the bounds of a full circle start
// at zero.
TEST(Shape, CirclePointsLieOnTheCircleFromTheTop)
{
    hx::CircleShape circle(10.f, 4);
    EXPECT_EQ(circle.getPointCount(), 4u);
    EXPECT_TRUE(geometry::pointNear(circle.getPoint(0), {10.f, 0.f}));
    // Four points are a quarter turn apart, and the second lies to the right of the centre: the
    // order is top, right, bottom.
    EXPECT_TRUE(geometry::pointNear(circle.getPoint(1), {20.f, 10.f}));
    EXPECT_TRUE(geometry::pointNear(circle.getPoint(2), {10.f, 20.f}));
    EXPECT_TRUE(rectNear(circle.getLocalBounds(), {0.f, 0.f, 20.f, 20.f}));

    circle.setPointCount(1);
    EXPECT_EQ(circle.getPointCount(), 3u) << "a circle keeps at least three points";
    circle.setRadius(5.f);
    EXPECT_EQ(circle.getRadius(), 5.f);
    // Three corners: the top one and two at 30 degrees below the middle.
    const float halfWidth = 5.f * std::sqrt(3.f) / 2.f;
    // The centre is (5, 5), so the lower corners sit at 5 + 5 / 2 = 7.5. The height is therefore
    // 7.5 rather than the diameter of 10.
    EXPECT_TRUE(rectNear(circle.getLocalBounds(), {5.f - halfWidth, 0.f, 2.f * halfWidth, 7.5f}));
}

TEST(Shape, TooFewPointsMakeAnEmptyShape)
{
    hx::ConvexShape shape(2);
    shape.setPoint(0, {5.f, 5.f});
    shape.setPoint(1, {9.f, 9.f});
    shape.setPoint(7, {1.f, 1.f}); // past the count: ignored
    // Set on purpose although there is nothing to outline: the bounds must stay empty with a
    // thickness too.
    shape.setOutlineThickness(2.f);
    EXPECT_EQ(shape.getPointCount(), 2u);
    // The two stored points are still counted, but they do not reach the bounds, which would
    // otherwise start at or before (5, 5).
    EXPECT_TRUE(rectNear(shape.getLocalBounds(), {0.f, 0.f, 0.f, 0.f}));
}

TEST(VertexArray, HoldsItsVerticesAndTheirBounds)
{
    hx::VertexArray array(hx::Lines, 2);
    EXPECT_EQ(array.getVertexCount(), 2u);
    EXPECT_EQ(array.getPrimitiveType(), hx::Lines);
    // New vertices start at (0, 0), so two of them span an empty rectangle.
    EXPECT_TRUE(rectNear(array.getBounds(), {0.f, 0.f, 0.f, 0.f}));
    array[0].position = {-5.f, 2.f};
    array.append(hx::Vertex({10.f, 8.f}));
    EXPECT_EQ(array.getVertexCount(), 3u);
    // The untouched second vertex at (0, 0) still counts and supplies the top of 0. Left is -5,
    // the width 10 + 5 = 15 and the height 8.
    EXPECT_TRUE(rectNear(array.getBounds(), {-5.f, 0.f, 15.f, 8.f}));
    array.resize(1);
    // Shrinking keeps the first vertex, and a single vertex gives bounds of zero size at its own
    // position, not at the origin.
    EXPECT_TRUE(rectNear(array.getBounds(), {-5.f, 2.f, 0.f, 0.f}));
    array.setPrimitiveType(hx::Triangles);
    EXPECT_EQ(array.getPrimitiveType(), hx::Triangles);
    array.clear();
    EXPECT_EQ(array.getVertexCount(), 0u);
    // With no vertices left, the bounds fall back to all zeros instead of keeping the last
    // position.
    EXPECT_TRUE(rectNear(array.getBounds(), {0.f, 0.f, 0.f, 0.f}));
}

} // namespace
