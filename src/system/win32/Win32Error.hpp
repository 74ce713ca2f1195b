#pragma once

#include <halvex/system/String.hpp>

#include <string>

namespace hx::priv
{

// The system's text for a Win32 error code, without its trailing line break, so
// that it can end a one-line message; "Unknown error." when the system has none.
String getErrorString(unsigned long errorCode);

// Writes prefix followed by the system's text for errorCode (a Win32 error code
// or an HRESULT) as one line on the error stream. The text is written in UTF-8,
// like every file name the library prints.
void writeWin32Error(const std::string& prefix, unsigned long errorCode);

} // namespace hx::priv
