/*
 * Synthesises short sound effects as 16-bit samples. SampleSound picks a recipe by role, makes a
 * Mix of fixed length and layers timbres into its float buffer; Out then levels the sum and
 * converts it. Notices go to NoticeSound, which plays a small tune from kMotifs or one derived
 * from the id. Randomness comes from the generator inside Mix, seeded with the sound's id, so the
 * same id and role repeat the same noise, and changing one noisy layer also changes the noise of
 * those after it.
 */
#include "tools/samples/Sounds.h"

#include <algorithm>
#include <cmath>

namespace Samples {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRate = float(kSoundRate);

// A mixing buffer and the timbres written into it.
struct Mix {
    // The length is set at construction. Timbres add to what is already there, so layers may
    // overlap.
    std::vector<float> s;
    uint32_t noise;
    // The multiplication spreads neighbouring ids over the 32-bit range, so their noise starts
    // from distant states; unsigned overflow simply wraps.
    explicit Mix(float seconds, uint32_t seed) : s(size_t(seconds * kRate)), noise(seed * 2654435761u + 12345u) {}
    float Rnd() {
        noise = noise * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in a generator of this kind, and maps the
        // other 24 to -1 up to just below 1: 0 gives -1, 1 << 23 gives 0.
        return float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
    }
    // Both ends of a layer pass through this clamp, so one that runs past the buffer is cut there
    // instead of writing outside it.
    size_t At(float t) const { return std::min(s.size(), size_t(std::max(0.0f, t) * kRate)); }

