#pragma once

#include <halvex/system/Err.hpp>

#include <cstdio>
#include <cstdlib>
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

} // namespace fuzz
