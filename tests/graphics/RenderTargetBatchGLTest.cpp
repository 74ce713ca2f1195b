// Batched drawing: the same scene drawn batched and one call at a time must
// give the same pixels, byte for byte, with far fewer draw calls; what is
// collected must be drawn before everything that could see or change it.
#include "DrawCallCounter.hpp"
#include "DrawCheck.hpp"
#include "GLFixture.hpp"

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/RenderTexture.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/View.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using hxtest::pixelNear;
using hxtest::rectangle;

// Every byte of two captures; says where the first difference is.
::testing::AssertionResult sameImage(const hx::Image& a, const hx::Image& b)
{
    // The loop below indexes both buffers with the size of the first image, so this check has to
    // come before it.
    if (a.getSize() != b.getSize())
        return ::testing::AssertionFailure() << "sizes differ";
    const std::size_t bytes = static_cast<std::size_t>(a.getSize().x) * a.getSize().y * 4;
    // Two captures without pixels would otherwise count as equal and let a comparison pass that
    // compared nothing.
    if (bytes == 0)
        return ::testing::AssertionFailure() << "empty captures";
    const std::uint8_t* pa = a.getPixelsPtr();
    const std::uint8_t* pb = b.getPixelsPtr();
    std::size_t differing = 0;
    // The byte count is one past the last valid index, so it serves as the mark for no difference
    // found yet.
    std::size_t first = bytes;
    for (std::size_t i = 0; i < bytes; ++i)
        if (pa[i] != pb[i])
        {
            ++differing;
            if (first == bytes)
                first = i;
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // Four bytes make a pixel. With a width of 800, byte 3210 belongs to pixel 802, which is
    // reported as (2, 1).
    const std::size_t pixel = first / 4;
    return ::testing::AssertionFailure() << differing << " bytes differ, the first at pixel ("
                                         << pixel % a.getSize().x << ", " << pixel / a.getSize().x << ")";
}

// A picture whose every texel differs from its neighbours, so that a sample
// taken elsewhere shows.
hx::Image gradient(unsigned int width, unsigned int height, int seed)
{
    hx::Image image;
    image.create(width, height);
    // The seed shifts red and blue, so two pictures with different seeds differ in colour as well.
    // The casts let red wrap: at width 64 and seed 90 the last column gives 251 + 90 = 341, stored
    // as 85. Alpha stays between 128 and 255, so no texel is fully transparent.
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           hx::Color(static_cast<std::uint8_t>(x * 255 / width + seed),
                                     static_cast<std::uint8_t>(y * 255 / height),
                                     static_cast<std::uint8_t>((x * 7 + y * 13 + seed * 5) & 255),
                                     static_cast<std::uint8_t>(128 + (x + y) % 128)));
    return image;
}

// Gives each test a fresh window, three textures that differ in size and content, and a counter of
// draw calls. Members are built in the order they are declared and destroyed in reverse, so the
// window exists before the textures and outlives them. Keep it first.
class RenderTargetBatchGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.isOpen());
        ASSERT_TRUE(window.isBatching()) << "batching is on by default";
        ASSERT_TRUE(textures[0].loadFromImage(hxtest::quadrants(32, 32)));
        ASSERT_TRUE(textures[1].loadFromImage(gradient(24, 40, 3)));
        ASSERT_TRUE(textures[2].loadFromImage(gradient(64, 16, 90)));
        textures[2].setSmooth(true);
        ASSERT_TRUE(counter.installed());
        // The two handles below are those of whatever context is current, so the window has to be
        // made current before they are read.
        ASSERT_TRUE(window.setActive(true));
        windowDC = wglGetCurrentDC();
        windowContext = wglGetCurrentContext();
    }

    void TearDown() override
    {
        // Activating the window is itself a flush point, so drawing still pending is issued before
        // the error flag is read and its errors count too.
        ASSERT_TRUE(window.setActive(true));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The window's context made current behind the library's back, as code
    // that reads the framebuffer without it would: nothing is flushed.
    void lookBehindTheTarget() { ASSERT_TRUE(wglMakeCurrent(windowDC, windowContext)); }

    // Reads one pixel straight from the framebuffer, without the flush that a capture would cause.
    // OpenGL counts rows from the bottom, so y = 4 in a window 600 high is row 595.
    hx::Color pixelNow(unsigned int x, unsigned int y)
    {
        lookBehindTheTarget();
        std::uint8_t rgba[4] = {};
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(window.getSize().y - 1 - y), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
        return hx::Color(rgba[0], rgba[1], rgba[2]);
    }

    hx::RenderWindow window{hx::VideoMode(800, 600), "batching", hx::Style::None};
    hx::Texture textures[3];
    hxtest::DrawCallCounter counter;
    HDC windowDC = nullptr;
    HGLRC windowContext = nullptr;
};

