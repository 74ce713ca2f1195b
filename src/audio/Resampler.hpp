#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hx::priv
{

// Band-limited interpolation with a Kaiser-windowed sinc. Positions are 32.32
// fixed point in source frames, so that the mixer and a reference computed
// elsewhere step through exactly the same points. When the step exceeds one
// frame, the kernel widens by the step so that its cutoff follows the output's
// Nyquist frequency (no aliasing when pitching up).
class Resampler
{
public:
    // Zero crossings on each side of the kernel at unit scale.
    static constexpr int HalfWidth = 16;
    // Table entries per source frame; values between them are interpolated.
    static constexpr int Phases = 512;
    // Cutoff as a fraction of the source Nyquist frequency, at unit scale.
    static constexpr double Cutoff = 0.86;
    static constexpr double Beta = 7.0;
    // Beyond this step the kernel stops widening (aliasing grows instead).
    static constexpr double MaxScale = 4.0;
    static constexpr std::uint64_t One = std::uint64_t(1) << 32;

    static const Resampler& get();

    // The continuous kernel at t source frames for a kernel scale (>= 1), in
    // double precision, from its definition rather than the table.
    static double kernel(double t, double scale);

    static double scaleFor(std::uint64_t step);
    // Frames the kernel reaches on each side of a position.
    static int reachFor(double scale);

    // Writes count frames into out (channels interleaved), read from 'in',
    // whose first frame is source frame 'first', at positions
    // position + i * step. 'in' must hold every frame the kernel reaches.
    void process(const float* in, std::int64_t first, unsigned int channels, std::uint64_t position,
                 std::uint64_t step, float* out, std::size_t count) const;

private:
    Resampler();

    // The unit-scale kernel at |t| * Phases, for |t| in [0, HalfWidth], plus
    // one zero so that interpolation never reads past the end.
    std::vector<float> table;
};

} // namespace hx::priv
