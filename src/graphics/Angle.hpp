#pragma once

#include <cmath>

namespace hx
{
namespace priv
{

// Multiplying before dividing keeps every angle conversion of the module
// rounding the same way.
inline float degreesToRadians(float degrees)
{
    return 3.1415927f * degrees / 180.f;
}

// Wraps into [0, 360], with exactly the result of a remainder taken in double
// and narrowed to float: a tiny negative remainder rounds up to exactly 360
// when 360 is added back in float.
//
// The remainder is computed without fmod (an x87 loop with this runtime).
// Below 2^44 turns it is exact: 360 k is exact in double, and the angle and
// 360 k are both multiples of the angle's last bit (or integers), so their
// difference is too. The truncated quotient is exact as well: an angle that is
// not a multiple of 360 lies at least 2^-50 of itself away from one, far more
// than the division's rounding.
inline float wrapDegrees(float degrees)
{
    if (degrees >= 0.f && degrees < 360.f)
        return degrees;

    const double value = degrees;
    double remainder = 0.0;
    const double turns = value / 360.0;
    if (std::fabs(turns) < 17592186044416.0) // 2^44
    {
        remainder = value - 360.0 * static_cast<double>(static_cast<long long>(turns));
        // fmod keeps the sign of a zero remainder.
        if (remainder == 0.0)
            remainder = std::copysign(0.0, value);
    }
    else
    {
        remainder = std::fmod(value, 360.0);
    }

    float wrapped = static_cast<float>(remainder);
    if (wrapped < 0.f)
        wrapped += 360.f;
    return wrapped;
}

// Sine and cosine of one single-precision angle in radians, together. The
// runtime's sinf and cosf go through long double and cost about four times
// as much each; this reduces by pi/2 and evaluates both series in double, so
// the results round to the correctly rounded floats but for the rarest
// midpoints (within 1 ulp always). Angles whose reduction would need more than
// double's bits (|x| >= 2^28 pi/2), infinities and NaNs go to the runtime.
inline void sinCos(float angle, float& sine, float& cosine)
{
    const double magnitude = std::fabs(static_cast<double>(angle));
    if (!(magnitude < 421657428.2663131)) // 2^28 * pi/2
    {
        sine = std::sin(angle);
        cosine = std::cos(angle);
        return;
    }

    // pi/2 in two parts: the first is its leading 25 bits, so quadrant * part
    // is exact in double for quadrants below 2^28, and a float minus it loses
    // nothing; the second is the rest, rounded.
    const double halfPiHigh = 0x1.921fb5p+0;
    const double halfPiLow = 0x1.110b4611a6263p-26;
    const double twoOverPi = 0x1.45f306dc9c883p-1;
    // Truncation rounds here: the magnitude is not negative.
    const int quadrantNumber = static_cast<int>(magnitude * twoOverPi + 0.5);
    const double quadrantValue = quadrantNumber;
    const double r = (magnitude - quadrantValue * halfPiHigh) - quadrantValue * halfPiLow;
    const int quadrant = quadrantNumber & 3;

    // Taylor series on |r| <= pi/4 + a little: the first omitted terms,
    // r^17 / 17! and r^18 / 18!, stay below 2^-54 there.
    const double z = r * r;
    const double sinR =
        r + r * z *
                (-1.0 / 6 +
                 z * (1.0 / 120 +
                      z * (-1.0 / 5040 +
                           z * (1.0 / 362880 + z * (-1.0 / 39916800 + z * (1.0 / 6227020800.0 +
                                                                           z * (-1.0 / 1307674368000.0)))))));
    const double cosR =
        1.0 + z * (-0.5 + z * (1.0 / 24 +
                               z * (-1.0 / 720 +
                                    z * (1.0 / 40320 +
                                         z * (-1.0 / 3628800 +
                                              z * (1.0 / 479001600 + z * (-1.0 / 87178291200.0 +
                                                                          z * (1.0 / 20922789888000.0))))))));

    double s = 0.0;
    double c = 0.0;
    switch (quadrant)
    {
    case 0:
        s = sinR;
        c = cosR;
        break;
    case 1:
        s = cosR;
        c = -sinR;
        break;
    case 2:
        s = -sinR;
        c = -cosR;
        break;
    default:
        s = -cosR;
        c = sinR;
        break;
    }
    sine = static_cast<float>(std::signbit(angle) ? -s : s);
    cosine = static_cast<float>(c);
}

} // namespace priv
} // namespace hx