struct SceneSprite
{
    hx::Sprite sprite;
    hx::RenderStates states;
};

TEST_F(RenderTargetBatchGL, ThousandSpritesMatchUnbatchedPixelForPixel)
{
    if (!hx::Shader::isAvailable())
        GTEST_SKIP() << "no shaders on this driver";
    hx::Shader swap;
    ASSERT_TRUE(swap.loadFromMemory(hxtest::swapChannels, hx::Shader::Fragment));
    swap.setParameter("picture", hx::Shader::CurrentTexture);

    // Runs of equal states of varying length, so that joins and flushes both
    // happen often; the number of runs is what batching should draw.
    std::vector<SceneSprite> scene;
    // The fixed seed makes every run with the same C library build the same scene, so a failure
    // can be repeated. Adding or removing a call to rand changes everything generated after it.
    std::srand(11);
    int runs = 0;
    int texture = 0, blend = 0, shaded = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // The first sprite opens the first run, and each later one opens a new run with a chance
        // of 1 in 9. A new run changes one of texture, blend mode and shader.
        if (i == 0 || std::rand() % 9 == 0)
        {
            ++runs;
            const int change = std::rand() % 3;
            // Adding 1 or 2 modulo 3 never gives the same texture again: from 0 it moves to 1 or
            // 2.
            if (i == 0 || change == 0)
                texture = (texture + 1 + std::rand() % 2) % 3;
            else if (change == 1)
                blend ^= 1;
            else
                shaded ^= 1;
        }
        SceneSprite s{hx::Sprite(textures[texture]), hx::RenderStates()};
        s.sprite.setOrigin(8, 8);
        s.sprite.setPosition(static_cast<float>(std::rand() % 800), static_cast<float>(std::rand() % 600));
        s.sprite.setRotation(static_cast<float>(std::rand() % 3600) / 10.f);
        s.sprite.setScale(0.5f + static_cast<float>(std::rand() % 200) / 100.f,
                          0.5f + static_cast<float>(std::rand() % 200) / 100.f);
        // Partly transparent sprites make the result depend on drawing order, so a batch that
        // reordered them would change pixels.
        s.sprite.setColor(hx::Color(static_cast<std::uint8_t>(std::rand()), 255,
                                    static_cast<std::uint8_t>(std::rand()),
                                    static_cast<std::uint8_t>(64 + std::rand() % 192)));
        s.states.blendMode = blend ? hx::BlendAdd : hx::BlendAlpha;
        s.states.shader = shaded ? &swap : nullptr;
        scene.push_back(s);
    }
    // A run break whose states happen to be equal is no break.
    int distinctRuns = 1;
    // Counts the places where neighbours differ, starting from 1 for the first run. The texture is
    // taken from the sprite because the states in this scene leave theirs unset.
    for (std::size_t i = 1; i < scene.size(); ++i)
    {
        const hx::RenderStates& a = scene[i - 1].states;
        const hx::RenderStates& b = scene[i].states;
        distinctRuns += (scene[i - 1].sprite.getTexture() != scene[i].sprite.getTexture()) ||
                        (a.blendMode != b.blendMode) || (a.shader != b.shader);
    }
    // Guards the test itself: with few runs, batches would hardly ever be broken off. About 999 /
    // 9 = 111 breaks are to be expected.
    ASSERT_GT(runs, 50);

    auto drawScene = [&](bool batching) {
        window.setBatching(batching);
        window.clear(hx::Color(30, 60, 90));
        // Drops the calls counted so far, so that what setBatching and clear may have flushed is
        // not charged to the scene.
        counter.take();
        for (const SceneSprite& s : scene)
            window.draw(s.sprite, s.states);
        // The capture draws the last pending batch, so it has to come before the count is taken.
        // Otherwise the batched figure would be one short.
        const hx::Image image = window.capture();
        return std::make_pair(image, counter.take());
    };
    const auto [batched, batchedCalls] = drawScene(true);
    const auto [oneByOne, oneByOneCalls] = drawScene(false);
    EXPECT_TRUE(sameImage(batched, oneByOne));
    EXPECT_EQ(oneByOneCalls, 1000);
    // An exact count: a larger one means that equal states failed to join, a smaller one that a
    // change of state was missed.
    EXPECT_EQ(batchedCalls, distinctRuns);
    // Something was drawn at all: the background is not everywhere.
    EXPECT_FALSE(pixelNear(batched, 400, 300, hx::Color(30, 60, 90), 0) &&
                 pixelNear(batched, 200, 150, hx::Color(30, 60, 90), 0) &&
                 pixelNear(batched, 600, 450, hx::Color(30, 60, 90), 0));
}

