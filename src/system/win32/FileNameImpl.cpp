#include "system/FileName.hpp"

#include "system/win32/Win32Error.hpp"

#include <halvex/system/String.hpp>

#include <windows.h>

#include <climits>
#include <cstring>

namespace
{

// The zero-terminated narrow name in the code page that CreateFileA uses for it.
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

} // namespace

namespace hx::priv
{

std::filesystem::path ansiFileName(const char* name)
{
    // NOTE: std::filesystem::path itself widens narrow text byte for byte
    // (as Latin-1) with this toolchain, which names another file than the
    // narrow file functions do for any byte above 0x7F.
    return std::filesystem::path(ansiToWide(name ? name : ""));
}

std::FILE* openFile(const std::filesystem::path& name, const char* mode)
{
    // Modes are ASCII: widening each byte is enough.
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(name.c_str(), wideMode.c_str());
}

void removeFile(const std::filesystem::path& name)
{
    _wremove(name.c_str());
}

std::string getLastFileError()
{
    // The C runtime's file functions leave the system's error code in place.
    const std::basic_string<unsigned char> text = getErrorString(GetLastError()).toUtf8();
    return std::string(text.begin(), text.end());
}

std::string fileNameToUtf8(const std::filesystem::path& name)
{
    // Not path::u8string(): it throws on a lone surrogate, which a Windows
    // file name may hold.
    const std::wstring& wide = name.native();
    const auto* units = reinterpret_cast<const unsigned short*>(wide.data());
    const std::basic_string<unsigned char> utf8 = String::fromUtf16(units, units + wide.size()).toUtf8();
    return std::string(utf8.begin(), utf8.end());
}

} // namespace hx::priv
