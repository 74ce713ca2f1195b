/*
 * Checks an object that keeps position, rotation, scale and origin and builds a transform and its
 * inverse from them on demand. The first tests cover the stored values, the next ones the matrix
 * composed from them, and the last ones the caching. Both matrices are cached, and a changer only
 * marks them stale, so the next read has to rebuild them whichever of the two is asked for first.
 * Each test makes its own objects.
 */
#include <halvex/graphics/Transformable.hpp>

#include "graphics/GeometryCheck.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using geometry::matrixNear;
using geometry::pointNear;
using hx::Transform;
using hx::Transformable;
using hx::Vector2f;

TEST(Transformable, RotationIsWrapped)
{
    struct Case
    {
        const char* what;
        std::function<void(Transformable&)> change;
        float expected;
    };
    // Angles are brought into one turn by dropping whole turns and adding 360 to a negative rest:
    // -450 leaves -90, which becomes 270. Floats near 360 lie about 0.00003 apart, so 360 -
    // 0.00001 rounds to 360. Callers must therefore expect 360 itself as a possible result,
    // although setRotation(360) gives 0.
    const Case cases[] = {
        {"setRotation(-90)", [](Transformable& t) { t.setRotation(-90.f); }, 270.f},
        {"setRotation(720)", [](Transformable& t) { t.setRotation(720.f); }, 0.f},
        {"setRotation(360)", [](Transformable& t) { t.setRotation(360.f); }, 0.f},
        {"a tiny negative angle rounds up to 360", [](Transformable& t) { t.setRotation(-0.00001f); }, 360.f},
        {"setRotation(-450)", [](Transformable& t) { t.setRotation(-450.f); }, 270.f},
        {"rotate(370) from 0", [](Transformable& t) { t.rotate(370.f); }, 10.f},
        {"rotate accumulates and wraps",
         [](Transformable& t) {
             t.setRotation(350.f);
             t.rotate(20.f);
         },
         10.f},
        {"rotate backwards past 0",
         [](Transformable& t) {
             t.setRotation(10.f);
             t.rotate(-30.f);
         },
         340.f},
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so that a relative rotate starts from 0 unless the case sets
        // an angle first.
        Transformable t;
        c.change(t);
        EXPECT_EQ(t.getRotation(), c.expected) << c.what;
    }
}

TEST(Transformable, ComponentsAndTheirChangers)
{
    Transformable t;
    EXPECT_EQ(t.getPosition(), Vector2f(0.f, 0.f));
    EXPECT_EQ(t.getRotation(), 0.f);
    EXPECT_EQ(t.getScale(), Vector2f(1.f, 1.f));
    EXPECT_EQ(t.getOrigin(), Vector2f(0.f, 0.f));

    // Moves add up: (1, 2) + (3, 4) + (-1, -1) = (3, 5).
    t.setPosition(1.f, 2.f);
    t.move(3.f, 4.f);
    t.move(Vector2f(-1.f, -1.f));
    EXPECT_EQ(t.getPosition(), Vector2f(3.f, 5.f));

    t.setScale(2.f, 2.f);
    t.scale(2.f, 3.f);
    EXPECT_EQ(t.getScale(), Vector2f(4.f, 6.f)) << "scale multiplies";
    // Factors below 1 shrink the current scale: (4, 6) * 0.5 = (2, 3).
    t.scale(Vector2f(0.5f, 0.5f));
    EXPECT_EQ(t.getScale(), Vector2f(2.f, 3.f));

    t.setOrigin(Vector2f(7.f, 8.f));
    EXPECT_EQ(t.getOrigin(), Vector2f(7.f, 8.f));
    t.setPosition(Vector2f(9.f, 10.f));
    EXPECT_EQ(t.getPosition(), Vector2f(9.f, 10.f));
    t.setScale(Vector2f(5.f, 6.f));
    EXPECT_EQ(t.getScale(), Vector2f(5.f, 6.f));
}

TEST(Transformable, OriginPositionRotationExample)
{
    Transformable t;
    EXPECT_TRUE(matrixNear(t.getTransform(), Transform::Identity, 0.f));
    // The origin is the local point that lands on the position. With both at (10, 10) the two
    // moves cancel, and the matrix stays exactly the identity.
    t.setOrigin(10.f, 10.f);
    t.setPosition(10.f, 10.f);
    EXPECT_TRUE(matrixNear(t.getTransform(), Transform::Identity, 0.f));
    t.setRotation(90.f);
    // Relative to the origin the point is (10, 0); the quarter turn makes it (0, 10), and adding
    // the position gives (10, 20).
    EXPECT_TRUE(pointNear(t.getTransform().transformPoint(20.f, 10.f), {10.f, 20.f}));
}