// Every primitive type that joins a stream, with odd counts that leave an
// incomplete primitive behind, gradients that show any change in how a
// triangle's colours are interpolated, and transforms that put vertices off
// the pixel grid.
TEST_F(RenderTargetBatchGL, EveryPrimitiveTypeJoinsWithoutChangingAPixel)
{
    struct Piece
    {
        hx::PrimitiveType type;
        std::vector<hx::Vertex> vertices;
        hx::RenderStates states;
    };
    std::vector<Piece> pieces;
    std::srand(5);
    auto randomColor = [] {
        return hx::Color(static_cast<std::uint8_t>(std::rand()), static_cast<std::uint8_t>(std::rand()),
                         static_cast<std::uint8_t>(std::rand()),
                         static_cast<std::uint8_t>(100 + std::rand() % 156));
    };
    const hx::PrimitiveType types[] = {hx::Points,        hx::Lines,       hx::LineStrip, hx::Triangles,
                                       hx::TriangleStrip, hx::TriangleFan, hx::Quads};
    // The type changes every 5 pieces, so all seven take 35, and the texture below switches every
    // 35. Each type is therefore drawn both without and with a texture.
    for (int i = 0; i < 300; ++i)
    {
        Piece piece;
        // Each type several times in a row, so that draws of one type join.
        piece.type = types[(i / 5) % 7];
        // Gives 1 to 13 vertices, which includes counts too small for even one primitive, such as
        // 1 or 2 for triangles.
        const std::size_t count = 1 + static_cast<std::size_t>(std::rand() % 13);
        // Centres lie from 50 to 749 across and from 50 to 549 down, and no vertex is more than 49
        // from its centre, so every shape stays inside the window.
        const float cx = static_cast<float>(std::rand() % 700) + 50.f;
        const float cy = static_cast<float>(std::rand() % 500) + 50.f;
        for (std::size_t k = 0; k < count; ++k)
        {
            // At 13 vertices the last angle is 12 * 0.7 = 8.4, more than a full turn, so the
            // longer shapes overlap themselves.
            const float angle = static_cast<float>(k) * 0.7f;
            const float radius = 10.f + static_cast<float>(std::rand() % 40);
            piece.vertices.push_back(
                hx::Vertex({radius * std::cos(angle), radius * std::sin(angle)}, randomColor(),
                           {static_cast<float>(std::rand() % 32), static_cast<float>(std::rand() % 32)}));
        }
        piece.states.transform.translate(cx + 0.37f, cy - 0.21f)
            .rotate(static_cast<float>(std::rand() % 360));
        piece.states.texture = (i / 35) % 2 ? &textures[0] : nullptr;
        pieces.push_back(piece);
    }

    auto drawScene = [&](bool batching) {
        window.setBatching(batching);
        window.clear(hx::Color::Black);
        counter.take();
        for (const Piece& p : pieces)
            window.draw(p.vertices.data(), p.vertices.size(), p.type, p.states);
        const hx::Image image = window.capture();
        return std::make_pair(image, counter.take());
    };
    const auto [batched, batchedCalls] = drawScene(true);
    const auto [oneByOne, oneByOneCalls] = drawScene(false);
    EXPECT_TRUE(sameImage(batched, oneByOne));
    // A ratio rather than an exact count: if the unbatched scene took 300 calls, the batched one
    // would have to stay below 100.
    EXPECT_LT(batchedCalls, oneByOneCalls / 3);
}

