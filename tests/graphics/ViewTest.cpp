/*
 * Checks a 2D camera that maps a rectangle of the world, given by centre, size and rotation, to
 * device coordinates from -1 to 1 with y pointing up. The tests go from construction through the
 * mapping in both directions to the changers and, last, the caching of the two matrices. Centre,
 * size and rotation feed the matrices, so changing them makes the caches stale. The viewport is
 * only stored beside them and must leave the caches alone.
 */
#include <halvex/graphics/View.hpp>

#include "graphics/GeometryCheck.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using geometry::matrixNear;
using geometry::pointNear;
using hx::FloatRect;
using hx::Transform;
using hx::Vector2f;
using hx::View;

// Takes the view by value, so the caller's view keeps its angle and a table entry can build a
// turned view in a single expression.
View rotated(View view, float angle)
{
    view.setRotation(angle);
    return view;
}

TEST(View, Construction)
{
    struct Case
    {
        const char* what;
        View view;
        Vector2f center;
        Vector2f size;
    };
    // A rectangle is left, top, width and height, so its centre is (100 + 200 / 2, 50 + 100 / 2) =
    // (200, 100).
    const Case cases[] = {
        {"default", View(), {500.f, 500.f}, {1000.f, 1000.f}},
        {"rectangle", View(FloatRect(100.f, 50.f, 200.f, 100.f)), {200.f, 100.f}, {200.f, 100.f}},
        {"centre and size", View(Vector2f(1.f, 2.f), Vector2f(30.f, 40.f)), {1.f, 2.f}, {30.f, 40.f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.view.getCenter(), c.center) << c.what;
        EXPECT_EQ(c.view.getSize(), c.size) << c.what;
        EXPECT_EQ(c.view.getRotation(), 0.f) << c.what;
        EXPECT_EQ(c.view.getViewport(), FloatRect(0.f, 0.f, 1.f, 1.f)) << c.what;
    }
}

TEST(View, ProjectionMapsWorldToDeviceCoordinates)
{
    struct Case
    {
        const char* what;
        View view;
        Vector2f world;
        Vector2f device;
    };
    const View square(Vector2f(0.f, 0.f), Vector2f(100.f, 100.f));
    const View wide(Vector2f(0.f, 0.f), Vector2f(200.f, 100.f));
    // Offsets from the centre are divided by half the size, and y is flipped, so the top left is
    // (-1, 1). After a quarter turn, a world offset in y is measured against the view's width: in
    // the wide view 50 / (200 / 2) = 0.5, and in the default view 500 / (1000 / 2) = 1.
    const Case cases[] = {
        {"default, top left", View(), {0.f, 0.f}, {-1.f, 1.f}},
        {"default, bottom right", View(), {1000.f, 1000.f}, {1.f, -1.f}},
        {"default, centre", View(), {500.f, 500.f}, {0.f, 0.f}},
        {"rectangle, top left", View(FloatRect(100.f, 50.f, 200.f, 100.f)), {100.f, 50.f}, {-1.f, 1.f}},
        {"rectangle, bottom right", View(FloatRect(100.f, 50.f, 200.f, 100.f)), {300.f, 150.f}, {1.f, -1.f}},
        {"rotation 90, below the centre goes right", rotated(square, 90.f), {0.f, 50.f}, {1.f, 0.f}},
        {"rotation 90, right of the centre goes up", rotated(square, 90.f), {50.f, 0.f}, {0.f, 1.f}},
        {"rotation 90, not square", rotated(wide, 90.f), {0.f, 50.f}, {0.5f, 0.f}},
        {"rotation 90 about an off-origin centre", rotated(View(), 90.f), {500.f, 1000.f}, {1.f, 0.f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(pointNear(c.view.getTransform().transformPoint(c.world), c.device)) << c.what;
        // Going back to the world multiplies rounding errors by half the view's size, 500 for the
        // default view, so this check needs a wider tolerance.
        EXPECT_TRUE(pointNear(c.view.getInverseTransform().transformPoint(c.device), c.world, 1e-2f))
            << c.what;
    }
}

TEST(View, Changes)
{
    View view;
    view.setRotation(-30.f);
    EXPECT_EQ(view.getRotation(), 330.f);
    // rotate adds to the current angle, so the 330 has to be cleared first: 0 + 400 wraps to 40,
    // while 330 + 400 would wrap to 10.
    view.setRotation(0.f);
    view.rotate(400.f);
    EXPECT_EQ(view.getRotation(), 40.f);
    // As with Transformable, a tiny negative angle rounds up to 360 and is not wrapped again.
    view.setRotation(-0.00001f);
    EXPECT_EQ(view.getRotation(), 360.f);

    view.setSize(200.f, 100.f);
    // zoom multiplies the current size, so factors build up: 200 x 100 becomes 400 x 200, and two
    // halvings then make it 100 x 50.
    view.zoom(2.f);
    EXPECT_EQ(view.getSize(), Vector2f(400.f, 200.f));
    view.zoom(0.5f);
    view.zoom(0.5f);
    EXPECT_EQ(view.getSize(), Vector2f(100.f, 50.f));
    view.setSize(Vector2f(10.f, 20.f));
    EXPECT_EQ(view.getSize(), Vector2f(10.f, 20.f));

    view.setCenter(1.f, 2.f);
    view.move(3.f, 4.f);
    view.move(Vector2f(-1.f, 1.f));
    EXPECT_EQ(view.getCenter(), Vector2f(3.f, 7.f));
    view.setCenter(Vector2f(8.f, 9.f));
    EXPECT_EQ(view.getCenter(), Vector2f(8.f, 9.f));

    const FloatRect viewport(0.5f, 0.f, 0.5f, 1.f);
    view.setViewport(viewport);
    EXPECT_EQ(view.getViewport(), viewport);
    // By now centre, size, rotation and viewport all differ from what a new view has. This shows
    // that reset replaces the first three, with rotation going from 360 to 0, and keeps the
    // fourth.
    view.reset(FloatRect(100.f, 50.f, 200.f, 100.f));
    EXPECT_EQ(view.getCenter(), Vector2f(200.f, 100.f));
    EXPECT_EQ(view.getSize(), Vector2f(200.f, 100.f));
    EXPECT_EQ(view.getRotation(), 0.f);
    EXPECT_EQ(view.getViewport(), viewport) << "reset keeps the viewport";
    EXPECT_TRUE(pointNear(view.getTransform().transformPoint(100.f, 50.f), {-1.f, 1.f}));

    // Zooming out shows more of the world: the view's corner lands inside.
    view.zoom(2.f);
    // The view now covers 400 x 200 around (200, 100). The old corner is 100 left of the centre
    // and 50 above it, which gives -100 / 200 = -0.5 and, with y flipped, 50 / 100 = 0.5.
    EXPECT_TRUE(pointNear(view.getTransform().transformPoint(100.f, 50.f), {-0.5f, 0.5f}));
}

TEST(View, CachesAreKeptUntilAChange)
{
    using geometry::overwrite;
    using geometry::poison;
    struct Case
    {
        const char* what;
        std::function<void(View&)> change;
        // False for a change that must keep both cached matrices, true for one that must make them
        // stale.
        bool invalidates;
    };
    // The values stay as they were, so only the flags decide whether the
    // next read rebuilds the caches.
    const Case changes[] = {
        {"setViewport", [](View& v) { v.setViewport(FloatRect(0.f, 0.f, 0.5f, 0.5f)); }, false},
        {"setCenter", [](View& v) { v.setCenter(200.f, 100.f); }, true},
        {"setCenter vector", [](View& v) { v.setCenter(Vector2f(200.f, 100.f)); }, true},
        {"setSize", [](View& v) { v.setSize(200.f, 100.f); }, true},
        {"setSize vector", [](View& v) { v.setSize(Vector2f(200.f, 100.f)); }, true},
        {"setRotation", [](View& v) { v.setRotation(20.f); }, true},
        {"move", [](View& v) { v.move(0.f, 0.f); }, true},
        {"move vector", [](View& v) { v.move(Vector2f(0.f, 0.f)); }, true},
        {"rotate", [](View& v) { v.rotate(0.f); }, true},
        {"zoom", [](View& v) { v.zoom(1.f); }, true},
        {"reset",
         [](View& v) {
             v.reset(FloatRect(100.f, 50.f, 200.f, 100.f));
             // reset puts the rotation back to 0, so the 20 degrees must be set again for the
             // matrices to match the saved ones.
             v.setRotation(20.f);
         },
         true},
    };
    for (const Case& c : changes)
    {
        View view(FloatRect(100.f, 50.f, 200.f, 100.f));
        view.setRotation(20.f);
        // Copies of the right matrices, taken before the caches behind the getters are
        // overwritten.
        const Transform forward = view.getTransform();
        const Transform inverse = view.getInverseTransform();

        overwrite(view.getTransform(), poison());
        overwrite(view.getInverseTransform(), poison());
        c.change(view);
        if (c.invalidates)
        {
            // Reading the inverse first makes it depend on the forward transform being rebuilt
            // too; one computed from the poison would not match.
            EXPECT_TRUE(matrixNear(view.getInverseTransform(), inverse)) << c.what;
            EXPECT_TRUE(matrixNear(view.getTransform(), forward)) << c.what;
        }
        else
        {
            // Finding the poison again proves that nothing was rebuilt, which a comparison with
            // the real values could not show.
            EXPECT_TRUE(matrixNear(view.getTransform(), poison(), 0.f)) << c.what << " dropped the cache";
            EXPECT_TRUE(matrixNear(view.getInverseTransform(), poison(), 0.f))
                << c.what << " dropped the cache";
        }
    }
}

} // namespace
