#pragma once

#include <halvex/system/String.hpp>

namespace hx::priv
{

// The system's text for a Win32 error code, without its trailing line break, so
// that it can end a one-line message; "Unknown error." when the system has none.
String getErrorString(unsigned long errorCode);

} // namespace hx::priv
