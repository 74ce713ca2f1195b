// Render textures: drawn into and read back the right way up by every reader,
// on framebuffer objects and on the hidden-context fallback; beside a window
// in one context, in an adopted panel's context, across threads; multisampled;
// and giving back every name and handle they took.
#include "DrawCheck.hpp"
#include "GLFixture.hpp"
#include "graphics/GLExtensions.hpp"
#include "graphics/GLLoader.hpp"
#include "stress/StressSupport.hpp"
#include "system/ErrCapture.hpp"
#include "window/GlContext.hpp"

#include <halvex/graphics/CircleShape.hpp>
#include <halvex/graphics/RenderTexture.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/View.hpp>
#include <halvex/window/Context.hpp>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using hxtest::black;
using hxtest::blue;
using hxtest::FlagOverride;
using hxtest::green;
using hxtest::pixelNear;
using hxtest::rectangle;
using hxtest::red;
using hxtest::white;

// Red top-left, green top-right, blue bottom-left, white bottom-right: any
// mirroring or misplacement moves a colour.
void drawQuadrants(hx::RenderTarget& target, float width, float height)
{
    const float w = width / 2, h = height / 2;
    const hx::Color colors[4] = {red, green, blue, white};
    // i % 2 picks the column and i / 2 the row: i = 2 gives x = 0 and y = h, the blue quadrant at
    // the bottom left.
    for (int i = 0; i < 4; ++i)
    {
        const auto quad = rectangle(i % 2 ? w : 0, i / 2 ? h : 0, w, h, colors[i]);
        target.draw(quad.data(), quad.size(), hx::TriangleStrip);
    }
}

// The quadrants of drawQuadrants, exact, at (left, top) of the image.
::testing::AssertionResult showsQuadrants(const hx::Image& image, unsigned int left, unsigned int top,
                                          unsigned int width, unsigned int height)
{
    const hx::Color colors[4] = {red, green, blue, white};
    for (int i = 0; i < 4; ++i)
    {
        // The four corner pixels of each quadrant are looked at, so a shift by a single pixel is
        // caught. For 64 x 48 at (30, 50), i = 3 starts at (62, 74) and ends at (93, 97). Sizes
        // should be even, so that the halves meet on a pixel boundary.
        const unsigned int x0 = left + (i % 2 ? width / 2 : 0), y0 = top + (i / 2 ? height / 2 : 0);
        for (unsigned int x : {x0, x0 + width / 2 - 1})
            for (unsigned int y : {y0, y0 + height / 2 - 1})
            {
                const ::testing::AssertionResult result = pixelNear(image, x, y, colors[i], 0);
                // The first mismatch is passed on as it is, so the failing test prints its
                // details.
                if (!result)
                    return result;
            }
    }
    return ::testing::AssertionSuccess();
}

// The texture drawn as a sprite at (x, y) into the window, read back.
hx::Image drawnInto(hx::RenderWindow& window, const hx::Texture& texture, float x, float y)
{
    hx::Sprite sprite(texture);
    sprite.setPosition(x, y);
    // The window is not cleared here. The background is the caller's, and the sprite goes through
    // whatever view the window has.
    window.draw(sprite);
    return window.capture();
}

// Answers for the context current on the calling thread; 0 stands for the window's own
// framebuffer.
GLint framebufferBinding()
{
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &binding);
    return binding;
}

// The window gives each test a current context, which render textures on framebuffer objects
// borrow. Batching is left as the library sets it, unlike in the window tests, and is changed only
// by the tests that depend on it.
class RenderTextureGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.isOpen());
        ASSERT_TRUE(window.setActive(true));
        // Loaded before the flags are read or overridden. A later first load could set an
        // overridden flag back.
        hx::priv::ensureExtensionsInit();
        ASSERT_TRUE(hxogl_ext_EXT_framebuffer_object) << "the driver is expected to have framebuffer objects";
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    void TearDown() override
    {
        // Tests leave other contexts current or end with their objects destroyed. The error state
        // checked is the one of the window's context.
        ASSERT_TRUE(window.setActive(true));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    hx::RenderWindow window{hx::VideoMode(240, 180), "render texture", hx::Style::None};
};

