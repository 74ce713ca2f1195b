/*
 * Derives the program's folder by dropping the file name from the executable's full path.
 */
#include <halvex/system/ExecutableDirectory.hpp>

#include "system/ExecutablePathImpl.hpp"

namespace hx
{

std::filesystem::path getExecutableDirectory()
{
    // An empty path, the failure result, has an empty parent, so failure stays empty.
    return priv::getExecutablePath().parent_path();
}

} // namespace hx
