// Switching the current context between two windows through the library,
// against the bare wglMakeCurrent calls that do the same switches.
#include <halvex/system/Clock.hpp>
#include <halvex/window/Window.hpp>

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const int switches = 100000;
const int repetitions = 7;

struct Target
{
    HDC dc;
    HGLRC context;
};

Target currentTarget()
{
    return {wglGetCurrentDC(), wglGetCurrentContext()};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    hx::Window left(hx::VideoMode(64, 64), "left", hx::Style::None);
    hx::Window right(hx::VideoMode(64, 64), "right", hx::Style::None);
    if (!left.setActive(true))
        return 1;
    const Target a = currentTarget();
    if (!right.setActive(true))
        return 1;
    const Target b = currentTarget();

    std::vector<double> ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        // Both loops end on the right window, so the library's record of the
        // current context stays true across the bare calls.
        hx::Clock clock;
        for (int i = 0; i < switches / 2; ++i)
        {
            left.setActive(true);
            right.setActive(true);
        }
        const double library = static_cast<double>(clock.restart().asMicroseconds());

        for (int i = 0; i < switches / 2; ++i)
        {
            wglMakeCurrent(a.dc, a.context);
            wglMakeCurrent(b.dc, b.context);
        }
        const double reference = static_cast<double>(clock.restart().asMicroseconds());

        std::printf("repetition %d: library %.0f us, wglMakeCurrent %.0f us, ratio %.3f\n", r, library,
                    reference, library / reference);
        ratios.push_back(library / reference);
    }

    std::printf("%.3f\n", median(ratios));
    return 0;
}
