/*
 * Synthesises wordless speech by moving a clock through phrases, words and syllables and adding
 * each syllable's consonant and vowel into a float buffer, which is scaled to 16 bits at the end.
 * One random generator supplies every choice and the noise, so adding, dropping or reordering a
 * draw changes the sound that follows. The pitch phase, the resonators' memory and the last vowel
 * carry over from syllable to syllable, which keeps the voice continuous.
 */
#include "tools/samples/Narration.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Samples {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRate = float(kNarrationRate);

// A xorshift generator: a zero state would stay zero, so the constant added to the seed below
// keeps seed 0 usable.
struct Rng {
    uint32_t s;
    uint32_t Next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return s;
    }
    float Unit() { return float(Next() >> 8) / float(1 << 24); }       // 0..1
    float Signed() { return Unit() * 2 - 1; }                           // -1..1
    int32_t Below(int32_t n) { return int32_t(Next() % uint32_t(n)); }
};

// A two-pole resonator at frequency f with bandwidth bw.
struct Resonator {
    float c1 = 0, c2 = 0, gain = 1, y1 = 0, y2 = 0;
    // The pole radius r stays below 1 for a positive bandwidth, so the ringing dies away. y1 and
    // y2 are left alone, so the filter can be retuned in mid-sound.
    void Set(float f, float bw) {
        const float r = std::exp(-3.14159265f * bw / kRate);
        c1 = 2 * r * std::cos(kTau * f / kRate);
        c2 = -r * r;
        gain = 1 - r;
    }
    float Step(float x) {
        const float y = gain * x + c1 * y1 + c2 * y2;
        y2 = y1, y1 = y;
        return y;
    }
};

// Vowel formants (Hz): a, e, i, o, u, the neutral vowel, ae.
constexpr std::array<std::array<float, 3>, 7> kVowels = {{
    {730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410},
    {300, 870, 2240}, {500, 1500, 2500}, {660, 1720, 2410},
}};

enum class Consonant { None, Hiss, Burst, Hum };

} // namespace

std::vector<int16_t> NarrationVoice(uint32_t seed, float seconds) {
    Rng rng{seed * 2654435761u + 0x9E3779B9u};
    rng.Next();
    const float base = 98 + float(rng.Below(30));  // the narrator's pitch
    std::vector<float> out(size_t(std::max(1.0f, seconds) * kRate) + 1, 0.0f);
    Resonator f1, f2, f3, hiss;
    std::array<float, 3> formant = kVowels[5];
    float phase = 0, t = 0.25f;
    // At 1.25 seconds or less no phrase starts, and the result is silence at least a second long.
    while (t < seconds - 1.0f) {
        // One phrase: a few words, the pitch falling from its start to its end.
        const int32_t words = 3 + rng.Below(5);
        const float rise = 1.12f + 0.1f * rng.Unit();
        for (int32_t w = 0; w < words && t < seconds - 0.6f; ++w) {
            const int32_t syllables = 1 + rng.Below(3);
            for (int32_t s = 0; s < syllables; ++s) {
                // Counts three slots a word, the most syllables it can have: with 3 words the last
                // slot is 8/9, so the pitch falls by about 0.27 of base.
                const float progress = float(w * 3 + s) / float(words * 3);
                const float pitch = base * (rise - 0.3f * progress) * (s == 0 ? 1.04f : 1.0f);
                const auto kind = Consonant(rng.Below(4));
                const float cdur = kind == Consonant::None ? 0 : 0.04f + 0.05f * rng.Unit();
                const float vdur = 0.09f + 0.11f * rng.Unit();
                const std::array<float, 3> target = kVowels[size_t(rng.Below(int32_t(kVowels.size())))];
                const float hiss_f = 2500 + 3500 * rng.Unit();
                hiss.Set(hiss_f, 1800);
                const size_t a = size_t(t * kRate), b = std::min(out.size(), size_t((t + cdur + vdur) * kRate));
                const size_t v = std::min(b, size_t((t + cdur) * kRate));
                for (size_t i = a; i < b; ++i) {
                    const float noise = rng.Signed();
                    if (i < v) {
                        const float u = float(i - a) / float(std::max<size_t>(1, v - a));
                        if (kind == Consonant::Hiss) out[i] += 0.9f * hiss.Step(noise) * std::sin(3.14159f * u);
                        else if (kind == Consonant::Burst) out[i] += (u < 0.35f ? 0.0f : 1.4f * noise * std::exp(-(u - 0.35f) * 9));
                        else if (kind == Consonant::Hum) {
                            phase += pitch / kRate;
                            out[i] += 0.25f * std::sin(kTau * phase) * std::sin(3.14159f * u);
                        }
                        continue;
                    }
                    const float u = float(i - v) / float(std::max<size_t>(1, b - v));
                    // The formants glide from the last vowel's over the first third.
                    const float glide = std::min(1.0f, u * 3);
                    // Retuning costs an exp and a cos per filter, so it happens every 64 samples,
                    // about 2.9 ms; the first vowel sample always qualifies.
                    if ((i - v) % 64 == 0) {
                        f1.Set(formant[0] + (target[0] - formant[0]) * glide, 80);
                        f2.Set(formant[1] + (target[1] - formant[1]) * glide, 110);
                        f3.Set(formant[2] + (target[2] - formant[2]) * glide, 160);
                    }
                    const float jitter = 1 + 0.012f * std::sin(kTau * 5.3f * float(i) / kRate) + 0.006f * noise;
                    phase += pitch * jitter * (1 - 0.06f * u) / kRate;
                    // Wrapped to 0..1 because the pulse test below compares it with a tenth of a
                    // period; a hum leaves it unwrapped.
                    phase -= std::floor(phase);
                    // A glottal pulse: a sharp closing edge once a period, with a little breath.
                    const float pulse = (phase < 0.1f ? 1 - phase * 10 : 0.0f) - 0.1f + 0.05f * noise;
                    // Fades in over the first twelfth and out over the last sixth, so the vowel
                    // starts and ends near zero without a click.
                    const float env = std::min(1.0f, u * 12) * std::min(1.0f, (1 - u) * 6);
                    out[i] += env * (6 * f1.Step(pulse) + 4 * f2.Step(pulse) + 2 * f3.Step(pulse));
                }
                formant = target;
                t += cdur + vdur;
            }
            t += 0.05f + 0.09f * rng.Unit();
        }
        t += 0.3f + 0.3f * rng.Unit();
    }
    // The tiny floor avoids dividing by zero on silence; otherwise the loudest sample lands at
    // about 0.85 * 30000 = 25500.
    float peak = 1e-6f;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    std::vector<int16_t> samples(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        samples[i] = int16_t(std::lround(std::clamp(out[i] / peak * 0.85f, -1.0f, 1.0f) * 30000));
    return samples;
}

} // namespace Samples
