// Three measurements, each against bare OpenGL doing the same work in the same
// run, the sides taking turns, the order rotating each repetition, timed with
// the performance counter:
//
// Shapes: frames of 10 000 rectangles and 1 000 circles (30 points), filled,
// each with its own position, rotation and colour, drawn as shapes through a
// render window (batched, the default), against bare OpenGL drawing the same
// triangles: each shape's points transformed on the processor and written as
// its fan's triangles into one array, drawn with one glDrawArrays (one call)
// or in pieces of the target's batch size (chunked), then the swap.
//
// Render-texture pass: a 256 x 256 render texture cleared, 1 000 sprites
// drawn into it, display(), then the window cleared, the texture drawn into it
// as a sprite and swapped; against a bare framebuffer object doing the same:
// bound, its viewport and projection set, cleared, the sprites' corners
// transformed on the processor into one array drawn in pieces of the batch
// size, then framebuffer 0, the window's viewport and projection, the clear,
// the texture bound with its flip in the texture matrix, one quad, the swap.
//
// Switching: each frame the window and the render texture take turns eight
// times, 20 sprites each, then the texture is drawn into the window and the
// window swapped; against the bare calls that switch the same way:
// glBindFramebuffer and the target's viewport and projection at each turn. The
// framebuffer lives in the window's context, so neither side needs
// wglMakeCurrent.
//
// The last line gives the three median ratios halvex / bare, each against its
// goal.
#include "BareGL.hpp"
#include "BenchSupport.hpp"

#include <halvex/graphics/CircleShape.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RectangleShape.hpp>
#include <halvex/graphics/RenderTexture.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>

#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

const unsigned int width = 640, height = 480;
const int repetitions = 7;
const int frames = 20;

using bench::Corner;

// A shape as the reference keeps it: its local points, its matrix and colour.
struct BareShape
{
    std::vector<hx::Vector2f> points;
    float a00, a01, a02, a10, a11, a12;
    hx::Color color;
};

struct Scene
{
    std::vector<std::unique_ptr<hx::Shape>> shapes;
    std::vector<BareShape> bare;
    std::size_t triangleVertices = 0;
};

void add(Scene& scene, std::unique_ptr<hx::Shape> shape)
{
    shape->setPosition(static_cast<float>(std::rand() % width), static_cast<float>(std::rand() % height));
    shape->setRotation(static_cast<float>(std::rand() % 360));
    shape->setFillColor(hx::Color(static_cast<std::uint8_t>(std::rand()),
                                  static_cast<std::uint8_t>(std::rand()),
                                  static_cast<std::uint8_t>(std::rand()), 200));
    BareShape bare;
    for (std::size_t i = 0; i < shape->getPointCount(); ++i)
        bare.points.push_back(shape->getPoint(i));
    const float* m = shape->getTransform().getMatrix();
    bare.a00 = m[0], bare.a01 = m[4], bare.a02 = m[12], bare.a10 = m[1], bare.a11 = m[5], bare.a12 = m[13];
    bare.color = shape->getFillColor();
    scene.triangleVertices += 3 * (bare.points.size() - 2);
    scene.bare.push_back(bare);
    scene.shapes.push_back(std::move(shape));
}

Scene makeScene()
{
    Scene scene;
    std::srand(3);
    for (int i = 0; i < 10000; ++i)
        add(scene,
            std::make_unique<hx::RectangleShape>(hx::Vector2f(4.f + static_cast<float>(std::rand() % 12),
                                                              4.f + static_cast<float>(std::rand() % 12))));
    for (int i = 0; i < 1000; ++i)
        add(scene, std::make_unique<hx::CircleShape>(4.f + static_cast<float>(std::rand() % 8)));
    return scene;
}

