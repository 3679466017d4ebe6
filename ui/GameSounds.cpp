#include "ui/GameSounds.h"

#include "core/Media.h"

#include <cmath>

namespace Audio {

namespace SoundTable {

uint32_t& g_rng() {
    static uint32_t state = kSeed;
    return state;
}

uint32_t Next(uint32_t state) {
    // Schrage's form: no product overflows 32 bits.
    constexpr uint32_t q = 44488, r = 3399, m = 2147483647;
    const uint32_t lo = 48271 * (state % q), hi = r * (state / q);
    return lo >= hi ? lo - hi : lo - hi + m;
}

int32_t Pick(int32_t row, int32_t civ) {
    const Core::Media::SoundSet* set = row < 0 ? nullptr : Core::Media::PlayableSound(row);
    if (!set) return -1;
    bool own = false;
    for (const Core::Media::SoundItem& item : set->items) own |= item.civ == civ;
    const int32_t use = own ? civ : -1;
    int64_t total = 0;
    for (const Core::Media::SoundItem& item : set->items)
        if (item.civ == use) total += item.probability;
    if (total <= 0) return -1;
    uint32_t& state = g_rng();
    state = Next(state);
    int64_t g = static_cast<int64_t>(state % static_cast<uint64_t>(total));
    for (const Core::Media::SoundItem& item : set->items) {
        if (item.civ != use) continue;
        if (g < item.probability) return item.resource;
        g -= item.probability;
    }
    return -1;
}

} // namespace SoundTable

std::optional<Placement> PlaceAt(const Listener& listener, ECS::Components::Vector2D tiles) {
    const float hw = listener.width * 0.5f, hh = listener.height * 0.5f;
    if (!(hw > 0) || !(hh > 0)) return std::nullopt;
    const double x = tiles.x.ToDouble(), y = tiles.y.ToDouble();
    const float sx = static_cast<float>((x - y) * 48.0), sy = static_cast<float>((x + y) * 24.0);
    const float nx = (sx - (listener.x + hw)) / hw;
    const float ny = std::fabs((sy - (listener.y + hh)) / hh);
    const float d = std::fmax(std::fabs(nx), ny);
    if (!(d < 1.4f)) return std::nullopt;
    Placement p;
    p.volume = d <= 1.0f ? 1.0f - 0.35f * d : (1.4f - d) * 0.65f / 0.4f;
    p.pan = nx < -1.0f ? -0.75f : nx > 1.0f ? 0.75f : 0.75f * nx;
    return p;
}

namespace WorldSounds {

std::vector<int32_t> FramesPassed(int32_t from, int32_t to, int32_t frames) {
    std::vector<int32_t> out;
    if (frames <= 0) return out;
    const int64_t n = ((static_cast<int64_t>(to) + frames - from) % frames + frames) % frames;
    for (int64_t i = 1; i <= n; ++i) out.push_back(static_cast<int32_t>(((from + i) % frames + frames) % frames));
    return out;
}

} // namespace WorldSounds

} // namespace Audio