    // Partials ratios[i] x freq with amplitudes amps[i], each decaying at decay / second; attack in seconds.
    void Partials(float start, float dur, float freq, float amp, const float* ratios, const float* amps, int32_t n,
                  float decay, float attack = 0.004f) {
        const size_t a = At(start), b = At(start + dur);
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            // A rise over attack, an exponential decay, and a straight fall over the last 10 ms so
            // that the stop at dur doesn't click.
            const float env = std::min(1.0f, t / attack) * std::exp(-decay * t) * std::min(1.0f, (dur - t) / 0.01f);
            float v = 0;
            for (int32_t k = 0; k < n; ++k) v += amps[k] * std::sin(kTau * freq * ratios[k] * t);
            s[i] += amp * env * v;
        }
    }
    void Bell(float start, float dur, float freq, float amp) {
        // The uneven ratios are near those of a struck metal bar, which gives the ring its
        // metallic colour. At decay 3 about 5% is left after a second.
        const float r[4] = {1, 2.76f, 5.40f, 8.93f}, g[4] = {1, 0.5f, 0.25f, 0.12f};
        Partials(start, dur, freq, amp, r, g, 4, 3.0f);
    }
    void Clang(float start, float dur, float freq, float amp) {
        const float r[5] = {1, 1.48f, 2.13f, 2.93f, 4.1f}, g[5] = {1, 0.8f, 0.6f, 0.4f, 0.3f};
        // Decay 14 leaves about a quarter after 0.1 s; the noise burst below supplies the strike
        // itself.
        Partials(start, dur, freq, amp, r, g, 5, 14.0f, 0.001f);
        Noise(start, 0.03f, amp * 0.8f, 0.6f, 60);
    }
    void Horn(float start, float dur, float freq, float amp, float vibrato = 0) {
        const size_t a = At(start), b = At(start + dur);
        float phase = 0;
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            // The phase, in cycles, is summed sample by sample because vibrato changes the
            // frequency; frequency times t would bend the pitch further as t grows.
            phase += freq * (1 + vibrato * std::sin(kTau * 5.5f * t)) / kRate;
            const float env = std::min(1.0f, t / 0.04f) * std::min(1.0f, (dur - t) / 0.06f);
            float v = 0;
            for (int32_t k = 1; k <= 6; ++k) v += std::sin(kTau * phase * float(k)) / float(k * k) * (k == 2 ? 1.6f : 1.0f);
            s[i] += amp * env * v;
        }
    }
    // A plucked string: a burst of noise circulating in a damped delay line.
    void Pluck(float start, float dur, float freq, float amp, float damping = 0.996f) {
        const size_t a = At(start), b = At(start + dur);
        // The line's length sets the pitch, in whole samples; at least 2, so that a cell and its
        // neighbour differ.
        const auto period = size_t(std::max(2.0f, kRate / freq));
        std::vector<float> line(period);
        for (float& v : line) v = Rnd();
        for (size_t i = a, k = 0; i < b; ++i, ++k) {
            const size_t j = k % period, next = (k + 1) % period;
            const float v = line[j];
            // Averaging neighbours wears down the high partials first, as on a real string.
            // Damping below 1 takes a little more each round, so 0.985 dies sooner than 0.996.
            line[j] = damping * 0.5f * (line[j] + line[next]);
            s[i] += amp * v * std::min(1.0f, float(b - i) / 200.0f);
        }
    }
    // Noise low-passed by smooth (0..1, lower is darker), decaying at decay / second.
    void Noise(float start, float dur, float amp, float smooth, float decay) {
        const size_t a = At(start), b = At(start + dur);
        float low = 0;
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            // Moves low a fraction smooth of the way to each new random value. This also makes
            // dark noise quieter: at 0.04 the level is about a seventh of the raw noise, so such
            // layers need a larger amp.
            low += (Rnd() - low) * smooth;
            s[i] += amp * low * std::exp(-decay * t) * std::min(1.0f, (dur - t) / 0.01f);
        }
    }
    // A knock: a falling sine thump with a click of noise; bright for stone, dull for wood.
    void Knock(float start, float freq, float amp, bool bright) {
        const size_t a = At(start), b = At(start + 0.12f);
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            // The pitch starts at 1.8 times freq and settles to freq. There is no closing ramp: by
            // 0.12 s the dull decay is down to 1.5%, the bright one to about 0.1%.
            const float f = freq * (1 + 0.8f * std::exp(-t * 60));
            s[i] += amp * std::sin(kTau * f * t) * std::exp(-t * (bright ? 55.0f : 35.0f));
        }
        Noise(start, bright ? 0.05f : 0.03f, amp * (bright ? 0.9f : 0.6f), bright ? 0.9f : 0.3f, bright ? 70.0f : 90.0f);
    }
    // A voice: a buzz glided from f0 to f1 through two formants, an envelope per syllable.
    void Voice(float start, float dur, float f0, float f1, float amp, float formant1, float formant2) {
        const size_t a = At(start), b = At(start + dur);
        float phase = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
        // Coefficients of a two-pole resonator with its peak at f and a width of bw, both in Hz. A
        // positive bw keeps r below 1, without which the feedback would not die away.
        const auto coef = [](float f, float bw, float& c1, float& c2) {
            const float r = std::exp(-3.14159265f * bw / kRate);
            c1 = 2 * r * std::cos(kTau * f / kRate);
            c2 = -r * r;
        };
        float a1, a2, b1, b2;
        coef(formant1, 90, a1, a2);
        coef(formant2, 120, b1, b2);
        for (size_t i = a; i < b; ++i) {
            // Measured over the clipped span, so a voice shortened by the buffer's end still
            // completes its glide and its half-sine envelope.
            const float u = float(i - a) / float(std::max<size_t>(1, b - a));
            phase += (f0 + (f1 - f0) * u) / kRate;
            const float buzz = 2 * (phase - std::floor(phase)) - 1;
            // Both resonators take the same sawtooth and are summed, not chained. Each keeps its
            // last two outputs, and the older must be overwritten first.
            const float p = buzz + a1 * y1 + a2 * y2;
            y2 = y1, y1 = p;
            const float q = buzz + b1 * z1 + b2 * z2;
            z2 = z1, z1 = q;
            s[i] += amp * 0.04f * (p + 0.6f * q) * std::sin(3.14159265f * u);
        }
    }

    std::vector<int16_t> Out() const {
        // The tiny starting value keeps a silent buffer from dividing by zero below.
        float peak = 1e-6f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // Only turns down: a peak of 2 gets gain 0.45, a peak of 0.5 stays as it is. The largest
        // sample is thus 0.9 x 30000 = 27000, inside 16 bits.
        const float gain = std::min(1.0f, 0.9f / peak);
        std::vector<int16_t> out(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            const float fade = std::min(1.0f, std::min(float(i), float(s.size() - i)) / 64.0f);  // no clicks
            out[i] = int16_t(std::lround(std::clamp(s[i] * gain * fade, -1.0f, 1.0f) * 30000.0f));
        }
        return out;
    }
};

