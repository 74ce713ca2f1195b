#include "window/win32/WindowLookup.hpp"

#include <atomic>
#include <cstdint>

namespace hx::priv
{

namespace
{

std::atomic<unsigned int> attachmentGeneration{0};

// The remembered pair lives in two native thread slots: this toolchain
// emulates thread_local with a lock and several calls on every access, which
// cost as much as the rest of a message's translation. One slot holds the
// object, the other the generation beside the handle's low 32 bits, the only
// significant ones (which is what lets 32-bit and 64-bit programs share
// window handles). The slots are never freed: windows may still die during
// static destruction.
class LookupSlots
{
public:
    LookupSlots() : key(TlsAlloc()), window(TlsAlloc()) {}

    LookupSlots(const LookupSlots&) = delete;
    LookupSlots& operator=(const LookupSlots&) = delete;

    WindowImplWin32* find(HWND handle, unsigned int generation) const
    {
        if (!usable() || TlsGetValue(key) != keyOf(handle, generation))
            return nullptr;
        return static_cast<WindowImplWin32*>(TlsGetValue(window));
    }

    void remember(HWND handle, WindowImplWin32* object, unsigned int generation) const
    {
        if (!usable())
            return;
        TlsSetValue(key, keyOf(handle, generation));
        TlsSetValue(window, object);
    }

    // Called as the window dies, while its handle value is still its own.
    void forget(HWND handle) const
    {
        if (!usable())
            return;
        const auto remembered = reinterpret_cast<std::uintptr_t>(TlsGetValue(key));
        if ((remembered & 0xFFFFFFFFu) == (reinterpret_cast<std::uintptr_t>(handle) & 0xFFFFFFFFu))
            remember(NULL, nullptr, 0);
    }

private:
    static void* keyOf(HWND handle, unsigned int generation)
    {
        return reinterpret_cast<void*>((static_cast<std::uintptr_t>(generation) << 32) |
                                       (reinterpret_cast<std::uintptr_t>(handle) & 0xFFFFFFFFu));
    }

    bool usable() const { return key != TLS_OUT_OF_INDEXES && window != TLS_OUT_OF_INDEXES; }

    DWORD key;
    DWORD window;
};

// Made on first use, so that windows made during static initialisation find it.
const LookupSlots& lookupSlots()
{
    static const LookupSlots* const slots = new LookupSlots;
    return *slots;
}

} // namespace

namespace windowLookup
{

WindowImplWin32* find(HWND handle)
{
    const unsigned int current = attachmentGeneration.load();
    const LookupSlots& slots = lookupSlots();
    if (auto* window = slots.find(handle, current))
        return window;

    auto* window = reinterpret_cast<WindowImplWin32*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (window)
        slots.remember(handle, window, current);
    return window;
}

void changed()
{
    ++attachmentGeneration;
}

unsigned int generation()
{
    return attachmentGeneration.load();
}

void forget(HWND handle)
{
    lookupSlots().forget(handle);
}

} // namespace windowLookup

} // namespace hx::priv
