#include "tools/samples/Music.h"

#include <algorithm>
#include <cmath>

namespace Samples {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRate = float(kMusicRate);

struct Random {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int32_t Below(int32_t n) { return int32_t(Next() % uint32_t(n)); }
    float Unit() { return float(Next() % 65536) / 65536.0f; }
};

float Pitch(int32_t midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

struct Track {
    std::vector<float> s;
    Random noise{7};
    size_t At(float t) const { return std::min(s.size(), size_t(std::max(0.0f, t) * kRate)); }
    // A soft organ-like pad: a few harmonics, slow attack and release.
    void Pad(float start, float dur, float freq, float amp) {
        const size_t a = At(start), b = At(start + dur);
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            const float env = std::min(1.0f, t / 0.3f) * std::min(1.0f, (dur - t) / 0.4f);
            const float ph = kTau * freq * t;
            s[i] += amp * env * (std::sin(ph) + 0.3f * std::sin(2 * ph) + 0.12f * std::sin(3 * ph));
        }
    }
    void Pluck(float start, float dur, float freq, float amp, float damping) {
        const size_t a = At(start), b = At(start + dur);
        const auto period = size_t(std::max(2.0f, kRate / freq));
        std::vector<float> line(period);
        for (float& v : line) v = float(int32_t(noise.Next() % 2001) - 1000) / 1000.0f;
        for (size_t i = a, k = 0; i < b; ++i, ++k) {
            const size_t j = k % period;
            const float v = line[j];
            line[j] = damping * 0.5f * (line[j] + line[(k + 1) % period]);
            s[i] += amp * v * std::min(1.0f, float(b - i) / 300.0f);
        }
    }
    void Bell(float start, float dur, float freq, float amp) {
        const size_t a = At(start), b = At(start + dur);
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            const float env = std::min(1.0f, t / 0.005f) * std::exp(-3.5f * t) * std::min(1.0f, (dur - t) / 0.05f);
            const float ph = kTau * freq * t;
            s[i] += amp * env * (std::sin(ph) + 0.4f * std::sin(2.76f * ph) + 0.15f * std::sin(5.4f * ph));
        }
    }
    // A flute-like line: a sine with breath and vibrato.
    void Flute(float start, float dur, float freq, float amp) {
        const size_t a = At(start), b = At(start + dur);
        float phase = 0;
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            phase += freq * (1 + 0.006f * std::sin(kTau * 5 * t)) / kRate;
            const float env = std::min(1.0f, t / 0.05f) * std::min(1.0f, (dur - t) / 0.08f);
            const float breath = float(int32_t(noise.Next() % 2001) - 1000) / 1000.0f;
            s[i] += amp * env * (std::sin(kTau * phase) + 0.05f * breath);
        }
    }
    // The frame drum: a low falling thump, or a rim tick of noise.
    void Drum(float start, bool low, float amp) {
        const size_t a = At(start), b = At(start + (low ? 0.25f : 0.06f));
        float smooth = 0;
        for (size_t i = a; i < b; ++i) {
            const float t = float(i - a) / kRate;
            if (low) {
                s[i] += amp * std::sin(kTau * (70 + 60 * std::exp(-t * 30)) * t) * std::exp(-t * 14);
            } else {
                smooth += (float(int32_t(noise.Next() % 2001) - 1000) / 1000.0f - smooth) * 0.7f;
                s[i] += amp * 0.5f * smooth * std::exp(-t * 60);
            }
        }
    }
};

// Scale steps of the modes the pieces use.
constexpr int32_t kModes[3][7] = {{0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 9, 10}, {0, 2, 3, 5, 7, 8, 10}};
// Chord loops as scale degrees (0 = the tonic).
constexpr int32_t kLoops[5][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 4, 5, 3}, {0, 2, 3, 4}};

} // namespace

std::vector<MusicTrack> MusicTracks() {
    std::vector<MusicTrack> tracks = {{"OPEN", 1, 96},    {"MUSIC1", 2, 150}, {"MUSIC2", 3, 150},
                                      {"MUSIC3", 4, 150}, {"MUSIC4", 5, 150}, {"CREDITS", 6, 60}};
    // The civilisations' short themes, each on a seed of its own (its key, mode, tempo and lead).
    int32_t seed = 7;
    for (const char* name : {"RANDOM", "BRITISH", "FRENCH", "GOTH", "TEUTON", "JAPANESE", "CHINESE", "BYZANTIN",
                             "PERSIAN", "SARACEN", "TURK", "VIKING", "MONGOL", "CELT"})
        tracks.push_back({name, seed++, 20});
    return tracks;
}

