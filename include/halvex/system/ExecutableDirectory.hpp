#pragma once

#include <filesystem>

namespace hx
{

// The folder that holds the running program's file, so that a program finds
// the assets shipped beside it from any working directory:
// getExecutableDirectory() / "resources" / "image.png". Empty, with a line on
// the error stream, if the system cannot say.
std::filesystem::path getExecutableDirectory();

} // namespace hx
