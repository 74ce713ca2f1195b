// The resampler's pass band and its rejection of aliases and images, measured
// on tones: what a listener hears of it, in numbers.
#include "audio/Resampler.hpp"
#include "audio/Mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr double pi = 3.14159265358979323846;

// The amplitude of frequency f (cycles per output frame) in out, through a
// Hann window, which keeps a strong tone elsewhere from leaking in.
double amplitudeAt(const std::vector<float>& out, double f)
{
    double re = 0, im = 0, weight = 0;
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2 * pi * i / (n - 1));
        re += w * out[i] * std::cos(2 * pi * f * i);
        im += w * out[i] * std::sin(2 * pi * f * i);
        weight += w;
    }
    return 2 * std::sqrt(re * re + im * im) / weight;
}

// A mono tone of f Hz at sourceRate, resampled for 48 kHz at the pitch;
// returns 48 000 output frames from well inside the tone.
std::vector<float> resampleTone(double f, unsigned int sourceRate, float pitch)
{
    const std::uint64_t step = hx::priv::stepFor(pitch, sourceRate, 48000);
    const std::size_t outputs = 48000;
    const std::int64_t first = 0;
    const std::size_t frames = static_cast<std::size_t>((outputs + 2000) * (step / 4294967296.0)) + 4000;
    std::vector<float> in(frames);
    for (std::size_t i = 0; i < frames; ++i)
        in[i] = static_cast<float>(0.5 * std::sin(2 * pi * f * i / sourceRate));
    std::vector<float> out(outputs);
    // Start far enough in that the kernel never reaches before the tone.
    const std::uint64_t start = std::uint64_t(1000) << 32;
    hx::priv::Resampler::get().process(in.data(), first, 1, start, step, out.data(), outputs);
    return out;
}

// Pitch 1 from 44.1 kHz, and the widened kernel of pitch 1.5: the gain of
// tones in the pass band, and what is left of tones the output cannot hold.
TEST(Resampler, PassBandIsFlatAndAliasesAreRejected)
{
    struct Tone
    {
        const char* what;
        float pitch;
        double source;   // Hz at 44.1 kHz
        double measured; // Hz at 48 kHz where the energy is looked for
        // Within 0.1 dB of the input, rejected by 60 dB, or (the transition
        // band) anything in between but never louder than the input.
        enum
        {
            Passes,
            Rejected,
            Transition
        } kind;
    };
    const Tone tones[] = {
        {"pass band", 1.f, 1000, 1000, Tone::Passes},
        {"pass band", 1.f, 10000, 10000, Tone::Passes},
        {"pass band", 1.f, 16000, 16000, Tone::Passes},
        {"transition", 1.f, 17000, 17000, Tone::Transition},
        {"transition", 1.f, 18000, 18000, Tone::Transition},
        {"transition", 1.f, 19000, 19000, Tone::Transition},
        {"transition", 1.f, 20000, 20000, Tone::Transition},
        // Images: a 44.1 kHz tone at f has an image at 44.1 - f kHz, which
        // lands in the 48 kHz output at 48 - (44.1 - f) when above 24 kHz.
        {"image of 16 kHz", 1.f, 16000, 48000 - (44100 - 16000), Tone::Rejected},
        {"image of 20 kHz", 1.f, 20000, 48000 - (44100 - 20000), Tone::Rejected},
        // Pitched up 1.5 times: 10 kHz plays at 15 kHz; 18 kHz would play at
        // 27 kHz, which folds to 21 kHz unless the kernel removes it.
        {"pitched pass band", 1.5f, 10000, 15000, Tone::Passes},
        {"alias of 18 kHz at pitch 1.5", 1.5f, 18000, 48000 - 27000, Tone::Rejected},
        {"alias of 21 kHz at pitch 1.5", 1.5f, 21000, 48000 - 31500, Tone::Rejected},
    };
    for (const Tone& tone : tones)
    {
        const std::vector<float> out = resampleTone(tone.source, 44100, tone.pitch);
        const double db = 20 * std::log10(amplitudeAt(out, tone.measured / 48000) / 0.5);
        std::printf("%-30s %6.0f Hz -> %6.0f Hz: %8.2f dB\n", tone.what, tone.source, tone.measured, db);
        if (tone.kind == Tone::Passes)
            EXPECT_NEAR(db, 0.0, 0.1) << tone.what;
        else if (tone.kind == Tone::Rejected)
            EXPECT_LT(db, -60.0) << tone.what;
        else
            EXPECT_LT(db, 0.1) << tone.what;
    }
}

} // namespace
