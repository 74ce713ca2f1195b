// Times hx::String's encoders and decoders against the platform's conversions of
// the same text, alternating in one run. The text is about 3 million code
// points of mixed script (ASCII words, accented Latin, CJK, emoji).
//
// Pairs (library / reference):
//   String -> UTF-8    toUtf8                  WideCharToMultiByte(CP_UTF8) of the same text in UTF-16
//   UTF-8 -> String    String::fromUtf8        MultiByteToWideChar(CP_UTF8) of the same bytes
//   String -> UTF-16   toUtf16                 a plain loop from UTF-32 to UTF-16 into an owned string
//   wide -> String     String(std::wstring)    a plain loop from UTF-16 to UTF-32 into an owned string
// The platform has no UTF-32 conversion (code page 12000 is refused), so the two
// UTF-16-side pairs compare with the hand-written loop a program would use for
// exactly that conversion. Every reference runs as callers use it: it allocates
// and fills an owned string, as the library does.
//
// Then the same pairs on prefixes of the text from 1,000 to 1,000,000 code
// points, in nanoseconds per code point, to show how the cost grows with size,
// beside the cost of allocating and filling a UTF-32 string of that size.
#include "BenchSupport.hpp"

#include <halvex/system/String.hpp>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Utf8 = std::basic_string<unsigned char>;
using Utf16 = std::basic_string<unsigned short>;
using Utf32 = std::basic_string<unsigned int>;

constexpr int repetitions = 15;
constexpr int runsPerSample = 3;

std::size_t sink = 0;

double timeOf(const std::function<std::size_t()>& work, int runs)
{
    const double start = bench::nowSeconds();
    for (int i = 0; i < runs; ++i)
        sink += work();
    return bench::nowSeconds() - start;
}

Utf32 mixedText()
{
    const char* words[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs, ", "and\n"};
    const unsigned int latin[] = {0xE9, 0xE8, 0xFC, 0xF6, 0xDF, 0x142, 0x15B, 0xE7, 0xF1, 0x131, 0x20, 0x65};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    Utf32 text;
    while (text.size() < 3000000)
    {
        const std::uint32_t kind = next() % 10;
        const std::uint32_t length = 4 + next() % 28;
        for (std::uint32_t i = 0; i < length; ++i)
        {
            if (kind < 4)
            {
                for (const char* w = words[next() % 9]; *w; ++w)
                    text.push_back(static_cast<unsigned char>(*w));
            }
            else if (kind < 6)
                text.push_back(latin[next() % 12]);
            else if (kind < 9)
                text.push_back(0x4E00 + next() % 0x5000);
            else
                text.push_back(0x1F300 + next() % 0x300);
        }
    }
    return text;
}

std::string platformToUtf8(const wchar_t* wide, int count)
{
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide, count, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, count, &out[0], needed, nullptr, nullptr);
    return out;
}

std::wstring platformToWide(const char* bytes, int count)
{
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes, count, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes, count, &out[0], needed);
    return out;
}

// UTF-32 to UTF-16 as a program without the library would write it:
// surrogates and values above U+10FFFF dropped, as the library does.
Utf16 plainToUtf16(const unsigned int* text, std::size_t count)
{
    Utf16 out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const unsigned int c = text[i];
        if (c < 0x10000)
        {
            if (c < 0xD800 || c > 0xDFFF)
                out.push_back(static_cast<unsigned short>(c));
        }
        else if (c <= 0x10FFFF)
        {
            out.push_back(static_cast<unsigned short>(((c - 0x10000) >> 10) + 0xD800));
            out.push_back(static_cast<unsigned short>(((c - 0x10000) & 0x3FF) + 0xDC00));
        }
    }
    return out;
}

