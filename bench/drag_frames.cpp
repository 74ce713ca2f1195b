// Frames per second of a render window's loop (events, clear, swap) while the
// user drags its caption with real input, against the same loop with no drag,
// measured alternately in the same run. Before polls returned during the
// system's move loop, the loop did not turn at all while the button was held.
#include "BenchSupport.hpp"
#include "window/SyntheticInput.hpp"

#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/window/Event.hpp>
#include <halvex/window/VideoMode.hpp>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{

const int repetitions = 5;
const double secondsPerRun = 1.0;

// Frames per second over one run; with drag, the caption is held down and
// moved to and fro for the whole run.
double framesPerSecond(hx::RenderWindow& window, bool drag)
{
    // Left of the caption's middle, clear of the title.
    POINT from = hxtest::captionPoint(window.getSystemHandle());
    from.x -= 40;
    std::atomic<bool> stop{false};
    std::atomic<bool> released{false};
    std::thread input;
    if (drag)
    {
        input = std::thread([&] {
            hxtest::pointerTo(from);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            hxtest::leftButton(true);
            for (int i = 0; !stop; ++i)
            {
                const int offset = (i % 40 < 20) ? i % 20 : 20 - i % 20;
                hxtest::pointerTo({from.x + offset * 3, from.y + offset});
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            hxtest::pointerTo(from);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            hxtest::leftButton(false);
            released = true;
        });
        // Timed from inside the drag.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    int frames = 0;
    hx::Event event;
    const double start = bench::nowSeconds();
    while (bench::nowSeconds() - start < secondsPerRun)
    {
        while (window.pollEvent(event))
        {
        }
        window.clear(hx::Color(static_cast<std::uint8_t>(frames), 40, 80));
        window.display();
        ++frames;
    }
    const double elapsed = bench::nowSeconds() - start;

    stop = true;
    if (input.joinable())
    {
        // The release must reach the system's loop before the next run.
        while (!released)
        {
            while (window.pollEvent(event))
            {
            }
            Sleep(1);
        }
        input.join();
    }
    for (int i = 0; i < 20; ++i)
    {
        while (window.pollEvent(event))
        {
        }
        Sleep(5);
    }
    return frames / elapsed;
}

} // namespace

int main()
{
    const bench::StealTime steal;
    hx::RenderWindow window(hx::VideoMode(320, 200), "drag frames");
    window.setPosition({300, 300});
    hx::Event event;
    while (window.pollEvent(event))
    {
    }

    std::vector<double> still;
    std::vector<double> dragged;
    std::vector<double> ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        still.push_back(framesPerSecond(window, false));
        dragged.push_back(framesPerSecond(window, true));
        window.setPosition({300, 300});
        ratios.push_back(dragged.back() / still.back());
        std::printf("run %d: %.0f frames/s without a drag, %.0f during one\n", r + 1, still.back(),
                    dragged.back());
    }
    std::printf("median: %.0f frames/s without a drag, %.0f during one\n", bench::median(still),
                bench::median(dragged));
    steal.print();
    std::printf("ratio during a drag / without: %.3f (%s)\n", bench::median(ratios),
                bench::spread(ratios).c_str());
    return 0;
}
