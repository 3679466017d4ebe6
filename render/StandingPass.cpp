#include "render/StandingPass.h"

#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/MarkRings.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/Sprites.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Walls.h"
#include "sim/units/Selection.h"
#include "sim/world/Serial.h"

#include <algorithm>
#include <cmath>

namespace Rendering {

// The registry whose entities the current draw list names (set by the ground pass).
extern const ECS::Registry* g_list_registry;
// The serial of that world: the list names entities of it alone, whatever ids another world hands out.
extern uint64_t g_list_world;

namespace C = ECS::Components;

int32_t g_outlines_drawn = 0;

namespace {

bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_FRect Union(const SDL_FRect& a, const SDL_FRect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}

// A record whose entity was destroyed (or its id handed on) since the list was built draws nothing.
bool Alive(const RenderEntry& r) {
    return r.entity == ECS::kNull || !g_list_registry || g_list_registry->Valid(r.entity);
}

bool Standing(const RenderEntry& r) { return !r.ground_level && r.texture; }

SDL_Color Palette(int32_t index) {
    const HAL::PaletteColor c = HAL::GraphicCache::Get().GetPaletteColor(uint64_t(index));
    return SDL_Color{c.r, c.g, c.b, 255};
}

void GhostTint(const Renderer& renderer, SDL_Renderer* sdl, const std::vector<RenderEntry>& list) {
    size_t first = list.size();
    bool present[4] = {false, false, false, false};
    for (size_t i = 0; i < list.size(); ++i) {
        const uint8_t k = list[i].ghost_kind;
        if (k < 1 || k > 3) continue;
        present[k] = true;
        first = std::min(first, i);
    }
    if (first == list.size()) return;
    const uint64_t m = g_game_ms;
    const int32_t r = int32_t((m >> 7) & 7);
    const bool back = (m >> 9) & 1;
    for (uint8_t k = 1; k <= 3; ++k) {
        if (!present[k]) continue;
        if (!Stipple::Ensure(sdl, int32_t(renderer.view_width), int32_t(renderer.view_height))) continue;
        if (!Stipple::Begin(sdl)) continue;
        for (size_t i = first; i < list.size(); ++i)
            if (Standing(list[i]) && Alive(list[i])) DrawInto(sdl, list[i].texture, list[i], list[i].ghost_kind != k);
        SpriteBatch::Flush(sdl);
        if (k == 1) Stipple::End(sdl, Stipple::Pattern::Quarter, SDL_Color{0, 0, 0, 255});
        else if (k == 2) Stipple::End(sdl, Stipple::Pattern::Half, Palette(back ? 42 - r : 34 + r));
        else Stipple::End(sdl, Stipple::Pattern::Half, Palette(back ? 44 - r : 36 + r));
    }
}

// Fogged boxes by columns of the view, in list order, so a sprite in sight finds the fogged ones drawn
// before it that it overlaps.
struct FoggedColumns {
    static constexpr int32_t kColumns = 64;
    float left = 0, width = 1;
    std::vector<std::pair<size_t, SDL_FRect>> columns[kColumns];

