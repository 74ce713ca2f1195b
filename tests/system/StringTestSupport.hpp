#pragma once

// What the string tests share: readable failure output, unit-string types and
// a buffer that faults on the first byte past the data it holds.
#include <halvex/system/String.hpp>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>

namespace hx
{

// Readable failure messages: the code points in hexadecimal.
inline void PrintTo(const String& text, std::ostream* os)
{
    *os << std::hex << '{';
    for (unsigned int c : text)
        *os << " 0x" << c;
    *os << " }" << std::dec;
}

} // namespace hx

namespace stringtest
{

using Bytes = std::basic_string<unsigned char>;
using Units16 = std::basic_string<unsigned short>;
using Units32 = std::basic_string<unsigned int>;

inline hx::String fromCodePoints(std::initializer_list<unsigned int> codePoints)
{
    return hx::String(Units32(codePoints));
}

// Places bytes at the very end of a readable page followed by an inaccessible
// one, so a decoder that reads one unit too far faults instead of passing.
class GuardedBuffer
{
public:
#if defined(_WIN32)
    GuardedBuffer()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        pageSize = info.dwPageSize;
        base = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, pageSize * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base)
            VirtualProtect(base + pageSize, pageSize, PAGE_NOACCESS, &old);
    }
    ~GuardedBuffer()
    {
        if (base)
            VirtualFree(base, 0, MEM_RELEASE);
    }
#else
    GuardedBuffer()
    {
        pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, pageSize * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED)
        {
            base = static_cast<unsigned char*>(pages);
            mprotect(base + pageSize, pageSize, PROT_NONE);
        }
    }
    ~GuardedBuffer()
    {
        if (base)
            munmap(base, pageSize * 2);
    }
#endif
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    template <typename Unit>
    const Unit* place(const std::basic_string<Unit>& units)
    {
        const std::size_t size = units.size() * sizeof(Unit);
        unsigned char* start = base + pageSize - size;
        std::memcpy(start, units.data(), size);
        return reinterpret_cast<const Unit*>(start);
    }

    bool valid() const
    {
        return base != nullptr;
    }

private:
    unsigned char* base = nullptr;
    std::size_t pageSize = 0;
};

struct Utf8Case
{
    unsigned int codePoint;
    Bytes expected;
};

} // namespace stringtest