TEST_F(RenderTextureGL, EveryReaderSeesTheDrawingUpright)
{
    const hx::Color grey(90, 90, 90);
    struct Path
    {
        const char* name;
        bool framebuffers;
    };
    for (const Path& path : {Path{"framebuffer objects", true}, Path{"hidden context", false}})
    {
        SCOPED_TRACE(path.name);
        // Switching the extension flag off for this pass makes create take the hidden-context
        // path. The override lasts until the end of the iteration.
        FlagOverride fallback(hxogl_ext_EXT_framebuffer_object, !path.framebuffers);
        window.clear(grey);
        // Read right after the window was cleared, so this is the window's own context, the one to
        // compare against below.
        const HGLRC windowContext = wglGetCurrentContext();

        hx::RenderTexture target;
        ASSERT_TRUE(target.create(64, 48));
        EXPECT_EQ(target.getSize(), hx::Vector2u(64, 48));
        target.clear(black);
        drawQuadrants(target, 64, 48);

        // Framebuffer objects borrow the context the thread has; the fallback
        // draws in a context of its own.
        ASSERT_TRUE(target.setActive(true));
        // Both comparisons turn round with the path: same context and a bound framebuffer object
        // on the first, another context and framebuffer 0 on the second.
        EXPECT_EQ(wglGetCurrentContext() == windowContext, path.framebuffers);
        EXPECT_EQ(framebufferBinding() != 0, path.framebuffers);
        target.display();

        EXPECT_TRUE(showsQuadrants(target.getTexture().copyToImage(), 0, 0, 64, 48));

        // The window reads its own framebuffer, whatever the render texture
        // left bound in its context.
        hx::Texture copy;
        ASSERT_TRUE(copy.create(240, 180));
        copy.update(window);
        // The render texture is red at (20, 20), so a copy taken from its framebuffer by mistake
        // would show red here, not the window's grey.
        EXPECT_TRUE(pixelNear(copy.copyToImage(), 20, 20, grey, 0));

        const hx::Image shot = drawnInto(window, target.getTexture(), 30, 50);
        EXPECT_TRUE(showsQuadrants(shot, 30, 50, 64, 48));
        // One pixel left of the sprite: the picture starts exactly at x = 30.
        EXPECT_TRUE(pixelNear(shot, 29, 50, grey, 0));
        // Copies the window again, now with the sprite in it. Reading from a window into a texture
        // has to keep the picture upright as well.
        copy.update(window);
        EXPECT_TRUE(showsQuadrants(copy.copyToImage(), 30, 50, 64, 48));
        ASSERT_TRUE(window.setActive(true));
        EXPECT_EQ(framebufferBinding(), 0);
    }
}

TEST_F(RenderTextureGL, DrawnAlternatelyWithAWindowEachKeepsItsViewAndBlendMode)
{
    // The window shows a world of 120 x 90 units, two pixels each, and adds;
    // the render texture its own 32 x 32 pixels, alpha-blended.
    window.setView(hx::View(hx::FloatRect(0, 0, 120, 90)));
    hx::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    const hx::Color grey(100, 100, 100);
    window.clear(grey);
    target.clear(black);

    // From left = 10 the square covers world 10 to 30, which is pixels 20 to 60. Over the grey
    // background its blue of 155 adds up to exactly 255, so one missing or doubled scale or a
    // wrong blend mode changes the result.
    const auto addBlue = [&](float left) {
        const auto quad = rectangle(left, 10, 20, 20, hx::Color(0, 0, 155));
        window.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(hx::BlendAdd));
    };
    // Half-transparent over black, a channel of 255 ends at about 128. With the window's additive
    // mode the second picture would depend on the same alpha, so it is the position in the
    // target's own pixels that tells the views apart.
    const auto halfOver = [&](float left, const hx::Color& color) {
        const auto quad = rectangle(left, left, 16, 16, hx::Color(color.r, color.g, color.b, 128));
        target.draw(quad.data(), quad.size(), hx::TriangleStrip, hx::RenderStates(hx::BlendAlpha));
    };
    // The draws alternate, so each target finds the other's view and blend mode in force every
    // time it is its turn.
    addBlue(10);
    halfOver(0, red);
    addBlue(40);
    halfOver(16, green);
    target.display();
    hx::Sprite sprite(target.getTexture());
    sprite.setPosition(70, 40);
    window.draw(sprite);

    const hx::Image texture = target.getTexture().copyToImage();
    EXPECT_TRUE(pixelNear(texture, 4, 4, hx::Color(128, 0, 0)));
    EXPECT_TRUE(pixelNear(texture, 28, 28, hx::Color(0, 128, 0)));
    EXPECT_TRUE(pixelNear(texture, 28, 4, black, 0));
    // The two squares meet between 15 and 16, so neither was scaled by the window's view.
    EXPECT_TRUE(pixelNear(texture, 15, 15, hx::Color(128, 0, 0)));
    EXPECT_TRUE(pixelNear(texture, 16, 16, hx::Color(0, 128, 0)));

    const hx::Image shot = window.capture();
    const hx::Color added(100, 100, 255);
    // The first and last column of each square: 20 and 59, then 80 and 119.
    for (unsigned int x : {20u, 59u, 80u, 119u})
        EXPECT_TRUE(pixelNear(shot, x, 20, added, 0)) << x;
    EXPECT_TRUE(pixelNear(shot, 19, 20, grey, 0));
    EXPECT_TRUE(pixelNear(shot, 60, 59, grey, 0));
    // The 32-texel picture at world (70, 40) covers 64 pixels from (140, 80).
    EXPECT_TRUE(pixelNear(shot, 141, 81, hx::Color(128, 0, 0)));
    // Pixel (202, 142) is (62, 62) into the sprite and, at two pixels per texel, texel (31, 31),
    // the far corner of the green square.
    EXPECT_TRUE(pixelNear(shot, 202, 142, hx::Color(0, 128, 0)));
    EXPECT_TRUE(pixelNear(shot, 202, 81, black, 0));
    EXPECT_TRUE(pixelNear(shot, 205, 81, grey, 0));
}

