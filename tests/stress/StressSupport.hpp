#pragma once

// What the stress and fault tests share: a watchdog that ends a stuck test,
// the process's resource levels, a plain host window for adopted panels, and
// the OpenGL name checks.
#include <windows.h>

#include <psapi.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hxtest
{

// Fails the test by ending the process when it runs past its limit: a deadlock
// never returns to report itself, so only another thread can.
class Watchdog
{
public:
    // progress, when given, says how far the test got; it is printed when the
    // watchdog fires, so a slow run can be told from a stuck one.
    Watchdog(const char* name, std::chrono::seconds limit, std::function<std::string()> progress = {})
        : thread([this, name, limit, progress] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!condition.wait_for(lock, limit, [this] { return done; }))
              {
                  std::fprintf(stderr, "watchdog: %s still running after %lld s, terminating%s%s\n", name,
                               static_cast<long long>(limit.count()), progress ? "; " : "",
                               progress ? progress().c_str() : "");
                  std::fflush(stderr);
                  TerminateProcess(GetCurrentProcess(), 3);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        condition.notify_one();
        thread.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::thread thread;
};

// NOTE: Wine answers GetProcessHandleCount with 0, PrivateUsage with 0 and
// GetGuiResources with 0. The handles are then counted by asking after each
// handle value in turn, and the private bytes read from the commit charge, which
// is the same figure on Windows; the GUI counts stay as reported. Wine gives out
// the lowest free handle value, so the live ones sit at the bottom and a long run
// of free values ends the walk. (The system's handle table would tell too, but
// Wine 8's server can crash building it while other processes come and go.)
inline DWORD countHandlesByValue()
{
    const DWORD endingRun = 4096;
    DWORD handles = 0;
    DWORD freeRun = 0;
    for (ULONG_PTR value = 4; freeRun < endingRun; value += 4)
    {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
        {
            ++handles;
            freeRun = 0;
        }
        else
            ++freeRun;
    }
    return handles;
}

inline unsigned int countThreadWindows()
{
    unsigned int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND, LPARAM counter) -> BOOL {
            ++*reinterpret_cast<unsigned int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    // The hidden context windows are message-only, which EnumThreadWindows skips.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
        count += GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() ? 1 : 0;
    return count;
}

struct ProcessLevels
{
    DWORD handles = 0;
    std::uint64_t privateBytes = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    // Top-level and message-only windows of the calling thread, hidden context
    // windows included:
    // the USER leak that Wine's counters cannot show.
    unsigned int threadWindows = 0;

    static ProcessLevels read()
    {
        ProcessLevels levels;
        HANDLE process = GetCurrentProcess();
        if (!GetProcessHandleCount(process, &levels.handles) || levels.handles == 0)
            levels.handles = countHandlesByValue();
        PROCESS_MEMORY_COUNTERS_EX memory = {};
        memory.cb = sizeof(memory);
        if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                 sizeof(memory)))
            levels.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
        levels.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
        levels.userObjects = GetGuiResources(process, GR_USEROBJECTS);
        levels.threadWindows = countThreadWindows();
        return levels;
    }
};

// One line for the record of what a run measured.
inline void printLevels(const char* what, const ProcessLevels& before, const ProcessLevels& after)
{
    std::printf("[levels] %s: handles %lu -> %lu, private KiB %llu -> %llu, GDI %lu -> %lu, USER %lu -> %lu, "
                "thread windows %u -> %u\n",
                what, static_cast<unsigned long>(before.handles), static_cast<unsigned long>(after.handles),
                static_cast<unsigned long long>(before.privateBytes / 1024),
                static_cast<unsigned long long>(after.privateBytes / 1024),
                static_cast<unsigned long>(before.gdiObjects), static_cast<unsigned long>(after.gdiObjects),
                static_cast<unsigned long>(before.userObjects), static_cast<unsigned long>(after.userObjects),
                before.threadWindows, after.threadWindows);
    std::fflush(stdout);
}

// A plain top-level window of the test's own class, to carry child panels.
class HostWindow
{
public:
    HostWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"HalvexStressHost";
        RegisterClassW(&windowClass);
        handle = CreateWindowExW(0, L"HalvexStressHost", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    ~HostWindow()
    {
        DestroyWindow(handle);
        UnregisterClassW(L"HalvexStressHost", GetModuleHandleW(nullptr));
    }

    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND panel(int width, int height) const
    {
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, width, height, handle,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    HWND handle = nullptr;
};

// Removes what the thread's queue holds, so messages from one step do not
// pile up into the next.
inline void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace hxtest
