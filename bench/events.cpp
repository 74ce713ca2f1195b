// Cost of events through a library window, each against what a program without
// the library must do anyway, measured alternately in the same run (the sides
// take turns batch by batch, and which side goes first rotates).
//
// Pairs (library / reference):
//   message   WM_MOUSEMOVE and WM_KEYDOWN sent with SendMessageW to a library
//             window, which translates them into events and hands them to
//             DefWindowProcW / the same messages sent to a bare window of the
//             same styles whose procedure only calls DefWindowProcW, as every
//             real window must
//   empty poll  hx::Window::pollEvent on a library window with nothing pending
//             (joysticks, sensors, the thread's messages) / a bare PeekMessageW
//             loop over a plain window that finds nothing
//   clock     hx::Clock::getElapsedTime / a bare QueryPerformanceCounter
// Also shown: a bare SendMessageW to a procedure that does nothing, and the
// queue's push and pop alone.
#include "BenchSupport.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/system/String.hpp>
#include <halvex/window/ContextSettings.hpp>
#include <halvex/window/VideoMode.hpp>
#include <halvex/window/Window.hpp>
#include <halvex/window/WindowStyle.hpp>

#include "window/win32/WindowImplWin32.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

const int eventCount = 1000000;
const int batch = 1000;
const int pollCount = 2000;
const int pollBatch = 20;
const int clockCount = 500000;
const int clockBatch = 1000;
const int repetitions = 7;

// Pops without pumping, so only the sent messages reach the queue.
class BenchWindow : public hx::priv::WindowImplWin32
{
public:
    using WindowImpl::inputMouseMoved;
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

// A bare window that hands every message to the default procedure, as a
// library window does with what it has translated.
LRESULT CALLBACK defaultOnly(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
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

// With the styles of the library's window, read back from it, so that the
// default handling of both has the same frame, caption and menu to mind.
HWND makeBareWindow(const wchar_t* className, WNDPROC procedure, HWND like)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(like, GWL_STYLE));
    const DWORD extendedStyle = static_cast<DWORD>(GetWindowLongW(like, GWL_EXSTYLE));
    RECT frame = {0, 0, 200, 150};
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    return CreateWindowExW(extendedStyle, className, L"", style | WS_VISIBLE, 0, 0, frame.right - frame.left,
                           frame.bottom - frame.top, NULL, NULL, GetModuleHandleW(NULL), NULL);
}

// Seconds that work takes.
double timed(const std::function<void()>& work)
{
    const double start = bench::nowSeconds();
    work();
    return bench::nowSeconds() - start;
}

// Runs the sides batch by batch, rotating which goes first, and returns each
// side's total in seconds. Each side returns the time of its own batch, so it
// can leave untimed work (draining a queue) out.
std::vector<double> alternate(const std::vector<std::function<double()>>& sides, int batches)
{
    std::vector<double> totals(sides.size(), 0.0);
    for (int b = 0; b < batches; ++b)
        for (std::size_t k = 0; k < sides.size(); ++k)
        {
            const std::size_t s = (k + static_cast<std::size_t>(b)) % sides.size();
            totals[s] += sides[s]();
        }
    return totals;
}

long long sink = 0;

} // namespace

