#pragma once

#include <halvex/system/Time.hpp>

namespace hx
{

// Measures the time elapsed since its construction or its last restart.
class Clock
{
public:
    Clock();

    Time getElapsedTime() const;

    // Returns the elapsed time and starts again from zero, with no gap between the two.
    Time restart();

private:
    Time startTime;
};

} // namespace hx
