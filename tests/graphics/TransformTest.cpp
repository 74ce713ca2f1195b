/*
 * Checks the 3 by 3 matrix class hx::Transform: its layout in memory, its operations, products,
 * inverses and the mapping of points and rectangles. Expected values are worked out by hand or by
 * a plain formula next to the test, and compared exactly wherever the numbers are exact in float.
 * The later part compares rotations from three places in the library with the sine and cosine of
 * the C++ runtime. There libraryRotation and runtimeRotation fill the same structure in the same
 * order, and ulps measures how far apart the elements are.
 */
#include <halvex/graphics/Transform.hpp>
#include <halvex/graphics/Transformable.hpp>
#include <halvex/graphics/View.hpp>

#include "graphics/GeometryCheck.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

using geometry::matrixNear;
using geometry::pointNear;
using hx::FloatRect;
using hx::Transform;
using hx::Vector2f;

TEST(Transform, NineFloatsLandInTheColumnMajorLayout)
{
    // The constructor takes the elements row by row, while the sixteen floats are stored by column
    // as OpenGL expects. With nine different values, an exchange of two elements shows: a01 = 2
    // must land at index 4 and a20 = 7 at index 3.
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
    // A centre is subtracted first and added back last. For the quarter turn about (10, 10), the
    // point (20, 10) becomes (10, 0), then (0, 10), then (10, 20). The order rows use the same two
    // steps: turning first gives (0, 1) and then (10, 1), whereas moving first gives (11, 0) and
    // then (0, 11).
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
        // The two overloads and the operator are three ways to map the same point, and they have
        // to agree.
        EXPECT_TRUE(pointNear(c.transform.transformPoint(c.point), c.expected)) << c.what;
        EXPECT_TRUE(pointNear(c.transform.transformPoint(c.point.x, c.point.y), c.expected)) << c.what;
        EXPECT_TRUE(pointNear(c.transform * c.point, c.expected)) << c.what;
    }
}

TEST(Transform, CombineMultipliesOnTheRightAndToleratesItself)
{
    // The first element of the product is 1 * 9 + 2 * 6 + 3 * 3 = 30. Whole numbers this small are
    // exact in float, so the comparisons use a tolerance of 0.
    const Transform a(1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f);
    const Transform b(9.f, 8.f, 7.f, 6.f, 5.f, 4.f, 3.f, 2.f, 1.f);
    // a * b worked out by hand.
    const Transform product(30.f, 24.f, 18.f, 84.f, 69.f, 54.f, 138.f, 114.f, 90.f);
    EXPECT_TRUE(matrixNear(a * b, product, 0.f));
    // `combine` changes the object it is called on, so it works on a copy, and `a` is still intact
    // for the next check.
    EXPECT_TRUE(matrixNear(Transform(a).combine(b), product, 0.f));
    Transform left = a;
    EXPECT_EQ(&(left *= b), &left);
    EXPECT_TRUE(matrixNear(left, product, 0.f));
    EXPECT_TRUE(matrixNear(b, Transform(9.f, 8.f, 7.f, 6.f, 5.f, 4.f, 3.f, 2.f, 1.f), 0.f))
        << "right untouched";

    // The product must be built from the old values even when both operands
    // are the same object.
    Transform self = Transform().translate(1.f, 2.f);
    // Two moves by (1, 2) add up to (2, 4).
    self.combine(self);
    EXPECT_TRUE(matrixNear(self, Transform().translate(2.f, 4.f)));
    Transform turn = Transform().rotate(90.f);
    turn *= turn;
    EXPECT_TRUE(matrixNear(turn, Transform().rotate(180.f)));
}