double libraryFrames(hx::RenderWindow& window, const Scene& scene)
{
    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        window.clear();
        for (const auto& shape : scene.shapes)
            window.draw(*shape);
        window.display();
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

double bareFrames(HDC dc, const Scene& scene, std::vector<Corner>& stream, std::size_t chunk)
{
    stream.resize(scene.triangleVertices);
    bench::setUpPixelDrawing(static_cast<int>(width), static_cast<int>(height));
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &stream[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), stream[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &stream[0].u);
    std::vector<Corner> transformed;
    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        bench::clearUnbound();
        Corner* out = stream.data();
        for (const BareShape& s : scene.bare)
        {
            transformed.resize(s.points.size());
            for (std::size_t i = 0; i < s.points.size(); ++i)
            {
                const hx::Vector2f& p = s.points[i];
                transformed[i] = {s.a00 * p.x + s.a01 * p.y + s.a02,
                                  s.a10 * p.x + s.a11 * p.y + s.a12,
                                  {s.color.r, s.color.g, s.color.b, s.color.a},
                                  0.f,
                                  0.f};
            }
            // The fan from the first point, as triangles.
            for (std::size_t i = 0; i + 2 < transformed.size(); ++i)
            {
                *out++ = transformed[0];
                *out++ = transformed[i + 1];
                *out++ = transformed[i + 2];
            }
        }
        for (std::size_t first = 0; first < stream.size(); first += chunk)
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                         static_cast<GLsizei>(std::min(chunk, stream.size() - first)));
        SwapBuffers(dc);
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

// Render textures.

const unsigned int side = 256;
const int switchTurns = 8;
const int spritesPerTurn = 20;

using bench::Affine;

struct Sprites
{
    std::vector<hx::Sprite> sprites;
    std::vector<Affine> affines;
};

Sprites makeSprites(const hx::Texture& texture, int count, unsigned int extentX, unsigned int extentY)
{
    Sprites made;
    for (int i = 0; i < count; ++i)
    {
        hx::Sprite sprite(texture);
        sprite.setOrigin(8, 8);
        sprite.setPosition(static_cast<float>(std::rand() % extentX),
                           static_cast<float>(std::rand() % extentY));
        sprite.setRotation(static_cast<float>(std::rand() % 360));
        const float* m = sprite.getTransform().getMatrix();
        made.affines.push_back({m[0], m[4], m[12], m[1], m[5], m[13]});
        made.sprites.push_back(sprite);
    }
    return made;
}

// A 16-texel sprite's two triangles, in the order its strip gives them.
Corner* writeSprite(Corner* out, const Affine& a, float size = 16)
{
    const float local[4][2] = {{0, 0}, {0, size}, {size, 0}, {size, size}};
    Corner c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = {a.a00 * local[i][0] + a.a01 * local[i][1] + a.a02,
                a.a10 * local[i][0] + a.a11 * local[i][1] + a.a12,
                {255, 255, 255, 255},
                local[i][0],
                local[i][1]};
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i : order)
        *out++ = c[i];
    return out;
}

// Drawn in pieces of whole sprites of at most the target's batch size, as the
// target draws them.
void drawChunked(std::size_t count)
{
    const std::size_t chunk = std::size_t(hx::RenderTarget::BatchSize) / 6 * 6;
    for (std::size_t first = 0; first < count; first += chunk)
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                     static_cast<GLsizei>(std::min(chunk, count - first)));
}

// The framebuffer entry points, looked up as a program of its own does.
struct BareFramebuffer
{
    PFNGLGENFRAMEBUFFERSEXTPROC gen = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC attach = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC remove = nullptr;
    GLuint name = 0;
    GLuint texture = 0;

    template <typename Function>
    static void lookUp(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
    }

    bool create()
    {
        lookUp(gen, "glGenFramebuffersEXT");
        lookUp(bind, "glBindFramebufferEXT");
        lookUp(attach, "glFramebufferTexture2DEXT");
        lookUp(remove, "glDeleteFramebuffersEXT");
        if (!gen || !bind || !attach || !remove)
            return false;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        gen(1, &name);
        bind(GL_FRAMEBUFFER_EXT, name);
        attach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
        bind(GL_FRAMEBUFFER_EXT, 0);
        return true;
    }

