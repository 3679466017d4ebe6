/*
 * Builds a spoken call from a taunt number. WordsOf turns the number into a list of segments, and
 * RenderTaunt walks that list sample by sample, driving three resonators with a pulse and a fourth
 * with white noise. Resonator memory, pulse phase and noise seed carry over from one segment to
 * the next, so the joins stay smooth and samples must be made in order. The finished wave is
 * scaled by its own peak, which is why it is held whole as doubles before conversion.
 */
#include "tools/samples/Taunts.h"

#include "tools/samples/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Samples {

namespace {

constexpr double kTauntPi = 3.14159265358979323846;

// One stretch of a word: the three resonances it moves to, how loud its voice and its hiss are and
// where the hiss lies. Values glide from one segment to the next.
struct Segment {
    int32_t ms = 0;
    double f1 = 500, f2 = 1500, f3 = 2500;
    double voice = 0;
    double noise = 0;
    double hiss = 5000;  // the noise's centre, Hz
};

// The vowels and consonants the words are made of.
Segment V(int32_t ms, double f1, double f2, double f3, double voice = 1.0) { return {ms, f1, f2, f3, voice, 0, 5000}; }
Segment N(int32_t ms, double noise, double hiss, double voice = 0) { return {ms, 300, 1500, 2500, voice, noise, hiss}; }
// Keeps mid-range resonances so the glide into the next sound starts from a sensible place. Only
// its first half is silent, as the second already rises towards the next segment's levels.
Segment Quiet(int32_t ms) { return {ms, 500, 1500, 2500, 0, 0, 5000}; }

std::vector<Segment> Please() {
    return {Quiet(50), N(25, 0.5, 1500), V(60, 360, 1300, 2700, 0.6), V(190, 280, 2250, 2900), N(130, 0.35, 5500, 0.3)};
}

// An empty list means the number has no words, and RenderTaunt then returns no samples. A number
// added to Taunts() needs a case here too.
std::vector<Segment> WordsOf(int32_t number) {
    std::vector<Segment> w;
    auto add = [&](std::vector<Segment> more) { w.insert(w.end(), more.begin(), more.end()); };
    switch (number) {
    case 1: return {V(70, 280, 2250, 2900, 0.5), V(190, 530, 1840, 2480), V(40, 530, 1840, 2480, 0.3), N(160, 0.5, 6000)};
    // The closing segment with voice 0 makes the one before it fade out during its second half,
    // and leaves time for the resonators to ring down.
    case 2: return {V(90, 250, 1700, 2500, 0.35), V(210, 500, 900, 2400), V(140, 320, 800, 2300, 0.7), V(40, 320, 800, 2300, 0)};
    case 3: add({N(90, 0.3, 3000), V(210, 300, 870, 2240), Quiet(30), N(20, 0.6, 2500)}); add(Please()); return w;
    case 4: add({V(70, 300, 700, 2200, 0.6), V(190, 300, 870, 2240), Quiet(30), N(20, 0.6, 2500)}); add(Please()); return w;
    case 5: add({N(25, 0.5, 2000), V(200, 500, 900, 2400), V(70, 360, 1300, 2700, 0.7), Quiet(30), N(20, 0.6, 2500)}); add(Please()); return w;
    case 6: add({N(110, 0.5, 6000), Quiet(25), N(20, 0.6, 3500), V(200, 500, 900, 2400), V(70, 250, 1700, 2500, 0.4)}); add(Please()); return w;
    case 7: return {V(520, 730, 1090, 2440), V(120, 730, 1090, 2440, 0)};
    default: return {};
    }
}

// A two-pole resonance at f with bandwidth bw, normalised to unit gain at its peak.
struct Resonator {
    double y1 = 0, y2 = 0;
    // Coefficients are worked out anew for each sample because f glides. A positive bw keeps r
    // below 1, so the ringing dies away.
    double Step(double x, double f, double bw, double rate) {
        const double r = std::exp(-kTauntPi * bw / rate);
        const double c = -r * r, b = 2 * r * std::cos(2 * kTauntPi * f / rate), a = 1 - b - c;
        const double y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

} // namespace

std::vector<Taunt> Taunts() {
    return {{1, "Yes"}, {2, "No"}, {3, "Food please"}, {4, "Wood please"}, {5, "Gold please"}, {6, "Stone please"}, {7, "Ahh"}};
}

std::string TauntFileName(const Taunt& taunt) {
    char number[8];
    // The clamp keeps the text to two digits and a blank, which fits the buffer: 3 gives "03 ".
    std::snprintf(number, sizeof number, "%02d ", std::clamp(taunt.number, 0, 99));
    return number + taunt.name;
}

std::vector<int16_t> RenderTaunt(const Taunt& taunt) {
    const std::vector<Segment> words = WordsOf(taunt.number);
    std::vector<int16_t> out;
    if (words.empty()) return out;
    const double rate = kMusicRate;
    int32_t total_ms = 0;
    for (const Segment& s : words) total_ms += s.ms;
    const size_t total = size_t(double(total_ms) * rate / 1000.0);
    std::vector<double> wave(total);
    Resonator r1, r2, r3, hiss;
    uint32_t seed = 0x9E3779B9u * uint32_t(taunt.number);
    double phase = 0;
    size_t at = 0;
    for (size_t k = 0; k < words.size(); ++k) {
        const Segment& s = words[k];
        // The last segment is its own successor, so it holds its values to the end.
        const Segment& next = k + 1 < words.size() ? words[k + 1] : s;
        const size_t n = size_t(double(s.ms) * rate / 1000.0);
        for (size_t i = 0; i < n && at < total; ++i, ++at) {
            // The first half of a segment holds its values, the second glides to the next one's.
            const double t = double(i) / double(std::max<size_t>(1, n));
            // At t = 0.75, g is 0.5, halfway between the two segments' values.
            const double g = t < 0.5 ? 0 : (t - 0.5) * 2;
            auto mix = [g](double a, double b) { return a + (b - a) * g; };
            const double whole = double(at) / double(total);
            // A pitch that falls through the call, with a slow waver.
            const double f0 = 165 - 55 * whole + 3 * std::sin(2 * kTauntPi * 5.5 * double(at) / rate);
            // Adding up phase, instead of computing it from the time, keeps the pulse continuous
            // while the pitch changes.
            phase += f0 / rate;
            if (phase >= 1) phase -= 1;
            const double pulse = phase < 0.4 ? std::sin(kTauntPi * phase / 0.4) : 0;  // an open and a closed part
            seed = seed * 1664525u + 1013904223u;
            const double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
            // The pulse averages 0.4 * 2 / pi, about 0.255, over a period, so taking off 0.25
            // removes nearly all of its constant offset.
            const double voice = mix(s.voice, next.voice) * (pulse - 0.25);
            const double vowel = r1.Step(voice, mix(s.f1, next.f1), 90, rate) +
                                 0.6 * r2.Step(voice, mix(s.f2, next.f2), 120, rate) +
                                 0.3 * r3.Step(voice, mix(s.f3, next.f3), 170, rate);
            const double noise = mix(s.noise, next.noise) * hiss.Step(white, mix(s.hiss, next.hiss), 2500, rate);
            wave[at] = vowel + 2.5 * noise;
        }
    }
    // The tiny floor avoids dividing by zero if the wave is silent.
    double peak = 1e-9;
    for (const double v : wave) peak = std::max(peak, std::abs(v));
    out.reserve(total);
    const size_t fade = size_t(rate * 0.01);
    for (size_t i = 0; i < total; ++i) {
        // Ramps over 10 ms from zero at the first sample and back to zero at the last, so the call
        // starts and stops without a click.
        const double edge = std::min({1.0, double(i) / double(fade), double(total - 1 - i) / double(fade)});
        out.push_back(int16_t(std::lround(wave[i] / peak * 0.8 * 32767 * edge)));
    }
    return out;
}

} // namespace Samples
