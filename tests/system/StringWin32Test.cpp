// String conversions that depend on the platform's runtime: its classic and
// double-byte locales, and its own UTF-8 converter to compare against.
#include "StringTestSupport.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace stringtest;

// In the "C" locale each byte maps to the code point of the same value and back, and code points
// above 0xFF are dropped by toAnsiString.
TEST(String, AnsiInClassicLocale)
{
    // The expectations below hold in this locale alone, so a locale left behind by another test
    // stops this one at once.
    ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");

    std::string allBytes;
    for (int b = 1; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    const hx::String decoded(allBytes);
    ASSERT_EQ(decoded.getSize(), 255u);
    for (unsigned int b = 1; b < 256; ++b)
        EXPECT_EQ(decoded[b - 1], b);
    // A signed char holding 0xE9 is negative; sign extension would turn it into 0xFFFFFFE9.
    EXPECT_EQ(hx::String('\xE9')[0], 0xE9u);
    EXPECT_EQ(decoded.toAnsiString(), allBytes);

    struct AnsiCase
    {
        hx::String text;
        std::string expected;
    };
    // 0x10041 is there because its low 16 bits are 0x41: cutting it to 16 bits would yield "A"
    // instead of nothing.
    const AnsiCase cases[] = {
        {hx::String(0x41u), "A"},
        {hx::String(0xE9u), "\xE9"},
        {hx::String(0x20ACu), ""},
        {hx::String(0x10041u), ""},
        {fromCodePoints({0x20AC, 0x10041, 0x1F600, 0x100}), ""},
        {fromCodePoints({'a', 0x20AC, 'b'}), "ab"},
    };
    for (const AnsiCase& c : cases)
        EXPECT_EQ(c.text.toAnsiString(), c.expected);
    const std::string viaOperator = hx::String("xyz");
    EXPECT_EQ(viaOperator, "xyz");
}

TEST(String, AnsiInDoubleByteLocaleKeepsWholeCharacters)
{
    // Shift-JIS: U+3042 (hiragana A) is 0x82 0xA0.
    if (!std::setlocale(LC_ALL, ".932"))
        GTEST_SKIP() << "code page 932 is not available to the C runtime";
    const std::string sjis = fromCodePoints({'a', 0x3042, 'b'}).toAnsiString();
    // The locale belongs to the whole process, so it is put back before anything is checked.
    std::setlocale(LC_ALL, "C");

    // The literal is split because 'b' is a hexadecimal digit and would otherwise be read as part
    // of the \xA0 escape.
    EXPECT_EQ(sjis, "a\x82\xA0"
                    "b");
}

TEST(String, EveryCodePointRoundTripsAndMatchesThePlatform)
{
    Units32 all;
    for (unsigned int c = 0; c <= 0x10FFFF; ++c)
    {
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(c);
    }
    const hx::String text(all);
    const Bytes utf8 = text.toUtf8();
    const Units16 utf16 = text.toUtf16();
    EXPECT_EQ(hx::String::fromUtf8(utf8.data(), utf8.data() + utf8.size()), text);
    EXPECT_EQ(hx::String::fromUtf16(utf16.data(), utf16.data() + utf16.size()), text);

    // The platform's own UTF-16 to UTF-8 conversion of our UTF-16 gives our UTF-8.
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(utf16.data());
    const int wideCount = static_cast<int>(utf16.size());
    // A first call without a buffer returns the size needed. Passing the count explicitly keeps
    // the leading U+0000 from ending the input.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide, wideCount, nullptr, 0, nullptr, nullptr);
    std::vector<char> platform(static_cast<std::size_t>(needed));
    WideCharToMultiByte(CP_UTF8, 0, wide, wideCount, platform.data(), needed, nullptr, nullptr);
    // The sizes must agree before memcmp reads utf8.size() bytes from both buffers.
    ASSERT_EQ(static_cast<std::size_t>(needed), utf8.size());
    EXPECT_EQ(std::memcmp(platform.data(), utf8.data(), utf8.size()), 0);

    // Wide text on Windows is this same UTF-16.
    const std::wstring asWide = text.toWideString();
    EXPECT_TRUE(Units16(asWide.begin(), asWide.end()) == utf16);
}

} // namespace
