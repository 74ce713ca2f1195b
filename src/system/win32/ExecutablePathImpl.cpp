#include "system/win32/ExecutablePathImpl.hpp"

#include <halvex/system/Err.hpp>

#include <windows.h>

#include <ostream>
#include <string>

namespace hx::priv
{

std::filesystem::path getExecutablePath()
{
    // NOTE: GetModuleFileNameW cuts a name that does not fit and says so only
    // through the returned length, so the buffer grows until the name fits;
    // long paths reach 32767 units.
    std::wstring name(MAX_PATH, L'\0');
    while (name.size() <= 32768)
    {
        const DWORD length = GetModuleFileNameW(NULL, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            break;
        if (length < name.size())
        {
            name.resize(length);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
    err() << "Failed to find the program's file" << std::endl;
    return std::filesystem::path();
}

} // namespace hx::priv
