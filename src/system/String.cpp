#include <halvex/system/String.hpp>

#include "system/Utf16.hpp"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace
{

// Lead-byte markers by sequence length; entries 1 to 4 are used.
const unsigned char firstBytes[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

constexpr unsigned int replacementChar = 0xFFFD;

using hx::priv::utf16::isSurrogate;

// Bytes that c takes in UTF-8; 0 when it cannot be encoded.
std::size_t utf8Length(unsigned int c)
{
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c < 0x10000)
        return isSurrogate(c) ? 0 : 3;
    return c <= 0x10FFFF ? 4 : 0;
}

bool hasNonAscii(const unsigned char* bytes)
{
    std::uint64_t chunk;
    std::memcpy(&chunk, bytes, sizeof chunk);
    return (chunk & 0x8080808080808080ULL) != 0;
}

template <typename Unit>
void assignUnits(std::basic_string<unsigned int>& codePoints, const Unit* units, std::size_t count)
{
    // One unit per code point; zero-extends, so wchar_t never sign-extends.
    codePoints.resize(count);
    unsigned int* out = &codePoints[0];
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::make_unsigned_t<Unit>>(units[i]);
}

// A 16-bit wchar_t holds UTF-16 (Windows): a well-formed surrogate pair becomes
// one code point, and a lone surrogate is kept as a code point of its own value.
// A 32-bit wchar_t already holds code points.
void assignWide(std::basic_string<unsigned int>& codePoints, const wchar_t* units, std::size_t count)
{
    if constexpr (sizeof(wchar_t) != 2)
    {
        assignUnits(codePoints, units, count);
    }
    else
    {
        codePoints.resize(count);
        unsigned int* const first = &codePoints[0];
        unsigned int* out = first;
        const wchar_t* p = units;
        const wchar_t* const end = units + count;
        while (p < end)
        {
            unsigned int unit = static_cast<std::uint16_t>(*p++);
            if (hx::priv::utf16::isHighSurrogate(unit) && p < end &&
                hx::priv::utf16::isLowSurrogate(static_cast<std::uint16_t>(*p)))
                unit = hx::priv::utf16::decodePair(unit, static_cast<std::uint16_t>(*p++));
            *out++ = unit;
        }
        codePoints.resize(static_cast<std::size_t>(out - first));
    }
}

// UTF-16 for toUtf16, and for toWideString where wchar_t is 16 bits: surrogate
// code points and values above U+10FFFF are dropped.
template <typename Unit>
std::basic_string<Unit> encodeUtf16(const std::basic_string<unsigned int>& codePoints)
{
    std::size_t length = 0;
    for (unsigned int c : codePoints)
        length += hx::priv::utf16::length(c);

    std::basic_string<Unit> output(length, 0);
    if (length == 0)
        return output;
    Unit* out = &output[0];
    for (unsigned int c : codePoints)
        out = hx::priv::utf16::encode(c, out);
    return output;
}

unsigned int decodeAnsi(char byte)
{
    wchar_t wide = 0;
    // A byte the locale cannot convert on its own (a lead byte) leaves 0.
    std::mbtowc(&wide, &byte, 1);
    return static_cast<unsigned short>(wide);
}

} // namespace