    void Reset(const SDL_FRect& all) {
        left = all.x;
        width = std::max(all.w / float(kColumns), 1.0f);
        for (auto& c : columns) c.clear();
    }
    std::pair<int32_t, int32_t> Span(const SDL_FRect& d) const {
        const auto column = [&](float x) {
            return int32_t(std::clamp(std::floor((x - left) / width), 0.0f, float(kColumns - 1)));
        };
        return {column(d.x), column(d.x + d.w)};
    }
    void Add(size_t i, const SDL_FRect& d) {
        const auto [first, last] = Span(d);
        for (int32_t c = first; c <= last; ++c) columns[size_t(c)].push_back({i, d});
    }
    bool Overlaps(const SDL_FRect& d) const {
        const auto [first, last] = Span(d);
        for (int32_t c = first; c <= last; ++c)
            for (const auto& [i, box] : columns[size_t(c)])
                if (Overlap(d, box)) return true;
        return false;
    }
};

// The layer's pixels that the box at the renderer's scale touches, within the view.
SDL_Rect PixelsOf(const SDL_FRect& box, float scale, int32_t w, int32_t h) {
    const auto cut = [](float v, int32_t hi) { return int32_t(std::clamp(v, 0.0f, float(hi))); };
    const int32_t x0 = cut(std::floor(box.x * scale), w), y0 = cut(std::floor(box.y * scale), h);
    const int32_t x1 = cut(std::ceil((box.x + box.w) * scale), w), y1 = cut(std::ceil((box.y + box.h) * scale), h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// The fogged sprites' silhouettes, thinned by the chequer, over the frame. Only the part of the layer
// under the fogged sprites is cleared, thinned and laid over; a sprite in sight cuts its shape out of
// the silhouettes drawn before it, and is skipped where none lies under it.
void FogVeil(const Renderer& renderer, SDL_Renderer* sdl, const std::vector<RenderEntry>& list) {
    size_t first = list.size();
    SDL_FRect all{};
    for (size_t i = 0; i < list.size(); ++i) {
        const RenderEntry& r = list[i];
        if (!Standing(r) || !r.fogged || !Alive(r)) continue;
        all = first == list.size() ? r.destination : Union(all, r.destination);
        first = std::min(first, i);
    }
    if (first == list.size()) return;
    const int32_t w = int32_t(renderer.view_width), h = int32_t(renderer.view_height);
    if (!EnsureLayer(sdl, w, h)) return;
    FogLayer& layer = FogLayerState();
    float scale = 1, sy = 1;
    SDL_RenderGetScale(sdl, &scale, &sy);
    const SDL_Rect area = PixelsOf(all, scale, w, h);
    if (area.w <= 0 || area.h <= 0) return;
    SDL_Texture* saved = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, layer.layer);
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderFillRect(sdl, &area);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SetZoom(sdl, scale);
    static FoggedColumns fogged;
    fogged.Reset(all);
    SpriteBatch::Begin(ViewArea(renderer));
    for (size_t i = first; i < list.size(); ++i) {
        const RenderEntry& r = list[i];
        if (!Standing(r) || !Alive(r)) continue;
        if (r.fogged) {
            QueueInto(r.texture, r, false);
            fogged.Add(i, r.destination);
        } else if (Overlap(r.destination, all) && fogged.Overlaps(r.destination)) {
            QueueInto(r.texture, r, true);
        }
    }
    SpriteBatch::Draw(sdl);
    SetZoom(sdl, 1);
    SDL_RenderCopy(sdl, layer.pattern, &area, &area);
    SDL_SetRenderTarget(sdl, saved);
    SetZoom(sdl, 1);
    SDL_RenderCopy(sdl, layer.layer, &area, &area);
    SetZoom(sdl, scale);
}

} // namespace

namespace EntityRenderer {

namespace {

bool Tall(const RenderEntry& b) { return Standing(b) && b.destination.h > 64; }

// Whether tall record b covers the middle of record a.
bool Covers(const RenderEntry& a, const RenderEntry& b) {
    if (!Overlap(a.destination, b.destination)) return false;
    if (!b.atlas || b.atlas->coverage.empty()) return true;
    int32_t column = int32_t(a.destination.x + a.destination.w / 2 - b.destination.x);
    if (b.mirrored) column = int32_t(b.destination.w) - column - 1;
    for (const float f : {0.25f, 0.5f, 0.85f}) {
        const int32_t row = int32_t(a.destination.y + f * a.destination.h - b.destination.y);
        if (b.atlas->Covers(b.frame, column, row)) return true;
    }
    return false;
}

} // namespace

bool Hidden(const std::vector<RenderEntry>& list, size_t i) {
    const RenderEntry& a = list[i];
    for (size_t j = i + 1; j < list.size(); ++j) {
        const RenderEntry& b = list[j];
        if (b.depth > a.depth + 12) break;
        if (Tall(b) && Covers(a, b)) return true;
    }
    return false;
}

TallIndex IndexTall(const std::vector<RenderEntry>& list) {
    TallIndex index;
    float lo = 0, hi = 0;
    bool any = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const SDL_FRect& d = list[i].destination;
        // A record with no finite extent overlaps nothing.
        if (!Tall(list[i]) || !std::isfinite(d.x) || !std::isfinite(d.w) || !(d.w > 0)) continue;
        lo = any ? std::min(lo, d.x) : d.x;
        hi = any ? std::max(hi, d.x + d.w) : d.x + d.w;
        any = true;
    }
    if (!any) return index;
    index.left = lo;
    index.width = std::max((hi - lo) / float(TallIndex::kColumns), 1.0f);
    for (size_t i = 0; i < list.size(); ++i) {
        const SDL_FRect& d = list[i].destination;
        if (!Tall(list[i]) || !std::isfinite(d.x) || !std::isfinite(d.w) || !(d.w > 0)) continue;
        const auto [first, last] = index.Columns(d.x, d.x + d.w);
        for (int32_t c = first; c <= last; ++c) index.columns[size_t(c)].push_back(i);
    }
    return index;
}

std::pair<int32_t, int32_t> TallIndex::Columns(float x0, float x1) const {
    const auto column = [&](float x) {
        const float c = std::floor((x - left) / width);
        return int32_t(std::clamp(c, 0.0f, float(kColumns - 1)));
    };
    return {column(x0), column(x1)};
}

bool Hidden(const std::vector<RenderEntry>& list, const TallIndex& tall, size_t i) {
    const RenderEntry& a = list[i];
    const SDL_FRect& d = a.destination;
    if (!(tall.width > 0) || !std::isfinite(d.x) || !std::isfinite(d.w) || !(d.w > 0)) return false;
    // Every tall record that can overlap a is in the columns its box spans; each column is in list
    // order, and the list in depth order, so a column's search ends past the depth band.
    const auto [first, last] = tall.Columns(d.x, d.x + d.w);
    for (int32_t c = first; c <= last; ++c) {
        const std::vector<size_t>& column = tall.columns[size_t(c)];
        for (auto k = std::upper_bound(column.begin(), column.end(), i); k != column.end(); ++k) {
            const RenderEntry& b = list[*k];
            if (b.depth > a.depth + 12) break;
            if (Covers(a, b)) return true;
        }
    }
    return false;
}

void DrawStanding(Renderer& renderer, SDL_Renderer* sdl) {
    g_outlines_drawn = 0;
    if (!sdl) return;
    std::vector<RenderEntry>& list = Entries();
    const std::vector<SelectionMark>& marks = Marks();

    // 1. Only standing sprites hidden behind a taller one keep their outline. The list is in depth
    // order; only the tall records after one, in the columns of the view its box spans, need a look.
    const TallIndex tall = IndexTall(list);
    for (size_t i = 0; i < list.size(); ++i) {
        RenderEntry& r = list[i];
        if (!r.outline_texture) continue;
        if (!(Standing(r) && i + 1 < list.size() && Hidden(list, tall, i))) r.outline_texture = nullptr;
    }

    // 2. The standing sprites, each after its mark's ring.
    static std::vector<uint8_t> stale;
    stale.assign(marks.size(), 0);
    SpriteBatch::Begin(ViewArea(renderer));
    for (const RenderEntry& r : list) {
        const bool alive = Alive(r);
        if (!alive && r.mark >= 0 && size_t(r.mark) < stale.size()) stale[size_t(r.mark)] = 1;
        if (r.ground_level || !alive) continue;
        QueueSprite(sdl, r, r.mark >= 0 && size_t(r.mark) < marks.size() ? &marks[size_t(r.mark)] : nullptr);
    }
    MarkRings::Upload(sdl);
    SpriteBatch::Draw(sdl);

    // 3, 4. The ghosts' tint and the veil over what is out of sight.
    GhostTint(renderer, sdl, list);
    FogVeil(renderer, sdl, list);

    // 5. Hidden sprites' outlines in their owner's colour; one wholly outside the view (a pixel to
    // spare) would only be clipped away by the driver.
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const SDL_FRect view = ViewArea(renderer);
    const SDL_FRect spare{view.x - 1, view.y - 1, view.w + 2, view.h + 2};
    for (const RenderEntry& r : list) {
        if (!r.outline_texture || !Alive(r)) continue;
        if (!Overlap(r.destination, spare)) continue;
        const HAL::PaletteColor c = cache.GetPaletteColor(cache.PaletteIndexForPlayer(r.player, 4));
        SDL_SetTextureColorMod(r.outline_texture, c.r, c.g, c.b);
        SpriteBatch::Copy(sdl, r.outline_texture, r.outline_source, r.destination, r.mirrored);
        ++g_outlines_drawn;
    }

    // 6. Bars and badges over everything; those of selected units out of the view are not sent.
    for (size_t i = 0; i < marks.size(); ++i) {
        if (stale[i]) continue;
        DrawHealthBar(sdl, marks[i], &spare);
        DrawBadge(sdl, marks[i], &spare);
    }
    SpriteBatch::Flush(sdl);
}

bool PickedByArt(const ECS::Registry& registry, ECS::Entity e) {
    return registry.Has<C::Animation, C::Health>(e) && !registry.Has<C::Building>(e);
}

ECS::Entity PickAt(const ECS::Registry& registry, float x, float y) {
    const std::vector<RenderEntry>& list = Entries();
    if (list.empty() || ECS::SerialIn(registry) != g_list_world || !std::isfinite(x) || !std::isfinite(y))
        return ECS::kNull;
    for (const uint8_t sweep : {uint8_t(0), uint8_t(1)}) {
        for (size_t i = list.size(); i > 0; --i) {
            const RenderEntry& r = list[i - 1];
            if (r.ground_level != sweep || r.entity == ECS::kNull || r.ghost_kind || !r.atlas) continue;
            if (!registry.Valid(r.entity)) continue;
            const bool loose = PickedByArt(registry, r.entity);
            const float tol = loose ? 3.0f : 0.0f;
            const SDL_FRect& d = r.destination;
            if (!(d.x - tol <= x && x < d.x + d.w + tol && d.y - tol <= y && y < d.y + d.h + tol)) continue;
            int32_t column = int32_t(std::floor(x - d.x));
            const int32_t row = int32_t(std::floor(y - d.y));
            if (r.mirrored) column = int32_t(d.w) - 1 - column;
            bool hit = false;
            if (!loose) {
                hit = r.atlas->Covers(r.frame, column, row);
            } else if (!r.atlas->coverage.empty() && r.frame >= 0 && size_t(r.frame) < r.atlas->frames.size()) {
                const HAL::GraphicFrame& f = r.atlas->frames[size_t(r.frame)];
                for (int32_t yy = std::max(0, row - 3); !hit && yy <= std::min(f.height - 1, row + 3); ++yy)
                    for (int32_t xx = std::max(0, column - 3); !hit && xx <= std::min(f.width - 1, column + 3); ++xx)
                        hit = r.atlas->Covers(r.frame, xx, yy);
                if (!hit && column > 0 && column < f.width && row >= 0 && row < f.height) {
                    bool left = false, right = false;
                    for (int32_t xx = 0; xx < column && !left; ++xx) left = r.atlas->Covers(r.frame, xx, row);
                    for (int32_t xx = column + 1; xx < f.width && !right; ++xx) right = r.atlas->Covers(r.frame, xx, row);
                    hit = left && right;
                }
            }
            if (!hit) continue;
            if (const C::PartOf* part = registry.TryGet<C::PartOf>(r.entity); part && registry.Valid(part->whole))
                return part->whole;
            if (registry.Has<C::Selectable>(r.entity)) return r.entity;
        }
    }
    return ECS::kNull;
}

void ArtOffset(const ECS::Registry& registry, ECS::Entity e, float& dx, float& dy) {
    dx = dy = 0;
    if (const C::PartOf* part = registry.TryGet<C::PartOf>(e)) {
        e = part->whole;
        if (!registry.Valid(e)) return;
    }
    const C::Identity* id = registry.TryGet<C::Identity>(e);
    if (!id || !registry.Has<C::Building>(e)) return;
    const ECS::Data& data = ECS::Data::Of(registry);
    if (ECS::Walls::IsGate(data, id->unit)) return;
    const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, id->unit);
    dx = float(f.minX + f.maxX) * 0.5f;
    dy = float(f.minY + f.maxY) * 0.5f;
}

} // namespace EntityRenderer
} // namespace Rendering
