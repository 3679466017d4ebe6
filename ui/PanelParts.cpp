#include "ui/PanelParts.h"

#include <algorithm>

namespace Rendering {

std::array<int32_t, 4> StockpileCosts(const Core::Rules::Cost* costs, int32_t count) {
    // Cost slots number stone 2 and gold 3; the stockpile numbers them the other way round.
    static constexpr std::array<size_t, 4> kToStock = {0, 1, 3, 2};
    std::array<int32_t, 4> out{0, 0, 0, 0};
    if (!costs) return out;
    count = std::clamp<int32_t>(count, 0, Core::Rules::kMaxCosts);
    for (int32_t i = 0; i < count; ++i) {
        const Core::Rules::Cost& c = costs[i];
        if (c.resource < 0 || c.resource > 3) continue;
        out[kToStock[static_cast<size_t>(c.resource)]] += c.amount;
    }
    return out;
}

int32_t DisplayedAttack(const Core::Rules::UnitRules& unit) {
    const int32_t count = std::clamp<int32_t>(unit.attack_count, 0, Core::Rules::kMaxClassAmounts);
    for (const int16_t cls : {int16_t(4), int16_t(3)})
        for (int32_t i = 0; i < count; ++i) {
            const Core::Rules::ClassAmount& a = unit.attacks[static_cast<size_t>(i)];
            if (a.unit_class != cls) continue;
            if (cls == 3 || a.amount > 0) return a.amount;
            break;
        }
    return 0;
}

namespace {
void Line(SDL_Renderer* sdl, uint8_t grey, int32_t x, int32_t y, int32_t w, int32_t h) {
    SDL_SetRenderDrawColor(sdl, grey, grey, grey, 255);
    const SDL_Rect r{x, y, w, h};
    SDL_RenderFillRect(sdl, &r);
}
} // namespace

void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, bool pressed) {
    const uint8_t outer_light = pressed ? 28 : 185, outer_dark = pressed ? 185 : 28;
    const uint8_t inner_light = pressed ? 47 : 255, inner_dark = pressed ? 255 : 47;
    Line(sdl, outer_light, x, y, 39, 1);
    Line(sdl, outer_light, x, y, 1, 39);
    Line(sdl, inner_light, x + 1, y + 1, 37, 1);
    Line(sdl, inner_light, x + 1, y + 1, 1, 37);
    Line(sdl, inner_dark, x + 1, y + 38, 38, 1);
    Line(sdl, inner_dark, x + 38, y + 1, 1, 38);
    Line(sdl, outer_dark, x, y + 39, 40, 1);
    Line(sdl, outer_dark, x + 39, y, 1, 40);
}

} // namespace Rendering