    ~BareFramebuffer()
    {
        if (remove && name)
            remove(1, &name);
        if (texture)
            glDeleteTextures(1, &texture);
    }
};

// One pixel a unit, y downwards, as a matrix to load in one call.
struct Projection
{
    float matrix[16];
    explicit Projection(unsigned int w, unsigned int h)
        : matrix{2.f / static_cast<float>(w),
                 0,
                 0,
                 0,
                 0,
                 -2.f / static_cast<float>(h),
                 0,
                 0,
                 0,
                 0,
                 -1,
                 0,
                 -1,
                 1,
                 0,
                 1}
    {
    }
};

// What a target's activation sets: its framebuffer, viewport and projection.
void bareTarget(const BareFramebuffer& framebuffer, GLuint name, unsigned int w, unsigned int h,
                const Projection& projection)
{
    framebuffer.bind(GL_FRAMEBUFFER_EXT, name);
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.matrix);
    glMatrixMode(GL_MODELVIEW);
}

void bindTexture(GLuint texture, const float* textureMatrix)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(textureMatrix);
    glMatrixMode(GL_MODELVIEW);
}

struct RenderTextureScene
{
    hx::RenderWindow& window;
    HDC dc;
    hx::RenderTexture& target;
    const hx::Texture& spriteTexture;
    Sprites inTarget;    // 1 000, for the pass
    Sprites turnsWindow; // for the switching frames
    Sprites turnsTarget;
    BareFramebuffer framebuffer;
    std::vector<Corner> stream;
    int frames;
};