TEST_F(RenderTargetBatchGL, ChangesBetweenDrawsShowInTheDrawsAfterThemOnly)
{
    // The same sprite drawn at two places with a change in between: the first
    // copy must look as before the change, the second as after it.
    struct Case
    {
        const char* what;
        std::function<void(hx::Texture&, hx::Shader&)> change;
        hx::Color before;
        hx::Color after;
    };
    hx::Image red, green;
    red.create(16, 16, hxtest::red);
    green.create(16, 16, hxtest::green);
    const bool shaders = hx::Shader::isAvailable();
    const Case cases[] = {
        {"texture updated", [&](hx::Texture& t, hx::Shader&) { t.update(green); }, hxtest::red,
         hxtest::green},
        {"texture loaded again", [&](hx::Texture& t, hx::Shader&) { ASSERT_TRUE(t.loadFromImage(green)); },
         hxtest::red, hxtest::green},
        {"shader parameter", [&](hx::Texture&, hx::Shader& s) { s.setParameter("tint", 0.f, 0.f, 1.f, 1.f); },
         hxtest::red, hxtest::blue},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The row's label decides whether the shader is used, so renaming that row means changing
        // this string as well. Otherwise its sprites would be drawn without the shader.
        const bool shaded = std::strcmp(c.what, "shader parameter") == 0;
        if (shaded && !shaders)
            continue;
        // Texture and shader are new for each row, so a change made by one row cannot reach the
        // next.
        hx::Texture texture;
        ASSERT_TRUE(texture.loadFromImage(red));
        hx::Shader shader;
        if (shaders)
        {
            ASSERT_TRUE(shader.loadFromMemory("uniform vec4 tint; void main() { gl_FragColor = tint; }",
                                              hx::Shader::Fragment));
            shader.setParameter("tint", 1.f, 0.f, 0.f, 1.f);
        }
        hx::RenderStates states;
        states.shader = shaded ? &shader : nullptr;
        hx::Sprite sprite(texture);
        window.clear(hx::Color::Black);
        window.draw(sprite, states);
        // The first sprite may still be waiting at this point. If it were drawn only later, with
        // the changed texture or parameter, the pixel at (8, 8) would show the second colour.
        c.change(texture, shader);
        sprite.setPosition(100, 0);
        window.draw(sprite, states);
        const hx::Image image = window.capture();
        // The pictures are 16 pixels wide, so x = 8 is the middle of the first copy and 108 the
        // middle of the one moved to 100.
        EXPECT_TRUE(pixelNear(image, 8, 8, c.before));
        EXPECT_TRUE(pixelNear(image, 108, 8, c.after));
    }

    // A new view applies to what is drawn after it.
    hx::Sprite sprite(textures[0]);
    window.clear(hx::Color::Black);
    window.draw(sprite);
    hx::View moved = window.getDefaultView();
    // Moving the view 200 to the left makes the same sprite appear 200 further right, at 200 to
    // 231. The pixel at 104 lies between the two copies and has to stay black.
    moved.move(-200, 0);
    window.setView(moved);
    window.draw(sprite);
    window.setView(window.getDefaultView());
    const hx::Image image = window.capture();
    EXPECT_TRUE(pixelNear(image, 4, 4, hxtest::red));
    EXPECT_TRUE(pixelNear(image, 204, 4, hxtest::red));
    EXPECT_TRUE(pixelNear(image, 104, 4, hxtest::black));
}