// Taking turns in one context, each target re-applies what the other changed
// and trusts the context's record for the rest: state disturbed behind the
// library's back while the record holds the same values stays disturbed.
TEST_F(RenderTextureGL, TurnsInOneContextReapplyOnlyWhatDiffers)
{
    hx::Texture picture;
    ASSERT_TRUE(picture.loadFromImage(hxtest::quadrants(8, 8)));
    hx::RenderTexture target;
    ASSERT_TRUE(target.create(50, 40));
    // Without batching each draw sets its state at once, so it can be read right after the call.
    window.setBatching(false);
    target.setBatching(false);
    const hx::Sprite sprite(picture);
    const hx::RenderStates added(hx::BlendAdd);

    // The window and the target draw with the same texture and blend mode, and differ in their
    // view and framebuffer only.
    window.draw(sprite, added);
    target.draw(sprite, added);
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{0, 0, 50, 40}));
    // The record still says additive blending and the picture's texture. From here on OpenGL holds
    // something else, which only a fresh application would correct.
    glBlendFunc(GL_ONE, GL_ZERO);
    GLuint stray = 0;
    glGenTextures(1, &stray);
    glBindTexture(GL_TEXTURE_2D, stray);

    // Back to the window: viewport and framebuffer differ from the record and are set; blend mode
    // and texture agree with it and are left alone.
    window.draw(sprite, added);
    EXPECT_EQ(hxtest::viewport(), (std::array<GLint, 4>{0, 0, 240, 180})) << "the view is the window's again";
    EXPECT_EQ(framebufferBinding(), 0);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_ONE) << "the blend mode was the same: not applied again";
    EXPECT_EQ(hxtest::boundTexture(), static_cast<GLint>(stray)) << "nor the texture";
    glDeleteTextures(1, &stray);
}

// A target drawing again in the context it drew in last need not activate it
// again, unless something else was made current or bound in between: each way
// of doing so, with and without batching, and the window's second draw must
// still land in the window and nowhere else.
TEST_F(RenderTextureGL, DrawsAfterAnotherActivationLandInTheirOwnTarget)
{
    // As large as the window, so a square meant for the window would land inside the render
    // texture and be counted, not be clipped away.
    hx::RenderTexture target;
    ASSERT_TRUE(target.create(240, 180));
    hx::RenderWindow other(hx::VideoMode(60, 40), "other", hx::Style::None);
    hx::Context own;
    struct Case
    {
        // Names the step taken between the window's two draws. The first entry does nothing and
        // serves as the control.
        const char* what;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"the render texture made active", [&] { ASSERT_TRUE(target.setActive(true)); }},
        {"the render texture drawn into", [&] { target.clear(blue); }},
        {"a context of its own made active", [&] { ASSERT_TRUE(own.setActive(true)); }},
        {"the window made inactive", [&] { ASSERT_TRUE(window.setActive(false)); }},
        {"another window drawn into", [&] { other.clear(blue); }},
    };
    // Six steps in two modes. Batching matters because the first square may still be waiting to be
    // sent when the step in between changes the context.
    for (const bool batching : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (batching ? ", batching" : ", one by one"));
            window.setBatching(batching);
            target.clear(black);
            // Cleared last, so the window is the target in force when its first square is drawn.
            window.clear(black);
            const auto left = rectangle(10, 10, 40, 40, red), right = rectangle(150, 10, 40, 40, green);
            window.draw(left.data(), left.size(), hx::TriangleStrip);
            c.between();
            // The draw under test: it has to notice that the context or the framebuffer is no
            // longer its own, although the window itself has not changed.
            window.draw(right.data(), right.size(), hx::TriangleStrip);

            const hx::Image shot = window.capture();
            EXPECT_TRUE(pixelNear(shot, 30, 30, red, 0));
            EXPECT_TRUE(pixelNear(shot, 170, 30, green, 0));
            target.display();
            const hx::Image texture = target.getTexture().copyToImage();
            // Nothing in this test draws green into the render texture, whose own clears are black
            // and blue. Any green pixel must have strayed in from the window's draw, so the whole
            // picture is searched.
            unsigned int greens = 0;
            for (unsigned int y = 0; y < texture.getSize().y; ++y)
                for (unsigned int x = 0; x < texture.getSize().x; ++x)
                    greens += texture.getPixel(x, y) == green ? 1 : 0;
            EXPECT_EQ(greens, 0u) << "pixels of the window's draw in the render texture";
        }
}

