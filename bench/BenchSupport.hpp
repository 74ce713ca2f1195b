#pragma once

// What every benchmark program shares.
#include <algorithm>
#include <cstddef>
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

} // namespace bench
