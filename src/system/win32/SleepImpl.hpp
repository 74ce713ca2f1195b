/*
 * Declares the Win32 sleep, which expects a non-negative duration and drops fractions of a
 * millisecond.
 */
#pragma once

#include <halvex/system/Time.hpp>

namespace hx::priv
{

void sleepImpl(Time duration);

} // namespace hx::priv