TEST_F(RenderTextureGL, DrawsLikeTheWindowPixelForPixel)
{
    if (!hx::Shader::isAvailable())
        GTEST_SKIP() << "no shaders on this driver";
    hx::Shader swap;
    ASSERT_TRUE(swap.loadFromMemory(hxtest::swapChannels, hx::Shader::Fragment));
    // Ties the sampler to whichever texture the draw uses, so the same shader serves both targets.
    swap.setParameter("picture", hx::Shader::CurrentTexture);
    hx::Texture picture;
    ASSERT_TRUE(picture.loadFromImage(hxtest::quadrants(40, 30)));
    // With smoothing on, the comparison covers filtered texels at rotated edges too, where a
    // half-pixel offset would show.
    picture.setSmooth(true);

    // The same scene, drawn with the same calls, into either target.
    const auto scene = [&](hx::RenderTarget& target) {
        target.clear(hx::Color(30, 60, 90));
        hx::View view(hx::FloatRect(0, 0, 200, 150));
        view.setRotation(12);
        // A rotated view in a viewport off the centre: the space left above and below differs, so
        // a target that got its vertical direction wrong could not match.
        view.setViewport(hx::FloatRect(0.1f, 0.05f, 0.8f, 0.9f));
        target.setView(view);
        const hx::BlendMode modes[3] = {hx::BlendAlpha, hx::BlendAdd, hx::BlendMultiply};
        for (int i = 0; i < 12; ++i)
        {
            hx::Sprite sprite(picture);
            sprite.setPosition(static_cast<float>(15 * i), static_cast<float>(9 * i));
            sprite.setRotation(static_cast<float>(25 * i));
            sprite.setScale(1.6f, 1.6f);
            // Runs from 120 to 120 + 10 * 11 = 230, which still fits in eight bits.
            sprite.setColor(hx::Color(255, 255, 255, static_cast<std::uint8_t>(120 + 10 * i)));
            hx::RenderStates states(modes[i % 3]);
            // i = 3, 7 and 11 use the shader, and i % 3 gives 0, 1 and 2 for them, so each blend
            // mode is drawn once with the shader and otherwise without.
            if (i % 4 == 3)
                states.shader = &swap;
            target.draw(sprite, states);
        }
        // An untextured shape with an outline follows the sprites, so the step away from texture
        // and shader is compared as well.
        hx::CircleShape circle(30);
        circle.setPosition(120, 40);
        circle.setFillColor(hx::Color(200, 50, 0, 160));
        circle.setOutlineThickness(4);
        circle.setOutlineColor(hx::Color(0, 220, 100));
        target.draw(circle);
    };

    scene(window);
    // Captured before the render texture is touched, so nothing done to the target can alter this
    // side of the comparison.
    const hx::Image fromWindow = window.capture();
    hx::RenderTexture target;
    // The same size as the window. The viewport is given in fractions, and only equal sizes make
    // the pixels correspond.
    ASSERT_TRUE(target.create(240, 180));
    scene(target);
    target.display();
    const hx::Image fromTexture = target.getTexture().copyToImage();

    // Red, green and blue: the window's format need not keep alpha.
    unsigned int differing = 0, roundedApart = 0;
    for (unsigned int y = 0; y < 180; ++y)
        for (unsigned int x = 0; x < 240; ++x)
        {
            // Counted twice: pixels off by more than one, of which none are accepted, and pixels
            // off at all, of which a few are.
            differing += pixelNear(fromTexture, x, y, fromWindow.getPixel(x, y), 1) ? 0 : 1;
            roundedApart += pixelNear(fromTexture, x, y, fromWindow.getPixel(x, y), 0) ? 0 : 1;
        }
    EXPECT_EQ(differing, 0u) << "pixels that differ between the window and the render texture";
    // NOTE: the window's framebuffer and the texture have different formats,
    // for which the driver's blending rounds apart by one in the odd channel
    // (2 pixels of 43200 here).
    EXPECT_LT(roundedApart, 20u);
    unsigned int drawn = 0;
    for (unsigned int y = 0; y < 180; ++y)
        for (unsigned int x = 0; x < 240; ++x)
            drawn += pixelNear(fromWindow, x, y, hx::Color(30, 60, 90), 0) ? 0 : 1;
    // More than a quarter of the 43200 pixels, 10800, must differ from the background. Two empty
    // pictures would also agree with each other.
    EXPECT_GT(drawn, 240u * 180u / 4) << "pixels the scene covered";
}

TEST_F(RenderTextureGL, DrawsInAnAdoptedPanelsContext)
{
    hxtest::HostWindow host;
    const HWND panel = host.panel(160, 120);
    ASSERT_NE(panel, nullptr);
    hx::RenderWindow view(panel);
    ASSERT_TRUE(view.isOpen());
    view.clear(black);
    // Taken while the adopted window is current, for comparison once the render texture is active.
    const HGLRC panelContext = wglGetCurrentContext();

    hx::RenderTexture target;
    ASSERT_TRUE(target.create(40, 30));
    target.clear(black);
    drawQuadrants(target, 40, 30);
    ASSERT_TRUE(target.setActive(true));
    // The target has no context of its own here: it uses the one current on the thread when it
    // draws, and an adopted panel's serves like any other.
    EXPECT_EQ(wglGetCurrentContext(), panelContext) << "drawn in the panel's context";
    target.display();

    // At (100, 70) the 40 x 30 picture ends at (140, 100), inside the 160 x 120 panel.
    const hx::Image shot = drawnInto(view, target.getTexture(), 100, 70);
    EXPECT_TRUE(showsQuadrants(shot, 100, 70, 40, 30));
    EXPECT_TRUE(pixelNear(shot, 99, 69, black, 0));
    EXPECT_TRUE(showsQuadrants(target.getTexture().copyToImage(), 0, 0, 40, 30));
    DestroyWindow(panel);
}

