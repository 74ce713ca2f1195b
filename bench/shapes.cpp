// Frames of 10 000 rectangles and 1 000 circles (30 points), filled, each
// with its own position, rotation and colour, drawn as shapes through a render
// window (batched, the default), against bare OpenGL drawing the same
// triangles: each shape's points transformed on the processor and written as
// its fan's triangles into one array, drawn with one glDrawArrays (one call)
// or in pieces of the target's batch size (chunked), then the swap. The sides
// take turns, the order rotating each repetition, timed with the performance
// counter.
//
// The last line is the median ratio of frame times halvex / bare, against the
// chunked reference (the same calls the target makes) and the one-call one.
#include "BareGL.hpp"
#include "BenchSupport.hpp"

#include <halvex/graphics/CircleShape.hpp>
#include <halvex/graphics/RectangleShape.hpp>
#include <halvex/graphics/RenderWindow.hpp>

#include <windows.h>

#include <GL/gl.h>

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

struct Corner
{
    float x, y;
    unsigned char color[4];
    float u, v;
};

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
    steal.print();
    std::printf("time halvex / bare chunked (goal <= 1.10): %.3f (%s)\n", bench::median(chunkedRatios),
                bench::spread(chunkedRatios).c_str());
    return 0;
}
