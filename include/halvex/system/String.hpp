#pragma once

#include <cstddef>
#include <locale>
#include <string>
#include <string_view>

namespace hx
{

// Text as a sequence of Unicode code points (UTF-32), with conversions from and
// to ANSI (the C runtime's current multibyte locale), wide, UTF-8 and UTF-16 text.
//
// Any 32-bit value may be stored. Encoders drop what the target cannot represent
// (surrogates, values above U+10FFFF, and whatever the target lacks) and never
// emit a replacement character.
//
// What each conversion does with a lone surrogate (one not part of a
// well-formed high-low pair):
// - the wide constructors keep it as a code point of its own value;
// - fromUtf16 turns it into U+FFFD, and fromUtf8 does so with an encoded one;
// - toWideString, toUtf16 and toUtf8 drop a surrogate code point;
// - toAnsiString passes it to the C runtime like any value up to U+FFFF, which
//   drops it in the default locale.
class String
{
public:
    static constexpr std::size_t InvalidPos = static_cast<std::size_t>(-1);

    String() = default;

    // The locale arguments are accepted for interface symmetry only: ANSI text
    // always follows the C runtime's current multibyte locale.
    String(char ansiChar, const std::locale& locale = std::locale());
    String(wchar_t wideChar);
    String(unsigned int utf32Char);
    String(const char* ansiString, const std::locale& locale = std::locale());
    String(const std::string& ansiString, const std::locale& locale = std::locale());
    String(const wchar_t* wideString);
    String(const std::wstring& wideString);
    String(const unsigned int* utf32String);
    String(const std::basic_string<unsigned int>& utf32String);
    String(const String& other) = default;
    String(String&& other) noexcept = default;

    // Strict decoders. Each ill-formed part (a byte or unit that cannot start a
    // sequence, a sequence cut short by a bad unit or by the end, an overlong
    // form, an encoded surrogate, a value above U+10FFFF) becomes one U+FFFD, the
    // Unicode "maximal subpart" practice; nothing is read outside [begin, end).
    static String fromUtf8(const unsigned char* begin, const unsigned char* end);
    static String fromUtf8(const char* begin, const char* end);

    // UTF-8 text as most sources hold it (a literal in a UTF-8 source file, a
    // configuration file, a name typed on another system), for window titles
    // and narrow file names: String("...") reads the ANSI code page instead.
    // A null pointer gives an empty string.
    static String fromUtf8(const char* utf8);
    static String fromUtf8(std::string_view utf8);
    static String fromUtf16(const unsigned short* begin, const unsigned short* end);

    std::string toAnsiString(const std::locale& locale = std::locale()) const;
    operator std::string() const;

    // Wide text is UTF-16 where wchar_t is 16 bits (Windows): code points above
    // U+FFFF become surrogate pairs, and the wide constructors combine a
    // well-formed pair into one code point while a lone surrogate stays a code
    // point of its own value. Where wchar_t is 32 bits, one unit per code point.
    std::wstring toWideString() const;
    operator std::wstring() const;

    std::basic_string<unsigned char> toUtf8() const;
    std::basic_string<unsigned short> toUtf16() const;
    std::basic_string<unsigned int> toUtf32() const;

    String& operator=(const String& right) = default;
    String& operator=(String&& right) noexcept = default;
    String& operator+=(const String& right);

    unsigned int operator[](std::size_t index) const { return codePoints[index]; }
    unsigned int& operator[](std::size_t index) { return codePoints[index]; }

    void clear();
    std::size_t getSize() const;
    bool isEmpty() const;

    // Positions past the size throw std::out_of_range; counts and lengths that
    // reach past the end are cut at the end.
    void erase(std::size_t position, std::size_t count = 1);
    void insert(std::size_t position, const String& str);
    std::size_t find(const String& str, std::size_t start = 0) const;
    void replace(std::size_t position, std::size_t length, const String& replaceWith);

    // Replaces every occurrence present before the call, left to right, without
    // overlap; an empty searchFor leaves the text unchanged.
    void replace(const String& searchFor, const String& replaceWith);

    String substring(std::size_t position, std::size_t length = InvalidPos) const;

    const unsigned int* getData() const;

    unsigned int* begin();
    const unsigned int* begin() const;
    unsigned int* end();
    const unsigned int* end() const;

private:
    friend bool operator==(const String& left, const String& right);
    friend bool operator<(const String& left, const String& right);

    std::basic_string<unsigned int> codePoints;
};

bool operator==(const String& left, const String& right);
bool operator!=(const String& left, const String& right);
bool operator<(const String& left, const String& right);
bool operator>(const String& left, const String& right);
bool operator<=(const String& left, const String& right);
bool operator>=(const String& left, const String& right);
String operator+(const String& left, const String& right);

} // namespace hx