TEST_F(RenderTextureGL, FilledOnAWorkerThreadAndDrawnOnTheMainThread)
{
    // One made here and refilled there, in a context whose framebuffer names
    // are not this one's; one made and filled there, whose context ends with
    // the thread.
    hx::RenderTexture movedAcross;
    ASSERT_TRUE(movedAcross.create(32, 32));
    movedAcross.clear(white);
    // Finishes the white picture on this thread first, so that the worker's refill is a second use
    // of the same object in another context.
    movedAcross.display();

    std::unique_ptr<hx::RenderTexture> madeThere;
    // Written by the worker and read only after join, which is what makes a plain bool enough.
    bool workerFine = false;
    std::thread worker([&] {
        movedAcross.clear(black);
        drawQuadrants(movedAcross, 32, 32);
        movedAcross.display();

        madeThere = std::make_unique<hx::RenderTexture>();
        // Asks for four samples, so display has to resolve the picture into the texture before the
        // main thread can use it.
        workerFine = madeThere->create(20, 20, hx::ContextSettings(0, 0, 4));
        hx::CircleShape dot(5);
        dot.setPosition(5, 5);
        dot.setFillColor(green);
        madeThere->clear(blue);
        madeThere->draw(dot);
        madeThere->display();
        // OpenGL errors belong to a context, and TearDown looks at the window's only. The worker's
        // own have to be read here, before the thread ends.
        workerFine = workerFine && (glGetError() == GL_NO_ERROR);
    });
    // Nothing below may run earlier: the textures are read here, and the worker must be done
    // drawing into them.
    worker.join();
    ASSERT_TRUE(workerFine);

    window.clear(black);
    hx::Sprite across(movedAcross.getTexture());
    window.draw(across);
    hx::Sprite there(madeThere->getTexture());
    there.setPosition(100, 0);
    window.draw(there);
    hx::Image shot = window.capture();
    EXPECT_TRUE(showsQuadrants(shot, 0, 0, 32, 32));
    EXPECT_TRUE(pixelNear(shot, 101, 1, blue, 0));
    // The dot has radius 5 at (5, 5), so its centre is (10, 10); with the sprite at x = 100 that
    // is pixel (110, 10). The corner at (101, 1) keeps the clear colour.
    EXPECT_TRUE(pixelNear(shot, 110, 10, green, 0));

    // Back here, its names in this context still serve.
    movedAcross.clear(red);
    movedAcross.display();
    // The sprite made before the refill is drawn again and shows the new red, so it follows the
    // texture's contents.
    window.draw(across);
    EXPECT_TRUE(pixelNear(window.capture(), 16, 16, red, 0));
    // Destroyed on this thread although the context it was made in ended with the worker.
    madeThere.reset();
}

TEST_F(RenderTextureGL, OutlivesTheContextItFirstDrewIn)
{
    hx::RenderTexture target;
    {
        // The inner scope ends this window, and its context with it, while the render texture
        // declared outside lives on.
        hx::RenderWindow first(hx::VideoMode(50, 50), "first", hx::Style::None);
        first.clear(black);
        ASSERT_TRUE(target.create(20, 20));
        target.clear(red);
        target.display();
    }
    // Its framebuffer went with that context; a new one is made where it
    // draws now.
    target.clear(black);
    drawQuadrants(target, 20, 20);
    target.display();
    EXPECT_TRUE(showsQuadrants(target.getTexture().copyToImage(), 0, 0, 20, 20));
    // Wipes the window so that the comparison sees only what the texture brings along.
    window.clear(black);
    EXPECT_TRUE(showsQuadrants(drawnInto(window, target.getTexture(), 0, 0), 0, 0, 20, 20));
}

// A framebuffer name of a context current on another thread can only be
// deleted there: destroyed here, it waits for that context's next use.
TEST_F(RenderTextureGL, NamesOfAnotherThreadsContextAreDeletedThere)
{
    // Made on this thread, drawn into on the worker and destroyed on this thread again, which
    // leaves the worker's context with a name that its owner can no longer reach.
    auto target = std::make_unique<hx::RenderTexture>();
    ASSERT_TRUE(target->create(16, 16));
    // The two promises fix the order: the worker draws and hands over the name, this thread
    // destroys the target, and only then does the worker look at the name again.
    std::promise<GLuint> made;
    std::promise<void> destroyed;
    bool aliveUntilUsed = false, deletedOnUse = false;
    std::thread worker([&] {
        hx::Context own;
        target->clear(green);
        target->display();
        GLuint name = 0;
        if (target->setActive(true))
            name = static_cast<GLuint>(framebufferBinding());
        // Set even if activation failed and the name is 0; without it the main thread would wait
        // for ever.
        made.set_value(name);
        destroyed.get_future().wait();
        // The target is gone by now, but its framebuffer must still exist: no other thread could
        // delete it in this context.
        aliveUntilUsed = name && glIsFramebufferEXT(name);
        hx::RenderTexture next;
        // Creating a render texture is the next use of this context, and the waiting deletion has
        // to be carried out by the time it returns.
        deletedOnUse = next.create(4, 4) && !glIsFramebufferEXT(name);
    });
    const GLuint name = made.get_future().get();
    // Happens while the worker is blocked on the second promise with its context still current
    // there, the very situation under test.
    target.reset();
    destroyed.set_value();
    worker.join();
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(aliveUntilUsed);
    EXPECT_TRUE(deletedOnUse);
}

