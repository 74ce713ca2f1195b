/*
 * Checks a 3x3 matrix transform for 2D points: how it is stored, how it maps points and
 * rectangles, how two of them combine and how one is inverted. Several tests walk a table of
 * cases, each built by chaining calls on a new Transform, and print the case's name on failure. A
 * chained call multiplies on the right, so the call written last acts on the point first. The
 * tests share no state and can run in any order.
 */
#include <halvex/graphics/Transform.hpp>

#include "graphics/GeometryCheck.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using geometry::matrixNear;
using geometry::pointNear;
using hx::FloatRect;
using hx::Transform;
using hx::Vector2f;

// The constructor takes its floats row by row, while getMatrix() returns a 4x4 array stored column
// by column. The second argument, a01 = 2, therefore lands at index 4, not 1. The third row and
// column of the 4x4 are those of the identity.
TEST(Transform, NineFloatsLandInTheColumnMajorLayout)
{
    const Transform t(1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f);
    // a00 a10 0 a20 | a01 a11 0 a21 | 0 0 1 0 | a02 a12 0 a22
    const float expected[16] = {1.f, 4.f, 0.f, 7.f, 2.f, 5.f, 0.f, 8.f,
                                0.f, 0.f, 1.f, 0.f, 3.f, 6.f, 0.f, 9.f};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t.getMatrix()[i], expected[i]) << "index " << i;

    const float identity[16] = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f,
                                0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(Transform().getMatrix()[i], identity[i]) << "default, index " << i;
        EXPECT_EQ(Transform::Identity.getMatrix()[i], identity[i]) << "Identity, index " << i;
    }
}

TEST(Transform, OperationsMapPoints)
{
    struct Case
    {
        const char* what;
        Transform transform;
        Vector2f point;
        Vector2f expected;
    };
    // Rotating about a centre moves the centre to 0, turns, and moves back: (20, 10) becomes (10,
    // 0), then (0, 10), then (10, 20). Scaling about (10, 10) gives 10 + 2 * 10 = 30 and 10 + 3 *
    // 10 = 40. The order cases differ because translate then rotate sends (1, 0) to (0, 1) and on
    // to (10, 1), while the reverse sends it to (11, 0) and on to (0, 11).
    const Case cases[] = {
        {"translate", Transform().translate(3.f, 4.f), {1.f, 2.f}, {4.f, 6.f}},
        {"translate vector", Transform().translate(Vector2f(3.f, 4.f)), {1.f, 2.f}, {4.f, 6.f}},
        {"rotate 90 turns +x to +y", Transform().rotate(90.f), {1.f, 0.f}, {0.f, 1.f}},
        {"rotate -90", Transform().rotate(-90.f), {1.f, 0.f}, {0.f, -1.f}},
        {"rotate about a centre", Transform().rotate(90.f, 10.f, 10.f), {20.f, 10.f}, {10.f, 20.f}},
        {"rotate about a centre vector",
         Transform().rotate(90.f, Vector2f(10.f, 10.f)),
         {20.f, 10.f},
         {10.f, 20.f}},
        {"rotate keeps its centre", Transform().rotate(37.f, 5.f, -3.f), {5.f, -3.f}, {5.f, -3.f}},
        {"scale", Transform().scale(2.f, 3.f), {1.f, 1.f}, {2.f, 3.f}},
        {"scale vector", Transform().scale(Vector2f(2.f, 3.f)), {1.f, 1.f}, {2.f, 3.f}},
        {"scale about a centre", Transform().scale(2.f, 3.f, 10.f, 10.f), {20.f, 20.f}, {30.f, 40.f}},
        {"scale about a centre vector",
         Transform().scale(Vector2f(2.f, 3.f), Vector2f(10.f, 10.f)),
         {20.f, 20.f},
         {30.f, 40.f}},
        {"the last call applies first",
         Transform().translate(10.f, 0.f).rotate(90.f),
         {1.f, 0.f},
         {10.f, 1.f}},
        {"the other order", Transform().rotate(90.f).translate(10.f, 0.f), {1.f, 0.f}, {0.f, 11.f}},
        {"left * right",
         Transform().translate(10.f, 0.f) * Transform().rotate(90.f),
         {1.f, 0.f},
         {10.f, 1.f}},
    };
    for (const Case& c : cases)
    {
        // The vector overload, the two-float overload and operator* must agree for every case.
        EXPECT_TRUE(pointNear(c.transform.transformPoint(c.point), c.expected)) << c.what;
        EXPECT_TRUE(pointNear(c.transform.transformPoint(c.point.x, c.point.y), c.expected)) << c.what;
        EXPECT_TRUE(pointNear(c.transform * c.point, c.expected)) << c.what;
    }
}

