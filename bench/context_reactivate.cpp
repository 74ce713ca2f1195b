// Activating the context that is already active, against bare wglMakeCurrent
// switches between two windows: the library must not call WGL at all here.
#include <halvex/system/Clock.hpp>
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
    const HDC leftDc = wglGetCurrentDC();
    const HGLRC leftContext = wglGetCurrentContext();
    if (!right.setActive(true))
        return 1;
    const HDC rightDc = wglGetCurrentDC();
    const HGLRC rightContext = wglGetCurrentContext();

    std::vector<double> ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        hx::Clock clock;
        for (int i = 0; i < calls; ++i)
            right.setActive(true);
        const double library = static_cast<double>(clock.restart().asMicroseconds());

        // Ends on the right window, where the library believes it is.
        for (int i = 0; i < calls / 2; ++i)
        {
            wglMakeCurrent(leftDc, leftContext);
            wglMakeCurrent(rightDc, rightContext);
        }
        const double reference = static_cast<double>(clock.restart().asMicroseconds());

        const double ratio = library / std::max(reference, 1.0);
        std::printf("repetition %d: re-activation %.0f us, wglMakeCurrent switches %.0f us, ratio %.4f\n", r,
                    library, reference, ratio);
        ratios.push_back(ratio);
    }

    std::printf("%.4f\n", median(ratios));
    return 0;
}