TEST_F(RenderTextureGL, CreatedAgainAtAnotherSize)
{
    hx::RenderTexture target;
    ASSERT_TRUE(target.create(20, 20, hx::ContextSettings(0, 0, 4)));
    target.clear(red);
    target.display();
    // The second create goes from multisampled to plain and changes both dimensions, so any buffer
    // kept from the first would give the wrong size or sample count.
    ASSERT_TRUE(target.create(40, 10));
    EXPECT_EQ(target.getSize(), hx::Vector2u(40, 10));
    // The view starts afresh with the new size; keeping the 20 x 20 one would stretch the drawing.
    EXPECT_EQ(target.getView().getSize(), hx::Vector2f(40, 10));
    EXPECT_EQ(target.getSettings().antialiasingLevel, 0u);
    target.clear(black);
    drawQuadrants(target, 40, 10);
    target.display();
    EXPECT_TRUE(showsQuadrants(target.getTexture().copyToImage(), 0, 0, 40, 10));
}

TEST_F(RenderTextureGL, OwnOpenGLCallsGoIntoTheTextureWhileActive)
{
    hx::RenderTexture target;
    EXPECT_FALSE(target.setActive(true)) << "nothing to activate before create";
    ASSERT_TRUE(target.create(16, 16));
    ASSERT_TRUE(target.setActive(true));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Deactivating gives the context back to the window's framebuffer. The red clear that follows
    // therefore lands in the window and leaves the green in the texture.
    ASSERT_TRUE(target.setActive(false));
    EXPECT_EQ(framebufferBinding(), 0);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    target.display();
    EXPECT_TRUE(pixelNear(target.getTexture().copyToImage(), 8, 8, green, 0));
    EXPECT_TRUE(pixelNear(window.capture(), 8, 8, red, 0));
}

