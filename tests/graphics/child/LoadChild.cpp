// Loads one image in a process of its own, so that the process's peak working
// set is that of the load. Usage: halvex-load-child FILE file|memory|stream
// Prints one line: "loaded WIDTH HEIGHT" or "refused", then " peak BYTES
// seconds SECONDS": the growth of the peak working set over the working set
// before the load (an upper bound of what the load took), and its wall time.
#include "support/BytesStream.hpp"

#include <halvex/graphics/Image.hpp>

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

PROCESS_MEMORY_COUNTERS memory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

double now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string mode = argv[2];
    std::string bytes;
    if (mode != "file")
    {
        std::ifstream in(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    testsupport::BytesStream stream(std::move(bytes));
    hx::Image image;

    const PROCESS_MEMORY_COUNTERS before = memory();
    const double start = now();
    bool loaded = false;
    if (mode == "file")
        loaded = image.loadFromFile(argv[1]);
    else if (mode == "memory")
        loaded = image.loadFromMemory(stream.data.data(), stream.data.size());
    else
        loaded = image.loadFromStream(stream);
    const double seconds = now() - start;
    const PROCESS_MEMORY_COUNTERS after = memory();

    const long long peak =
        static_cast<long long>(after.PeakWorkingSetSize) - static_cast<long long>(before.WorkingSetSize);
    if (loaded)
        std::printf("loaded %u %u", image.getSize().x, image.getSize().y);
    else
        std::printf("refused");
    std::printf(" peak %lld seconds %.4f\n", peak, seconds);
    return 0;
}
