/*
 * Represents a span of time as a single integer microsecond count, with comparison and arithmetic
 * on top. Values enter through seconds, milliseconds and microseconds, which are friends so that
 * they can reach the private constructor, and leave through the three as functions. Compound
 * operators change their left operand, while the others take and return spans by value.
 */
#pragma once

namespace hx
{

// A signed span of time in whole microseconds.
class Time
{
public:
    constexpr Time() : microsecondCount(0) {}

    float asSeconds() const;
    int asMilliseconds() const;
    long long asMicroseconds() const;

    static const Time Zero;

private:
    friend Time seconds(float amount);
    friend Time milliseconds(int amount);
    friend Time microseconds(long long amount);

    // Private and explicit, so a bare number never turns into a Time without a unit being named.
    constexpr explicit Time(long long microseconds) : microsecondCount(microseconds) {}

    long long microsecondCount;
};

Time seconds(float amount);
Time milliseconds(int amount);
Time microseconds(long long amount);

bool operator==(Time left, Time right);
bool operator!=(Time left, Time right);
bool operator<(Time left, Time right);
bool operator>(Time left, Time right);
bool operator<=(Time left, Time right);
bool operator>=(Time left, Time right);

Time operator-(Time right);
Time operator+(Time left, Time right);
Time& operator+=(Time& left, Time right);
Time operator-(Time left, Time right);
Time& operator-=(Time& left, Time right);

// The float forms go through single-precision seconds and lose microseconds on
// long spans; the integer forms are exact.
Time operator*(Time left, float right);
Time operator*(float left, Time right);
Time& operator*=(Time& left, float right);
// A plain int converts equally well to float and long long, so a call must pick the overload: span
// * 2LL or span * 2.f.
Time operator*(Time left, long long right);
Time operator*(long long left, Time right);
Time& operator*=(Time& left, long long right);
Time operator/(Time left, float right);
Time& operator/=(Time& left, float right);
Time operator/(Time left, long long right);
Time& operator/=(Time& left, long long right);
float operator/(Time left, Time right);
Time operator%(Time left, Time right);
Time& operator%=(Time& left, Time right);

} // namespace hx