// Pixels of a white triangle on black that are neither: edge pixels partly
// covered, as only multisampling makes them.
unsigned int partlyCovered(const hx::Image& image)
{
    unsigned int count = 0;
    for (unsigned int y = 0; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
        {
            // One channel is enough, because everything in these pictures lies between black and
            // white, where all three are equal.
            const std::uint8_t value = image.getPixel(x, y).r;
            count += (value != 0 && value != 255) ? 1 : 0;
        }
    return count;
}

TEST_F(RenderTextureGL, MultisamplingGivesPartlyCoveredEdgesAtTheLevelTheDriverHas)
{
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    ASSERT_GE(maxSamples, 4) << "the driver is expected to offer 4 samples";
    const std::string shortfall =
        "Warning: The created OpenGL context does not fully meet the settings that were requested";
    struct Case
    {
        unsigned int requested;
        // When it equals the request it is the least to expect; when it is lower it is the exact
        // level.
        unsigned int obtained;
        bool warned;
    };
    // The driver may round a level up (it has no 2-sample buffers, say);
    // what it gives is what the settings report.
    const unsigned int max = static_cast<unsigned int>(maxSamples);
    // The last case asks for four times the driver's maximum, so it has to be cut down to the
    // maximum and say so.
    const Case cases[] = {{0, 0, false}, {2, 2, false}, {4, 4, false}, {max * 4, max, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        // A fresh capture for each case, so one case's warning cannot satisfy or upset the next.
        hxtest::ErrCapture errors;
        hx::RenderTexture target;
        ASSERT_TRUE(target.create(64, 64, hx::ContextSettings(0, 0, c.requested)));
        if (c.obtained == c.requested)
            EXPECT_GE(target.getSettings().antialiasingLevel, c.obtained);
        else
            EXPECT_EQ(target.getSettings().antialiasingLevel, c.obtained);
        EXPECT_EQ(errors.text().find(shortfall) != std::string::npos, c.warned) << errors.text();

        target.clear(black);
        // The corners lie off the pixel grid and no edge is horizontal or vertical, so the edges
        // cut through a great many pixels.
        const hx::Vertex triangle[3] = {hx::Vertex({3.3f, 5.1f}, white), hx::Vertex({60.2f, 12.7f}, white),
                                        hx::Vertex({21.9f, 61.4f}, white)};
        target.draw(triangle, 3, hx::Triangles);
        // Resolves the samples into the texture. The averages made here are the grey edge pixels
        // counted next.
        target.display();
        const unsigned int partial = partlyCovered(target.getTexture().copyToImage());
        if (c.obtained > 0)
            EXPECT_GT(partial, 50u);
        else
            EXPECT_EQ(partial, 0u);
    }
}

TEST_F(RenderTextureGL, DepthAndStencilAsAsked)
{
    struct Case
    {
        unsigned int depth, stencil;
        // False hides the packed format, so the depth buffer has to be made on its own.
        bool packed;
    };
    const Case cases[] = {{0, 0, true}, {24, 0, true}, {24, 8, true}, {0, 8, true}, {16, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.depth) + " depth, " + std::to_string(c.stencil) + " stencil");
        FlagOverride separate(hxogl_ext_EXT_packed_depth_stencil, !c.packed);
        hx::RenderTexture target;
        ASSERT_TRUE(target.create(32, 32, hx::ContextSettings(c.depth, c.stencil)));
        // The bit counts queried below describe the framebuffer bound at the time, so the target
        // has to be active first.
        ASSERT_TRUE(target.setActive(true));
        GLint depth = -1, stencil = -1;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        EXPECT_EQ(target.getSettings().depthBits, static_cast<unsigned int>(depth));
        EXPECT_EQ(target.getSettings().stencilBits, static_cast<unsigned int>(stencil));
        // At least what was asked: a packed buffer may bring stencil bits along with a request for
        // depth alone, and the settings must then report them.
        EXPECT_GE(static_cast<unsigned int>(depth), c.depth);
        EXPECT_GE(static_cast<unsigned int>(stencil), c.stencil);
        // True on both sides only when nothing was asked and nothing was given, so a plain target
        // carries no spare buffers.
        EXPECT_EQ(c.depth + c.stencil == 0, depth + stencil == 0) << "buffers only as asked";
    }
}

TEST_F(RenderTextureGL, RefusedSizesAndFramebuffersSayWhyAndLeaveItEmpty)
{
    const unsigned int tooLarge = hx::Texture::getMaximumSize() + 1;
    struct Case
    {
        const char* what;
        unsigned int width, height;
        // The extension flag to hide for the case, or null to leave the driver as it is.
        int* flagOff;
        hx::ContextSettings settings;
        // The size in the first message reads width 0 by height 10; it is not a hexadecimal
        // number.
        const char* message;
    };
    const Case cases[] = {
        {"zero size", 0, 10, nullptr, hx::ContextSettings(), "Failed to create texture, invalid size (0x10)"},
        {"above the maximum", tooLarge, 4, nullptr, hx::ContextSettings(),
         "Failed to create texture, its internal size is too high"},
        {"a separate stencil buffer the driver refuses", 16, 16, &hxogl_ext_EXT_packed_depth_stencil,
         hx::ContextSettings(24, 8), "Failed to create render texture, its framebuffer is incomplete"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Gives the override something harmless to act on when the case hides no extension.
        int unused = 0;
        FlagOverride off(c.flagOff ? *c.flagOff : unused);
        hx::RenderTexture target;
        // Also when it held a picture before.
        ASSERT_TRUE(target.create(8, 8));
        // Starts after the successful create, so only the refusal's own message is captured.
        hxtest::ErrCapture errors;
        EXPECT_FALSE(target.create(c.width, c.height, c.settings));
        EXPECT_NE(errors.text().find(c.message), std::string::npos) << errors.text();
        // A refused create does not fall back to the 8 x 8 picture: the target is empty afterwards
        // and cannot be activated.
        EXPECT_EQ(target.getSize(), hx::Vector2u(0, 0));
        EXPECT_FALSE(target.setActive(true));
        const auto quad = rectangle(0, 0, 4, 4, white);
        // Using the empty target must simply come back. OpenGL errors it raised in the window's
        // context would fail the check in TearDown.
        target.clear();
        target.draw(quad.data(), quad.size(), hx::TriangleStrip);
        target.display();
    }
}

TEST_F(RenderTextureGL, MipmapIsBuiltFromWhatDisplayResolved)
{
    hx::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64, hx::ContextSettings(0, 0, 4)));
    target.clear(black);
    const auto left = rectangle(0, 0, 32, 64, red);
    target.draw(left.data(), left.size(), hx::TriangleStrip);
    // The samples have to be resolved into the texture first, since the smaller levels are
    // computed from its level 0.
    target.display();
    ASSERT_TRUE(target.generateMipmap());

    ASSERT_TRUE(window.setActive(true));
    // Level 1 of a 64 x 64 texture is 32 x 32, with four bytes for each texel.
    std::vector<std::uint8_t> level(32 * 32 * 4);
    const GLint previous = hxtest::boundTexture();
    glBindTexture(GL_TEXTURE_2D, target.getTexture().getNativeHandle());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    // The earlier binding is put back, because the library keeps a record of what it bound and
    // does not see calls made directly.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    EXPECT_EQ(hxtest::textureParameter(target.getTexture(), GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    // Row 5, column 3 starts at byte (5 * 32 + 3) * 4 = 652, its red channel. The red half takes
    // up columns 0 to 15 at this level, so column 28 is black.
    EXPECT_EQ(level[(5 * 32 + 3) * 4], 255) << "left half red at level 1";
    EXPECT_EQ(level[(5 * 32 + 28) * 4], 0) << "right half black at level 1";

    // New contents leave the levels stale: sampling goes back to level 0.
    target.clear(white);
    target.display();
    EXPECT_EQ(hxtest::textureParameter(target.getTexture(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

TEST_F(RenderTextureGL, ThousandCreatedAndDestroyedGiveBackEveryNameAndHandle)
{
    // Ends the wait if the thousand rounds hang; the limit is two minutes.
    hxtest::Watchdog watchdog("render textures", std::chrono::seconds(120));
    hxtest::ErrCapture errors;
    // The OpenGL names one render texture used, kept to be looked up after it is gone. A depth of
    // 0 means it had no such buffer.
    struct Names
    {
        GLuint texture, framebuffer, depth;
    };
    std::vector<Names> names;
    unsigned int failures = 0, wrongPixels = 0;
    const auto round = [&](int count, bool framebuffers, bool record) {
        FlagOverride fallback(hxogl_ext_EXT_framebuffer_object, !framebuffers);
        for (int i = 0; i < count; ++i)
        {
            // Lives for one pass of the loop, so each target is destroyed before the next is made.
            hx::RenderTexture target;
            // Every kind in turn: plain, with depth and stencil, multisampled.
            const hx::ContextSettings settings(i % 3 == 1 ? 24 : 0, i % 3 == 1 ? 8 : 0, i % 3 == 2 ? 4 : 0);
            // i % 3 chooses the kind: 0 is plain, 1 asks for 24 depth and 8 stencil bits, 2 for
            // four samples.
            if (!target.create(8, 8, settings))
            {
                ++failures;
                continue;
            }
            target.clear(green);
            target.display();
            wrongPixels += pixelNear(target.getTexture().copyToImage(), 4, 4, green, 0) ? 0 : 1;
            // Activated so that the framebuffer and depth queries below describe this target.
            // Passes on hidden contexts are not recorded.
            if (record && target.setActive(true))
            {
                Names made{target.getTexture().getNativeHandle(), static_cast<GLuint>(framebufferBinding()),
                           0};
                GLint depth = 0;
                glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &depth);
                made.depth = static_cast<GLuint>(depth);
                // Alive while the render texture is: the check below could not pass by accident.
                if (!glIsTexture(made.texture) || !glIsFramebufferEXT(made.framebuffer) ||
                    (made.depth && !glIsRenderbufferEXT(made.depth)))
                    ++failures;
                names.push_back(made);
            }
        }
    };

    ASSERT_TRUE(window.setActive(true));
    // A warm-up over every kind and both paths. What the driver and the library allocate once on
    // first use is thereby part of the starting level and does not look like a leak.
    round(30, true, false);
    round(3, false, false);
    // Handles the messages still waiting from the windows just destroyed, here and again before
    // the second reading, so both are taken in the same condition.
    hxtest::pumpMessages();
    const hxtest::ProcessLevels before = hxtest::ProcessLevels::read();
    const unsigned int contextsBefore = hx::priv::GlContext::getLiveCount();

    round(1000, true, true);
    round(30, false, false);
    hxtest::pumpMessages();
    const hxtest::ProcessLevels after = hxtest::ProcessLevels::read();
    hxtest::printLevels("1000 render textures and 30 on hidden contexts", before, after);
    // A small allowance for the system's own handles. After more than a thousand targets, even one
    // handle lost on each would go far beyond it.
    EXPECT_LE(after.handles, before.handles + 16);
    EXPECT_LE(after.privateBytes, before.privateBytes + 8ull * 1024 * 1024);
    // Windows and contexts are compared exactly: each hidden context must have taken its window
    // with it.
    EXPECT_EQ(after.threadWindows, before.threadWindows);
    EXPECT_EQ(hx::priv::GlContext::getLiveCount(), contextsBefore);
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(wrongPixels, 0u);

    // A target that failed to be created records nothing, so a full thousand also shows that the
    // check below covers them all.
    ASSERT_EQ(names.size(), 1000u);
    // The framebuffer names were made in this context and mean nothing in another, so it has to be
    // current for the lookups.
    ASSERT_TRUE(window.setActive(true));
    unsigned int alive = 0, depthBuffers = 0;
    for (const Names& made : names)
    {
        alive += glIsTexture(made.texture) ? 1 : 0;
        alive += glIsFramebufferEXT(made.framebuffer) ? 1 : 0;
        depthBuffers += made.depth ? 1 : 0;
        alive += (made.depth && glIsRenderbufferEXT(made.depth)) ? 1 : 0;
    }
    EXPECT_EQ(alive, 0u);
    // One in three had a depth buffer: i = 1, 4, ... 997 makes 333. This shows that the depth
    // names were really recorded and not all 0.
    EXPECT_EQ(depthBuffers, 333u);
    EXPECT_EQ(errors.text(), "");
}

} // namespace