// Combining with the identity is a shortcut; a matrix one element away from the
// identity must still be multiplied, on either side.
TEST(Transform, CombineWithTheIdentityOrAlmostTheIdentity)
{
    // No element is 0 or 1, so a change in one factor always reaches the product. The values are
    // also sums of a few powers of two, which keeps the products exact and allows a tolerance of
    // 0.
    const float b[9] = {2.f, -3.f, 5.f, 7.f, 11.f, -13.f, 0.25f, 0.5f, 3.f};
    const Transform general(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]);
    EXPECT_TRUE(matrixNear(Transform().combine(general), general, 0.f));
    EXPECT_TRUE(matrixNear(Transform(general).combine(Transform()), general, 0.f));

    // Row times column written out with plain floats, so the expected product does not depend on
    // `combine`. Element (i, j) sits at index 3 * i + j.
    const auto product = [](const float* x, const float* y) {
        float r[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[3 * i + j] = x[3 * i] * y[j] + x[3 * i + 1] * y[3 + j] + x[3 * i + 2] * y[6 + j];
        return Transform(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
    };
    for (int k = 0; k < 9; ++k)
    {
        // Each pass disturbs one element: k = 0 turns a 1 into 1.5, and k = 1 turns a 0 into 0.5.
        // If the shortcut forgot to look at element k, it would return `general` unchanged and
        // that pass would fail.
        float near[9] = {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
        near[k] += 0.5f;
        const Transform almost(near[0], near[1], near[2], near[3], near[4], near[5], near[6], near[7],
                               near[8]);
        EXPECT_TRUE(matrixNear(Transform(almost).combine(general), product(near, b), 0.f)) << "left, " << k;
        EXPECT_TRUE(matrixNear(Transform(general).combine(almost), product(b, near), 0.f)) << "right, " << k;
    }
}

TEST(Transform, InverseUndoesTheTransform)
{
    struct Case
    {
        const char* what;
        Transform transform;
    };
    // The rows cover different determinants. Mirror and shear has a negative one, -2.125, and the
    // full matrix has 2 * 6 - 1 * (-2) + 3 * (-3) = 5, with a third row that is not 0 0 1 and so
    // needs the whole cofactor formula.
    const Case cases[] = {
        {"rotate then translate", Transform().rotate(30.f).translate(5.f, 7.f)},
        {"scale about a centre", Transform().scale(2.f, 4.f, 3.f, 3.f)},
        {"mirror and shear", Transform(-1.f, 0.5f, 3.f, 0.25f, 2.f, -4.f, 0.f, 0.f, 1.f)},
        {"full 3x3", Transform(2.f, 1.f, 3.f, 1.f, 3.f, 4.f, 1.f, 0.f, 2.f)},
    };
    for (const Case& c : cases)
    {
        const Transform inverse = c.transform.getInverse();
        EXPECT_TRUE(matrixNear(c.transform * inverse, Transform::Identity)) << c.what;
        EXPECT_TRUE(matrixNear(inverse * c.transform, Transform::Identity)) << c.what;
    }
    EXPECT_TRUE(pointNear(Transform().translate(5.f, 7.f).getInverse().transformPoint(5.f, 7.f), {0.f, 0.f}));
}

TEST(Transform, SingularInverseIsTheIdentity)
{
    // These determinants come out as exactly 0: with the dependent rows, 1 * 4 - 2 * 2 = 0. The
    // result is then compared without a tolerance, as it must be the identity itself and not
    // something close to it.
    const Transform singular[] = {
        Transform().scale(0.f, 1.f), Transform().scale(1.f, 0.f),
        Transform(1.f, 2.f, 3.f, 2.f, 4.f, 6.f, 0.f, 0.f, 1.f), // dependent rows
        Transform(1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f), // a22 = 0
    };
    for (const Transform& t : singular)
        EXPECT_TRUE(matrixNear(t.getInverse(), Transform::Identity, 0.f));

    // A NaN determinant is not mistaken for 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparing NaN with 0 is false, so the inverse is computed and the NaN spreads through it.
    // Falling back to the identity would have put 1 in this element.
    EXPECT_TRUE(
        std::isnan(Transform(nan, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f).getInverse().getMatrix()[0]));
}

TEST(Transform, TransformPointIgnoresTheThirdRow)
{
    // The first two rows give 1 + 2 + 3 = 6 and 4 + 5 + 6 = 15. The third row would give 7 + 8 + 2
    // = 17, and a division by it would change both results.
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
    // A quarter turn sends (x, y) to (-y, x), so x covers -20 to 0 and y covers 0 to 10. At 45
    // degrees the new x is (x - y) times the root of one half and the new y is (x + y) times it.
    // Their ranges are -20 to 10 and 0 to 30, which makes both sides 30 times that root.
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

// The rotations as they were first written: the runtime's cosf and sinf of
// the angle in radians, each called on its own, and the wrap through fmod.
struct RuntimeRotation
{
    // The argument is a float, so the float overloads of std::sin and std::cos are chosen. Going
    // through double could round the last bit differently, and the comparisons are made at that
    // level.
    explicit RuntimeRotation(float radians) : sine(std::sin(radians)), cosine(std::cos(radians)) {}
    float sine;
    float cosine;
};

float runtimeRadians(float degrees)
{
    // The multiplication comes before the division, all in float. Another grouping, such as a
    // ready-made pi / 180, can change the last bit and with it the rows that need equal bits.
    return 3.1415927f * degrees / 180.f;
}

float runtimeWrap(float degrees)
{
    // fmod keeps the sign of its argument, hence the correction: -990 leaves -270, which becomes
    // 90. The result can be 360 itself, since for -1e-30 the sum rounds to 360 in float.
    float wrapped = static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0));
    if (wrapped < 0.f)
        wrapped += 360.f;
    return wrapped;
}

// Distance in units in the last place; 0 means the same bits (or +0 and -0).
std::int64_t ulps(float a, float b)
{
    if (a == b)
        return 0;
    // Two NaNs count as equal, because both sides agree that there is no result. A single NaN
    // gives the largest distance, so it fails under any bound.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<std::int64_t>::max();
    // Float bits hold sign and magnitude, so the negative half is turned round to make the
    // integers rise with the values. The smallest positive float becomes 1 and its negative -1,
    // which are 2 apart. The 64-bit type leaves room for the difference between floats of opposite
    // sign.
    auto ordered = [](float f) {
        std::int32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return bits < 0 ? -static_cast<std::int64_t>(bits & 0x7fffffff) : static_cast<std::int64_t>(bits);
    };
    return std::llabs(ordered(a) - ordered(b));
}

// The elements that carry the rotation in each of the three places that turn
// an angle into a matrix, laid out so that each is plain +-sine or +-cosine:
// a transformable with no scale, origin or position, Transform::rotate, and a
// view of centre (0, 0) and size (2, -2).
struct RotationElements
{
    float cosine[3];
    float sine[3];
};

RotationElements libraryRotation(float degrees)
{
    hx::Transformable object;
    object.setRotation(degrees);
    const float* t = object.getTransform().getMatrix();
    // The matrix is kept in a named variable because `r` points into it; the pointer into a
    // temporary would dangle after this statement.
    const Transform rotation = Transform().rotate(degrees);
    const float* r = rotation.getMatrix();
    hx::View view(Vector2f(0.f, 0.f), Vector2f(2.f, -2.f));
    view.setRotation(degrees);
    const float* v = view.getTransform().getMatrix();
    // A transformable turns by -angle: its element 1 is -sin(-angle).
    return {{t[0], r[0], v[0]}, {t[1], r[1], v[4]}};
}

RotationElements runtimeRotation(float degrees)
{
    // Each place has its own route to the radians, and the runtime values must follow it. For -90
    // degrees, the transformable takes the sine of -270 degrees and negates it, Transform::rotate
    // uses -90 directly, and the view uses the wrapped 270. All three sines are about -1, but the
    // float arguments differ and so may the last bits.
    const RuntimeRotation wrapped(-runtimeRadians(runtimeWrap(degrees)));
    const RuntimeRotation direct(runtimeRadians(degrees));
    const RuntimeRotation view(runtimeRadians(runtimeWrap(degrees)));
    return {{wrapped.cosine, direct.cosine, view.cosine}, {-wrapped.sine, direct.sine, view.sine}};
}

TEST(Transform, RotationsMatchTheRuntimesSineAndCosine)
{
    struct Case
    {
        const char* what;
        float degrees;
        bool exact; // the same bits are required
    };
    // Multiples of 90 must match bit for bit, also when they arrive through several full turns:
    // -990 is -1080 + 90. Other angles may be one unit off in the last place. The extreme rows
    // cover an angle that vanishes beside 360, a denormal, and sizes at which neighbouring floats
    // lie more than a full turn apart.
    const Case cases[] = {
        {"0", 0.f, true},
        {"90", 90.f, true},
        {"180", 180.f, true},
        {"270", 270.f, true},
        {"-90", -90.f, true},
        {"360", 360.f, true},
        {"-360 * 3 + 90", -990.f, true},
        {"360 * 5 + 270", 2070.f, true},
        {"360 + 30", 390.f, false},
        {"360 * 1000 + 12.5", 360012.5f, false},
        {"-360 * 7 - 45", -2565.f, false},
        {"45", 45.f, false},
        {"33.3", 33.3f, false},
        {"359.99997", 359.99997f, false},
        {"tiny", 1e-30f, false},
        {"tiny negative", -1e-30f, false},
        {"denormal", 1e-40f, false},
        {"huge", 1e30f, false},
        {"huge negative", -3e20f, false},
        {"beyond the reduction", 3e10f, false},
        {"just below the reduction", 2.4e10f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hx::Transformable object;
        object.setRotation(c.degrees);
        hx::View view;
        view.setRotation(c.degrees);
        // The wrapped angle has to match exactly even in the rows that allow a difference in sine
        // and cosine.
        EXPECT_EQ(ulps(object.getRotation(), runtimeWrap(c.degrees)), 0);
        EXPECT_EQ(ulps(view.getRotation(), runtimeWrap(c.degrees)), 0);

        const RotationElements got = libraryRotation(c.degrees);
        const RotationElements old = runtimeRotation(c.degrees);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_LE(ulps(got.cosine[i], old.cosine[i]), c.exact ? 0 : 1)
                << "cosine " << i << ": " << got.cosine[i] << " against " << old.cosine[i];
            EXPECT_LE(ulps(got.sine[i], old.sine[i]), c.exact ? 0 : 1)
                << "sine " << i << ": " << got.sine[i] << " against " << old.sine[i];
        }
    }

    // The multiples of 90 keep their exact ones and zeros: a quarter turn maps
    // the axes onto each other up to the rounding of pi in float.
    EXPECT_EQ(Transform().rotate(90.f).getMatrix()[1], 1.f);
    // The cosine is checked here because the sine of float pi is not quite 0, about -8.7e-8, so
    // demanding an exact 0 for it would fail.
    EXPECT_EQ(Transform().rotate(180.f).getMatrix()[0], -1.f);
    EXPECT_EQ(Transform().rotate(0.f).getMatrix()[1], 0.f);
}

TEST(Transform, RotationsOverManyAnglesStayWithinOneUlp)
{
    // Angles as a program makes them: turns of a few full circles with
    // fractions, accumulated time * speed, and wrapped values.
    std::uint32_t seed = 2024;
    // `differing` counts places where any bit differs and is merely reported; `beyond` counts
    // those more than one unit apart and decides the test.
    int differing = 0;
    int beyond = 0;
    const int count = 200000;
    for (int i = 0; i < count; ++i)
    {
        // Unsigned arithmetic wraps at 2^32 by definition, so each run goes through the same
        // angles and a failure can be repeated.
        seed = seed * 1664525u + 1013904223u;
        // The four kinds take turns: 0 to about 16777 degrees in thousandths, -360 to about -104
        // in steps of 1/4096, -360 to 359.999, and up to about 4.29 million. The cast to int in
        // the third comes after the remainder, so the subtraction can go below zero.
        const float degrees = (i % 4 == 0)   ? static_cast<float>(seed >> 8) / 1000.f
                              : (i % 4 == 1) ? static_cast<float>(seed >> 12) / 4096.f - 360.f
                              : (i % 4 == 2)
                                  ? static_cast<float>(static_cast<int>(seed % 720000u) - 360000) / 1000.f
                                  : static_cast<float>(seed) * 1e-3f;
        const RotationElements got = libraryRotation(degrees);
        const RotationElements old = runtimeRotation(degrees);
        for (int k = 0; k < 3; ++k)
        {
            // The worse of sine and cosine stands for the place, so each angle adds at most 3 to
            // either counter, and 200000 angles give the 600000 in the final line.
            const std::int64_t worst =
                std::max(ulps(got.cosine[k], old.cosine[k]), ulps(got.sine[k], old.sine[k]));
            differing += worst != 0;
            // The counter goes up for each place beyond the limit, but the message appears just
            // for the first five, which keeps a broad failure readable while the total stays
            // complete.
            if (worst > 1 && beyond++ < 5)
                ADD_FAILURE() << degrees << " degrees, place " << k << ": " << worst << " ulps apart";
        }
    }
    EXPECT_EQ(beyond, 0);
    // Said for the record: how often the last bit differs at all.
    std::printf("%d of %d rotations differ from the runtime's by one ulp\n", differing, count * 3);
}

} // namespace
