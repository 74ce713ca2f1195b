// Switching the current context between two windows through the library,
// against the bare wglMakeCurrent calls that do the same switches, timed with
// the performance counter, the side that goes first alternating.
#include "BenchSupport.hpp"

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

} // namespace

int main()
{
    const bench::StealTime steal;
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
        const auto switchLibrary = [&] {
            const double start = bench::nowSeconds();
            for (int i = 0; i < switches / 2; ++i)
            {
                left.setActive(true);
                right.setActive(true);
            }
            return (bench::nowSeconds() - start) * 1e6;
        };
        const auto switchBare = [&] {
            const double start = bench::nowSeconds();
            for (int i = 0; i < switches / 2; ++i)
            {
                wglMakeCurrent(a.dc, a.context);
                wglMakeCurrent(b.dc, b.context);
            }
            return (bench::nowSeconds() - start) * 1e6;
        };
        const auto [library, reference] = bench::alternate(r, switchLibrary, switchBare);

        std::printf("repetition %d: library %.0f us, wglMakeCurrent %.0f us, ratio %.3f\n", r, library,
                    reference, library / reference);
        ratios.push_back(library / reference);
    }

    steal.print();
    std::printf("median ratio setActive / wglMakeCurrent: %.3f (%s)\n", bench::median(ratios),
                bench::spread(ratios).c_str());
    return 0;
}
