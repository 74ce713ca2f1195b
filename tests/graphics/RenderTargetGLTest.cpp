// Drawing through the render target into a real window, judged by the pixels
// read back and by the OpenGL state each draw leaves behind. The cache checks
// disturb a piece of state between two draws: a draw that re-applies it
// overwrites the disturbance, one that trusts its cache leaves it in place.
// Batching is off here, so that each draw leaves its state at once; the
// batched path has tests of its own.
#include "DrawCheck.hpp"
#include "GLFixture.hpp"
#include "GeometryCheck.hpp"
#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/View.hpp>
#include <halvex/window/Context.hpp>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{

using hxtest::arraysPointAt;
using hxtest::pixelNear;
using hxtest::rectangle;

// The members are rebuilt for each test, so every case starts with a fresh window, an empty state
// cache and a texture of four coloured quadrants. The tests share nothing but what the driver and
// the library keep process-wide.
class RenderTargetGL : public ::testing::Test
{
protected:
    // A fatal check that fails here keeps the test body from running, so the bodies may take the
    // window, its exact size and the texture for granted. The probes below are written for 800 x
    // 600 pixels.
    void SetUp() override
    {
        ASSERT_TRUE(window.isOpen());
        ASSERT_EQ(window.getSize(), hx::Vector2u(800, 600));
        ASSERT_TRUE(texture.loadFromImage(hxtest::quadrants(40, 40)));
        window.setBatching(false);
        window.clear(hx::Color::Black);
        // glGetError hands out one recorded error per call, so it is called until none is left.
        // Otherwise an error raised during setup would be blamed on the test by TearDown.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    void TearDown() override
    {
        // glGetError reports on the current context, and a test may end with another one current.
        // The window's context is therefore selected before the question is asked.
        ASSERT_TRUE(window.setActive(true));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // A texture name with no storage: binding it is visible in the state and
    // leaves drawing untextured.
    GLuint strayTexture()
    {
        // Only the latest name is remembered in stray, and the destructor deletes just that one,
        // so a test should call this once.
        GLuint name = 0;
        glGenTextures(1, &name);
        stray = name;
        return name;
    }

    // The body of a destructor runs before the members are destroyed, so the window still exists
    // here and can make its context current for the deletion. TearDown has run by then, which
    // leaves the tests free to compare against stray until their end.
    ~RenderTargetGL() override
    {
        if (stray && window.setActive(true))
            glDeleteTextures(1, &stray);
    }

    // Declared before the texture and therefore destroyed after it.
    hx::RenderWindow window{hx::VideoMode(800, 600), "render target", hx::Style::None};
    hx::Texture texture;
    GLuint stray = 0;
};

// One pixel of the captured image, counted from the top-left corner, and the colour expected
// there.
struct Probe
{
    unsigned int x, y;
    hx::Color color;
};

TEST_F(RenderTargetGL, SpriteLandsOnTheExpectedPixels)
{
    struct Case
    {
        const char* name;
        hx::Vector2f position;
        hx::Vector2f origin;
        // Degrees. In the turned case the centre of the red quadrant, (10, 10), lies (-10, -10)
        // from the origin (20, 20). A quarter turn clockwise with y pointing down makes that (10,
        // -10), and the position (200, 200) puts it at (210, 190), the first probe.
        float rotation;
        // A negative size reads the texture backwards from the given edge. {40, 0, -40, 40} starts
        // at the right edge and runs left, so green comes first on the screen, while the sprite
        // still covers 40 pixels to the right of its position.
        hx::IntRect rect;
        // Four probes inside, one for each quadrant, and two outside, which catch a sprite that is
        // displaced or too large.
        std::array<Probe, 6> probes;
    };
    using hxtest::black;
    using hxtest::blue;
    using hxtest::green;
    using hxtest::red;
    using hxtest::white;
    // Each probe sits in the middle of a 20 x 20 quadrant, or just outside the
    // sprite, so that rasterisation at the edges does not matter.
    const Case cases[] = {
        {"placed",
         {100, 50},
         {0, 0},
         0,
         {0, 0, 40, 40},
         {{{110, 60, red},
           {130, 60, green},
           {110, 80, blue},
           {130, 80, white},
           {97, 60, black},
           {110, 93, black}}}},
        // Clockwise on the screen about the centre: top-left goes to top-right.
        {"turned about its origin",
         {200, 200},
         {20, 20},
         90,
         {0, 0, 40, 40},
         {{{210, 190, red},
           {210, 210, green},
           {190, 190, blue},
           {190, 210, white},
           {177, 200, black},
           {223, 200, black}}}},
        {"mirrored horizontally",
         {300, 300},
         {0, 0},
         0,
         {40, 0, -40, 40},
         {{{310, 310, green},
           {330, 310, red},
           {310, 330, white},
           {330, 330, blue},
           {343, 310, black},
           {297, 310, black}}}},
        {"mirrored vertically",
         {400, 100},
         {0, 0},
         0,
         {0, 40, 40, -40},
         {{{410, 110, blue},
           {430, 110, white},
           {410, 130, red},
           {430, 130, green},
           {410, 143, black},
           {410, 97, black}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears away the previous case's sprite, so that each capture shows one sprite alone.
        window.clear(hx::Color::Black);
        hx::Sprite sprite(texture, c.rect);
        sprite.setOrigin(c.origin);
        sprite.setPosition(c.position);
        sprite.setRotation(c.rotation);
        window.draw(sprite);
        const hx::Image image = window.capture();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(pixelNear(image, p.x, p.y, p.color));
    }
}

TEST_F(RenderTargetGL, EachBlendModeOnAKnownBackground)
{
    struct Case
    {
        const char* name;
        hx::BlendMode mode;
        // Worked out per channel. Alpha red is 200 * 128/255 + 100 * 127/255 = 150; add red is 200
        // * 128/255 + 100 = 200. Multiply ignores the source alpha: 200 * 100 / 255 = 78. Subtract
        // with both factors One gives 200 - 100 = 100 in red, and in blue 50 - 200, which is
        // clamped to 0.
        hx::Color expected;
    };
    // Source (200, 100, 50, 128) over destination (100, 50, 200); a = 128 / 255.
    const Case cases[] = {
        {"alpha", hx::BlendAlpha, hx::Color(150, 75, 125)},
        {"add", hx::BlendAdd, hx::Color(200, 100, 225)},
        {"multiply", hx::BlendMultiply, hx::Color(78, 20, 39)},
        {"none", hx::BlendNone, hx::Color(200, 100, 50)},
        {"subtract", hx::BlendMode(hx::BlendMode::One, hx::BlendMode::One, hx::BlendMode::Subtract),
         hx::Color(100, 50, 0)},
    };
    const auto quad = rectangle(10, 10, 40, 40, hx::Color(200, 100, 50, 128));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Blending reads what is already there, so the background has to be put back for each
        // mode. Otherwise a case would blend over the result of the one before.
        window.clear(hx::Color(100, 50, 200));
        window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(c.mode));
        // The square covers 10 to 50 on both axes, so (30, 30) is its centre, far from any edge.
        EXPECT_TRUE(pixelNear(window.capture(), 30, 30, c.expected));
    }
}

TEST_F(RenderTargetGL, ViewportOnTheRightHalf)
{
    hx::View view(hx::FloatRect(0, 0, 800, 600));
    // The viewport is given in fractions of the target: left 0.5 * 800 = 400 pixels, width 0.5 *
    // 800 = 400, full height.
    view.setViewport(hx::FloatRect(0.5f, 0, 0.5f, 1));
    window.setView(view);

    const auto whole = rectangle(0, 0, 800, 600, hxtest::white);
    const auto corner = rectangle(0, 0, 100, 100, hxtest::red);
    window.draw(whole.data(), whole.size(), hx::TriangleStrip);
    window.draw(corner.data(), corner.size(), hx::TriangleStrip);
    // OpenGL counts the viewport's y from the bottom. With the full height in use that is 0 either
    // way, so only the horizontal half is put to the test here.
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{400, 0, 400, 600}));

    // The world's 800 units squeezed into 400 pixels.
    const hx::Image image = window.capture();
    EXPECT_TRUE(pixelNear(image, 200, 300, hxtest::black));
    EXPECT_TRUE(pixelNear(image, 398, 10, hxtest::black));
    // The red corner is 100 units wide and so 50 pixels, from 400 to 450: red at 447, white at
    // 453. Its height is not squeezed, which is why y = 95 is still inside.
    EXPECT_TRUE(pixelNear(image, 402, 10, hxtest::red));
    EXPECT_TRUE(pixelNear(image, 447, 95, hxtest::red));
    EXPECT_TRUE(pixelNear(image, 453, 95, hxtest::white));
    EXPECT_TRUE(pixelNear(image, 799, 599, hxtest::white));

    // The same mapping without drawing: world x = 400 is half of 800 units, hence 400 + 400 / 2 =
    // 600. The two calls after it go back the other way.
    EXPECT_EQ(window.mapCoordsToPixel({0, 0}), hx::Vector2i(400, 0));
    EXPECT_EQ(window.mapCoordsToPixel({400, 300}), hx::Vector2i(600, 300));
    EXPECT_TRUE(geometry::pointNear(window.mapPixelToCoords({600, 300}), {400, 300}));
    EXPECT_TRUE(geometry::pointNear(window.mapPixelToCoords({400, 0}), {0, 0}));
}

TEST_F(RenderTargetGL, DefaultViewMapsOnePixelPerUnit)
{
    EXPECT_EQ(window.getDefaultView().getSize(), hx::Vector2f(800, 600));
    EXPECT_EQ(window.getDefaultView().getCenter(), hx::Vector2f(400, 300));
    EXPECT_TRUE(geometry::pointNear(window.mapPixelToCoords({0, 0}), {0, 0}));
    EXPECT_EQ(window.mapCoordsToPixel({400, 300}), hx::Vector2i(400, 300));
    // A point near the right and the top edge, so that a swapped or mirrored axis could not give
    // the same answer, as it could for the centre.
    EXPECT_TRUE(geometry::pointNear(window.mapPixelToCoords({799, 1}), {799, 1}));
    EXPECT_EQ(window.getViewport(window.getView()), hx::IntRect(0, 0, 800, 600));
}

TEST_F(RenderTargetGL, ClearFillsTheColourBufferAndUnbinds)
{
    // With a texture bound beforehand, the binding of 0 checked below can only come from the
    // clear.
    glBindTexture(GL_TEXTURE_2D, strayTexture());
    window.clear(hx::Color(255, 0, 0, 128));

    EXPECT_EQ(hxtest::boundTexture(), 0);
    GLfloat clearColor[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    EXPECT_FLOAT_EQ(clearColor[0], 1.f);
    EXPECT_FLOAT_EQ(clearColor[1], 0.f);
    // The half-transparent alpha reaches OpenGL as 128 / 255, yet the pixels below are full red,
    // because clearing writes its colour without blending.
    EXPECT_FLOAT_EQ(clearColor[3], 128.f / 255.f);
    const hx::Image image = window.capture();
    EXPECT_TRUE(pixelNear(image, 0, 0, hxtest::red, 0));
    EXPECT_TRUE(pixelNear(image, 799, 599, hxtest::red, 0));
}

TEST_F(RenderTargetGL, EmptyDrawDoesNotActivate)
{
    const auto quad = rectangle(0, 0, 10, 10, hxtest::white);
    // Another context is made current, so that any activation of the window shows as a change of
    // the current handle.
    hx::Context other;
    ASSERT_TRUE(other.setActive(true));
    const HGLRC current = wglGetCurrentContext();

    // Both forms of an empty draw: no vertices behind a count of four, then valid vertices with a
    // count of zero.
    window.draw(nullptr, 4, hx::TriangleStrip);
    window.draw(quad.data(), 0, hx::TriangleStrip);
    EXPECT_EQ(wglGetCurrentContext(), current);

    // The counterpart: a draw with something in it does switch contexts. Without this step the
    // equality above would also hold if drawing never activated anything.
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    EXPECT_NE(wglGetCurrentContext(), current);
    EXPECT_TRUE(pixelNear(window.capture(), 5, 5, hxtest::white));
}

TEST_F(RenderTargetGL, SecondSpriteWithTheSameTextureOnlyDraws)
{
    hx::Sprite first(texture);
    hx::Sprite second(texture);
    second.setPosition(100, 0);
    // The first draw fills the cache with the texture, blend mode, matrix and arrays that the
    // second one will find unchanged.
    window.draw(first);
    ASSERT_EQ(hxtest::boundTexture(), static_cast<GLint>(texture.getNativeHandle()));

    // Disturb everything the second draw could re-apply.
    glBindTexture(GL_TEXTURE_2D, strayTexture());
    const hx::Transform moved = hx::Transform().translate(0, 200);
    glLoadMatrixf(moved.getMatrix());
    // The vertex arrays are set to point into this rectangle. OpenGL reads client memory at the
    // time of the draw call, so it has to stay alive until the second sprite is drawn.
    const auto own = rectangle(0, 0, 40, 40, hxtest::white);
    glVertexPointer(2, GL_FLOAT, sizeof(hx::Vertex), &own[0].position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(hx::Vertex), &own[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(hx::Vertex), &own[0].texCoords);
    glBlendFunc(GL_ONE, GL_ZERO);

    window.draw(second);

    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(stray));
    EXPECT_EQ(hxtest::modelview(), hxtest::matrixOf(moved));
    // The arrays still point at the test's vertices, so the second draw did not set its pointers
    // again.
    EXPECT_TRUE(arraysPointAt(own.data()));
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_ONE);
    // It did draw, and what the disturbed state says: the white square of the
    // arrays, moved down by the matrix, untextured, instead of the sprite.
    const hx::Image image = window.capture();
    EXPECT_TRUE(pixelNear(image, 20, 220, hxtest::white));
    // The second sprite would have covered 100 to 140. Black here shows that its own position
    // never reached OpenGL.
    EXPECT_TRUE(pixelNear(image, 110, 10, hxtest::black));
    EXPECT_TRUE(pixelNear(image, 10, 10, hxtest::red));
}

TEST_F(RenderTargetGL, LargeBatchesLoadTheirOwnTransform)
{
    const auto small = rectangle(0, 0, 20, 20, hxtest::red);
    // One vertex more than a small draw: a fan from the centre of a square,
    // round and round its corners.
    std::vector<hx::Vertex> fan(hx::RenderTarget::SmallDrawLimit + 1);
    const hx::Vector2f corners[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    fan[0] = hx::Vertex({10, 10}, hxtest::green);
    // i = 1, 2, 3, 4 picks corners 1, 2, 3, 0, and so on round the square. Two neighbours and the
    // centre make one quarter of it, so the fan keeps covering the same 20 x 20 area however many
    // vertices it has.
    for (std::size_t i = 1; i < fan.size(); ++i)
        fan[i] = hx::Vertex(corners[i % 4], hxtest::green);
    const hx::Transform shift = hx::Transform().translate(100, 100);
    const std::array<float, 16> identity = hxtest::matrixOf(hx::Transform::Identity);

    // A small batch is transformed before it reaches OpenGL. The loaded matrix is therefore the
    // identity, and the arrays point at storage that is not the caller's.
    window.draw(small.data(), small.size(), hx::TriangleStrip);
    EXPECT_EQ(hxtest::modelview(), identity);
    const void* cache = hxtest::arrayPointer(GL_VERTEX_ARRAY_POINTER);
    EXPECT_NE(cache, static_cast<const void*>(small.data()));
    EXPECT_TRUE(arraysPointAt(cache));

    // Above the limit the caller's vertices are used in place and the matrix does the moving, so
    // the arrays point at the fan itself.
    window.draw(fan.data(), fan.size(), hx::TriangleFan, hx::RenderStates(shift));
    EXPECT_EQ(hxtest::modelview(), hxtest::matrixOf(shift));
    EXPECT_TRUE(arraysPointAt(fan.data()));

    // Every large batch loads its matrix, whatever was loaded in between.
    glLoadIdentity();
    // The states are the same as in the previous draw, but the matrix was reset by hand just
    // before. Finding the shift again shows that it was loaded anew.
    window.draw(fan.data(), fan.size(), hx::TriangleFan, hx::RenderStates(shift));
    EXPECT_EQ(hxtest::modelview(), hxtest::matrixOf(shift));

    // Coming back from a large batch, the identity and the pointers to the small-draw storage both
    // have to be restored. With the shift still loaded, this square would be moved twice.
    window.draw(small.data(), small.size(), hx::TriangleStrip, hx::RenderStates(shift));
    EXPECT_EQ(hxtest::modelview(), identity);
    EXPECT_TRUE(arraysPointAt(cache));

    const hx::Image image = window.capture();
    EXPECT_TRUE(pixelNear(image, 10, 10, hxtest::red));
    // The small batch drawn last, transformed on the processor, covers the fan.
    EXPECT_TRUE(pixelNear(image, 110, 110, hxtest::red));
    EXPECT_TRUE(pixelNear(image, 130, 110, hxtest::black));
}

TEST_F(RenderTargetGL, UntexturedDrawAfterATexturedOneUnbindsOnce)
{
    hx::Sprite sprite(texture);
    // Starts at x = 50, clear of the 40-pixel sprite, so both results can be probed in one image.
    const auto plain = rectangle(50, 0, 20, 20, hxtest::green);
    window.draw(sprite);
    ASSERT_EQ(hxtest::boundTexture(), static_cast<GLint>(texture.getNativeHandle()));

    // Going from textured to untextured has to unbind, or the square would be coloured by the
    // sprite's texture.
    window.draw(plain.data(), plain.size(), hx::TriangleStrip);
    EXPECT_EQ(hxtest::boundTexture(), 0);

    glBindTexture(GL_TEXTURE_2D, strayTexture());
    // No texture before and none now: nothing to apply, so the stray binding survives.
    window.draw(plain.data(), plain.size(), hx::TriangleStrip);
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(stray));

    const hx::Image image = window.capture();
    EXPECT_TRUE(pixelNear(image, 60, 10, hxtest::green));
    EXPECT_TRUE(pixelNear(image, 10, 10, hxtest::red));
}

TEST_F(RenderTargetGL, ChangedTextureContentsAreBoundAgain)
{
    hx::Sprite sprite(texture);
    window.draw(sprite);
    // Bound behind the cache's back, so that a draw which skips the binding is found out.
    glBindTexture(GL_TEXTURE_2D, strayTexture());

    // Same object, new contents: the cache must not take it for the old one.
    hx::Image green;
    green.create(40, 40, hxtest::green);
    texture.update(green);
    window.draw(sprite);
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(texture.getNativeHandle()));
    EXPECT_TRUE(pixelNear(window.capture(), 10, 10, hxtest::green));

