// Loads one image in a process of its own, so that the process's peak working
// set is that of the load. Usage: halvex-load-child FILE file|memory|stream
// Prints one line: "loaded WIDTH HEIGHT" or "refused", then " peak BYTES
// seconds SECONDS": the growth of the peak working set over the working set
// before the load (an upper bound of what the load took), and its wall time.
#include <halvex/graphics/Image.hpp>
#include <halvex/system/InputStream.hpp>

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

class BytesStream : public hx::InputStream
{
public:
    explicit BytesStream(const std::vector<char>& bytes) : data(bytes) {}

    std::int64_t read(void* destination, std::int64_t count) override
    {
        const std::int64_t n =
            std::max<std::int64_t>(0, std::min(count, static_cast<std::int64_t>(data.size()) - position));
        std::memcpy(destination, data.data() + position, static_cast<std::size_t>(n));
        position += n;
        return n;
    }
    std::int64_t seek(std::int64_t to) override
    {
        position =
            std::min<std::int64_t>(std::max<std::int64_t>(to, 0), static_cast<std::int64_t>(data.size()));
        return position;
    }
    std::int64_t tell() override { return position; }
    std::int64_t getSize() override { return static_cast<std::int64_t>(data.size()); }

private:
    const std::vector<char>& data;
    std::int64_t position = 0;
};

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
    std::vector<char> bytes;
    if (mode != "file")
    {
        std::ifstream in(argv[1], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    BytesStream stream(bytes);
    hx::Image image;

    const PROCESS_MEMORY_COUNTERS before = memory();
    const double start = now();
    bool loaded = false;
    if (mode == "file")
        loaded = image.loadFromFile(argv[1]);
    else if (mode == "memory")
        loaded = image.loadFromMemory(bytes.data(), bytes.size());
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
