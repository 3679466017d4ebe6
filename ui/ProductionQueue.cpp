/*
 * Condenses the local player's production queues into a strip of icons, and one building's queue
 * into a row of panel slots. For the strip, QueueingBuildings picks the buildings, QueueOverview
 * merges their items into entries and LayOverview sets the grid; drawing and hit testing both run
 * this chain afresh, so they agree as long as the world, frame size and profile stay the same
 * between them. Several results live in function-level statics that are reused from call to call,
 * which ties the code to one thread.
 */
#include "ui/ProductionQueue.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "render/Renderer.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "ui/InterfaceFrame.h"
#include "ui/InterfaceLayout.h"
#include "ui/CommandPanel.h"
#include "ui/HelpTexts.h"
#include "ui/PanelParts.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Rendering {

namespace C = ECS::Components;

// One list serves every batch; a FillBatch itself holds just the renderer and colour. Rectangles
// still pending are therefore painted in the colour of whichever batch is flushed next, so flush
// before switching colour.
std::vector<SDL_FRect>& FillBatch::Rects() {
    static std::vector<SDL_FRect> rects;
    return rects;
}

void FillBatch::Flush(FillBatch& batch) {
    std::vector<SDL_FRect>& rects = Rects();
    if (rects.empty()) return;
    if (batch.renderer) {
        SDL_SetRenderDrawColor(batch.renderer, batch.colour.r, batch.colour.g, batch.colour.b, batch.colour.a);
        SDL_RenderFillRectsF(batch.renderer, rects.data(), static_cast<int>(rects.size()));
    }
    // Emptied even when the batch has no renderer, so undrawn rectangles do not leak into the next
    // batch.
    rects.clear();
}

// The returned reference points at a static list that the next call clears and refills, so copy it
// if it has to outlive that call.
const std::vector<ECS::Entity>& QueueingBuildings(const ECS::Registry& registry) {
    static std::vector<ECS::Entity> list;
    list.clear();
    const uint8_t local = Core::g_local;
    registry.View<C::Building, C::Owner, C::ProductionQueue>().Each(
        [&](ECS::Entity e, const C::Building& b, const C::Owner& o, const C::ProductionQueue& q) {
            if (o.player == local && b.complete == 1 && q.count > 0) list.push_back(e);
        });
    std::reverse(list.begin(), list.end());
    return list;
}

namespace {

int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// Keeps the stored count within the item array, so loops bounded by it cannot index past the end.
int32_t ItemCount(const C::ProductionQueue& q) { return std::clamp(q.count, 0, ECS::Production::kQueueSize); }

} // namespace

OverviewLayout LayOverview(int32_t w, int32_t h) {
    const Core::Profile::Options& profile = Core::Profile::Current();
    const int32_t base = h <= 600 ? 800 : h <= 768 ? 1024 : 1280;
    const int64_t t = std::clamp(profile.top_bar_size, 100, 200);
    // The logical width: the frame width divided by the bar percentage, rounded up, but not below
    // the base for this height. The scale e is then w / c, and never less than 1. A 1920 x 1080
    // frame at 150 % gives c = 1280 and e = 1.5; at 200 % the quotient 960 is raised to 1280, so e
    // stays 1.5.
    const int64_t c = std::max<int64_t>((int64_t(std::max(w, 0)) * 100 + t - 1) / t, base);
    const double e = c < w ? double(w) / double(c) : 1.0;
    const SDL_Rect view = UIRenderer::ViewRect(w, h);
    OverviewLayout l;
    l.x0 = Round(2 * e);
    l.y0 = view.y + Round(2 * e);
    // With the clock shown, the strip starts lower by the height of a text line plus a margin.
    if (HudState().show_clock) {
        const int32_t font = Text::Scaled(kPanelFont, std::clamp(profile.text_size, 100, 200));
        l.y0 += TextScaled(4 + Text::Height(font)) + Round(2 * e);
    }
    l.size = Round(36 * e);
    l.pitch = l.size + std::max(1, Round(e));
    // Icons fill the left half of the view. At e = 1.5 the size is 54, the pitch 56 and x0 3, so a
    // view 1920 wide holds (960 - 3) / 56 = 17 columns. The minimum of 1 matters because callers
    // divide by columns.
    l.columns = std::max(1, (view.w / 2 - l.x0) / l.pitch);
    return l;
}

