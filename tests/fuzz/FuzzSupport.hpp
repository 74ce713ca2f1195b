#pragma once

#include <halvex/system/Err.hpp>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <streambuf>

namespace fuzz
{

// Swallows the library's diagnostics: a failed decode is the common case here,
// and printing every reason would slow the runs down to a crawl.
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int character) override { return character == EOF ? 0 : character; }
};

inline void silenceErrors()
{
    static NullBuffer sink;
    hx::err().rdbuf(&sink);
}

// A property broken: abort, so that libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// The bytes the allocator's blocks hold, counted by AddressSanitizer's hooks:
// what a run allocates, whatever allocates it (stb_image, libjpeg, vectors).
inline std::atomic<long long> heapBytes{0};
inline std::atomic<long long> heapPeak{0};

inline void onAllocate(const volatile void*, std::size_t size)
{
    const long long now = heapBytes += static_cast<long long>(size);
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now))
    {
    }
}

inline void onFree(const volatile void* block)
{
    if (block)
        heapBytes -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
}

inline void watchHeap()
{
    __sanitizer_install_malloc_and_free_hooks(&onAllocate, &onFree);
}

// Runs work; returns the most its allocations held at once beyond what was held before.
template <typename Work>
long long heapPeakOf(Work work)
{
    const long long before = heapBytes.load();
    heapPeak = before;
    work();
    return heapPeak.load() - before;
}

// How many decoded pictures' worth a decoder holds beside the picture, where it
// needs more than the loader's bound allows for (docs/reliability.md): 16-bit
// PNGs inflate to 16-bit rows and unfilter into a 16-bit picture; HDR decodes
// into floats; progressive JPEGs keep every component's coefficients.
inline double decoderExtra(const std::uint8_t* data, std::size_t size)
{
    const auto startsWith = [&](const char* text, std::size_t length) {
        return size >= length && std::memcmp(data, text, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8) && size > 24 && data[24] == 16)
        return 2.0;
    if (startsWith("#?", 2))
        return 3.0;
    if (startsWith("\xFF\xD8", 2))
        for (std::size_t i = 2; i + 1 < size; ++i)
            if (data[i] == 0xFF && (data[i + 1] == 0xC2 || data[i + 1] == 0xCA))
                return 2.0;
    return 0.0;
}

// The loader's memory bound for a load of inputBytes: the decoded picture (the
// one it gave, or the one its file declared, which the decoder may allocate
// before it finds a fault), 2.2 times over, twice the input and 1 MiB, and
// what decoderExtra says the format's decoder holds besides.
inline void checkLoadMemory(long long peak, std::uint64_t pictureBytes, const std::uint8_t* input,
                            std::size_t inputBytes)
{
    const double bound = (2.2 + decoderExtra(input, inputBytes)) * static_cast<double>(pictureBytes) +
                         2.0 * static_cast<double>(inputBytes) + 1048576.0;
    if (static_cast<double>(peak) > bound)
    {
        std::fprintf(stderr,
                     "memory bound broken: the load held %lld bytes at once; the bound for a %llu-byte "
                     "picture from %zu bytes is %.0f\n",
                     peak, static_cast<unsigned long long>(pictureBytes), inputBytes, bound);
        std::abort();
    }
}

} // namespace fuzz
