// The demo's frame (two views on child panels of a host window, one sprite
// each, cleared, drawn and swapped) through the library, against bare WGL and
// OpenGL calls that do the same: the same context switches in the same order,
// the texture unbound by each clear and bound again by each sprite, the four
// corners transformed on the processor, glDrawArrays, SwapBuffers. The two
// alternate in every repetition; the last line is the median ratio of frame
// times library / reference. The animation time comes from the frame number,
// so no clock is read inside the timed loops, and which side runs first
// alternates between repetitions.
#include "BareGL.hpp"
#include "BenchSupport.hpp"

#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

const int frames = 600;
const int repetitions = 7;
const float side = 256;

void pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

struct Views
{
    hx::RenderWindow& left;
    hx::RenderWindow& right;
    hx::Sprite& sprite1;
    hx::Sprite& sprite2;
};

// The demo's time at frame f, as if it ran at 60 frames per second.
float frameSeconds(int f)
{
    return static_cast<float>(f) / 60.f;
}

double libraryFrames(Views& views)
{
    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        const float seconds = frameSeconds(f);
        views.left.clear(hx::Color(0, 0, 0, 255));
        views.right.clear(hx::Color(0, 0, 0, 255));
        views.sprite1.setRotation(seconds * 100.f);
        views.left.draw(views.sprite1, hx::RenderStates::Default);
        views.sprite2.setPosition(std::cos(seconds) * 100.f, 0.f);
        views.right.draw(views.sprite2, hx::RenderStates::Default);
        views.left.display();
        views.right.display();
    }
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

using bench::Corner;

struct BareView
{
    HDC dc;
    HGLRC context;
    GLuint texture;
    Corner corners[4];
};

const float local[4][2] = {{0, 0}, {0, side}, {side, 0}, {side, side}};

void prepare(BareView& view, int width, int height)
{
    wglMakeCurrent(view.dc, view.context);
    bench::setUpPixelDrawing(width, height);
    for (int i = 0; i < 4; ++i)
    {
        std::fill(view.corners[i].color, view.corners[i].color + 4, 255);
        view.corners[i].u = local[i][0];
        view.corners[i].v = local[i][1];
    }
    glVertexPointer(2, GL_FLOAT, sizeof(Corner), &view.corners[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Corner), view.corners[0].color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &view.corners[0].u);
}

void clearBare(const BareView& view)
{
    wglMakeCurrent(view.dc, view.context);
    bench::clearUnbound();
}

// Position, rotation in degrees and origin, as a sprite combines them.
void drawBare(BareView& view, float x, float y, float degrees, float originX, float originY)
{
    static const float textureMatrix[16] = {1 / side, 0, 0, 0, 0, 1 / side, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    wglMakeCurrent(view.dc, view.context);
    const float radians = degrees * 3.1415927f / 180.f;
    const float c = std::cos(radians), s = std::sin(radians);
    for (int i = 0; i < 4; ++i)
    {
        const float lx = local[i][0] - originX, ly = local[i][1] - originY;
        view.corners[i].x = c * lx - s * ly + x;
        view.corners[i].y = s * lx + c * ly + y;
    }
    glBindTexture(GL_TEXTURE_2D, view.texture);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(textureMatrix);
    glMatrixMode(GL_MODELVIEW);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

double referenceFrames(BareView& left, BareView& right)
{
    const double start = bench::nowSeconds();
    for (int f = 0; f < frames; ++f)
    {
        const float seconds = frameSeconds(f);
        clearBare(left);
        clearBare(right);
        drawBare(left, side / 2, side / 2, seconds * 100.f, side / 2, side / 2);
        drawBare(right, std::cos(seconds) * 100.f, 0, 0, 0, 0);
        wglMakeCurrent(left.dc, left.context);
        SwapBuffers(left.dc);
        wglMakeCurrent(right.dc, right.context);
        SwapBuffers(right.dc);
    }
    return (bench::nowSeconds() - start) * 1e6 / frames;
}

} // namespace

int main()
{
    const bench::StealTime steal;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(1);
    windowClass.lpszClassName = "halvex bench host";
    RegisterClassA(&windowClass);
    HWND host = CreateWindowExA(0, "halvex bench host", "demo frame", WS_SYSMENU | WS_VISIBLE, 200, 200, 660,
                                520, nullptr, nullptr, instance, nullptr);
    HWND leftPanel = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 20,
                                     300, 400, host, nullptr, instance, nullptr);
    HWND rightPanel = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 340, 20,
                                      300, 400, host, nullptr, instance, nullptr);

    {
        hx::RenderWindow left(leftPanel, hx::ContextSettings());
        hx::RenderWindow right(rightPanel, hx::ContextSettings());
        // Pictures of the demo's size; what they show does not change the cost.
        hx::Image picture1, picture2;
        picture1.create(256, 256, hx::Color(30, 90, 190));
        picture2.create(256, 256, hx::Color(40, 160, 80));
        hx::Texture texture1, texture2;
        if (!texture1.loadFromImage(picture1) || !texture2.loadFromImage(picture2))
            return 1;
        hx::Sprite sprite1(texture1), sprite2(texture2);
        sprite1.setOrigin(side / 2, side / 2);
        sprite1.setPosition(sprite1.getOrigin());
        Views views{left, right, sprite1, sprite2};

        BareView bareLeft{}, bareRight{};
        if (!left.setActive(true))
            return 1;
        bareLeft = {wglGetCurrentDC(), wglGetCurrentContext(), texture1.getNativeHandle(), {}};
        if (!right.setActive(true))
            return 1;
        bareRight = {wglGetCurrentDC(), wglGetCurrentContext(), texture2.getNativeHandle(), {}};

        std::vector<double> ratios;
        for (int r = 0; r < repetitions; ++r)
        {
            // Both loops end with the right view current, so the library's
            // record of the current context stays true across the bare loop;
            // its state cache is reset after the bare calls changed the state.
            const auto runLibrary = [&] {
                pump();
                left.resetGLStates();
                right.resetGLStates();
                return libraryFrames(views);
            };
            // Set up as the render targets are after their first draw.
            const auto runReference = [&] {
                pump();
                prepare(bareLeft, 300, 400);
                prepare(bareRight, 300, 400);
                return referenceFrames(bareLeft, bareRight);
            };
            const auto [library, reference] = bench::alternate(r, runLibrary, runReference);
            std::printf(
                "repetition %d: library %.1f us/frame (%.0f fps), bare WGL/GL %.1f us/frame (%.0f fps), "
                "ratio %.3f\n",
                r, library, 1e6 / library, reference, 1e6 / reference, library / reference);
            ratios.push_back(library / reference);
        }
        steal.print();
        std::printf("median frame time library / bare WGL and OpenGL: %.3f (%s)\n", bench::median(ratios),
                    bench::spread(ratios).c_str());
    }

    DestroyWindow(host);
    UnregisterClassA("halvex bench host", instance);
    return 0;
}