// The transform must equal: move the origin to 0, scale, rotate, move to the
// position.
TEST(Transformable, TransformComposesOriginScaleRotationPosition)
{
    struct Case
    {
        Vector2f origin;
        Vector2f position;
        float rotation;
        Vector2f scale;
    };
    // The first case has only a scale and the second leaves the scale at 1. The third uses
    // everything at once, with a negative factor that mirrors x and an angle in the third
    // quadrant, where sine and cosine are both negative.
    const Case cases[] = {
        {{0.f, 0.f}, {0.f, 0.f}, 0.f, {2.f, 3.f}},
        {{5.f, -2.f}, {100.f, 50.f}, 30.f, {1.f, 1.f}},
        {{16.f, 8.f}, {-40.f, 12.f}, 250.f, {-1.5f, 0.5f}},
    };
    // The point (16, 8) is the origin of the last case, so there it must land on the position
    // (-40, 12).
    const Vector2f points[] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {16.f, 8.f}, {-7.f, 33.f}};
    for (const Case& c : cases)
    {
        Transformable t;
        t.setOrigin(c.origin);
        t.setPosition(c.position);
        t.setRotation(c.rotation);
        t.setScale(c.scale);
        // The chain reads backwards because its last call acts on the point first: -origin, then
        // scale, rotation and position.
        const Transform expected =
            Transform().translate(c.position).rotate(c.rotation).scale(c.scale).translate(-c.origin);
        EXPECT_TRUE(matrixNear(t.getTransform(), expected, 1e-4f)) << "rotation " << c.rotation;
        for (const Vector2f& p : points)
            EXPECT_TRUE(pointNear(t.getTransform().transformPoint(p), expected.transformPoint(p)))
                << "rotation " << c.rotation;
    }
}

TEST(Transformable, InverseFollowsTheLatestChange)
{
    Transformable t;
    t.setOrigin(3.f, 4.f);
    t.setPosition(20.f, -10.f);
    t.setScale(2.f, 0.5f);
    t.setRotation(60.f);
    EXPECT_TRUE(matrixNear(t.getTransform() * t.getInverseTransform(), Transform::Identity));

    // Read the inverse first: it must refresh the stale forward transform.
    t.setRotation(135.f);
    const Transform inverse = t.getInverseTransform();
    // A second object with the same final values, never read before, gives a reference that no
    // earlier cached matrix can have influenced.
    Transformable fresh;
    fresh.setOrigin(3.f, 4.f);
    fresh.setPosition(20.f, -10.f);
    fresh.setScale(2.f, 0.5f);
    fresh.setRotation(135.f);
    EXPECT_TRUE(matrixNear(inverse, fresh.getTransform().getInverse()));
    // Reading the inverse must also leave the forward transform up to date, not just use a
    // refreshed copy.
    EXPECT_TRUE(matrixNear(t.getTransform(), fresh.getTransform()));

    // A scale of 0 makes the determinant 0, so the inverse falls back to the identity, as
    // Transform::getInverse() does.
    t.setScale(0.f, 1.f);
    EXPECT_TRUE(matrixNear(t.getInverseTransform(), Transform::Identity, 0.f)) << "singular";
}

TEST(Transformable, CachesAreKeptUntilAChange)
{
    using geometry::overwrite;
    using geometry::poison;
    struct Case
    {
        const char* what;
        std::function<void(Transformable&)> change;
    };
    // Each change leaves the values as they were, so only the stale flags
    // can make the next read rebuild the caches.
    const Case changes[] = {
        {"setPosition", [](Transformable& t) { t.setPosition(4.f, 5.f); }},
        {"setPosition vector", [](Transformable& t) { t.setPosition(Vector2f(4.f, 5.f)); }},
        {"setRotation", [](Transformable& t) { t.setRotation(30.f); }},
        {"setScale", [](Transformable& t) { t.setScale(2.f, 3.f); }},
        {"setScale vector", [](Transformable& t) { t.setScale(Vector2f(2.f, 3.f)); }},
        {"setOrigin", [](Transformable& t) { t.setOrigin(1.f, 1.f); }},
        {"setOrigin vector", [](Transformable& t) { t.setOrigin(Vector2f(1.f, 1.f)); }},
        {"move", [](Transformable& t) { t.move(0.f, 0.f); }},
        {"move vector", [](Transformable& t) { t.move(Vector2f(0.f, 0.f)); }},
        {"rotate", [](Transformable& t) { t.rotate(0.f); }},
        {"scale", [](Transformable& t) { t.scale(1.f, 1.f); }},
        {"scale vector", [](Transformable& t) { t.scale(Vector2f(1.f, 1.f)); }},
    };
    for (const Case& c : changes)
    {
        Transformable t;
        t.setPosition(4.f, 5.f);
        t.setRotation(30.f);
        t.setScale(2.f, 3.f);
        t.setOrigin(1.f, 1.f);
        // These are copies, so they survive the overwriting below. Reading both also fills both
        // caches and clears their stale flags.
        const Transform forward = t.getTransform();
        const Transform inverse = t.getInverseTransform();

        // The getters return references to the cached matrices, which lets the test replace the
        // contents behind the object's back. As long as no changer runs, a read must hand back the
        // poison; a rebuild would show the real values.
        overwrite(t.getTransform(), poison());
        overwrite(t.getInverseTransform(), poison());
        EXPECT_TRUE(matrixNear(t.getTransform(), poison(), 0.f)) << "rebuilt without a change";
        EXPECT_TRUE(matrixNear(t.getInverseTransform(), poison(), 0.f)) << "rebuilt without a change";

        c.change(t);
        // The inverse is read first on purpose. If a change marked only the inverse as stale, it
        // would be computed from the poisoned forward transform and fail to match.
        EXPECT_TRUE(matrixNear(t.getInverseTransform(), inverse)) << c.what << " left the inverse valid";
        EXPECT_TRUE(matrixNear(t.getTransform(), forward)) << c.what << " left the transform valid";
    }
}

} // namespace
