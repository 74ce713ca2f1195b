// Times, each against a bare reference doing the same work, alternating the
// two in every repetition, timed with the performance counter:
//   transformPoint  over a few million points / a hand-written inline 3x3
//                   computation of the same results;
//   getTransform    after each change of rotation / the same matrix written by
//                   hand with the runtime's fmod, cosf and sinf (the results
//                   must agree bit for bit);
//   rotation step   the library's sine and cosine of an angle in degrees, alone
//                   / the same angle converted and handed to a bare sincosf.
// The last line is the worst of the three median ratios library / reference.

#include "BenchSupport.hpp"

#include "graphics/Angle.hpp"

#include <halvex/graphics/Transform.hpp>
#include <halvex/graphics/Transformable.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

const int pointCount = 3000000;
const int changeCount = 1000000;
const int angleCount = 1000000;
// The library goes first in even repetitions, so five of the nine start with it and four with the
// reference.
const int repetitions = 9;

// Keeps the optimiser from dropping the work whose result nobody reads.
volatile float sink;

struct Matrix3
{
    // Elements 0 to 2 give x and 3 to 5 give y; 2 and 5 hold the translation.
    float m[9]; // row by row
};

inline void referencePoints(const Matrix3& matrix, const hx::Vector2f* in, hx::Vector2f* out, int count)
{
    // Copied to locals because a float stored through out might, as far as the compiler can tell,
    // change matrix.m, which could force a reload for every point.
    const float a00 = matrix.m[0], a01 = matrix.m[1], a02 = matrix.m[2];
    const float a10 = matrix.m[3], a11 = matrix.m[4], a12 = matrix.m[5];
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i].x;
        const float y = in[i].y;
        out[i].x = a00 * x + a01 * y + a02;
        out[i].y = a10 * x + a11 * y + a12;
    }
}

void libraryPoints(const hx::Transform& transform, const hx::Vector2f* in, hx::Vector2f* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = transform.transformPoint(in[i]);
}

// What a caller would write by hand for an object's matrix: wrap the angle,
// take the sine and cosine, and build the nine elements.
inline Matrix3 referenceObjectMatrix(const hx::Vector2f& origin, const hx::Vector2f& position, float rotation,
                                     const hx::Vector2f& scale)
{
    // fmod keeps the sign of the angle, so a negative remainder needs one more turn: -450 gives
    // -90, then 270.
    float wrapped = static_cast<float>(std::fmod(static_cast<double>(rotation), 360.0));
    if (wrapped < 0.f)
        wrapped += 360.f;
    const float angle = -(3.1415927f * wrapped / 180.f);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float sxc = scale.x * c, syc = scale.y * c, sxs = scale.x * s, sys = scale.y * s;
    // With main's values and rotation 0, c is 1 and s is 0, so the translation is 320 - 32 = 288
    // and 240 - 12 = 228. The origin (16, 8) then lands on 2 * 16 + 288 = 320 and 1.5 * 8 + 228 =
    // 240, which is the position.
    return Matrix3{{sxc, sys, -origin.x * sxc - origin.y * sys + position.x, -sxs, syc,
                    origin.x * sxs - origin.y * syc + position.y, 0.f, 0.f, 1.f}};
}

} // namespace

