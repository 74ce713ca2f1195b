// Cost of an event through one window: the queue alone, and the translation of
// WM_MOUSEMOVE/WM_KEYDOWN sent with SendMessageW, against a bare SendMessageW to
// a window whose procedure does nothing, measured alternately in the same run.
// The translation's own cost is the library window's time less that of a bare
// window which only hands the messages to DefWindowProcW, as the library's does.
#include "BenchSupport.hpp"

#include <halvex/system/String.hpp>
#include <halvex/window/ContextSettings.hpp>
#include <halvex/window/VideoMode.hpp>
#include <halvex/window/WindowStyle.hpp>

#include "window/win32/WindowImplWin32.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const int eventCount = 1000000;
const int batch = 1000;
const int repetitions = 7;

// Pops without pumping, so only the sent messages reach the queue.
class BenchWindow : public hx::priv::WindowImplWin32
{
public:
    using WindowImpl::pushEvent;
    using WindowImplWin32::WindowImplWin32;

protected:
    void processEvents() override {}
};

LRESULT CALLBACK doNothing(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE || message == WM_KEYDOWN)
        return 0;
    return DefWindowProcW(handle, message, wParam, lParam);
}

// The two messages in turn: a move inside the client area, a key press.
void sendMessages(HWND target, int count)
{
    for (int i = 0; i < count; i += 2)
    {
        SendMessageW(target, WM_MOUSEMOVE, 0, MAKELPARAM(10 + (i & 63), 20));
        SendMessageW(target, WM_KEYDOWN, 'A' + (i & 15), 0x001E0001);
    }
}

class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart() { start = bench::nowSeconds(); }
    double nanoseconds() const { return (bench::nowSeconds() - start) * 1e9; }

private:
    double start;
};

double nanosecondsPerEvent(const Stopwatch& clock)
{
    return clock.nanoseconds() / eventCount;
}

// A bare window that hands every message to the default procedure, as a
// library window does with what it has translated.
LRESULT CALLBACK defaultOnly(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(handle, message, wParam, lParam);
}

} // namespace

int main()
{
    WNDCLASSW bareClass = {};
    bareClass.lpfnWndProc = doNothing;
    bareClass.hInstance = GetModuleHandleW(NULL);
    bareClass.lpszClassName = L"BenchBare";
    RegisterClassW(&bareClass);
    HWND bare = CreateWindowExW(0, L"BenchBare", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, NULL, NULL,
                                GetModuleHandleW(NULL), NULL);
    WNDCLASSW defaultClass = bareClass;
    defaultClass.lpfnWndProc = defaultOnly;
    defaultClass.lpszClassName = L"BenchDefault";
    RegisterClassW(&defaultClass);
    HWND withDefault = CreateWindowExW(0, L"BenchDefault", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, NULL,
                                       NULL, GetModuleHandleW(NULL), NULL);
    BenchWindow window(hx::VideoMode(200, 150), "events", hx::Style::Default, hx::ContextSettings());
    if (!bare || !window.getSystemHandle())
    {
        std::printf("could not create the windows\n");
        return 1;
    }

    hx::Event event{};
    event.type = hx::Event::MouseMoved;
    std::vector<double> bareTimes, defaultTimes, translateTimes, queueTimes, pollTimes, defaultRatios,
        translateRatios, ownRatios, queueRatios;
    for (int r = 0; r < repetitions; ++r)
    {
        // The three windows take turns batch by batch, so that a slow stretch of
        // the machine weighs on all of them alike. Draining the library window's
        // queue is not timed, since a pop that finds the queue empty polls every
        // input source (below).
        double bareTime = 0, defaultTime = 0, translateTime = 0;
        hx::Event taken;
        for (int done = 0; done < eventCount; done += batch)
        {
            Stopwatch clock;
            sendMessages(bare, batch);
            bareTime += clock.nanoseconds();

            clock.restart();
            sendMessages(withDefault, batch);
            defaultTime += clock.nanoseconds();

            clock.restart();
            sendMessages(window.getSystemHandle(), batch);
            translateTime += clock.nanoseconds();
            for (int i = 0; i < batch; ++i)
                window.popEvent(taken, false);
        }
        bareTime /= eventCount;
        defaultTime /= eventCount;
        translateTime /= eventCount;

        // The queue alone: as many pops as pushes, so no pop polls.
        Stopwatch clock;
        for (int done = 0; done < eventCount; done += batch)
        {
            for (int i = 0; i < batch; ++i)
            {
                event.mouseMove.x = i;
                window.pushEvent(event);
            }
            for (int i = 0; i < batch; ++i)
                window.popEvent(taken, false);
        }
        const double queueTime = nanosecondsPerEvent(clock);

        // One pop on an empty queue: a poll of the joysticks, the sensors and
        // the window's messages.
        clock.restart();
        for (int i = 0; i < 100; ++i)
            window.popEvent(taken, false);
        pollTimes.push_back(clock.nanoseconds() / 100.0 / 1000.0);

        std::printf("repetition %d: bare SendMessageW %.1f ns, default procedure %.1f ns, library window "
                    "%.1f ns, queue push+pop %.1f ns\n",
                    r, bareTime, defaultTime, translateTime, queueTime);
        bareTimes.push_back(bareTime);
        defaultTimes.push_back(defaultTime);
        translateTimes.push_back(translateTime);
        queueTimes.push_back(queueTime);
        defaultRatios.push_back(defaultTime / bareTime);
        translateRatios.push_back(translateTime / bareTime);
        ownRatios.push_back((translateTime - defaultTime) / bareTime);
        queueRatios.push_back(queueTime / bareTime);
    }

    DestroyWindow(bare);
    DestroyWindow(withDefault);
    UnregisterClassW(L"BenchBare", GetModuleHandleW(NULL));
    UnregisterClassW(L"BenchDefault", GetModuleHandleW(NULL));

    std::printf("median per event: bare %.1f ns, default procedure %.1f ns, library window %.1f ns, queue "
                "%.1f ns\n",
                bench::median(bareTimes), bench::median(defaultTimes), bench::median(translateTimes),
                bench::median(queueTimes));
    std::printf("an empty poll (joysticks, sensors, messages): %.1f us\n", bench::median(pollTimes));
    std::printf("queue push+pop / bare SendMessageW: %.3f\n", bench::median(queueRatios));
    // A window of the library hands these messages on to DefWindowProcW, as
    // any window must; what that costs belongs to the system, not to the
    // translation, and is shown apart.
    std::printf("window that only calls DefWindowProcW / bare SendMessageW: %.3f\n",
                bench::median(defaultRatios));
    std::printf("library window / bare SendMessageW: %.3f\n", bench::median(translateRatios));
    std::printf("translation's own cost / bare SendMessageW (target <= 0.5): %.3f\n",
                bench::median(ownRatios));
    return 0;
}