namespace hx
{

String::String(char ansiChar, const std::locale&) : codePoints(1, decodeAnsi(ansiChar)) {}

String::String(wchar_t wideChar) : codePoints(1, static_cast<unsigned short>(wideChar)) {}

String::String(unsigned int utf32Char) : codePoints(1, utf32Char) {}

String::String(const char* ansiString, const std::locale&)
{
    if (!ansiString)
        return;
    const std::size_t length = std::strlen(ansiString);
    codePoints.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        codePoints.push_back(decodeAnsi(ansiString[i]));
}

String::String(const std::string& ansiString, const std::locale&)
{
    codePoints.reserve(ansiString.size());
    for (char byte : ansiString)
        codePoints.push_back(decodeAnsi(byte));
}

String::String(const wchar_t* wideString)
{
    if (wideString)
        assignWide(codePoints, wideString, std::wcslen(wideString));
}

String::String(const std::wstring& wideString)
{
    assignWide(codePoints, wideString.data(), wideString.size());
}

String::String(const unsigned int* utf32String)
{
    if (utf32String)
        codePoints = utf32String;
}

String::String(const std::basic_string<unsigned int>& utf32String) : codePoints(utf32String) {}

String String::fromUtf8(const unsigned char* begin, const unsigned char* end)
{
    String result;
    if (!begin || !end || begin >= end)
        return result;

    // Well-formed text has one code point per byte that is not a continuation
    // byte; sizing for that instead of for every byte keeps the output (and the
    // pages it touches) small. Only stray continuation bytes can need more, and
    // then the buffer grows once to a bound that cannot be exceeded.
    std::size_t capacity = 0;
    for (const unsigned char* q = begin; q < end; ++q)
        capacity += (*q & 0xC0u) != 0x80u;
    std::basic_string<unsigned int>& codePoints = result.codePoints;
    codePoints.resize(capacity);
    unsigned int* out = capacity ? &codePoints[0] : nullptr;
    std::size_t count = 0;

    const unsigned char* p = begin;
    while (p < end)
    {
        while (end - p >= 8 && capacity - count >= 8 && !hasNonAscii(p))
        {
            for (int i = 0; i < 8; ++i)
                out[count + i] = p[i];
            count += 8;
            p += 8;
        }
        if (p == end)
            break;
        if (count == capacity)
        {
            // Each remaining byte yields at most one code point.
            capacity = count + static_cast<std::size_t>(end - p);
            codePoints.resize(capacity);
            out = &codePoints[0];
        }

        unsigned int c = *p++;
        if (c < 0x80)
        {
            out[count++] = c;
            continue;
        }

        // The lead byte fixes the length and the range of the second byte; the
        // narrowed ranges exclude overlong forms, surrogates and values past U+10FFFF.
        int continuations;
        unsigned int low = 0x80;
        unsigned int high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
        {
            continuations = 1;
            c &= 0x1F;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            continuations = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
            c &= 0x0F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            continuations = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
            c &= 0x07;
        }
        else
        {
            out[count++] = replacementChar;
            continue;
        }

        if (p == end || *p < low || *p > high)
        {
            out[count++] = replacementChar;
            continue;
        }
        c = (c << 6) | (*p++ & 0x3Fu);
        bool complete = true;
        for (int i = 1; i < continuations; ++i)
        {
            if (p == end || (*p & 0xC0u) != 0x80u)
            {
                // The offending byte is not consumed: it may start the next sequence.
                complete = false;
                break;
            }
            c = (c << 6) | (*p++ & 0x3Fu);
        }
        out[count++] = complete ? c : replacementChar;
    }
    codePoints.resize(count);
    return result;
}

String String::fromUtf8(const char* begin, const char* end)
{
    return fromUtf8(reinterpret_cast<const unsigned char*>(begin),
                    reinterpret_cast<const unsigned char*>(end));
}

String String::fromUtf8(const char* utf8)
{
    return utf8 ? fromUtf8(std::string_view(utf8)) : String();
}

String String::fromUtf8(std::string_view utf8)
{
    return fromUtf8(utf8.data(), utf8.data() + utf8.size());
}

String String::fromUtf16(const unsigned short* begin, const unsigned short* end)
{
    String result;
    if (!begin || !end || begin >= end)
        return result;

    result.codePoints.resize(static_cast<std::size_t>(end - begin));
    unsigned int* const first = &result.codePoints[0];
    unsigned int* out = first;
    const unsigned short* p = begin;
    while (p < end)
    {
        const unsigned int unit = *p++;
        if (!isSurrogate(unit))
        {
            *out++ = unit;
        }
        else if (hx::priv::utf16::isHighSurrogate(unit) && p < end && hx::priv::utf16::isLowSurrogate(*p))
        {
            *out++ = hx::priv::utf16::decodePair(unit, *p++);
        }
        else
        {
            // A lone surrogate becomes U+FFFD; a high one followed by a unit that
            // is no low surrogate leaves that unit to be read on its own.
            *out++ = replacementChar;
        }
    }
    result.codePoints.resize(static_cast<std::size_t>(out - first));
    return result;
}

std::string String::toAnsiString(const std::locale&) const
{
    std::string output;
    output.reserve(codePoints.size() + 1);
    for (unsigned int c : codePoints)
    {
        if (c > 0xFFFF)
            continue;
        // MB_LEN_MAX bounds MB_CUR_MAX in every locale, so wctomb cannot overrun.
        char buffer[MB_LEN_MAX] = {};
        const int written = std::wctomb(buffer, static_cast<wchar_t>(c));
        if (written < 0)
            continue;
        // The whole character, so that double-byte code pages keep both bytes.
        output.append(buffer, static_cast<std::size_t>(written < MB_LEN_MAX ? written : MB_LEN_MAX));
    }
    return output;
}

String::operator std::string() const
{
    return toAnsiString();
}

std::wstring String::toWideString() const
{
    if constexpr (sizeof(wchar_t) == 2)
    {
        return encodeUtf16<wchar_t>(codePoints);
    }
    else
    {
        std::wstring output(codePoints.size(), L'\0');
        wchar_t* const first = &output[0];
        wchar_t* out = first;
        for (unsigned int c : codePoints)
        {
            if (c <= 0x10FFFF && !isSurrogate(c))
                *out++ = static_cast<wchar_t>(c);
        }
        output.resize(static_cast<std::size_t>(out - first));
        return output;
    }
}

String::operator std::wstring() const
{
    return toWideString();
}

std::basic_string<unsigned char> String::toUtf8() const
{
    // Sizing first lets the fill run on a raw pointer with no per-byte capacity check.
    std::size_t length = 0;
    for (unsigned int c : codePoints)
        length += utf8Length(c);

    std::basic_string<unsigned char> output(length, 0);
    if (length == 0)
        return output;
    unsigned char* out = &output[0];
    for (unsigned int c : codePoints)
    {
        if (c < 0x80)
        {
            *out++ = static_cast<unsigned char>(c);
            continue;
        }
        const std::size_t n = utf8Length(c);
        if (n == 0)
            continue;
        for (std::size_t i = n - 1; i > 0; --i)
        {
            out[i] = static_cast<unsigned char>((c & 0x3F) | 0x80);
            c >>= 6;
        }
        out[0] = static_cast<unsigned char>(c | firstBytes[n]);
        out += n;
    }
    return output;
}

std::basic_string<unsigned short> String::toUtf16() const
{
    return encodeUtf16<unsigned short>(codePoints);
}

std::basic_string<unsigned int> String::toUtf32() const
{
    return codePoints;
}

String& String::operator+=(const String& right)
{
    codePoints += right.codePoints;
    return *this;
}

void String::clear()
{
    codePoints.clear();
}

std::size_t String::getSize() const
{
    return codePoints.size();
}

bool String::isEmpty() const
{
    return codePoints.empty();
}

void String::erase(std::size_t position, std::size_t count)
{
    codePoints.erase(position, count);
}

void String::insert(std::size_t position, const String& str)
{
    codePoints.insert(position, str.codePoints);
}

std::size_t String::find(const String& str, std::size_t start) const
{
    return codePoints.find(str.codePoints, start);
}

void String::replace(std::size_t position, std::size_t length, const String& replaceWith)
{
    codePoints.replace(position, length, replaceWith.codePoints);
}

void String::replace(const String& searchFor, const String& replaceWith)
{
    // An empty text occurs everywhere, even after each insertion: nothing sensible to do.
    if (searchFor.isEmpty())
        return;

    // Building the result in one pass gives the same left-to-right, non-overlapping
    // replacement as replacing in place, without moving the tail once per match.
    const std::size_t step = searchFor.getSize();
    std::size_t pos = codePoints.find(searchFor.codePoints);
    if (pos == InvalidPos)
        return;
    std::basic_string<unsigned int> result;
    result.reserve(codePoints.size());
    std::size_t copied = 0;
    while (pos != InvalidPos)
    {
        result.append(codePoints, copied, pos - copied);
        result += replaceWith.codePoints;
        copied = pos + step;
        pos = codePoints.find(searchFor.codePoints, copied);
    }
    result.append(codePoints, copied, InvalidPos);
    codePoints.swap(result);
}

String String::substring(std::size_t position, std::size_t length) const
{
    return String(codePoints.substr(position, length));
}

const unsigned int* String::getData() const
{
    return codePoints.c_str();
}

unsigned int* String::begin()
{
    return &codePoints[0];
}

const unsigned int* String::begin() const
{
    return codePoints.data();
}

unsigned int* String::end()
{
    return &codePoints[0] + codePoints.size();
}

const unsigned int* String::end() const
{
    return codePoints.data() + codePoints.size();
}

bool operator==(const String& left, const String& right)
{
    return left.codePoints == right.codePoints;
}

bool operator!=(const String& left, const String& right)
{
    return !(left == right);
}

bool operator<(const String& left, const String& right)
{
    return left.codePoints < right.codePoints;
}

bool operator>(const String& left, const String& right)
{
    return right < left;
}

bool operator<=(const String& left, const String& right)
{
    return !(right < left);
}

bool operator>=(const String& left, const String& right)
{
    return !(left < right);
}

String operator+(const String& left, const String& right)
{
    String result = left;
    result += right;
    return result;
}

} // namespace hx