TEST(Transform, CombineMultipliesOnTheRightAndToleratesItself)
{
    const Transform a(1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f);
    const Transform b(9.f, 8.f, 7.f, 6.f, 5.f, 4.f, 3.f, 2.f, 1.f);
    // a * b worked out by hand.
    const Transform product(30.f, 24.f, 18.f, 84.f, 69.f, 54.f, 138.f, 114.f, 90.f);
    // The first entry is 1 * 9 + 2 * 6 + 3 * 3 = 30. Small whole numbers are exact in float, so
    // the tolerance can be 0.
    EXPECT_TRUE(matrixNear(a * b, product, 0.f));
    EXPECT_TRUE(matrixNear(Transform(a).combine(b), product, 0.f));
    Transform left = a;
    // Comparing addresses shows that *= returns the left operand itself and not a copy.
    EXPECT_EQ(&(left *= b), &left);
    EXPECT_TRUE(matrixNear(left, product, 0.f));
    EXPECT_TRUE(matrixNear(b, Transform(9.f, 8.f, 7.f, 6.f, 5.f, 4.f, 3.f, 2.f, 1.f), 0.f))
        << "right untouched";

    // The product must be built from the old values even when both operands
    // are the same object.
    Transform self = Transform().translate(1.f, 2.f);
    self.combine(self);
    EXPECT_TRUE(matrixNear(self, Transform().translate(2.f, 4.f)));
    Transform turn = Transform().rotate(90.f);
    // Writing the result in place would break this case. For 90 degrees the top row is 0, -1, so
    // a00 would already hold -1 when a01 = a00 * a01 + a01 * a11 is worked out, giving 1 instead
    // of 0.
    turn *= turn;
    EXPECT_TRUE(matrixNear(turn, Transform().rotate(180.f)));
}

TEST(Transform, InverseUndoesTheTransform)
{
    struct Case
    {
        const char* what;
        Transform transform;
    };
    // All four have a determinant other than 0; for the last it is 12 + 2 - 9 = 5. That case also
    // has a third row other than 0 0 1, so an inverse that handled only affine matrices would fail
    // it.
    const Case cases[] = {
        {"rotate then translate", Transform().rotate(30.f).translate(5.f, 7.f)},
        {"scale about a centre", Transform().scale(2.f, 4.f, 3.f, 3.f)},
        {"mirror and shear", Transform(-1.f, 0.5f, 3.f, 0.25f, 2.f, -4.f, 0.f, 0.f, 1.f)},
        {"full 3x3", Transform(2.f, 1.f, 3.f, 1.f, 3.f, 4.f, 1.f, 0.f, 2.f)},
    };
    for (const Case& c : cases)
    {
        const Transform inverse = c.transform.getInverse();
        // Both orders are checked, since matrix products do not commute in general.
        EXPECT_TRUE(matrixNear(c.transform * inverse, Transform::Identity)) << c.what;
        EXPECT_TRUE(matrixNear(inverse * c.transform, Transform::Identity)) << c.what;
    }
    EXPECT_TRUE(pointNear(Transform().translate(5.f, 7.f).getInverse().transformPoint(5.f, 7.f), {0.f, 0.f}));
}

TEST(Transform, SingularInverseIsTheIdentity)
{
    // Each determinant is exactly 0. With dependent rows it is 1 * 4 - 2 * 2 = 0; in the last case
    // the upper 2x2 part could be inverted, and only a22 makes the whole singular.
    const Transform singular[] = {
        Transform().scale(0.f, 1.f), Transform().scale(1.f, 0.f),
        Transform(1.f, 2.f, 3.f, 2.f, 4.f, 6.f, 0.f, 0.f, 1.f), // dependent rows
        Transform(1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f), // a22 = 0
    };
    for (const Transform& t : singular)
        EXPECT_TRUE(matrixNear(t.getInverse(), Transform::Identity, 0.f));

    // A NaN determinant is not mistaken for 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal to 0, so the identity fallback must not be taken and the NaN has to
    // show up in the result.
    EXPECT_TRUE(
        std::isnan(Transform(nan, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f).getInverse().getMatrix()[0]));
}

TEST(Transform, TransformPointIgnoresTheThirdRow)
{
    // x is 1 + 2 + 3 = 6 and y is 4 + 5 + 6 = 15. The third row would give 7 + 8 + 2 = 17, and a
    // perspective divide by it would change both values.
    const Transform t(1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 2.f);
    const Vector2f p = t.transformPoint(1.f, 1.f);
    EXPECT_EQ(p.x, 6.f);
    EXPECT_EQ(p.y, 15.f);
}

TEST(Transform, TransformRectIsTheBoundingBox)
{
    struct Case
    {
        const char* what;
        Transform transform;
        FloatRect expected;
    };
    const FloatRect r(0.f, 0.f, 10.f, 20.f);
    // With r = (0, 0, 10, 20), a quarter turn sends (x, y) to (-y, x), so x runs from -20 to 0 and
    // y from 0 to 10. At 45 degrees the corners span -20 to 10 across and 0 to 30 down, each times
    // sqrt(0.5). The mirror case shows that the width stays positive.
    const Case cases[] = {
        {"identity", Transform(), r},
        {"rotate 90", Transform().rotate(90.f), FloatRect(-20.f, 0.f, 20.f, 10.f)},
        {"mirror x", Transform().scale(-1.f, 1.f), FloatRect(-10.f, 0.f, 10.f, 20.f)},
        {"rotate 45 grows the box", Transform().rotate(45.f),
         FloatRect(-20.f * std::sqrt(0.5f), 0.f, 30.f * std::sqrt(0.5f), 30.f * std::sqrt(0.5f))},
        {"translate and scale", Transform().translate(5.f, -5.f).scale(2.f, 0.5f),
         FloatRect(5.f, -5.f, 20.f, 10.f)},
    };
    for (const Case& c : cases)
    {
        const FloatRect got = c.transform.transformRect(r);
        EXPECT_NEAR(got.left, c.expected.left, 1e-4f) << c.what;
        EXPECT_NEAR(got.top, c.expected.top, 1e-4f) << c.what;
        EXPECT_NEAR(got.width, c.expected.width, 1e-4f) << c.what;
        EXPECT_NEAR(got.height, c.expected.height, 1e-4f) << c.what;
    }
}

} // namespace