// Twelve equal steps to the octave: 12 gives 880 Hz, -12 gives 220 Hz.
float Note(int32_t semitones_from_a4) { return 440.0f * std::pow(2.0f, float(semitones_from_a4) / 12.0f); }

// A notice's motif: notes (semitones from A4, start beats) in a timbre.
enum class Timbre : uint8_t { Bell, Horn, Pluck, Clang, Knock, Whistle, Bleat };
struct Motif {
    uint32_t id;
    Timbre timbre;
    float beat;          // seconds a beat
    // Places left out are 0, which is a playable A4, so a list shorter than eight must end with E.
    int8_t notes[8];     // -128 ends the list
};
constexpr int8_t E = -128;
constexpr Motif kMotifs[] = {
    {50300, Timbre::Clang, 0.06f, {7, 14, E}},                                  // a main-menu sign pressed
    {50301, Timbre::Knock, 0.05f, {24, E}},                                     // a button click
    {50302, Timbre::Horn, 0.22f, {-5, -9, -12, E}},                             // an enemy advanced an age
    {50303, Timbre::Clang, 0.18f, {-14, -15, E}},                               // the site is taken
    {50304, Timbre::Bell, 0.07f, {19, 24, 22, 27, 24, E}},                      // tribute: coins
    {50305, Timbre::Horn, 0.18f, {-9, -5, -2, 3, 3, E}},                        // our new age: a fanfare
    {50308, Timbre::Bell, 0.30f, {0, 4, 7, E}},                                 // a wonder begun
    {50309, Timbre::Bell, 0.24f, {0, 4, 7, 12, 16, 19, E}},                     // a wonder completed
    {50310, Timbre::Bell, 0.30f, {12, 8, 5, 0, E}},                             // a wonder destroyed
    {50313, Timbre::Horn, 0.14f, {0, 0, 0, 0, E}},                              // an alarm
    {50315, Timbre::Horn, 0.25f, {-12, -5, -12, -5, E}},                        // our units attacked
    {50316, Timbre::Horn, 0.25f, {-7, -7, -2, E}},                              // our buildings attacked
    {50317, Timbre::Whistle, 0.5f, {12, E}},                                    // a flare
    {50320, Timbre::Horn, 0.26f, {-9, -5, -2, 3, -2, 3, 7, E}},                 // victory
    {50321, Timbre::Horn, 0.40f, {-9, -10, -14, -17, -21, E}},                  // defeat
    {50328, Timbre::Pluck, 0.20f, {7, 3, -2, E}},                               // a farm is exhausted
    {50330, Timbre::Pluck, 0.12f, {0, 4, 7, 12, E}},                            // research completed
    {50354, Timbre::Knock, 0.15f, {-12, -12, -20, E}},                          // more houses needed
    {50355, Timbre::Bleat, 0.35f, {-2, E}},                                     // a herd animal claimed
    {50356, Timbre::Bell, 0.16f, {7, 12, E}},                                   // a new owner
    {50360, Timbre::Bell, 0.08f, {12, 16, 19, E}},                              // bought
    {50361, Timbre::Bell, 0.08f, {19, 16, 12, E}},                              // sold
    {50362, Timbre::Clang, 0.16f, {-5, -12, E}},                                // a gate locked
    {50363, Timbre::Clang, 0.16f, {-12, -5, E}},                                // a gate unlocked
    {50365, Timbre::Bell, 0.12f, {12, 19, 24, 28, E}},                          // a relic picked up
    {50366, Timbre::Horn, 0.20f, {-12, -6, -12, -6, E}},                        // a treaty or town bell
    {50367, Timbre::Horn, 0.28f, {-6, 0, -6, E}},                               // treason
};

