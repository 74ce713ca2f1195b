/*
 * Implements Time as a signed count of microseconds, with conversions, comparisons and arithmetic.
 * Comparisons and integer operations work on the exact count, while those with a float factor or
 * divisor go through float seconds and are rounded.
 */
#include <halvex/system/Time.hpp>

namespace hx
{

const Time Time::Zero;

// A float has 24 significant bits, so above about 16.8 seconds it can no longer tell every
// microsecond apart.
float Time::asSeconds() const
{
    return static_cast<float>(microsecondCount) / 1000000.f;
}

// Truncates toward zero: 1999 microseconds give 1. An int holds about 24.8 days of milliseconds.
int Time::asMilliseconds() const
{
    return static_cast<int>(microsecondCount / 1000);
}

long long Time::asMicroseconds() const
{
    return microsecondCount;
}

// Fractions of a microsecond are dropped by the cast.
Time seconds(float amount)
{
    return Time(static_cast<long long>(amount * 1000000.f));
}

Time milliseconds(int amount)
{
    // Widened before multiplying, since an int product would overflow past about 35 minutes.
    return Time(static_cast<long long>(amount) * 1000);
}

Time microseconds(long long amount)
{
    return Time(amount);
}

bool operator==(Time left, Time right)
{
    return left.asMicroseconds() == right.asMicroseconds();
}

bool operator!=(Time left, Time right)
{
    return left.asMicroseconds() != right.asMicroseconds();
}

bool operator<(Time left, Time right)
{
    return left.asMicroseconds() < right.asMicroseconds();
}

bool operator>(Time left, Time right)
{
    return left.asMicroseconds() > right.asMicroseconds();
}

bool operator<=(Time left, Time right)
{
    return left.asMicroseconds() <= right.asMicroseconds();
}

bool operator>=(Time left, Time right)
{
    return left.asMicroseconds() >= right.asMicroseconds();
}

Time operator-(Time right)
{
    return microseconds(-right.asMicroseconds());
}

Time operator+(Time left, Time right)
{
    return microseconds(left.asMicroseconds() + right.asMicroseconds());
}

Time& operator+=(Time& left, Time right)
{
    return left = left + right;
}

Time operator-(Time left, Time right)
{
    return microseconds(left.asMicroseconds() - right.asMicroseconds());
}

Time& operator-=(Time& left, Time right)
{
    return left = left - right;
}

Time operator*(Time left, float right)
{
    return seconds(left.asSeconds() * right);
}

Time operator*(float left, Time right)
{
    return right * left;
}

Time& operator*=(Time& left, float right)
{
    return left = left * right;
}

Time operator*(Time left, long long right)
{
    return microseconds(left.asMicroseconds() * right);
}

Time operator*(long long left, Time right)
{
    return right * left;
}

Time& operator*=(Time& left, long long right)
{
    return left = left * right;
}

Time operator/(Time left, float right)
{
    return seconds(left.asSeconds() / right);
}

Time& operator/=(Time& left, float right)
{
    return left = left / right;
}

// Exact integer division, truncated: 10 microseconds / 3 gives 3. The divisor must not be zero.
Time operator/(Time left, long long right)
{
    return microseconds(left.asMicroseconds() / right);
}

Time& operator/=(Time& left, long long right)
{
    return left = left / right;
}

// The ratio is a plain number: 1.5 s / 0.5 s gives 3.
float operator/(Time left, Time right)
{
    return left.asSeconds() / right.asSeconds();
}

// The result takes the sign of left: -7 % 3 microseconds gives -1. right must not be zero.
Time operator%(Time left, Time right)
{
    return microseconds(left.asMicroseconds() % right.asMicroseconds());
}

Time& operator%=(Time& left, Time right)
{
    return left = left % right;
}

} // namespace hx