namespace UIRenderer {

// Entries are appended in display order: items being made before waiting ones, and researches
// before units within each. An entry is keyed by kind, id and pass, so a unit both in production
// and waiting gets two entries.
int32_t QueueOverview(const ECS::Registry& registry, Overview& entries) {
    const std::vector<ECS::Entity>& buildings = QueueingBuildings(registry);
    int32_t n = 0;
    for (uint8_t pass = 0; pass < 2; ++pass)
        for (uint8_t kind : {uint8_t(1), uint8_t(0)})
            for (ECS::Entity b : buildings) {
                const C::ProductionQueue& q = registry.Get<C::ProductionQueue>(b);
                const int32_t count = ItemCount(q);
                const C::Owner* owner = registry.TryGet<C::Owner>(b);
                int32_t total = 0;
                if (owner && count > 0) total = ECS::Production::DurationMs(registry, owner->player, q.items[0]);
                const bool timed = total > 0 && pass == 0;
                // The leading run is the stretch of items equal to the first. A queue A, A, B, A
                // has lead 2, so pass 0 counts two A and pass 1 counts one B and one A. When the
                // queue itself is waiting, lead stays 0 and its whole content falls to pass 1.
                int32_t lead = 0;
                if (!q.waiting && count > 0) {
                    lead = 1;
                    while (lead < count && q.items[size_t(lead)].tech == q.items[0].tech &&
                           q.items[size_t(lead)].id == q.items[0].id)
                        ++lead;
                }
                const int32_t from = pass == 0 ? 0 : lead, to = pass == 0 ? lead : count;
                for (int32_t k = from; k < to; ++k) {
                    const C::QueueItem& item = q.items[size_t(k)];
                    const uint8_t item_kind = item.tech ? 1 : 0;
                    if (item_kind != kind) continue;
                    int32_t at = 0;
                    while (at < n && !(entries[size_t(at)].kind == kind && entries[size_t(at)].id == item.id &&
                                       entries[size_t(at)].waiting == pass))
                        ++at;
                    if (at == n) {
                        // Skips the item instead of leaving the loop, since later items may still
                        // match an entry already in the full table.
                        if (n >= kOverviewEntries) continue;
                        entries[size_t(n++)] = QueueEntry{kind, item.id, pass, 0, 0, 0};
                    }
                    QueueEntry& entry = entries[size_t(at)];
                    ++entry.count;
                    // Compared in 64 bits: a product of two times near a minute passes 2^31.
                    if (timed && (entry.total == 0 || int64_t(entry.total) * q.progress > int64_t(entry.progress) * total)) {
                        entry.progress = q.progress;
                        entry.total = total;
                    }
                }
            }
    return n;
}

int32_t DrawQueueOverview(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl) {
    return DrawQueueOverview(world, sdl, static_cast<int32_t>(renderer.view_width),
                             static_cast<int32_t>(renderer.view_height));
}

int32_t DrawQueueOverview(ECS::Simulation& world, SDL_Renderer* sdl, int32_t w, int32_t h) {
    if (!Core::Profile::Current().production_queue || !sdl) return 0;
    // Not cleared between frames: QueueOverview overwrites each entry it appends, and nothing past
    // n is read.
    static Overview entries;
    const int32_t n = QueueOverview(world.registry, entries);
    if (n == 0) return 0;
    const OverviewLayout l = LayOverview(w, h);
    const float s = TopSpace(w, h).scale;
    const int32_t font = Text::Scaled(3, Round(100.0 * s));
    // The tints below have alpha 110 and 100; without blending they would cover the icon.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    for (int32_t i = 0; i < n; ++i) {
        const QueueEntry& e = entries[size_t(i)];
        const int32_t x = l.x0 + l.pitch * (i % l.columns), y = l.y0 + l.pitch * (i / l.columns);
        DrawItemIcon(world, sdl, e.kind, e.id, SDL_Rect{x, y, l.size, l.size});
        if (!e.waiting && e.total > 0 && e.progress >= 0) {
            // Capping progress at total keeps the bar inside the icon; 10000 of 30000 on a
            // 54-pixel icon gives 18.
            const int32_t bar = static_cast<int32_t>(int64_t(l.size) * std::min(e.progress, e.total) / e.total);
            if (bar > 0) {
                SDL_SetRenderDrawColor(sdl, 0, 255, 0, 110);
                const SDL_Rect r{x, y, bar, l.size};
                SDL_RenderFillRect(sdl, &r);
            }
        } else if (e.waiting) {
            SDL_SetRenderDrawColor(sdl, 255, 200, 0, 100);
            const SDL_Rect r{x, y, l.size, l.size};
            SDL_RenderFillRect(sdl, &r);
        }
        Bevel(sdl, x, y, l.size, l.size);
        if (e.kind == 0)
            Text::DrawShadowed(sdl, font, x + Round(3 * s), y + Round(2 * s), std::to_string(e.count));
    }
    const SDL_Rect view = ViewRect(w, h);
    // Rounded up, so a partly filled last row counts: 18 entries in 17 columns take 2 rows.
    const int32_t rows = (n + l.columns - 1) / l.columns;
    return l.y0 + l.pitch * rows - view.y;
}

