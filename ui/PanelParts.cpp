/*
 * Turns rule data into the numbers a panel prints, and draws the thin shapes and sheet frames that
 * surround them. The value routines work from their arguments alone, while TextScaled also reads
 * the current profile. Both bevels lay their lines through Fill, and DrawFrame goes through
 * DrawIcon. Fill leaves its colour set on the renderer, so code drawing after a bevel must set its
 * own.
 */
#include "ui/PanelParts.h"

#include "core/Profile.h"
#include "platform/GraphicCache.h"
#include "ui/Format.h"
#include "ui/HelpTexts.h"

#include <algorithm>

namespace Rendering {

void StockpileCosts(const Core::Rules::Cost* costs, int32_t count, std::array<int32_t, 4>& out) {
    // Cost slots number stone 2 and gold 3; the stockpile numbers them the other way round.
    static constexpr std::array<size_t, 4> kToStock = {0, 1, 3, 2};
    // Cleared before the null test, so a missing list yields zeros instead of the caller's old
    // values.
    out = {0, 0, 0, 0};
    if (!costs) return;
    count = std::clamp<int32_t>(count, 0, Core::Rules::kMaxCosts);
    for (int32_t i = 0; i < count; ++i) {
        const Core::Rules::Cost& c = costs[i];
        if (c.resource < 0 || c.resource > 3) continue;
        // Adds, so two entries of one resource sum up; resource 3 with amount 50 lands in out[2].
        out[kToStock[static_cast<size_t>(c.resource)]] += c.amount;
    }
}

int32_t DisplayedAttack(const Core::Rules::UnitRules& unit) {
    const int32_t count = std::clamp<int32_t>(unit.attack_count, 0, Core::Rules::kMaxClassAmounts);
    for (const int16_t cls : {int16_t(4), int16_t(3)})
        for (int32_t i = 0; i < count; ++i) {
            const Core::Rules::ClassAmount& a = unit.attacks[static_cast<size_t>(i)];
            if (a.unit_class != cls) continue;
            // A first class-4 amount of 0 or less falls to the break and on to class 3, whose
            // amount is returned whatever its sign: class 4 at 0 and class 3 at 5 give 5.
            if (cls == 3 || a.amount > 0) return a.amount;
            break;
        }
    return 0;
}

std::string WithBonus(int32_t base, int32_t current) {
    // Base 4 and current 6 give "4+2"; the 64-bit difference cannot overflow.
    if (base < current) return Format("%d+%d", {base, int64_t(current) - base});
    return Format("%d", {current});
}

namespace {
SDL_Color Grey(uint8_t v) { return SDL_Color{v, v, v, 255}; }
} // namespace

void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, bool pressed) {
    const SDL_Color outer_tl = Grey(pressed ? 28 : 185), outer_br = Grey(pressed ? 185 : 28);
    const SDL_Color inner_tl = Grey(pressed ? 47 : 255), inner_br = Grey(pressed ? 255 : 47);
    Fill(sdl, x, y, 39, outer_tl);
    Fill(sdl, x, y, 39, outer_tl, Along::Down);
    Fill(sdl, x + 1, y + 1, 37, inner_tl);
    Fill(sdl, x + 1, y + 1, 37, inner_tl, Along::Down);
    Fill(sdl, x + 1, y + 38, 38, inner_br);
    Fill(sdl, x + 38, y + 1, 38, inner_br, Along::Down);
    // At 40 pixels against 39, the bottom and right lines own the top-right and bottom-left
    // corners.
    Fill(sdl, x, y + 39, 40, outer_br);
    Fill(sdl, x + 39, y, 40, outer_br, Along::Down);
}

void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, int32_t w, int32_t h) {
    Fill(sdl, x, y, w - 1, Grey(185));
    Fill(sdl, x, y, h - 1, Grey(185), Along::Down);
    Fill(sdl, x + 1, y + 1, w - 3, Grey(255));
    Fill(sdl, x + 1, y + 1, h - 3, Grey(255), Along::Down);
    Fill(sdl, x + 1, y + h - 2, w - 2, Grey(47));
    Fill(sdl, x + w - 2, y + 1, h - 2, Grey(47), Along::Down);
    Fill(sdl, x, y + h - 1, w, Grey(28));
    Fill(sdl, x + w - 1, y, h, Grey(28), Along::Down);
}

void Fill(SDL_Renderer* sdl, int32_t x, int32_t y, int32_t length, SDL_Color colour, Along along) {
    if (length <= 0) return;
    SDL_SetRenderDrawColor(sdl, colour.r, colour.g, colour.b, colour.a);
    const SDL_Rect r = along == Along::Across ? SDL_Rect{x, y, length, 1} : SDL_Rect{x, y, 1, length};
    SDL_RenderFillRect(sdl, &r);
}

void DrawFrame(SDL_Renderer* sdl, uint32_t sheet, int32_t frame, int32_t x, int32_t y) {
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(sheet);
    if (!atlas || !atlas->texture || frame < 0 || static_cast<size_t>(frame) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[static_cast<size_t>(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    DrawIcon(sdl, sheet, frame, SDL_Rect{x - f.hotspot_x, y - f.hotspot_y, f.width, f.height}, 1, 255);
}

int32_t TextScaled(int32_t size) {
    const int64_t p = std::clamp(Core::Profile::Current().text_size, 100, 200);
    // Adding 50 rounds to the nearest: 15 at 150 % is 2300 / 100 = 23.
    return static_cast<int32_t>((int64_t(size) * p + 50) / 100);
}

} // namespace Rendering