std::vector<int16_t> NoticeSound(uint32_t id) {
    const Motif* m = nullptr;
    for (const Motif& each : kMotifs) {
        if (each.id == id) m = &each;
    }
    // An id without a row still gets two notes: 50306 gives timbre 2 (Pluck) and semitones 2 and
    // 4. The remainder by 4 reaches only the first four timbres.
    Motif fallback{id, Timbre(id % 4), 0.15f, {int8_t(id % 12), int8_t(id % 7), E}};
    if (!m) m = &fallback;
    int32_t count = 0;
    while (count < 8 && m->notes[count] != E) ++count;
    // Bells and strings need longer to ring out. Three bell beats of 0.30 s plus 0.6 make 1.5 s,
    // just where the last note ends.
    const float tail = m->timbre == Timbre::Bell || m->timbre == Timbre::Pluck ? 0.6f : 0.2f;
    Mix mix(std::max(0.06f, m->beat * float(count) + tail), id);
    for (int32_t i = 0; i < count; ++i) {
        const float t = m->beat * float(i), f = Note(m->notes[i]);
        switch (m->timbre) {
        case Timbre::Bell: mix.Bell(t, m->beat + tail, f, 0.5f); break;
        // Sounds an octave below the table's note. Stopping at 0.9 of a beat leaves a gap, without
        // which repeated notes would run together; the last one is held longer.
        case Timbre::Horn: mix.Horn(t, m->beat * (i + 1 == count ? 2.0f : 0.9f), f * 0.5f, 0.5f); break;
        case Timbre::Pluck: mix.Pluck(t, m->beat + tail, f, 0.6f); break;
        case Timbre::Clang: mix.Clang(t, m->beat + 0.1f, f, 0.5f); break;
        // Notes above A4 knock as stone: 24 is 1760 Hz, halved to a bright 880, while -12 becomes
        // a dull 110.
        case Timbre::Knock: mix.Knock(t, f * 0.5f, 0.7f, m->notes[i] > 0); break;
        case Timbre::Whistle: {
            // A rising whistle that bursts into noise.
            const size_t a = mix.At(t), b = mix.At(t + m->beat);
            float phase = 0;
            for (size_t k = a; k < b; ++k) {
                // Glides from half the note to one and a half times it: 440 to 1320 Hz for note
                // 12.
                const float u = float(k - a) / float(b - a);
                phase += (f * (0.5f + u)) / kRate;
                mix.s[k] += 0.4f * std::sin(kTau * phase);
            }
            mix.Noise(t + m->beat, 0.2f, 0.6f, 0.5f, 12);
            break;
        }
        case Timbre::Bleat: mix.Voice(t, m->beat, f * 0.6f, f * 0.55f, 1.0f, 700, 1600); break;
        }
    }
    return mix.Out();
}

} // namespace

SoundRole RoleOfSet(int32_t set) {
    // The cast relies on the enumerators standing in the order of the set numbers: set 100 is
    // value 0, set 117 is value 17.
    return set >= 100 && set <= 117 ? SoundRole(set - 100) : SoundRole::Notice;
}

