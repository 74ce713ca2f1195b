#pragma once

// What every benchmark program shares.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace bench
{

// The median of the repetitions: robust against the odd slow round on a
// shared machine.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Seconds on the performance counter, read directly, so that the timing of
// either side never includes the library's own clock.
inline double nowSeconds()
{
    static const double frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<double>(value.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

// Times both sides of one repetition: the library first in even repetitions,
// the reference first in odd ones, so that neither always meets the cache the
// other warmed. Each side returns its own time; the result is {library, reference}.
template <typename Library, typename Reference>
std::pair<double, double> alternate(int repetition, Library&& library, Reference&& reference)
{
    double first = 0;
    double second = 0;
    if (repetition % 2 == 0)
    {
        first = library();
        second = reference();
    }
    else
    {
        second = reference();
        first = library();
    }
    return {first, second};
}

} // namespace bench
