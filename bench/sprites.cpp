// Frames of N sprites (one texture, each with its own transform) drawn through
// a render window, against a hand-written loop that issues the same OpenGL
// calls: the texture unbound by the clear and bound again by the first sprite,
// each sprite's four corners transformed on the processor into one small array
// and drawn with glDrawArrays, then the buffer swap. Both run in the same
// window, alternating which goes first, several repetitions, timed with the
// performance counter. Heap allocations are counted by a
// replaced global operator new while the library draws.
//
// Lines: per N the median ratio of frame times library / reference; the last
// line is the largest of those medians.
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

// A sprite's transform as the reference uses it: the affine part of its matrix.
struct Affine
{
    float a00, a01, a02, a10, a11, a12;
};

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

struct Corner
{
    float x, y;
    unsigned char color[4];
    float u, v;
};

double referenceFrames(HDC dc, GLuint texture, const float* textureMatrix, const Scene& scene, int frames)
{
    // The state the render target sets once: view, blending, arrays.
    bench::setUpPixelDrawing(static_cast<int>(width), static_cast<int>(height));
    Corner corners[4] = {};
    const float local[4][2] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
    for (int i = 0; i < 4; ++i)
    {
        std::fill(corners[i].color, corners[i].color + 4, 255);
        corners[i].u = local[i][0];
        corners[i].v = local[i][1];
    }
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &corners[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), corners[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &corners[0].u);

    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        glBindTexture(GL_TEXTURE_2D, texture);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(textureMatrix);
        glMatrixMode(GL_MODELVIEW);
        for (const Affine& a : scene.affines)
        {
            for (int i = 0; i < 4; ++i)
            {
                corners[i].x = a.a00 * local[i][0] + a.a01 * local[i][1] + a.a02;
                corners[i].y = a.a10 * local[i][0] + a.a11 * local[i][1] + a.a12;
            }
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        SwapBuffers(dc);
    }
    glFinish();
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

} // namespace

int main()
{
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

    // Counted once over 10 000 draws, after a first frame has set the state up.
    {
        const Scene scene = makeScene(texture, 10000);
        window.clear();
        window.draw(scene.sprites[0]);
        const std::size_t before = allocations;
        for (const hx::Sprite& sprite : scene.sprites)
            window.draw(sprite);
        const std::size_t during = allocations - before;
        window.display();
        std::printf("heap allocations over 10000 sprite draws: %u\n", static_cast<unsigned int>(during));
    }

    double worst = 0;
    for (int count : {1, 100, 10000})
    {
        const Scene scene = makeScene(texture, count);
        const int frames = count >= 10000 ? 20 : 400;
        std::vector<double> ratios;
        for (int r = 0; r < repetitions; ++r)
        {
            const auto runLibrary = [&] {
                // The reference moved the arrays and matrices behind the target's back.
                window.resetGLStates();
                return libraryFrames(window, scene, frames);
            };
            const auto runReference = [&] {
                return referenceFrames(dc, texture.getNativeHandle(), textureMatrix, scene, frames);
            };
            const auto [library, reference] = bench::alternate(r, runLibrary, runReference);
            std::printf("N %5d repetition %d: library %.1f us/frame (%.0f fps), reference %.1f us/frame "
                        "(%.0f fps), ratio %.3f\n",
                        count, r, library, 1e6 / library, reference, 1e6 / reference, library / reference);
            ratios.push_back(library / reference);
        }
        const double ratio = bench::median(ratios);
        std::printf("N %5d: median ratio %.3f\n", count, ratio);
        worst = std::max(worst, ratio);
    }

    std::printf("largest median ratio library / reference: %.3f\n", worst);
    return 0;
}