std::vector<int16_t> RenderMusic(const MusicTrack& track) {
    Random r{uint32_t(track.seed) * 2654435761u + 99u};
    Track out;
    out.s.assign(size_t(float(std::max(track.seconds, 1)) * kRate), 0.0f);
    const int32_t mode = track.seed % 3;
    const int32_t root = 50 + (track.seed * 5) % 12;  // the key's tonic, a MIDI note around D3
    const float beat = 60.0f / float(78 + r.Below(30));
    const int32_t* loop = kLoops[r.Below(5)];
    const int32_t lead = r.Below(3);  // pluck, bell or flute
    const auto scale = [&](int32_t degree) {
        const int32_t octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        return root + 12 * octave + kModes[mode][((degree % 7) + 7) % 7];
    };
    const float bar = 4 * beat;
    const auto bars = int32_t(float(track.seconds) / bar) - 1;
    int32_t melody = 7 + 2;  // a scale degree an octave up
    for (int32_t b = 0; b < bars; ++b) {
        const float t0 = float(b) * bar;
        const int32_t chord = loop[b % 4];
        const int32_t section = (b / 8) % 4;  // A, A with drums, B (higher, busier), A
        // The pad holds the chord's three tones; the bass walks root and fifth.
        for (int32_t k = 0; k < 3; ++k) out.Pad(t0, bar + 0.2f, Pitch(scale(chord + 2 * k) + 12), 0.05f);
        out.Pluck(t0, beat * 1.8f, Pitch(scale(chord) - 12), 0.35f, 0.997f);
        out.Pluck(t0 + 2 * beat, beat * 1.8f, Pitch(scale(chord + 4) - 12), 0.28f, 0.997f);
        if (section != 0 || b >= 4) {
            for (int32_t q = 0; q < 8; ++q) {
                if (q % 4 == 0) out.Drum(t0 + float(q) * beat / 2, true, 0.35f);
                else if (section == 2 || q % 2 == 1) out.Drum(t0 + float(q) * beat / 2, false, 0.18f);
            }
        }
        if (b < 2 || b + 2 >= bars) continue;  // the pad and bass alone open and close the piece
        // The melody: eighth notes that step over the scale, leaning on chord tones on the beat.
        const int32_t lift = section == 2 ? 2 : 0;
        for (int32_t q = 0; q < 8;) {
            const int32_t len = r.Below(4) == 0 ? 2 : 1 + (r.Below(3) == 0 ? 1 : 0);
            if (r.Below(6) == 0) {
                q += len;
                continue;  // a rest
            }
            const int32_t step = r.Below(5) - 2;
            melody = std::clamp(melody + step, 5, 13);
            if (q % 2 == 0 && ((melody - chord) % 2 + 2) % 2 == 1) ++melody;  // a chord tone on the beat
            const float at = t0 + float(q) * beat / 2, dur = float(len) * beat / 2;
            const float f = Pitch(scale(melody + lift) + 12);
            switch (lead) {
            case 0: out.Pluck(at, dur + 0.3f, f, 0.3f, 0.995f); break;
            case 1: out.Bell(at, dur + 0.5f, f, 0.14f); break;
            default: out.Flute(at, dur, f, 0.16f); break;
            }
            q += len;
        }
    }
    // Fade the last bars out, then scale to 16 bits.
    float peak = 1e-6f;
    for (float v : out.s) peak = std::max(peak, std::fabs(v));
    const float gain = 0.85f / peak;
    const size_t fade = size_t(2 * bar * kRate);
    std::vector<int16_t> pcm(out.s.size());
    for (size_t i = 0; i < out.s.size(); ++i) {
        const size_t left = out.s.size() - i;
        const float f = left < fade ? float(left) / float(fade) : 1.0f;
        pcm[i] = int16_t(std::lround(std::clamp(out.s[i] * gain * f, -1.0f, 1.0f) * 30000.0f));
    }
    return pcm;
}

} // namespace Samples