// Rebuilds the entries from the current world instead of reading those last drawn. On -1, out is
// left untouched.
int32_t QueueEntryAt(const ECS::Simulation& world, int32_t w, int32_t h, int32_t x, int32_t y, QueueEntry& out) {
    if (!Core::Profile::Current().production_queue) return -1;
    static Overview entries;
    const int32_t n = QueueOverview(world.registry, entries);
    if (n == 0) return -1;
    const OverviewLayout l = LayOverview(w, h);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t cx = l.x0 + l.pitch * (i % l.columns), cy = l.y0 + l.pitch * (i / l.columns);
        // Half-open bounds, so the gap between two icons belongs to neither.
        if (cx <= x && x < cx + l.size && cy <= y && y < cy + l.size) {
            out = entries[size_t(i)];
            return i;
        }
    }
    return -1;
}

int32_t BuildQueueSlotsFor(const ECS::Registry& registry, ECS::Entity building, int32_t w, Slots& slots) {
    const C::ProductionQueue* q = registry.Valid(building) ? registry.TryGet<C::ProductionQueue>(building) : nullptr;
    if (!q) return 0;
    const int32_t count = ItemCount(*q);
    if (count == 0) return 0;
    const HudLayout layout = LayoutFor(w);
    const int32_t right = layout[Core::Hud::kUnitAreaX] + layout[Core::Hud::kUnitAreaWidth];
    // j walks the queue and i the slots. For A, A, B, slot 0 opens at j = 0, absorbs the second A
    // to reach count 2 and index 1, and B opens slot 1 with index 2.
    int32_t j = 0, i = 0;
    while (i < static_cast<int32_t>(slots.size())) {
        if (i > 0) {
            QueueSlot& last = slots[size_t(i - 1)];
            while (!q->items[size_t(j)].tech && last.kind == 0 && q->items[size_t(j)].id == last.id) {
                ++last.count;
                last.index = j;
                if (++j >= count) return i;
            }
        }
        const int32_t x = layout[Core::Hud::kOwnerX] + 41 * i - 6;
        // Stops the row at the unit area's right edge. The run was folded in above, so when the
        // width ends the row, the last slot that fits still has its full count.
        if (x + 39 >= right) return i;
        const C::QueueItem& item = q->items[size_t(j)];
        slots[size_t(i)] = QueueSlot{j, item.id, 1, uint8_t(item.tech ? 1 : 0),
                                     SDL_FRect{float(x), float(layout[Core::Hud::kPortraitY] - 2), 40, 40}};
        ++i;
        if (j == count - 1) break;
        ++j;
    }
    return i;
}

int32_t BuildQueueSlots(const ECS::Simulation& world, int32_t w, Slots& slots) {
    // The selection is passed on unchecked because BuildQueueSlotsFor tests that the entity is
    // valid and has a queue.
    return BuildQueueSlotsFor(world.registry, SelectedBuilding(world), w, slots);
}

void DrawItemIcon(const ECS::Simulation& world, SDL_Renderer* sdl, uint8_t kind, int32_t id, const SDL_Rect& dst) {
    // world.data must be set, as it is dereferenced before kind is looked at. A kind other than 1
    // is treated as a unit.
    const ECS::Data& data = *world.data;
    if (kind == 1) {
        if (const Core::Rules::TechRules* tech = data.Tech(id))
            DrawIcon(sdl, static_cast<uint32_t>(data.art->research_icon_slp), tech->icon, dst, Core::g_local, 255);
        return;
    }
    const Core::Rules::UnitRules* unit = ECS::Players::UnitOf(world.registry, Core::g_local, id);
    if (unit) DrawIcon(sdl, IconSheetFor(data, id), unit->icon, dst, Core::g_local, 255);
}

} // namespace UIRenderer
} // namespace Rendering
