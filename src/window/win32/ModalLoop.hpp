#pragma once

#include <windows.h>

namespace hx::priv
{

// Keeps the application's loop turning while the system holds one of the
// library's windows in a modal loop (moving or sizing it, its system menu).
// Such a loop runs inside DispatchMessageW until the user lets go, so the
// thread's messages are dispatched on a fiber: a timer started when the loop is
// entered, the loop's own step messages once the application has waited about
// as long, and every event queued during the loop switch back to the
// application, and the next poll resumes the loop where it stopped.
//
// One object per window the library creates. The fiber belongs to the thread,
// shared by its windows, because a pump takes every message of the thread: a
// modal loop runs on whichever window's poll pumped, and a poll of any window
// must resume it rather than pump beneath it. The fiber goes with the thread's
// last window; a thread that was no fiber before is converted back then (until
// then it is one, and ConvertThreadToFiber fails there).
class ModalLoop
{
public:
    using Pump = void (*)();

    ModalLoop();
    ~ModalLoop();

    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    // Runs pump on the thread's dispatch fiber, or resumes the modal loop
    // suspended there; returns once the pump is done or the loop yields.
    static void dispatch(Pump pump);

    // From the window's translation of the modal loop's messages.
    void entered(HWND handle, bool menu);
    void exited(HWND handle);
    void timerFired(WPARAM id);
    void windowDestroyed();

    // After a message's default handling, during this window's modal loop:
    // back to the application when the message queued an event, or between
    // two steps of the loop when the application has waited long enough.
    void messageHandled(UINT message, bool eventsQueued);

    // Whether this window's modal loop runs: asked on every message, so inline.
    bool isRunning() const { return inLoop; }

    // Destroys the window; a modal loop of it that is suspended is ended and
    // resumed until it has unwound, so that no stack on the fiber refers to it.
    void destroyWindow(HWND handle);

private:
    void yield();

    bool inLoop;
    bool inMenu;
};

} // namespace hx::priv
