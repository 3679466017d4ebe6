#include "tools/samples/Sounds.h"

#include <algorithm>
#include <cmath>

namespace Samples {

std::vector<int16_t> SampleSound(uint32_t id, SoundRole role) {
    uint32_t noise = id * 2654435761u + 12345u;
    const auto rnd = [&]() {
        noise = noise * 1664525u + 1013904223u;
        return float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
    };
    const float pitch = 1.0f + 0.07f * float(id % 9);
    float seconds = 0.3f;
    switch (role) {
    case SoundRole::Voice: seconds = 0.32f; break;
    case SoundRole::Cry: seconds = 0.6f; break;
    case SoundRole::Strike: seconds = 0.18f; break;
    case SoundRole::Whoosh: seconds = 0.25f; break;
    case SoundRole::Knock: seconds = 0.5f; break;
    case SoundRole::Rumble: seconds = 0.9f; break;
    case SoundRole::Chime: seconds = 0.6f; break;
    case SoundRole::Horn: seconds = 0.8f; break;
    }
    const auto n = size_t(seconds * float(kSoundRate));
    std::vector<int16_t> out(n);
    float low = 0, phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / float(kSoundRate), u = float(i) / float(n);
        float s = 0;
        switch (role) {
        case SoundRole::Voice: {
            const float f = (u < 0.5f ? 220.0f : 280.0f) * pitch;
            phase += f / float(kSoundRate);
            const float env = std::sin(3.14159265f * std::fmod(u * 2, 1.0f));
            s = env * (0.6f * std::sin(6.2831853f * phase) + 0.25f * std::sin(12.566371f * phase));
            break;
        }
        case SoundRole::Cry:
            phase += (400.0f - 260.0f * u) * pitch / float(kSoundRate);
            s = (1 - u) * std::sin(6.2831853f * phase) * 0.7f;
            break;
        case SoundRole::Strike:
            low += (rnd() - low) * 0.5f;
            s = low * std::exp(-t * 30) + 0.4f * std::sin(6.2831853f * 900 * pitch * t) * std::exp(-t * 40);
            break;
        case SoundRole::Whoosh:
            low += (rnd() - low) * (0.05f + 0.4f * u);
            s = low * std::sin(3.14159265f * u) * 1.5f;
            break;
        case SoundRole::Knock: {
            const float k = std::fmod(t, 0.16f);
            s = std::sin(6.2831853f * 300 * pitch * k) * std::exp(-k * 60) * 0.8f;
            break;
        }
        case SoundRole::Rumble:
            low += (rnd() - low) * 0.03f;
            s = low * 3.0f * (1 - u);
            break;
        case SoundRole::Chime: {
            const float notes[3] = {523.25f, 659.25f, 783.99f};
            const auto k = std::min<size_t>(size_t(u * 3), 2);
            const float since = t - float(k) * seconds / 3;
            s = 0.5f * std::sin(6.2831853f * notes[k] * pitch * since) * std::exp(-since * 6);
            break;
        }
        case SoundRole::Horn: {
            phase += 233.0f * pitch / float(kSoundRate);
            const float pulse = std::fmod(u * 3, 1.0f) < 0.75f ? 1.0f : 0.0f;
            const float wave = std::sin(6.2831853f * phase) + 0.3f * std::sin(18.849556f * phase);
            s = 0.5f * pulse * wave;
            break;
        }
        }
        const float fade = std::min(1.0f, std::min(float(i), float(n - i)) / 64.0f);  // no clicks
        out[i] = int16_t(std::lround(std::clamp(s * fade, -1.0f, 1.0f) * 30000.0f));
    }
    return out;
}

} // namespace Samples
