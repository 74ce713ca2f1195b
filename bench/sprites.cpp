// Frames of N sprites (one texture, each with its own transform) drawn through
// a render window, batched (the default) and one draw call per sprite, against
// two hand-written loops in the same window:
//   per-sprite  the GL calls the unbatched target makes, by hand: the texture
//               unbound by the clear and bound again by the first sprite, each
//               sprite's four corners transformed on the processor into one
//               small array and drawn with its own glDrawArrays, then the swap;
//   batched     the same corners written as two triangles each into one array,
//               drawn with one glDrawArrays, then the swap;
//   chunked     the same array drawn in pieces of at most the target's batch
//               size, as the batching target draws it.
// The five sides take turns, the order rotating with each repetition, several
// repetitions, timed with the performance counter. Heap allocations are
// counted by a replaced global operator new while the library draws.
//
// Lines: per N and pair the median ratio and the spread of the repetitions;
// the last line gives the three figures at the largest N checked.
#include "BareGL.hpp"
#include "BenchSupport.hpp"

#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{

std::size_t allocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{

const unsigned int width = 640, height = 480;
const int repetitions = 7;

using bench::Affine;

struct Scene
{
    std::vector<hx::Sprite> sprites;
    std::vector<Affine> affines;
};

Scene makeScene(const hx::Texture& texture, int count)
{
    Scene scene;
    scene.sprites.reserve(count);
    std::srand(7);
    for (int i = 0; i < count; ++i)
    {
        hx::Sprite sprite(texture);
        sprite.setOrigin(8, 8);
        sprite.setPosition(static_cast<float>(std::rand() % width), static_cast<float>(std::rand() % height));
        sprite.setRotation(static_cast<float>(std::rand() % 360));
        const float* m = sprite.getTransform().getMatrix();
        scene.affines.push_back({m[0], m[4], m[12], m[1], m[5], m[13]});
        scene.sprites.push_back(sprite);
    }
    return scene;
}

double libraryFrames(hx::RenderWindow& window, const Scene& scene, int frames)
{
    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        window.clear();
        for (const hx::Sprite& sprite : scene.sprites)
            window.draw(sprite);
        window.display();
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

using bench::Corner;

const float local[4][2] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};

// The state the render target sets once: view, blending, arrays.
void pointArraysAt(const Corner* corners)
{
    bench::setUpPixelDrawing(static_cast<int>(width), static_cast<int>(height));
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &corners[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), corners[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &corners[0].u);
}

// What clear() and the first textured draw do to the texture state.
void clearAndBind(GLuint texture, const float* textureMatrix)
{
    bench::clearUnbound();
    glBindTexture(GL_TEXTURE_2D, texture);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(textureMatrix);
    glMatrixMode(GL_MODELVIEW);
}

Corner cornerAt(const Affine& a, int i)
{
    Corner corner = {a.a00 * local[i][0] + a.a01 * local[i][1] + a.a02,
                     a.a10 * local[i][0] + a.a11 * local[i][1] + a.a12,
                     {255, 255, 255, 255},
                     local[i][0],
                     local[i][1]};
    return corner;
}

double perSpriteFrames(HDC dc, GLuint texture, const float* textureMatrix, const Scene& scene, int frames)
{
    Corner corners[4] = {};
    pointArraysAt(corners);
    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        clearAndBind(texture, textureMatrix);
        for (const Affine& a : scene.affines)
        {
            for (int i = 0; i < 4; ++i)
                corners[i] = cornerAt(a, i);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        SwapBuffers(dc);
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

double batchedFrames(HDC dc, GLuint texture, const float* textureMatrix, const Scene& scene,
                     std::vector<Corner>& stream, std::size_t chunk, int frames)
{
    stream.resize(scene.affines.size() * 6);
    pointArraysAt(stream.data());
    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        clearAndBind(texture, textureMatrix);
        Corner* out = stream.data();
        for (const Affine& a : scene.affines)
        {
            const Corner c0 = cornerAt(a, 0), c1 = cornerAt(a, 1), c2 = cornerAt(a, 2), c3 = cornerAt(a, 3);
            // The strip's two triangles, in the order the strip gives them.
            out[0] = c0;
            out[1] = c1;
            out[2] = c2;
            out[3] = c2;
            out[4] = c1;
            out[5] = c3;
            out += 6;
        }
        for (std::size_t first = 0; first < stream.size(); first += chunk)
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                         static_cast<GLsizei>(std::min(chunk, stream.size() - first)));
        SwapBuffers(dc);
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

// Allocations while one more frame of the scene is drawn, after a first one
// grew whatever the target keeps.
std::size_t allocationsPerFrame(hx::RenderWindow& window, const Scene& scene)
{
    for (int f = 0; f < 2; ++f)
    {
        const std::size_t before = allocations;
        window.clear();
        for (const hx::Sprite& sprite : scene.sprites)
            window.draw(sprite);
        window.display();
        if (f == 1)
            return allocations - before;
    }
    return 0;
}

} // namespace

int main()
{
    const bench::StealTime steal;
    hx::RenderWindow window(hx::VideoMode(width, height), "sprites", hx::Style::None);
    if (!window.setActive(true))
        return 1;
    const HDC dc = wglGetCurrentDC();

    hx::Image picture;
    picture.create(16, 16, hx::Color(200, 120, 40));
    hx::Texture texture;
    if (!texture.loadFromImage(picture))
        return 1;
    const float textureMatrix[16] = {1.f / 16, 0, 0, 0, 0, 1.f / 16, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    {
        const Scene scene = makeScene(texture, 10000);
        const std::size_t batched = allocationsPerFrame(window, scene);
        window.setBatching(false);
        const std::size_t unbatched = allocationsPerFrame(window, scene);
        window.setBatching(true);
        std::printf(
            "heap allocations in a frame of 10000 sprites after the first: batched %u, one by one %u\n",
            static_cast<unsigned int>(batched), static_cast<unsigned int>(unbatched));
    }

    std::printf(
        "speed ratios are frames per second, halvex / reference (higher is better); the time ratio is "
        "frame time, halvex / reference (lower is better)\n");
    std::vector<Corner> stream;
    double lastBatchedSpeed = 0, lastUnbatchedTime = 0, lastBareBatchedSpeed = 0;
    for (int count : {1, 100, 1000, 10000, 100000})
    {
        const Scene scene = makeScene(texture, count);
        const int frames = count >= 100000 ? 4 : count >= 10000 ? 20 : count >= 1000 ? 100 : 400;
        std::vector<double> batchedSpeed, unbatchedTime, bareBatchedSpeed, chunkedSpeed, batchedUs,
            unbatchedUs, perSpriteUs, bareBatchedUs, chunkedUs;
        for (int r = 0; r < repetitions; ++r)
        {
            double times[5] = {};
            for (int k = 0; k < 5; ++k)
            {
                const int side = (k + r) % 5;
                if (side < 2)
                {
                    // The references moved the arrays and matrices behind the target's back.
                    window.setBatching(side == 0);
                    window.resetGLStates();
                    times[side] = libraryFrames(window, scene, frames);
                }
                else if (side == 2)
                {
                    times[side] =
                        perSpriteFrames(dc, texture.getNativeHandle(), textureMatrix, scene, frames);
                }
                else
                {
                    // Whole sprites per piece, as the target keeps them.
                    const std::size_t chunk =
                        side == 3 ? stream.max_size() : std::size_t(hx::RenderTarget::BatchSize) / 6 * 6;
                    times[side] = batchedFrames(dc, texture.getNativeHandle(), textureMatrix, scene, stream,
                                                chunk, frames);
                }
            }
            batchedUs.push_back(times[0]);
            unbatchedUs.push_back(times[1]);
            perSpriteUs.push_back(times[2]);
            bareBatchedUs.push_back(times[3]);
            chunkedUs.push_back(times[4]);
            chunkedSpeed.push_back(times[4] / times[0]);
            batchedSpeed.push_back(times[2] / times[0]);
            unbatchedTime.push_back(times[1] / times[2]);
            bareBatchedSpeed.push_back(times[3] / times[0]);
        }
        window.setBatching(true);
        std::printf(
            "N %6d: median us/frame: halvex batched %.1f, halvex one by one %.1f, bare per-sprite %.1f, "
            "bare batched %.1f, bare chunked %.1f\n",
            count, bench::median(batchedUs), bench::median(unbatchedUs), bench::median(perSpriteUs),
            bench::median(bareBatchedUs), bench::median(chunkedUs));
        std::printf("N %6d: speed batched / bare per-sprite %.3f (%s)\n", count, bench::median(batchedSpeed),
                    bench::spread(batchedSpeed).c_str());
        std::printf("N %6d: time one by one / bare per-sprite %.3f (%s)\n", count,
                    bench::median(unbatchedTime), bench::spread(unbatchedTime).c_str());
        std::printf("N %6d: speed batched / bare batched %.3f (%s)\n", count, bench::median(bareBatchedSpeed),
                    bench::spread(bareBatchedSpeed).c_str());
        std::printf("N %6d: speed batched / bare chunked %.3f (%s)\n", count, bench::median(chunkedSpeed),
                    bench::spread(chunkedSpeed).c_str());
        if (count >= 1000)
        {
            lastBatchedSpeed = lastBatchedSpeed == 0
                                   ? bench::median(batchedSpeed)
                                   : std::min(lastBatchedSpeed, bench::median(batchedSpeed));
            lastUnbatchedTime = std::max(lastUnbatchedTime, bench::median(unbatchedTime));
            lastBareBatchedSpeed = lastBareBatchedSpeed == 0
                                       ? bench::median(bareBatchedSpeed)
                                       : std::min(lastBareBatchedSpeed, bench::median(bareBatchedSpeed));
        }
    }

    steal.print();
    std::printf(
        "at N >= 1000, worst medians: speed batched / bare per-sprite %.3f (goal >= 1.0), time one by one "
        "/ bare per-sprite %.3f (goal <= 1.10), speed batched / bare batched %.3f (goal >= 0.9)\n",
        lastBatchedSpeed, lastUnbatchedTime, lastBareBatchedSpeed);
    return 0;
}
