#pragma once

#include <string>

namespace hx::priv
{

// The zero-terminated narrow name in the code page that CreateFileA uses for it.
std::wstring ansiToWide(const char* name);

} // namespace hx::priv
