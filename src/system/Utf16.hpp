#pragma once

#include <cstddef>

// The one UTF-16 surrogate codec of the library: the string conversions and the
// window's character messages use it. What a conversion does with a lone
// surrogate is its own rule (see String.hpp); these only encode and decode.
namespace hx::priv::utf16
{

constexpr bool isHighSurrogate(unsigned int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool isLowSurrogate(unsigned int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

constexpr bool isSurrogate(unsigned int value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

// The code point of a high surrogate followed by a low one.
constexpr unsigned int decodePair(unsigned int high, unsigned int low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Units that codePoint takes: 1 or 2, or 0 for a surrogate or a value above
// U+10FFFF, which UTF-16 cannot encode.
constexpr std::size_t length(unsigned int codePoint)
{
    if (codePoint < 0x10000)
        return isSurrogate(codePoint) ? 0 : 1;
    return codePoint <= 0x10FFFF ? 2 : 0;
}

// Writes the units of codePoint at out (nothing when length is 0) and returns
// the position after them.
template <typename Unit>
Unit* encode(unsigned int codePoint, Unit* out)
{
    switch (length(codePoint))
    {
    case 1:
        *out++ = static_cast<Unit>(codePoint);
        break;
    case 2:
        *out++ = static_cast<Unit>(((codePoint - 0x10000) >> 10) + 0xD800);
        *out++ = static_cast<Unit>(((codePoint - 0x10000) & 0x3FF) + 0xDC00);
        break;
    default:
        break;
    }
    return out;
}

} // namespace hx::priv::utf16