    // A different object with the original picture: here the cache has to notice the change of
    // texture, not of contents. Red at (10, 10) replaces the green drawn before.
    hx::Texture other;
    ASSERT_TRUE(other.loadFromImage(hxtest::quadrants(40, 40)));
    hx::Sprite second(other);
    window.draw(second);
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(other.getNativeHandle()));
    EXPECT_TRUE(pixelNear(window.capture(), 10, 10, hxtest::red));
}

TEST_F(RenderTargetGL, BlendModeIsAppliedOnlyWhenItChanges)
{
    const auto quad = rectangle(0, 0, 20, 20, hxtest::white);
    window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(hx::BlendAlpha));
    // These factors keep the destination as it is, and differ from those of both modes drawn in
    // this test.
    glBlendFunc(GL_ZERO, GL_ONE);

    window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(hx::BlendAlpha));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_ZERO);

    // A different mode has to be applied: the source times its alpha, added to the whole
    // destination.
    window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(hx::BlendAdd));
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE);
}

TEST_F(RenderTargetGL, ViewIsAppliedOnlyWhenSet)
{
    const auto quad = rectangle(0, 0, 20, 20, hxtest::white);
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{0, 0, 800, 600}));

    glViewport(1, 2, 3, 4);
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{1, 2, 3, 4}));

    // Setting a view counts as a change even if it equals the present one, so this is how a caller
    // gets the viewport applied again.
    window.setView(window.getView());
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{0, 0, 800, 600}));
}

