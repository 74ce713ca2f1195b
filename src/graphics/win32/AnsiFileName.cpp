#include "graphics/win32/AnsiFileName.hpp"

#include <windows.h>

#include <climits>
#include <cstring>

namespace hx::priv
{

std::wstring ansiToWide(const char* name)
{
    const std::size_t length = std::strlen(name);
    // No file name comes near this; the system's own limit is far below it.
    if (length == 0 || length > static_cast<std::size_t>(INT_MAX))
        return std::wstring();
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int count = static_cast<int>(length);
    const int needed = MultiByteToWideChar(codePage, 0, name, count, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, name, count, &wide[0], needed);
    return wide;
}

} // namespace hx::priv
