#pragma once

#include <filesystem>

namespace hx::priv
{

// The full name of the running program's file; empty on failure, said on the
// error stream.
std::filesystem::path getExecutablePath();

} // namespace hx::priv