TEST_F(RenderTargetGL, MissingEquationExtensionsWarnOnceForAllTargets)
{
    hx::RenderWindow second(hx::VideoMode(100, 100), "second", hx::Style::None);
    const auto quad = rectangle(0, 0, 20, 20, hxtest::white);
    const hx::BlendMode subtract(hx::BlendMode::One, hx::BlendMode::One, hx::BlendMode::Subtract);
    // Loaded first, so that the loader cannot set the flag back.
    hx::priv::ensureExtensionsInit();
    // The flag is global to the process. It is saved here and put back before the first check that
    // can end the test early, so that a failure cannot leave other tests without the extension.
    const int saved = hxogl_ext_EXT_blend_subtract;
    hxogl_ext_EXT_blend_subtract = 0;
    std::string text;
    {
        hxtest::ErrCapture capture;
        window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(subtract));
        // A second target meets the same lack, and is expected to add nothing to the text.
        second.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(subtract));
        // Drawing with another mode in between makes the next subtract draw a change of mode
        // again, so the equation is asked for once more and must still stay silent. That makes
        // three subtract draws and one message.
        window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(hx::BlendAlpha));
        window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(subtract));
        text = capture.text();
    }
    hxogl_ext_EXT_blend_subtract = saved;
    EXPECT_EQ(text, "OpenGL extension EXT_blend_minmax and/or EXT_blend_subtract unavailable\n"
                    "Selecting a blend equation not possible\n"
                    "Ensure that hardware acceleration is enabled if available\n");
    // The blend function still applied; the equation stayed addition.
    ASSERT_TRUE(window.setActive(true));
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    EXPECT_TRUE(pixelNear(window.capture(), 10, 10, hxtest::white));
}