TEST_F(RenderTargetBatchGL, CollectedDrawingWaitsForAFlushPoint)
{
    hx::RenderWindow other(hx::VideoMode(100, 100), "other", hx::Style::None);
    hx::Texture unrelated;
    ASSERT_TRUE(unrelated.loadFromImage(hxtest::quadrants(8, 8)));
    hx::Texture copy;
    ASSERT_TRUE(copy.create(800, 600));
    // Drawing in the window's own context, through a framebuffer of its own.
    hx::RenderTexture offscreen;
    ASSERT_TRUE(offscreen.create(64, 64));
    // Held by pointer so that it can be destroyed in the middle of the test, while a collected
    // draw still uses it.
    std::unique_ptr<hx::Texture> doomed(new hx::Texture);
    ASSERT_TRUE(doomed->loadFromImage(hxtest::quadrants(32, 32)));
    hx::Sprite sprite(textures[0]);
    const auto quad = rectangle(50, 50, 10, 10, hxtest::white);

    struct Case
    {
        const char* what;
        std::function<void()> action;
        int flushes; // draw calls the action causes, counting its own
    };
    // Every action starts with one sprite collected but not drawn. A count of 0 means that it is
    // still waiting and 1 that the action forced it out. A draw with other states also gives 1,
    // because the new draw is then the one that waits.
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"a draw with the same states joins", [&] { window.draw(sprite); }, 0},
        {"another texture's update", [&] { unrelated.update(hxtest::quadrants(8, 8)); }, 0},
        {"mapping coordinates",
         [&] {
             window.mapPixelToCoords({1, 1});
         },
         0},
        {"a draw with another texture", [&] { window.draw(hx::Sprite(unrelated)); }, 1},
        {"a draw with another blend mode", [&] { window.draw(sprite, hx::RenderStates(hx::BlendAdd)); }, 1},
        {"a draw without texture", [&] { window.draw(quad.data(), quad.size(), hx::TriangleStrip); }, 1},
        {"a line strip after sprites", [&] { window.draw(quad.data(), quad.size(), hx::LineStrip); }, 1},
        {"a large draw",
         [&] {
             // Two vertices over the limit, so this draw is not collected: one call is for the
             // waiting sprite and the second for the points themselves.
             std::vector<hx::Vertex> many(hx::RenderTarget::SmallDrawLimit + 2, hx::Vertex({1, 1}));
             window.draw(many.data(), many.size(), hx::Points);
         },
         2},
        {"clear", [&] { window.clear(); }, 1},
        {"setView", [&] { window.setView(window.getView()); }, 1},
        {"pushGLStates and popGLStates",
         [&] {
             window.pushGLStates();
             window.popGLStates();
         },
         1},
        {"resetGLStates", [&] { window.resetGLStates(); }, 1},
        {"display", [&] { window.display(); }, 1},
        {"capture", [&] { window.capture(); }, 1},
        {"setActive", [&] { window.setActive(true); }, 1},
        {"setActive through a Window reference", [&] { static_cast<hx::Window&>(window).setActive(true); },
         1},
        {"display through a Window reference", [&] { static_cast<hx::Window&>(window).display(); }, 1},
        {"setBatching(false)",
         [&] {
             window.setBatching(false);
             // Switched on again because the rows after this one share the window and need
             // batching.
             window.setBatching(true);
         },
         1},
        {"drawing into another window", [&] { other.draw(sprite); }, 1},
        {"clearing another window", [&] { other.clear(); }, 1},
        {"drawing into a render texture", [&] { offscreen.draw(sprite); }, 1},
        // It finishes the render texture's own drawing only.
        {"a render texture's display", [&] { offscreen.display(); }, 0},
        {"its texture's update", [&] { textures[0].update(hxtest::quadrants(32, 32)); }, 1},
        {"its texture's setSmooth", [&] { textures[0].setSmooth(!textures[0].isSmooth()); }, 1},
        {"its texture's setRepeated", [&] { textures[0].setRepeated(!textures[0].isRepeated()); }, 1},
        {"a copy of the window into any texture", [&] { copy.update(window); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clearing is a flush point, so these two calls also get rid of what the previous row left
        // waiting in either window. All of this setup has to precede the counter.take() below, or
        // its calls would be charged to the action.
        window.clear(hx::Color::Black);
        other.clear(hx::Color::Black);
        ASSERT_TRUE(textures[0].loadFromImage(hxtest::quadrants(32, 32)));
        window.draw(sprite);
        counter.take();
        c.action();
        EXPECT_EQ(counter.take(), c.flushes);
        // Whatever the action left, the next flush draws; nothing is lost twice.
        window.capture();
        // One call draws whatever was still waiting, and none is needed if the action drew
        // everything. More than one would mean that drawing had been left in several batches.
        EXPECT_LE(counter.take(), 1);
    }

    // The pixels agree: nothing before the flush point, the sprite after it.
    window.clear(hx::Color::Black);
    window.draw(sprite);
    // Black shows that the sprite has been collected but has not reached the framebuffer.
    EXPECT_EQ(pixelNow(4, 4), hxtest::black);
    doomed->update(hxtest::quadrants(32, 32));
    EXPECT_EQ(pixelNow(4, 4), hxtest::black) << "another texture does not flush";
    // The change of texture draws the first sprite and leaves this one waiting, now with the
    // texture that is about to be destroyed.
    window.draw(hx::Sprite(*doomed));
    // Discards the call caused by the change of texture, so the next count belongs to the
    // destruction alone.
    counter.take();
    doomed.reset();
    EXPECT_EQ(counter.take(), 1) << "destroying the texture in use flushes first";
    EXPECT_TRUE(pixelNear(window.capture(), 4, 4, hxtest::red));
}

