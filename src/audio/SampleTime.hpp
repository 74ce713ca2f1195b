#pragma once

#include <halvex/system/Time.hpp>

#include <cstdint>

namespace hx::priv
{

// Both round to the nearest, so that a frame turned into a time and back is
// the same frame at any rate below a million. A rate of 0 gives 0.
std::uint64_t timeToFrame(Time time, unsigned int rate);
Time frameToTime(std::uint64_t frame, unsigned int rate);

} // namespace hx::priv