TEST_F(RenderTargetGL, PushAndPopRestoreTheCallersState)
{
    const hx::Transform own = hx::Transform().translate(5, 6);
    // Blending and the colour array are switched off, the opposite of what drawing through the
    // target uses, so a missed restore shows.
    glDisable(GL_BLEND);
    glDisableClientState(GL_COLOR_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The modelview mode is left selected on purpose; it is part of the caller's state that is
    // checked at the end.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(own.getMatrix());

    window.pushGLStates();
    // Pushing saves the caller's state and also sets up what the target needs, so blending is on
    // before anything is drawn.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    const auto quad = rectangle(0, 0, 20, 20, hxtest::white);
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    window.popGLStates();

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(hxtest::modelview(), hxtest::matrixOf(own));
    std::array<float, 16> projection{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    EXPECT_EQ(projection, hxtest::matrixOf(hx::Transform::Identity));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The draw between push and pop did reach the window and was not lost with the restored state.
    EXPECT_TRUE(pixelNear(window.capture(), 10, 10, hxtest::white));
}

TEST_F(RenderTargetGL, ShaderIsBoundForItsDrawOnly)
{
    if (!hx::Shader::isAvailable())
        GTEST_SKIP() << "no shaders on this driver";
    hx::Shader shader;
    // The shader writes green whatever colour comes in. The white square shows green only if the
    // program was in use for that draw.
    ASSERT_TRUE(shader.loadFromMemory("void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }",
                                      hx::Shader::Fragment));
    ASSERT_TRUE(window.setActive(true));
    const auto quad = rectangle(0, 0, 20, 20, hxtest::white);
    hx::RenderStates states;
    states.shader = &shader;
    window.draw(quad.data(), quad.size(), hx::TriangleStrip, states);
    // Starts at a value no program has, so a query that writes nothing cannot pass for program 0.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_TRUE(pixelNear(window.capture(), 10, 10, hxtest::green));

    // A draw without a shader leaves the caller's program alone.
    glUseProgramObjectARB(shader.getNativeHandle());
    window.draw(quad.data(), quad.size(), hx::TriangleStrip);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<unsigned int>(program), shader.getNativeHandle());
    // Taken out of use before the shader object goes out of scope at the end of the test.
    glUseProgramObjectARB(0);
}

} // namespace