// UTF-16 to UTF-32 as a program without the library would write it: a
// well-formed surrogate pair becomes one code point, any other unit stays as it is,
// as hx::String(std::wstring) does.
Utf32 plainWiden(const wchar_t* wide, std::size_t count)
{
    Utf32 out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const unsigned int unit = static_cast<unsigned short>(wide[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count)
        {
            const unsigned int next = static_cast<unsigned short>(wide[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF)
            {
                out.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        out.push_back(unit);
    }
    return out;
}

struct Pair
{
    const char* name;
    std::function<std::size_t()> library;
    std::function<std::size_t()> reference;
    std::vector<double> libraryTimes;
    std::vector<double> referenceTimes;
};

// One text in every encoding the pairs read.
struct Texts
{
    explicit Texts(const Utf32& codePoints)
        : text(codePoints), utf32(codePoints), utf8(text.toUtf8()), utf16(text.toUtf16()),
          wide(utf16.begin(), utf16.end())
    {
    }

    const char* utf8Bytes() const { return reinterpret_cast<const char*>(utf8.data()); }

    hx::String text;
    Utf32 utf32;
    Utf8 utf8;
    Utf16 utf16;
    std::wstring wide;
};

// Both sides must compute the same thing, or the ratio means nothing.
bool sidesAgree(const Texts& t)
{
    return platformToUtf8(t.wide.data(), static_cast<int>(t.wide.size())) ==
               std::string(t.utf8.begin(), t.utf8.end()) &&
           platformToWide(t.utf8Bytes(), static_cast<int>(t.utf8.size())) == t.wide &&
           hx::String::fromUtf8(t.utf8.data(), t.utf8.data() + t.utf8.size()) == t.text &&
           plainToUtf16(t.utf32.data(), t.utf32.size()) == t.utf16 &&
           hx::String(t.wide).toUtf32() == plainWiden(t.wide.data(), t.wide.size());
}

std::vector<Pair> makePairs(const Texts& t)
{
    std::vector<Pair> pairs;
    pairs.push_back({"String -> UTF-8 ",
                     [&t] { return t.text.toUtf8().size(); },
                     [&t] { return platformToUtf8(t.wide.data(), static_cast<int>(t.wide.size())).size(); },
                     {},
                     {}});
    pairs.push_back(
        {"UTF-8 -> String ",
         [&t] { return hx::String::fromUtf8(t.utf8.data(), t.utf8.data() + t.utf8.size()).getSize(); },
         [&t] { return platformToWide(t.utf8Bytes(), static_cast<int>(t.utf8.size())).size(); },
         {},
         {}});
    pairs.push_back({"String -> UTF-16",
                     [&t] { return t.text.toUtf16().size(); },
                     [&t] { return plainToUtf16(t.utf32.data(), t.utf32.size()).size(); },
                     {},
                     {}});
    pairs.push_back({"wide -> String  ",
                     [&t] { return hx::String(t.wide).getSize(); },
                     [&t] { return plainWiden(t.wide.data(), t.wide.size()).size(); },
                     {},
                     {}});
    return pairs;
}

// Times every pair, alternating which side runs first so that cache warmth
// favours neither; returns the per-round ratios of the totals.
std::vector<double> measure(std::vector<Pair>& pairs, int rounds, int runs)
{
    std::vector<double> totalRatios;
    for (int r = 0; r < rounds; ++r)
    {
        double libraryTotal = 0;
        double referenceTotal = 0;
        for (Pair& pair : pairs)
        {
            const auto [libraryTime, referenceTime] = bench::alternate(
                r, [&] { return timeOf(pair.library, runs); }, [&] { return timeOf(pair.reference, runs); });
            pair.libraryTimes.push_back(libraryTime / runs);
            pair.referenceTimes.push_back(referenceTime / runs);
            libraryTotal += libraryTime;
            referenceTotal += referenceTime;
        }
        totalRatios.push_back(libraryTotal / referenceTotal);
    }
    return totalRatios;
}

double medianRatio(const Pair& pair)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < pair.libraryTimes.size(); ++i)
        ratios.push_back(pair.libraryTimes[i] / pair.referenceTimes[i]);
    return bench::median(ratios);
}

} // namespace

int main()
{
    const bench::StealTime steal;
    const Utf32 all = mixedText();
    const Texts texts(all);
    if (!sidesAgree(texts))
    {
        std::printf("library and reference disagree on the text; no measurement\n");
        return 1;
    }
    std::printf("text: %zu code points, %zu UTF-8 bytes, %zu UTF-16 units\n", texts.text.getSize(),
                texts.utf8.size(), texts.utf16.size());

    std::vector<Pair> pairs = makePairs(texts);
    const std::vector<double> totalRatios = measure(pairs, repetitions, runsPerSample);
    for (const Pair& pair : pairs)
        std::printf("%s  library %7.3f ms  reference %7.3f ms  ratio %.3f\n", pair.name,
                    bench::median(pair.libraryTimes) * 1000, bench::median(pair.referenceTimes) * 1000,
                    medianRatio(pair));

    std::printf("cost per code point by text size, library / reference, in ns:\n");
    for (const std::size_t count : {1000u, 10000u, 100000u, 1000000u})
    {
        const Texts prefix(all.substr(0, count));
        if (!sidesAgree(prefix))
            return 1;
        std::vector<Pair> sized = makePairs(prefix);
        // About as many code points per sample at every size.
        measure(sized, 9, static_cast<int>(std::max<std::size_t>(3, 3000000 / count)));

        // What the step between 10,000 and 100,000 code points is: a UTF-32
        // result of that size is a block the system heap takes fresh from
        // virtual memory on every allocation (under Wine from about 64 KiB),
        // so every page of it faults on first touch, on both sides alike.
        const int runs = static_cast<int>(std::max<std::size_t>(3, 3000000 / count));
        std::vector<double> allocations;
        for (int r = 0; r < 9; ++r)
            allocations.push_back(timeOf([count] { return Utf32(count, 1u).size(); }, runs) / runs);
        std::printf("%8zu:", count);
        for (const Pair& pair : sized)
            std::printf("  %s %6.3f / %6.3f", pair.name, bench::median(pair.libraryTimes) * 1e9 / count,
                        bench::median(pair.referenceTimes) * 1e9 / count);
        std::printf("  (a filled UTF-32 string alone %6.3f)\n", bench::median(allocations) * 1e9 / count);
    }

    std::printf("(checksum %zu)\n", sink);
    steal.print();
    std::printf("median ratio library/reference (all four conversions): %.3f (%s)\n",
                bench::median(totalRatios), bench::spread(totalRatios).c_str());
    return 0;
}
