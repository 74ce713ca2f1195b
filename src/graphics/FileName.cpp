#include "graphics/FileName.hpp"

#include <halvex/system/String.hpp>

#if defined(_WIN32)
#include "graphics/win32/AnsiFileName.hpp"
#endif

namespace hx::priv
{

std::filesystem::path ansiFileName(const char* name)
{
    if (!name)
        name = "";
#if defined(_WIN32)
    // NOTE: std::filesystem::path itself widens narrow text byte for byte
    // (as Latin-1) with this toolchain, which names another file than the
    // narrow file functions do for any byte above 0x7F.
    return std::filesystem::path(ansiToWide(name));
#else
    return std::filesystem::path(name);
#endif
}

std::FILE* openFile(const std::filesystem::path& name, const char* mode)
{
#if defined(_WIN32)
    // Modes are ASCII: widening each byte is enough.
    std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(name.c_str(), wideMode.c_str());
#else
    return std::fopen(name.c_str(), mode);
#endif
}

void removeFile(const std::filesystem::path& name)
{
#if defined(_WIN32)
    _wremove(name.c_str());
#else
    std::remove(name.c_str());
#endif
}

std::string fileNameToUtf8(const std::filesystem::path& name)
{
#if defined(_WIN32)
    // Not path::u8string(): it throws on a lone surrogate, which a Windows
    // file name may hold.
    const std::wstring& wide = name.native();
    const auto* units = reinterpret_cast<const unsigned short*>(wide.data());
    const std::basic_string<unsigned char> utf8 = String::fromUtf16(units, units + wide.size()).toUtf8();
    return std::string(utf8.begin(), utf8.end());
#else
    return name.native();
#endif
}

} // namespace hx::priv
