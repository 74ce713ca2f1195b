#pragma once

// What every benchmark program shares.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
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

// The range of the repetitions and its half-width against the median:
// "0.97-1.08 over 7 (+-5.1 %)".
inline std::string spread(const std::vector<double>& values)
{
    if (values.empty())
        return "no repetitions";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double middle = median(values);
    char text[96];
    std::snprintf(text, sizeof text, "%.3f-%.3f over %u (+-%.1f %%)", *low, *high,
                  static_cast<unsigned int>(values.size()),
                  middle > 0 ? (*high - *low) / 2 / middle * 100 : 0.0);
    return text;
}

// Time the hypervisor gave the machine's processors to others, read from the
// system's /proc/stat: under Wine through the Z: drive, which maps the Unix
// root. On a shared virtual machine it swings absolute times by several times
// between runs; ratios of one run move much less. Elsewhere the file is
// missing and the line says so.
class StealTime
{
public:
    StealTime() : startSteal(0), startTotal(0), available(read(startSteal, startTotal)) {}

    void print() const
    {
        unsigned long long steal = 0, total = 0;
        if (!available || !read(steal, total) || total <= startTotal)
        {
            std::printf("steal time: not readable here (no /proc/stat); on a shared virtual machine it moves "
                        "absolute figures, ratios of one run much less\n");
            return;
        }
        // The counters are in ticks of 1/100 s, summed over all processors.
        std::printf(
            "steal time during the run: %.2f s of %.1f processor-seconds (%.2f %%); a shared machine's "
            "steal time moves absolute figures, ratios of one run much less\n",
            (steal - startSteal) / 100.0, (total - startTotal) / 100.0,
            100.0 * static_cast<double>(steal - startSteal) / static_cast<double>(total - startTotal));
    }

private:
    // The first line: "cpu user nice system idle iowait irq softirq steal ...".
    static bool read(unsigned long long& steal, unsigned long long& total)
    {
        std::FILE* file = std::fopen("Z:\\proc\\stat", "rb");
        if (!file)
            return false;
        unsigned long long field[8] = {};
        const int fields =
            std::fscanf(file, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &field[0], &field[1], &field[2],
                        &field[3], &field[4], &field[5], &field[6], &field[7]);
        std::fclose(file);
        if (fields != 8)
            return false;
        steal = field[7];
        total = 0;
        for (unsigned long long value : field)
            total += value;
        return true;
    }

    unsigned long long startSteal;
    unsigned long long startTotal;
    bool available;
};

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
