#include "window/win32/DpiAwareness.hpp"

#include <halvex/system/Err.hpp>

#include <windows.h>

#include <atomic>
#include <ostream>

namespace hx::priv
{

namespace
{

std::atomic<bool> requested(false);

template <typename Function>
Function loadFunction(HMODULE module, const char* name)
{
    // Through a generic function pointer, which converts to any other without
    // a cast-function-type warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Windows scales the windows of DPI-unaware processes, which blurs OpenGL output
// and makes client sizes lie; ask for real pixels, the modern way first.
void setAwareness()
{
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll"))
    {
        using SetProcessDpiAwarenessFunction = HRESULT(WINAPI*)(int);
        const auto setAwareness =
            loadFunction<SetProcessDpiAwarenessFunction>(shcore, "SetProcessDpiAwareness");
        if (setAwareness)
        {
            const int processSystemDpiAware = 1;
            // E_ACCESSDENIED means that the awareness is already set: done too.
            if (setAwareness(processSystemDpiAware) != E_INVALIDARG)
            {
                FreeLibrary(shcore);
                return;
            }
            err() << "Failed to set process DPI awareness" << std::endl;
        }
        FreeLibrary(shcore);
    }

    if (HMODULE user32 = LoadLibraryW(L"user32.dll"))
    {
        using SetProcessDPIAwareFunction = BOOL(WINAPI*)();
        const auto setAware = loadFunction<SetProcessDPIAwareFunction>(user32, "SetProcessDPIAware");
        if (setAware && !setAware())
            err() << "Failed to set process DPI awareness" << std::endl;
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
