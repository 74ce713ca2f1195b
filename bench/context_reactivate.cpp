// Activating the context that is already active, against bare wglMakeCurrent
// switches between two windows: the library must not call WGL at all here.
// Timed with the performance counter, the side that goes first alternating.
#include "BenchSupport.hpp"

#include <halvex/window/Window.hpp>

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const int calls = 100000;
const int repetitions = 7;

} // namespace

int main()
{
    const bench::StealTime steal;
    hx::Window left(hx::VideoMode(64, 64), "left", hx::Style::None);
    hx::Window right(hx::VideoMode(64, 64), "right", hx::Style::None);
    if (!left.setActive(true))
        return 1;
    const HDC leftDc = wglGetCurrentDC();
    const HGLRC leftContext = wglGetCurrentContext();
    if (!right.setActive(true))
        return 1;
    const HDC rightDc = wglGetCurrentDC();
    const HGLRC rightContext = wglGetCurrentContext();

    std::vector<double> ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        const auto reactivate = [&] {
            const double start = bench::nowSeconds();
            for (int i = 0; i < calls; ++i)
                right.setActive(true);
            return (bench::nowSeconds() - start) * 1e6;
        };
        // Ends on the right window, where the library believes it is.
        const auto switchBare = [&] {
            const double start = bench::nowSeconds();
            for (int i = 0; i < calls / 2; ++i)
            {
                wglMakeCurrent(leftDc, leftContext);
                wglMakeCurrent(rightDc, rightContext);
            }
            return (bench::nowSeconds() - start) * 1e6;
        };
        const auto [library, reference] = bench::alternate(r, reactivate, switchBare);

        const double ratio = library / std::max(reference, 1.0);
        std::printf("repetition %d: re-activation %.0f us, wglMakeCurrent switches %.0f us, ratio %.4f\n", r,
                    library, reference, ratio);
        ratios.push_back(ratio);
    }

    steal.print();
    std::printf("median ratio re-activation / wglMakeCurrent switches: %.4f (%s)\n", bench::median(ratios),
                bench::spread(ratios).c_str());
    return 0;
}