std::vector<int16_t> SampleSound(uint32_t id, SoundRole role) {
    // The factor runs from 1.00 to 1.24: id 7 has remainder 2 and turns 200 Hz into 224. Ids five
    // apart share a pitch and differ at most in their noise.
    const float v = 1.0f + 0.06f * float(id % 5);  // variants of one role differ in pitch
    switch (role) {
    case SoundRole::VillagerSelect: {
        Mix m(0.35f, id);
        m.Voice(0, 0.3f, 200 * v, 240 * v, 1, 600, 1700);
        return m.Out();
    }
    case SoundRole::VillagerMove: {
        Mix m(0.4f, id);
        m.Voice(0, 0.16f, 230 * v, 210 * v, 1, 700, 1200);
        m.Voice(0.18f, 0.2f, 250 * v, 190 * v, 1, 500, 1900);
        return m.Out();
    }
    case SoundRole::SoldierSelect: {
        Mix m(0.45f, id);
        m.Voice(0, 0.3f, 130 * v, 120 * v, 1, 500, 1100);
        m.Clang(0.3f, 0.15f, 900 * v, 0.25f);
        return m.Out();
    }
    case SoundRole::SoldierMove: {
        Mix m(0.5f, id);
        m.Voice(0, 0.22f, 140 * v, 150 * v, 1, 550, 1000);
        for (int32_t i = 0; i < 2; ++i) m.Knock(0.28f + 0.1f * float(i), 90, 0.5f, false);  // footfalls
        return m.Out();
    }
    case SoundRole::ManDying: case SoundRole::WomanDying: {
        // Before the variant factor, the man's cry falls from 255 to 119 Hz and the woman's from
        // 450 to 210.
        const float base = role == SoundRole::ManDying ? 170.0f : 300.0f;
        Mix m(0.8f, id);
        m.Voice(0, 0.75f, base * 1.5f * v, base * 0.7f * v, 1.2f, role == SoundRole::ManDying ? 650 : 850, 1400);
        return m.Out();
    }
    case SoundRole::Trained: {
        Mix m(0.6f, id);
        m.Horn(0, 0.18f, 220 * v, 0.5f);
        m.Horn(0.2f, 0.35f, 330 * v, 0.5f);
        return m.Out();
    }
    case SoundRole::Damaged: {
        Mix m(0.9f, id);
        // Crackles 70 ms apart, each delayed by a random 0 to 20 ms. The delay comes from the
        // generator that Noise also uses, so the spacing varies with id. The last one ends by 0.85
        // s, inside the buffer.
        for (int32_t i = 0; i < 12; ++i) m.Noise(0.07f * float(i) + 0.01f * float(m.Rnd() + 1), 0.06f, 0.5f, 0.7f, 30);
        m.Noise(0, 0.9f, 0.3f, 0.04f, 1.5f);  // the fire's roar
        return m.Out();
    }
    case SoundRole::SwordStrike: {
        Mix m(0.35f, id);
        m.Noise(0, 0.05f, 0.5f, 0.5f, 40);
        m.Clang(0.01f, 0.32f, 1250 * v, 0.6f);
        return m.Out();
    }
    case SoundRole::ArrowLoosed: {
        Mix m(0.4f, id);
        m.Pluck(0, 0.25f, 110 * v, 0.9f, 0.985f);  // the bowstring's twang
        m.Noise(0.03f, 0.3f, 0.35f, 0.15f, 8);     // the arrow's flight
        return m.Out();
    }
    case SoundRole::Construction: {
        Mix m(0.7f, id);
        for (int32_t i = 0; i < 4; ++i) m.Knock(0.16f * float(i), 180 * v, 0.8f, false);  // hammer on wood
        return m.Out();
    }
    case SoundRole::BuildingSelect: {
        Mix m(0.5f, id);
        m.Knock(0, 120, 0.6f, false);
        m.Bell(0.05f, 0.45f, 520 * v, 0.3f);
        return m.Out();
    }
    case SoundRole::Collapse: {
        Mix m(1.2f, id);
        m.Noise(0, 1.2f, 1.0f, 0.03f, 2.5f);
        // Wood and stone knocks alternate while the pitch cycles through 70, 90 and 110 Hz; the
        // last starts at 0.87 s and fits.
        for (int32_t i = 0; i < 8; ++i) m.Knock(0.1f + 0.11f * float(i), 70 + 20 * float(i % 3), 0.4f, i % 2 == 1);
        return m.Out();
    }
    case SoundRole::AnimalDying: {
        Mix m(0.6f, id);
        m.Voice(0, 0.55f, 330 * v, 200 * v, 1, 900, 2200);
        return m.Out();
    }
    case SoundRole::AxeChop: {
        Mix m(0.3f, id);
        m.Knock(0, 140 * v, 0.9f, false);  // steel into wood: a dull thunk
        m.Noise(0.01f, 0.08f, 0.3f, 0.2f, 40);
        return m.Out();
    }
    case SoundRole::PickStrike: {
        Mix m(0.3f, id);
        m.Knock(0, 420 * v, 0.7f, true);  // steel on stone: a bright tick
        m.Clang(0, 0.2f, 2100 * v, 0.2f);
        return m.Out();
    }
    case SoundRole::ShipSelect: {
        Mix m(0.6f, id);
        m.Voice(0, 0.45f, 95 * v, 80 * v, 0.4f, 300, 700);  // the hull creaks
        m.Bell(0.1f, 0.5f, 880 * v, 0.3f);
        return m.Out();
    }
    case SoundRole::ShipMove: {
        Mix m(0.6f, id);
        m.Noise(0, 0.6f, 0.8f, 0.08f, 3);  // the splash and wash
        m.Voice(0.15f, 0.3f, 85 * v, 100 * v, 0.4f, 300, 650);
        return m.Out();
    }
    // Leaves the switch for NoticeSound, which works from the id alone and ignores the pitch
    // factor.
    case SoundRole::Notice: break;
    }
    return NoticeSound(id);
}

} // namespace Samples
