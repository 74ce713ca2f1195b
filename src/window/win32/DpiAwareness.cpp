#include "window/win32/DpiAwareness.hpp"

#include "system/FunctionLoader.hpp"
#include "system/win32/Win32Error.hpp"

#include <windows.h>

#include <atomic>

namespace hx::priv
{

namespace
{

std::atomic<bool> requested(false);

// Windows scales the windows of DPI-unaware processes, which blurs OpenGL output
// and makes client sizes lie; ask for real pixels, the modern way first.
void setAwareness()
{
    const char* const failed = "Failed to set process DPI awareness: ";

    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll"))
    {
        HRESULT(WINAPI * setAwareness)(int) = nullptr;
        loadFunction(
            setAwareness, [shcore](const char* name) { return GetProcAddress(shcore, name); },
            "SetProcessDpiAwareness");
        if (setAwareness)
        {
            // Per monitor: a window that moves to a screen of another scale is told
            // (WM_DPICHANGED) instead of being stretched by the system.
            const int processPerMonitorDpiAware = 2;
            // E_ACCESSDENIED means that the awareness is already set: done too.
            const HRESULT result = setAwareness(processPerMonitorDpiAware);
            if (result != E_INVALIDARG)
            {
                FreeLibrary(shcore);
                return;
            }
            writeWin32Error(failed, static_cast<unsigned long>(result));
        }
        FreeLibrary(shcore);
    }

    if (HMODULE user32 = LoadLibraryW(L"user32.dll"))
    {
        BOOL(WINAPI * setAware)() = nullptr;
        loadFunction(
            setAware, [user32](const char* name) { return GetProcAddress(user32, name); },
            "SetProcessDPIAware");
        if (setAware && !setAware())
            writeWin32Error(failed, GetLastError());
        FreeLibrary(user32);
    }
}

} // namespace

void setProcessDpiAware()
{
    // The awareness is the process's for good: asking again would only load
    // the libraries again for every window and context.
    static const bool done = (setAwareness(), true);
    requested.store(done);
}

bool wasProcessDpiAwareRequested()
{
    return requested.load();
}

} // namespace hx::priv