// The order of drawing can be read from where the shapes overlap. Red squares start every 40
// pixels from 0 to 360, the raw quad covers 200 to 599, and blue squares start every 40 from 400
// to 760.
TEST_F(RenderTargetBatchGL, RawOpenGLBetweenPushAndPopLandsBetweenTheDraws)
{
    // Red squares, then a raw green quad over their right half, then blue
    // squares over the green quad's right half: each must cover what came
    // before it, batched or not.
    auto drawScene = [&](bool batching) {
        window.setBatching(batching);
        window.clear(hx::Color::Black);
        for (int i = 0; i < 10; ++i)
        {
            const auto red = rectangle(static_cast<float>(i * 40), 0, 30, 30, hxtest::red);
            window.draw(red.data(), red.size(), hx::TriangleStrip);
        }
        // The red squares have to be drawn by the time this returns. If they were still waiting,
        // they would land on top of the raw quad.
        window.pushGLStates();
        // With both matrices set to identity the vertices below are device coordinates, so -0.5
        // and 0.5 fall at x = 200 and x = 600 in a window 800 wide. Nothing here puts the matrices
        // back; that is left to popGLStates.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glColor3ub(0, 255, 0);
        // The window's middle from top to bottom, in device coordinates.
        glBegin(GL_QUADS);
        glVertex2f(-0.5f, -1.f);
        glVertex2f(0.5f, -1.f);
        glVertex2f(0.5f, 1.f);
        glVertex2f(-0.5f, 1.f);
        glEnd();
        window.popGLStates();
        for (int i = 0; i < 10; ++i)
        {
            const auto blue = rectangle(static_cast<float>(400 + i * 40), 50, 30, 30, hxtest::blue);
            window.draw(blue.data(), blue.size(), hx::TriangleStrip);
        }
        return window.capture();
    };
    const hx::Image batched = drawScene(true);
    EXPECT_TRUE(pixelNear(batched, 10, 10, hxtest::red));
    // The sixth red square covers 200 to 229, so this pixel would be red if the squares had been
    // drawn late.
    EXPECT_TRUE(pixelNear(batched, 210, 10, hxtest::green)) << "the raw quad covers the red squares";
    EXPECT_TRUE(pixelNear(batched, 410, 60, hxtest::blue)) << "the blue squares cover the raw quad";
    // The last red square ends before 390 and the blue ones start at y = 50, so only the raw quad
    // reaches this pixel.
    EXPECT_TRUE(pixelNear(batched, 590, 10, hxtest::green));
    EXPECT_TRUE(pixelNear(batched, 700, 60, hxtest::blue));
    // Same column as the check above, but over the blue squares and right of the quad, so the
    // background has to show.
    EXPECT_TRUE(pixelNear(batched, 700, 10, hxtest::black));
    // The pixel checks above cover only the batched image; comparing every byte extends them to
    // the unbatched one.
    EXPECT_TRUE(sameImage(batched, drawScene(false)));
}

} // namespace