int main()
{
    const bench::StealTime steal;
    BenchWindow window(hx::VideoMode(200, 150), "events", hx::Style::Default, hx::ContextSettings());
    hx::Window polled(hx::VideoMode(200, 150), "poll", hx::Style::None);
    HWND bare = makeBareWindow(L"BenchBare", doNothing, window.getSystemHandle());
    HWND withDefault = makeBareWindow(L"BenchDefault", defaultOnly, window.getSystemHandle());
    if (!bare || !withDefault || !window.getSystemHandle() || !polled.isOpen())
    {
        std::printf("could not create the windows\n");
        return 1;
    }

    std::printf("message: library window (translates, then DefWindowProcW) vs a bare window whose "
                "procedure only calls DefWindowProcW\n"
                "empty poll: hx::Window::pollEvent with nothing pending vs a bare PeekMessageW loop that "
                "finds nothing\n"
                "clock: hx::Clock::getElapsedTime vs a bare QueryPerformanceCounter\n");

    hx::Event taken;
    std::vector<double> messageRatios, pollRatios, clockRatios, queueTimes, bareTimes, defaultTimes,
        libraryTimes, pollTimes, peekTimes, clockTimes, counterTimes;
    for (int r = 0; r < repetitions; ++r)
    {
        // Draining the library window's queue is not timed, since a pop that
        // finds the queue empty polls every input source (measured below).
        const std::vector<double> sends =
            alternate({[&] { return timed([&] { sendMessages(bare, batch); }); },
                       [&] { return timed([&] { sendMessages(withDefault, batch); }); },
                       [&] {
                           const double sent = timed([&] { sendMessages(window.getSystemHandle(), batch); });
                           for (int i = 0; i < batch; ++i)
                               window.popEvent(taken, false);
                           return sent;
                       }},
                      eventCount / batch);
        const double bareTime = sends[0] / eventCount * 1e9;
        const double defaultTime = sends[1] / eventCount * 1e9;
        const double libraryTime = sends[2] / eventCount * 1e9;

        // The queue alone: as many pops as pushes, so no pop polls.
        const double queueTime = timed([&] {
                                     for (int done = 0; done < eventCount; done += batch)
                                     {
                                         for (int i = 0; i < batch; ++i)
                                             window.inputMouseMoved(i, 0);
                                         for (int i = 0; i < batch; ++i)
                                             window.popEvent(taken, false);
                                     }
                                 }) /
                                 eventCount * 1e9;

        const std::vector<double> polls =
            alternate({[&] {
                           return timed([&] {
                               for (int i = 0; i < pollBatch; ++i)
                                   while (polled.pollEvent(taken))
                                       ++sink;
                           });
                       },
                       [&] {
                           return timed([&] {
                               MSG message;
                               for (int i = 0; i < pollBatch; ++i)
                                   while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE))
                                   {
                                       TranslateMessage(&message);
                                       DispatchMessageW(&message);
                                   }
                           });
                       }},
                      pollCount / pollBatch);
        const double pollTime = polls[0] / pollCount * 1e9;
        const double peekTime = polls[1] / pollCount * 1e9;

        const hx::Clock clock;
        const std::vector<double> readings =
            alternate({[&] {
                           return timed([&] {
                               for (int i = 0; i < clockBatch; ++i)
                                   sink += clock.getElapsedTime().asMicroseconds();
                           });
                       },
                       [&] {
                           return timed([&] {
                               LARGE_INTEGER counter;
                               for (int i = 0; i < clockBatch; ++i)
                               {
                                   QueryPerformanceCounter(&counter);
                                   sink += counter.QuadPart;
                               }
                           });
                       }},
                      clockCount / clockBatch);
        const double clockTime = readings[0] / clockCount * 1e9;
        const double counterTime = readings[1] / clockCount * 1e9;

        std::printf("repetition %d: message: bare %.1f ns, DefWindowProcW %.1f ns, library %.1f ns; queue "
                    "%.1f ns; empty poll %.0f ns, PeekMessageW %.0f ns; clock %.1f ns, counter %.1f ns\n",
                    r, bareTime, defaultTime, libraryTime, queueTime, pollTime, peekTime, clockTime,
                    counterTime);
        bareTimes.push_back(bareTime);
        defaultTimes.push_back(defaultTime);
        libraryTimes.push_back(libraryTime);
        queueTimes.push_back(queueTime);
        pollTimes.push_back(pollTime);
        peekTimes.push_back(peekTime);
        clockTimes.push_back(clockTime);
        counterTimes.push_back(counterTime);
        messageRatios.push_back(libraryTime / defaultTime);
        pollRatios.push_back(pollTime / peekTime);
        clockRatios.push_back(clockTime / counterTime);
    }

    DestroyWindow(bare);
    DestroyWindow(withDefault);
    UnregisterClassW(L"BenchBare", GetModuleHandleW(NULL));
    UnregisterClassW(L"BenchDefault", GetModuleHandleW(NULL));

    std::printf("median per message: bare SendMessageW %.1f ns, DefWindowProcW window %.1f ns, library "
                "window %.1f ns; queue push+pop %.1f ns\n",
                bench::median(bareTimes), bench::median(defaultTimes), bench::median(libraryTimes),
                bench::median(queueTimes));
    std::printf("median empty poll %.0f ns, bare PeekMessageW loop %.0f ns; clock reading %.1f ns, bare "
                "QueryPerformanceCounter %.1f ns\n",
                bench::median(pollTimes), bench::median(peekTimes), bench::median(clockTimes),
                bench::median(counterTimes));
    std::printf("(checksum %lld)\n", sink);
    std::printf("clock reading / QueryPerformanceCounter (target <= 1.2): %.3f (%s)\n",
                bench::median(clockRatios), bench::spread(clockRatios).c_str());
    std::printf("empty pollEvent / bare PeekMessageW loop (target <= 2): %.3f (%s)\n",
                bench::median(pollRatios), bench::spread(pollRatios).c_str());
    steal.print();
    std::printf("library window / DefWindowProcW window, per message (target <= 1.10): %.3f (%s)\n",
                bench::median(messageRatios), bench::spread(messageRatios).c_str());
    return 0;
}
