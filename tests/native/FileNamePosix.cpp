// The file-name functions for the native Linux build of the portable code,
// where names are bytes and the C library opens them as they are.
#include "system/FileName.hpp"

#include <cerrno>
#include <cstring>

namespace hx::priv
{

std::filesystem::path ansiFileName(const char* name)
{
    return std::filesystem::path(name ? name : "");
}

std::FILE* openFile(const std::filesystem::path& name, const char* mode)
{
    return std::fopen(name.c_str(), mode);
}

void removeFile(const std::filesystem::path& name)
{
    std::remove(name.c_str());
}

std::string getLastFileError()
{
    return std::strerror(errno);
}

std::string fileNameToUtf8(const std::filesystem::path& name)
{
    return name.native();
}

} // namespace hx::priv
