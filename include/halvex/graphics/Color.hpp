#pragma once

#include <cstdint>

namespace hx
{

// An RGBA colour of four bytes; arithmetic saturates instead of wrapping.
class Color
{
public:
    // Opaque black, not transparent.
    constexpr Color() : r(0), g(0), b(0), a(255) {}
    constexpr Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    // 0xRRGGBBAA.
    constexpr explicit Color(std::uint32_t color)
        : r(static_cast<std::uint8_t>((color >> 24) & 0xFF)),
          g(static_cast<std::uint8_t>((color >> 16) & 0xFF)),
          b(static_cast<std::uint8_t>((color >> 8) & 0xFF)), a(static_cast<std::uint8_t>(color & 0xFF))
    {
    }

    constexpr std::uint32_t toInteger() const
    {
        return (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) |
               (static_cast<std::uint32_t>(b) << 8) | static_cast<std::uint32_t>(a);
    }

    static const Color Black;
    static const Color White;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Magenta;
    static const Color Cyan;
    static const Color Transparent;

    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
};

bool operator==(const Color& left, const Color& right);
bool operator!=(const Color& left, const Color& right);

// Component-wise: the sum clamps at 255, the difference at 0, and the product
// modulates, (x * y) / 255 rounded down, so 255 is neutral.
Color operator+(const Color& left, const Color& right);
Color operator-(const Color& left, const Color& right);
Color operator*(const Color& left, const Color& right);
Color& operator+=(Color& left, const Color& right);
Color& operator-=(Color& left, const Color& right);
Color& operator*=(Color& left, const Color& right);

} // namespace hx
