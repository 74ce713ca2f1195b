/*
 * Resamples audio with a windowed sinc filter. The single instance samples one side of the
 * symmetric kernel into a table when first used, and process weights nearby source frames by
 * interpolating in it. Because process only reads the table, concurrent calls do not disturb each
 * other. Callers use scaleFor and reachFor to find out how many frames to supply around each
 * position.
 */
#include "audio/Resampler.hpp"

#include <algorithm>
#include <cmath>

namespace hx::priv
{
namespace
{

constexpr double pi = 3.14159265358979323846;

// The zeroth-order modified Bessel function, by its power series.
double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double quarter = x * x / 4.0;
    for (int k = 1; k < 64 && term > sum * 1e-17; ++k)
    {
        // Each term is the previous one times (x * x / 4) / k². For x = 2 the sum runs 1 + 1 +
        // 0.25 and so on, towards about 2.28.
        term *= quarter / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

} // namespace

const Resampler& Resampler::get()
{
    static const Resampler instance;
    return instance;
}

// The last kernel value falls on HalfWidth, where it is 0. One further zero entry keeps index + 1
// inside the table during interpolation.
Resampler::Resampler() : table(static_cast<std::size_t>(HalfWidth) * Phases + 2, 0.f)
{
    for (int i = 0; i <= HalfWidth * Phases; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<float>(kernel(static_cast<double>(i) / Phases, 1.0));
}

double Resampler::kernel(double t, double scale)
{
    const double x = std::fabs(t) / scale;
    if (x >= HalfWidth)
        return 0.0;
    const double arg = pi * Cutoff * x;
    // sin(arg) / arg tends to 1 at 0, where the division itself would give NaN.
    const double sinc = x == 0.0 ? 1.0 : std::sin(arg) / arg;
    const double w = x / HalfWidth;
    const double window = besselI0(Beta * std::sqrt(1.0 - w * w)) / besselI0(Beta);
    return Cutoff * sinc * window / scale;
}

double Resampler::scaleFor(std::uint64_t step)
{
    // Steps below one frame keep the kernel's normal width. Larger steps widen it, which lowers
    // the cutoff against aliasing, up to MaxScale.
    return std::min(MaxScale, std::max(1.0, static_cast<double>(step) / static_cast<double>(One)));
}

int Resampler::reachFor(double scale)
{
    return static_cast<int>(std::ceil(HalfWidth * scale));
}

// in starts at source frame first and must reach from centre - reach + 1 of the first output to
// centre + reach of the last.
void Resampler::process(const float* in, std::int64_t first, unsigned int channels, std::uint64_t position,
                        std::uint64_t step, float* out, std::size_t count) const
{
    const double scale = scaleFor(step);
    const int reach = reachFor(scale);
    // Table index per source frame of distance, at this scale.
    const float tableStep = static_cast<float>(Phases / scale);
    // A wider kernel sums over more frames, so the result is scaled down to keep the level.
    const float gain = static_cast<float>(1.0 / scale);
    const float limit = static_cast<float>(HalfWidth * Phases);
    const float* kernelTable = table.data();
    for (std::size_t i = 0; i < count; ++i, position += step)
    {
        const std::int64_t centre = static_cast<std::int64_t>(position >> 32);
        const float fraction = static_cast<float>(position & 0xFFFFFFFFu) * (1.f / 4294967296.f);
        const float* frame = in + (centre - reach + 1 - first) * channels;
        float left = 0.f;
        float right = 0.f;
        for (int k = -reach + 1; k <= reach; ++k, frame += channels)
        {
            // The distance from the output position to this frame, in table steps. With k = 1 and
            // a fraction of 0.25, it is 0.75 frames.
            const float u = std::fabs(static_cast<float>(k) - fraction) * tableStep;
            // reach is rounded up, so the outermost frames can lie beyond the table and must be
            // skipped.
            if (u >= limit)
                continue;
            const int index = static_cast<int>(u);
            const float a = u - static_cast<float>(index);
            const float w = kernelTable[index] + a * (kernelTable[index + 1] - kernelTable[index]);
            left += w * frame[0];
            if (channels > 1)
                right += w * frame[1];
        }
        out[i * channels] = left * gain;
        if (channels > 1)
            out[i * channels + 1] = right * gain;
    }
}

} // namespace hx::priv