int main()
{
    const bench::StealTime steal;
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 65536.f - 128.f;
    };

    std::vector<hx::Vector2f> in(pointCount);
    for (hx::Vector2f& p : in)
        p = hx::Vector2f(next(), next());
    std::vector<hx::Vector2f> outLibrary(pointCount);
    std::vector<hx::Vector2f> outReference(pointCount);
    std::vector<float> angles(changeCount);
    for (float& a : angles)
        a = next() * 7.f;

    const hx::Transform transform = hx::Transform().translate(12.f, -3.f).rotate(33.f).scale(1.5f, 0.75f);
    const float* m = transform.getMatrix();
    const Matrix3 matrix{{m[0], m[4], m[12], m[1], m[5], m[13], m[3], m[7], m[15]}};

    const hx::Vector2f origin(16.f, 8.f), position(320.f, 240.f), scale(2.f, 1.5f);
    hx::Transformable object;
    object.setOrigin(origin);
    object.setPosition(position);
    object.setScale(scale);

    std::vector<double> pointRatios;
    std::vector<double> objectRatios;
    std::vector<double> stepRatios;
    for (int rep = 0; rep < repetitions; ++rep)
    {
        double library = 0;
        double reference = 0;
        // Alternate which side goes first so cache warm-up favours neither.
        for (int side = 0; side < 2; ++side)
        {
            const bool libraryTurn = (side == rep % 2);
            const double start = bench::nowSeconds();
            if (libraryTurn)
                libraryPoints(transform, in.data(), outLibrary.data(), pointCount);
            else
                referencePoints(matrix, in.data(), outReference.data(), pointCount);
            const double elapsed = bench::nowSeconds() - start;
            (libraryTurn ? library : reference) = elapsed;
        }
        for (int i = 0; i < pointCount; i += 4099)
        {
            if (outLibrary[i].x != outReference[i].x || outLibrary[i].y != outReference[i].y)
            {
                std::printf("transformPoint result differs at point %d\n", i);
                return 1;
            }
        }
        sink = outLibrary[rep].x + outReference[rep].y;
        pointRatios.push_back(library / reference);

        float librarySum = 0.f;
        float referenceSum = 0.f;
        for (int side = 0; side < 2; ++side)
        {
            const bool libraryTurn = (side == rep % 2);
            const double start = bench::nowSeconds();
            if (libraryTurn)
            {
                for (int i = 0; i < changeCount; ++i)
                {
                    object.setRotation(angles[i]);
                    const float* t = object.getTransform().getMatrix();
                    librarySum += t[0] + t[12];
                }
            }
            else
            {
                for (int i = 0; i < changeCount; ++i)
                {
                    const Matrix3 t = referenceObjectMatrix(origin, position, angles[i], scale);
                    referenceSum += t.m[0] + t.m[2];
                }
            }
            const double elapsed = bench::nowSeconds() - start;
            (libraryTurn ? library : reference) = elapsed;
        }
        if (librarySum != referenceSum)
        {
            std::printf("getTransform results differ: %g against %g\n", librarySum, referenceSum);
            return 1;
        }
        sink = librarySum;
        objectRatios.push_back(library / reference);

        float librarySines = 0.f;
        float referenceSines = 0.f;
        for (int side = 0; side < 2; ++side)
        {
            const bool libraryTurn = (side == rep % 2);
            const double start = bench::nowSeconds();
            if (libraryTurn)
            {
                for (int i = 0; i < angleCount; ++i)
                {
                    float s = 0.f, c = 0.f;
                    hx::priv::sinCos(hx::priv::degreesToRadians(angles[i]), s, c);
                    librarySines += s + c;
                }
            }
            else
            {
                for (int i = 0; i < angleCount; ++i)
                {
                    float s = 0.f, c = 0.f;
                    sincosf(3.1415927f * angles[i] / 180.f, &s, &c);
                    referenceSines += s + c;
                }
            }
            const double elapsed = bench::nowSeconds() - start;
            (libraryTurn ? library : reference) = elapsed;
        }
        sink = librarySines + referenceSines;
        stepRatios.push_back(library / reference);
        if (rep == 0)
            std::printf("rotation step: library %.1f ns, bare sincosf %.1f ns per angle\n",
                        library * 1e9 / angleCount, reference * 1e9 / angleCount);
    }

    const double pointRatio = bench::median(pointRatios);
    const double objectRatio = bench::median(objectRatios);
    const double stepRatio = bench::median(stepRatios);
    std::printf("transformPoint, %d points: median ratio %.3f (%s)\n", pointCount, pointRatio,
                bench::spread(pointRatios).c_str());
    std::printf("getTransform after a change, %d changes: median ratio %.3f (%s)\n", changeCount, objectRatio,
                bench::spread(objectRatios).c_str());
    std::printf("rotation step / bare sincosf, %d angles: median ratio %.3f (%s)\n", angleCount, stepRatio,
                bench::spread(stepRatios).c_str());
    steal.print();
    std::printf("median ratio library/reference (worst of the three): %.3f\n",
                std::max(std::max(pointRatio, objectRatio), stepRatio));
    return 0;
}
