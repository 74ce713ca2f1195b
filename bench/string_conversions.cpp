// Times hx::String's encoders and decoders against the platform's conversions of
// the same text, alternating in one run. The text is about 3 million code
// points of mixed script (ASCII words, accented Latin, CJK, emoji).
//
// Pairs (library / reference):
//   String -> UTF-8    toUtf8                  WideCharToMultiByte(CP_UTF8) of the same text in UTF-16
//   UTF-8 -> String    String::fromUtf8        MultiByteToWideChar(CP_UTF8) of the same bytes
//   String -> UTF-16   toUtf16                 MultiByteToWideChar(CP_UTF8) producing the same UTF-16
//   wide -> String     String(std::wstring)    WideCharToMultiByte(CP_UTF8) reading the same wide text
// The platform has no UTF-32 conversion (code page 12000 is refused), so the two
// UTF-16-side pairs compare with the platform call that produces, or reads, the
// same UTF-16 text. Every reference runs as callers use it: a size query, an
// allocation and the conversion into an owned string, as the library does.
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

double timeOf(const std::function<std::size_t()>& work)
{
    const double start = bench::nowSeconds();
    for (int i = 0; i < runsPerSample; ++i)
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

struct Pair
{
    const char* name;
    std::function<std::size_t()> library;
    std::function<std::size_t()> reference;
    std::vector<double> libraryTimes;
    std::vector<double> referenceTimes;
};

} // namespace

int main()
{
    const hx::String text(mixedText());
    const Utf8 utf8 = text.toUtf8();
    const Utf16 utf16 = text.toUtf16();
    const std::wstring wide(utf16.begin(), utf16.end());
    const char* utf8Bytes = reinterpret_cast<const char*>(utf8.data());
    const int utf8Count = static_cast<int>(utf8.size());
    const int wideCount = static_cast<int>(wide.size());

    // Both sides must compute the same thing, or the ratio means nothing.
    const std::string platformUtf8 = platformToUtf8(wide.data(), wideCount);
    const std::wstring platformWide = platformToWide(utf8Bytes, utf8Count);
    const bool same = platformUtf8 == std::string(utf8.begin(), utf8.end()) && platformWide == wide &&
                      hx::String::fromUtf8(utf8.data(), utf8.data() + utf8.size()) == text &&
                      hx::String(wide).getSize() == wide.size();
    if (!same)
    {
        std::printf("library and platform disagree on the text; no measurement\n");
        return 1;
    }
    std::printf("text: %zu code points, %zu UTF-8 bytes, %zu UTF-16 units\n", text.getSize(), utf8.size(),
                utf16.size());

    std::vector<Pair> pairs;
    pairs.push_back({"String -> UTF-8 ",
                     [&] { return text.toUtf8().size(); },
                     [&] { return platformToUtf8(wide.data(), wideCount).size(); },
                     {},
                     {}});
    pairs.push_back({"UTF-8 -> String ",
                     [&] { return hx::String::fromUtf8(utf8.data(), utf8.data() + utf8.size()).getSize(); },
                     [&] { return platformToWide(utf8Bytes, utf8Count).size(); },
                     {},
                     {}});
    pairs.push_back({"String -> UTF-16",
                     [&] { return text.toUtf16().size(); },
                     [&] { return platformToWide(utf8Bytes, utf8Count).size(); },
                     {},
                     {}});
    pairs.push_back({"wide -> String  ",
                     [&] { return hx::String(wide).getSize(); },
                     [&] { return platformToUtf8(wide.data(), wideCount).size(); },
                     {},
                     {}});

    std::vector<double> totalRatios;
    for (int r = 0; r < repetitions; ++r)
    {
        double libraryTotal = 0;
        double referenceTotal = 0;
        for (Pair& pair : pairs)
        {
            // Alternate which side runs first, so cache warmth favours neither.
            double libraryTime;
            double referenceTime;
            if (r % 2 == 0)
            {
                libraryTime = timeOf(pair.library);
                referenceTime = timeOf(pair.reference);
            }
            else
            {
                referenceTime = timeOf(pair.reference);
                libraryTime = timeOf(pair.library);
            }
            pair.libraryTimes.push_back(libraryTime);
            pair.referenceTimes.push_back(referenceTime);
            libraryTotal += libraryTime;
            referenceTotal += referenceTime;
        }
        totalRatios.push_back(libraryTotal / referenceTotal);
    }

    for (const Pair& pair : pairs)
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < pair.libraryTimes.size(); ++i)
            ratios.push_back(pair.libraryTimes[i] / pair.referenceTimes[i]);
        std::printf("%s  library %7.3f ms  reference %7.3f ms  ratio %.3f\n", pair.name,
                    bench::median(pair.libraryTimes) * 1000 / runsPerSample,
                    bench::median(pair.referenceTimes) * 1000 / runsPerSample, bench::median(ratios));
    }
    std::printf("(checksum %zu)\n", sink);
    std::printf("median ratio library/reference (all four conversions): %.3f\n", bench::median(totalRatios));
    return 0;
}