const float spriteMatrix[16] = {1.f / 16, 0, 0, 0, 0, 1.f / 16, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Texels to coordinates, rows bottom-up as the framebuffer wrote them.
const float targetMatrix[16] = {1.f / side, 0, 0, 0, 0, -1.f / side, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};

// The render texture drawn into the window: one sprite of its size at (0, 0).
void bareTargetIntoWindow(RenderTextureScene& s)
{
    bindTexture(s.framebuffer.texture, targetMatrix);
    const Affine identity = {1, 0, 0, 0, 1, 0};
    writeSprite(s.stream.data(), identity, static_cast<float>(side));
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// One array for all drawing, its corners transformed on the processor.
void pointArraysAt(std::vector<Corner>& stream, std::size_t size)
{
    stream.resize(size);
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &stream[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), stream[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &stream[0].u);
    glLoadIdentity();
}

double libraryPass(RenderTextureScene& s)
{
    const hx::Sprite result(s.target.getTexture());
    const double start = bench::nowSeconds();
    for (int f = 0; f < s.frames; ++f)
    {
        s.target.clear();
        for (const hx::Sprite& sprite : s.inTarget.sprites)
            s.target.draw(sprite);
        s.target.display();
        s.window.clear();
        s.window.draw(result);
        s.window.display();
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / s.frames;
}

double barePass(RenderTextureScene& s)
{
    const Projection targetProjection(side, side), windowProjection(width, height);
    pointArraysAt(s.stream, s.inTarget.affines.size() * 6);
    const double start = bench::nowSeconds();
    for (int f = 0; f < s.frames; ++f)
    {
        bareTarget(s.framebuffer, s.framebuffer.name, side, side, targetProjection);
        bench::clearUnbound();
        bindTexture(s.spriteTexture.getNativeHandle(), spriteMatrix);
        Corner* out = s.stream.data();
        for (const Affine& a : s.inTarget.affines)
            out = writeSprite(out, a);
        drawChunked(s.stream.size());
        bareTarget(s.framebuffer, 0, width, height, windowProjection);
        bench::clearUnbound();
        bareTargetIntoWindow(s);
        SwapBuffers(s.dc);
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / s.frames;
}

double librarySwitching(RenderTextureScene& s)
{
    const hx::Sprite result(s.target.getTexture());
    const double start = bench::nowSeconds();
    for (int f = 0; f < s.frames; ++f)
    {
        s.window.clear();
        s.target.clear();
        for (int turn = 0; turn < switchTurns; ++turn)
        {
            for (int i = 0; i < spritesPerTurn; ++i)
                s.window.draw(s.turnsWindow.sprites[static_cast<std::size_t>(turn * spritesPerTurn + i)]);
            for (int i = 0; i < spritesPerTurn; ++i)
                s.target.draw(s.turnsTarget.sprites[static_cast<std::size_t>(turn * spritesPerTurn + i)]);
        }
        s.target.display();
        s.window.draw(result);
        s.window.display();
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / s.frames;
}

double bareSwitching(RenderTextureScene& s)
{
    const Projection targetProjection(side, side), windowProjection(width, height);
    pointArraysAt(s.stream, spritesPerTurn * 6);
    const auto drawTurn = [&](const Sprites& sprites, int turn) {
        Corner* out = s.stream.data();
        for (int i = 0; i < spritesPerTurn; ++i)
            out = writeSprite(out, sprites.affines[static_cast<std::size_t>(turn * spritesPerTurn + i)]);
        glDrawArrays(GL_TRIANGLES, 0, spritesPerTurn * 6);
    };
    const double start = bench::nowSeconds();
    for (int f = 0; f < s.frames; ++f)
    {
        bareTarget(s.framebuffer, 0, width, height, windowProjection);
        bench::clearUnbound();
        bareTarget(s.framebuffer, s.framebuffer.name, side, side, targetProjection);
        bench::clearUnbound();
        bindTexture(s.spriteTexture.getNativeHandle(), spriteMatrix);
        for (int turn = 0; turn < switchTurns; ++turn)
        {
            bareTarget(s.framebuffer, 0, width, height, windowProjection);
            drawTurn(s.turnsWindow, turn);
            bareTarget(s.framebuffer, s.framebuffer.name, side, side, targetProjection);
            drawTurn(s.turnsTarget, turn);
        }
        bareTarget(s.framebuffer, 0, width, height, windowProjection);
        bareTargetIntoWindow(s);
        SwapBuffers(s.dc);
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / s.frames;
}

// Both sides of each repetition, in turn; the library's records of the state
// are made true again after the bare calls moved it.
std::vector<double> ratios(RenderTextureScene& s, double (*library)(RenderTextureScene&),
                           double (*bare)(RenderTextureScene&), std::vector<double>& libraryUs,
                           std::vector<double>& bareUs)
{
    std::vector<double> result;
    for (int r = 0; r < repetitions; ++r)
    {
        const auto [ours, theirs] = bench::alternate(
            r,
            [&] {
                s.window.resetGLStates();
                return library(s);
            },
            [&] { return bare(s); });
        libraryUs.push_back(ours);
        bareUs.push_back(theirs);
        result.push_back(ours / theirs);
    }
    return result;
}

} // namespace

int main()
{
    const bench::StealTime steal;
    hx::RenderWindow window(hx::VideoMode(width, height), "shapes", hx::Style::None);
    if (!window.setActive(true))
        return 1;
    const HDC dc = wglGetCurrentDC();
    const Scene scene = makeScene();
    std::vector<Corner> stream;

    std::vector<double> chunkedRatios, oneCallRatios, libraryUs, chunkedUs, oneCallUs;
    for (int r = 0; r < repetitions; ++r)
    {
        double times[3] = {};
        for (int k = 0; k < 3; ++k)
        {
            const int side = (k + r) % 3;
            if (side == 0)
            {
                // The references moved the arrays and matrices behind the target's back.
                window.resetGLStates();
                times[0] = libraryFrames(window, scene);
            }
            else
            {
                // Whole triangles per piece, as the target keeps them.
                const std::size_t chunk =
                    side == 1 ? std::size_t(hx::RenderTarget::BatchSize) / 3 * 3 : stream.max_size();
                times[side] = bareFrames(dc, scene, stream, chunk);
            }
        }
        libraryUs.push_back(times[0]);
        chunkedUs.push_back(times[1]);
        oneCallUs.push_back(times[2]);
        chunkedRatios.push_back(times[0] / times[1]);
        oneCallRatios.push_back(times[0] / times[2]);
    }
    std::printf(
        "10000 rectangles + 1000 circles, median us/frame: halvex %.1f, bare chunked %.1f, bare one call "
        "%.1f\n",
        bench::median(libraryUs), bench::median(chunkedUs), bench::median(oneCallUs));
    std::printf("time halvex / bare one call: %.3f (%s)\n", bench::median(oneCallRatios),
                bench::spread(oneCallRatios).c_str());
    std::printf("shapes: time halvex / bare chunked: %.3f (%s)\n", bench::median(chunkedRatios),
                bench::spread(chunkedRatios).c_str());

    hx::Image picture;
    picture.create(16, 16, hx::Color(200, 120, 40));
    hx::Texture spriteTexture;
    hx::RenderTexture target;
    if (!spriteTexture.loadFromImage(picture) || !target.create(side, side))
        return 1;
    std::srand(5);
    RenderTextureScene rendered{window,
                                dc,
                                target,
                                spriteTexture,
                                makeSprites(spriteTexture, 1000, side, side),
                                makeSprites(spriteTexture, switchTurns * spritesPerTurn, width, height),
                                makeSprites(spriteTexture, switchTurns * spritesPerTurn, side, side),
                                {},
                                {},
                                100};
    if (!rendered.framebuffer.create())
        return 1;

    // Both sides draw the same picture into their textures: the bare one's
    // rows, bottom-up, against the library's, read upright.
    rendered.frames = 1;
    window.resetGLStates();
    libraryPass(rendered);
    barePass(rendered);
    const hx::Image ours = target.getTexture().copyToImage();
    std::vector<std::uint8_t> theirs(side * side * 4);
    glBindTexture(GL_TEXTURE_2D, rendered.framebuffer.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    unsigned int differing = 0;
    for (unsigned int y = 0; y < side; ++y)
        for (unsigned int x = 0; x < side * 4; ++x)
            differing +=
                ours.getPixelsPtr()[y * side * 4 + x] != theirs[(side - 1 - y) * side * 4 + x] ? 1 : 0;
    std::printf("render-texture pass: %u of %u bytes differ between the two sides' textures\n", differing,
                side * side * 4);
    rendered.frames = 100;

    std::vector<double> passUs, barePassUs, switchUs, bareSwitchUs;
    const std::vector<double> passRatios = ratios(rendered, &libraryPass, &barePass, passUs, barePassUs);
    const std::vector<double> switchRatios =
        ratios(rendered, &librarySwitching, &bareSwitching, switchUs, bareSwitchUs);
    std::printf("render-texture pass (1000 sprites), median us/frame: halvex %.1f, bare framebuffer %.1f\n",
                bench::median(passUs), bench::median(barePassUs));
    std::printf("render-texture pass: time halvex / bare: %.3f (%s)\n", bench::median(passRatios),
                bench::spread(passRatios).c_str());
    std::printf("switching (%d turns of %d sprites a frame), median us/frame: halvex %.1f, bare %.1f\n",
                switchTurns, spritesPerTurn, bench::median(switchUs), bench::median(bareSwitchUs));
    std::printf("switching: time halvex / bare: %.3f (%s)\n", bench::median(switchRatios),
                bench::spread(switchRatios).c_str());
    steal.print();
    std::printf("time halvex / bare (goals <= 1.10): shapes %.3f, render-texture pass %.3f, switching %.3f\n",
                bench::median(chunkedRatios), bench::median(passRatios), bench::median(switchRatios));
    return 0;
}
