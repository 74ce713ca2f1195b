/*
 * Colour arithmetic works channel by channel, alpha included, and saturates at the ends of the
 * range instead of wrapping. The binary operators pass each pair of channels to one of three
 * helpers, and the compound operators assign the result of the binary ones, so the two forms
 * agree.
 */
#include <halvex/graphics/Color.hpp>

#include <algorithm>

namespace hx
{

// Constant-initialised, so static initialisers of other files can use them.
const Color Color::Black(0, 0, 0);
const Color Color::White(255, 255, 255);
const Color Color::Red(255, 0, 0);
const Color Color::Green(0, 255, 0);
const Color Color::Blue(0, 0, 255);
const Color Color::Yellow(255, 255, 0);
const Color Color::Magenta(255, 0, 255);
const Color Color::Cyan(0, 255, 255);
const Color Color::Transparent(0, 0, 0, 0);

namespace
{

// The operands are int, so the sum can pass 255 before it is clamped: 200 + 100 gives 255, where
// eight-bit wrapping would give 44.
std::uint8_t add(int x, int y)
{
    return static_cast<std::uint8_t>(std::min(x + y, 255));
}

std::uint8_t subtract(int x, int y)
{
    return static_cast<std::uint8_t>(std::max(x - y, 0));
}

// Treats 255 as one, so white leaves a colour unchanged. The division truncates: 128 * 128 / 255
// gives 64.
std::uint8_t modulate(int x, int y)
{
    return static_cast<std::uint8_t>(x * y / 255);
}

} // namespace

bool operator==(const Color& left, const Color& right)
{
    return (left.r == right.r) && (left.g == right.g) && (left.b == right.b) && (left.a == right.a);
}

bool operator!=(const Color& left, const Color& right)
{
    return !(left == right);
}

Color operator+(const Color& left, const Color& right)
{
    return Color(add(left.r, right.r), add(left.g, right.g), add(left.b, right.b), add(left.a, right.a));
}

Color operator-(const Color& left, const Color& right)
{
    return Color(subtract(left.r, right.r), subtract(left.g, right.g), subtract(left.b, right.b),
                 subtract(left.a, right.a));
}

Color operator*(const Color& left, const Color& right)
{
    return Color(modulate(left.r, right.r), modulate(left.g, right.g), modulate(left.b, right.b),
                 modulate(left.a, right.a));
}

Color& operator+=(Color& left, const Color& right)
{
    return left = left + right;
}

Color& operator-=(Color& left, const Color& right)
{
    return left = left - right;
}

Color& operator*=(Color& left, const Color& right)
{
    return left = left * right;
}

} // namespace hx
