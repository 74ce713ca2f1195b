#pragma once

#include <ostream>

namespace hx
{

// The library's diagnostic stream. By default the text goes unchanged to the
// process's stderr; give the stream another buffer to send it elsewhere.
std::ostream& err();

} // namespace hx
