#include "window/win32/ClipboardImpl.hpp"

#include "system/win32/Win32Error.hpp"

#include <halvex/system/Clock.hpp>
#include <halvex/system/Sleep.hpp>

#include <windows.h>

#include <cstring>
#include <string>

namespace hx::priv
{

namespace
{

// Another process may hold the clipboard open for a moment (a clipboard
// manager reads every change); the bound is the promise of Clipboard.hpp.
bool openClipboard(HWND owner, const char* failure)
{
    const Time giveUpAfter = milliseconds(100);
    Clock clock;
    for (;;)
    {
        if (OpenClipboard(owner))
            return true;
        if (clock.getElapsedTime() >= giveUpAfter)
            break;
        sleep(milliseconds(5));
    }
    writeWin32Error(failure, GetLastError());
    return false;
}

// NOTE: the system gives the clipboard to the window that emptied it, and
// refuses data from a process that emptied it with no window; a message-only
// window of the moment serves, and the data outlives it.
class OwnerWindow
{
public:
    OwnerWindow()
        : handle(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, GetModuleHandleW(NULL),
                                 NULL))
    {
    }
    ~OwnerWindow()
    {
        if (handle)
            DestroyWindow(handle);
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    const HWND handle;
};

} // namespace

String ClipboardImpl::getString()
{
    const char* const failure = "Failed to read the clipboard: ";
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT))
        return String();
    if (!openClipboard(NULL, failure))
        return String();

    String text;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* units = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (units)
    {
        // The text ends at its terminator, or at the end of a block that has none.
        const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < capacity && units[length] != L'\0')
            ++length;
        text = String(std::wstring(units, length));
        GlobalUnlock(data);
    }
    else
    {
        writeWin32Error(failure, GetLastError());
    }
    CloseClipboard();
    return text;
}

bool ClipboardImpl::setString(const String& text)
{
    const char* const failure = "Failed to set the clipboard: ";
    const std::wstring units = text.toWideString();
    const std::size_t bytes = (units.size() + 1) * sizeof(wchar_t);

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target)
    {
        writeWin32Error(failure, GetLastError());
        if (block)
            GlobalFree(block);
        return false;
    }
    std::memcpy(target, units.c_str(), bytes);
    GlobalUnlock(block);

    OwnerWindow owner;
    if (!openClipboard(owner.handle, failure))
    {
        GlobalFree(block);
        return false;
    }
    bool done = false;
    if (!EmptyClipboard())
        writeWin32Error(failure, GetLastError());
    else if (!SetClipboardData(CF_UNICODETEXT, block))
        writeWin32Error(failure, GetLastError());
    else
        done = true;
    CloseClipboard();
    // Once set, the block is the system's.
    if (!done)
        GlobalFree(block);
    return done;
}

} // namespace hx::priv
