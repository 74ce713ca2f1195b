#pragma once

#include <halvex/system/Time.hpp>

namespace hx
{

// Suspends the calling thread for about the given span; a negative span returns
// at once. The resolution is whole milliseconds: under 1 ms yields the time slice.
void sleep(Time duration);

} // namespace hx
