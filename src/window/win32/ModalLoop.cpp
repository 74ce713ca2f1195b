#include "window/win32/ModalLoop.hpp"

namespace hx::priv
{

namespace
{

// Chosen to stay clear of small identifiers an application might pick for
// timers of windows it subclasses; only the library's own windows get it.
const UINT_PTR timerId = 0x4858;

struct ThreadState
{
    // The fiber that dispatches the thread's messages, made on the first pump.
    LPVOID fiber = nullptr;
    // Where the fiber returns to: whoever switched to it last.
    LPVOID caller = nullptr;
    // The thread's own fiber, when it was made one here (and only then).
    LPVOID converted = nullptr;
    ModalLoop::Pump pump = nullptr;
    // Live windows that may pump through the fiber.
    unsigned int users = 0;
    // The fiber is inside a pump, running or suspended.
    bool pumping = false;
    // The window whose modal loop handed control back and waits on the fiber.
    const ModalLoop* suspendedBy = nullptr;
    // When the fiber was last switched to, in performance-counter ticks.
    LONGLONG resumedAt = 0;
};

thread_local ThreadState state;

// NOTE: GCC 12 takes the segment read inside GetCurrentFiber for an access
// out of bounds of a zero-length array and warns at -O2 and above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
LPVOID currentFiber()
{
    return GetCurrentFiber();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool onFiber()
{
    // GetCurrentFiber means nothing on a thread that is no fiber; while a
    // dispatch fiber exists, the thread is one.
    return state.fiber && currentFiber() == state.fiber;
}

void WINAPI fiberMain(LPVOID)
{
    // A fiber's function must never return: that would end the thread.
    for (;;)
    {
        state.pumping = true;
        state.pump();
        state.pumping = false;
        SwitchToFiber(state.caller);
    }
}

bool makeFiber()
{
    if (!IsThreadAFiber())
    {
        state.converted = ConvertThreadToFiber(nullptr);
        if (!state.converted)
            return false;
    }
    state.fiber = CreateFiber(0, fiberMain, nullptr);
    if (state.fiber)
        return true;
    if (state.converted)
    {
        ConvertFiberToThread();
        state.converted = nullptr;
    }
    return false;
}

LONGLONG ticksNow()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// NOTE: the timer's message is the last the system hands out, after every
// input message: a drag whose steps take longer than the pointer's motion
// never lets it through. The loop's own step messages hand control back too
// once the application has waited this long.
bool applicationDue()
{
    static const LONGLONG dueAfter = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart / 100;
    }();
    return ticksNow() - state.resumedAt >= dueAfter;
}

void switchToFiber()
{
    state.caller = currentFiber();
    state.resumedAt = ticksNow();
    SwitchToFiber(state.fiber);
}

void releaseIfUnused()
{
    // A suspended modal loop still has frames on the fiber's stack: leaking the
    // fiber is safer than freeing them under the system's feet.
    if (state.users != 0 || !state.fiber || state.pumping || onFiber())
        return;
    DeleteFiber(state.fiber);
    state.fiber = nullptr;
    if (state.converted && currentFiber() == state.converted)
        ConvertFiberToThread();
    state.converted = nullptr;
}

} // namespace

ModalLoop::ModalLoop() : inLoop(false), inMenu(false)
{
    ++state.users;
}

ModalLoop::~ModalLoop()
{
    --state.users;
    releaseIfUnused();
}

void ModalLoop::dispatch(Pump pump)
{
    // Re-entered from a message dispatched on the fiber, or no fiber to be had:
    // pump in place, as a plain loop would.
    if (onFiber() || (!state.fiber && !makeFiber()))
    {
        pump();
        return;
    }

    if (!state.pumping)
        state.pump = pump;
    switchToFiber();

    // Back on the caller's fiber; the last window may have gone meanwhile.
    releaseIfUnused();
}

void ModalLoop::entered(HWND handle, bool menu)
{
    inLoop = true;
    inMenu = menu;
    // The system raises anything shorter to its minimum, about 10 ms.
    SetTimer(handle, timerId, USER_TIMER_MINIMUM, nullptr);
}

void ModalLoop::exited(HWND handle)
{
    inLoop = false;
    KillTimer(handle, timerId);
}

void ModalLoop::timerFired(WPARAM id)
{
    if (id == timerId && inLoop && onFiber())
        yield();
}

void ModalLoop::windowDestroyed()
{
    // The timer goes with the window.
    inLoop = false;
}

void ModalLoop::messageHandled(UINT message, bool eventsQueued)
{
    if (!inLoop || !onFiber())
        return;
    // Before a step of the loop, or once the window has moved or changed
    // size, nothing is half done.
    const bool betweenSteps = message == WM_MOVING || message == WM_SIZING || message == WM_MOVE ||
                              message == WM_SIZE || message == WM_ENTERIDLE;
    if (eventsQueued || (betweenSteps && applicationDue()))
        yield();
}

void ModalLoop::destroyWindow(HWND handle)
{
    // NOTE: a modal loop whose window is destroyed from outside it may wait on
    // for input that no longer comes to this thread. So a suspended loop of
    // this window is first ended the way a user ends it, and resumed until it
    // has unwound. Bounded, for a loop that would not end: its fiber is then
    // kept rather than freed.
    if (state.suspendedBy == this)
    {
        if (inMenu)
            EndMenu();
        else
            PostMessageW(handle, WM_KEYDOWN, VK_ESCAPE, 0);
        for (int i = 0; i < 100 && state.suspendedBy == this; ++i)
            switchToFiber();
    }
    DestroyWindow(handle);
}

void ModalLoop::yield()
{
    state.suspendedBy = this;
    SwitchToFiber(state.caller);
    state.suspendedBy = nullptr;
}

} // namespace hx::priv
