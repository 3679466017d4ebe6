/*
 * Builds and paints the unit area of the HUD, either as a grid of cards for several selected units
 * or as a detailed panel for one inspected entity. In both cases a builder first reads the
 * registry into plain data (BuildSelectionCards, DescribePanel) and a draw function then paints
 * it, with positions taken from LayoutFor for the same width. The panel's texts go through
 * DrawInside, which shrinks, cuts and moves them to stay within a box. A production queue and the
 * owner lines exclude each other: DescribePanel fills the owner lines only when there are no queue
 * slots, and DrawUnitPanel returns after drawing the slots.
 */
#include "ui/UnitPanel.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Standing.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Packing.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Selection.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"
#include "sim/combat/Garrisons.h"
#include "ui/CommandPanel.h"
#include "ui/Format.h"
#include "ui/HelpTexts.h"
#include "ui/ProductionQueue.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Rendering {

namespace {

namespace C = ECS::Components;
using namespace Core::Hud;

constexpr SDL_Color kBlack{0, 0, 0, 255};
constexpr SDL_Color kPanelWhite{255, 255, 255, 255};
constexpr uint32_t kStatSheet = 50731;
// Stat icons of the sheet by Core::ResourceType (food, wood, gold, stone).
constexpr std::array<int32_t, 4> kResourceIcon = {2, 0, 3, 1};

void PanelBox(SDL_Renderer* sdl, int32_t x, int32_t y, int32_t w, int32_t h, SDL_Color c) {
    // Callers rely on this for bars: a full or empty bar has one part of width 0, which is dropped
    // here.
    if (w <= 0 || h <= 0) return;
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    const SDL_Rect r{x, y, w, h};
    SDL_RenderFillRect(sdl, &r);
}

// Decimal digits of a string-table entry; 0 when it holds none.
int32_t EntryNumber(int32_t id) {
    const std::string& text = Core::Strings::Get(id);
    // strtol sets errno only on failure and never clears it, so an ERANGE left by an earlier call
    // would turn a good number into 0.
    errno = 0;
    char* end = nullptr;
    // Leading digits count and whatever follows them is ignored, so "12 names" reads as 12.
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return 0;
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// Clamps before narrowing, so a value beyond the 32-bit range stops at its limit instead of
// wrapping.
int32_t Whole(Core::Fixed32 v) { return static_cast<int32_t>(std::clamp<int64_t>(v.Truncated(), INT32_MIN, INT32_MAX)); }

// The unit area less its border: every text of the panel stays inside it.
SDL_Rect TextBox(const HudLayout& layout) {
    return SDL_Rect{layout[kUnitAreaX] + 2, layout[kUnitAreaY] + 2, layout[kUnitAreaWidth] - 4,
                    layout[kUnitAreaHeight] - 4};
}

// The text at (x, y) kept inside the box: set smaller (down to half its size) while it is too wide or too
// high, then cut with "..." while still too wide, and moved into the box.
void DrawInside(SDL_Renderer* sdl, int32_t font, int32_t x, int32_t y, std::string text, SDL_Color colour,
                const SDL_Rect& box) {
    // The box must be non-empty before the clamp below, whose upper bound would otherwise lie
    // under its lower one.
    if (text.empty() || box.w <= 0 || box.h <= 0) return;
    // Holding x to the last column at most leaves room at 1 or more.
    x = std::clamp(x, box.x, box.x + box.w - 1);
    const int32_t room = box.x + box.w - x;
    int32_t f = font;
    // Tries 90, 80, 70, 60 and 50 percent and stops at the first that fits. Each size is derived
    // from the original font, not from f, so the percentages do not compound. If none fits, f
    // stays at 50 percent.
    for (int32_t percent = 90; percent >= 50 && (Text::Width(f, text) > room || Text::Height(f) > box.h); percent -= 10)
        f = Text::Scaled(font, percent);
    if (Text::Width(f, text) > room) {
        // The width is measured with the dots already added, so the result still fits once they
        // are appended. When no character fits, the dots stand alone.
        while (!text.empty() && Text::Width(f, text + "...") > room) {
            // One whole character off: its continuation bytes, then its first.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
            // The loop above may have emptied a text made of continuation bytes only, and pop_back
            // on an empty string is undefined.
            if (!text.empty()) text.pop_back();
        }
        text += "...";
    }
    // With a font higher than the box the upper bound would fall below box.y; the inner max keeps
    // the range valid and the text starts at the top.
    y = std::clamp(y, box.y, std::max(box.y, box.y + box.h - Text::Height(f)));
    Text::Draw(sdl, f, x, y, text, colour);
}

} // namespace

namespace UIRenderer {

// Lays out one 40 x 40 card for each selected entity of the local player, ordered by unit id, and
// returns how many were written. Fewer than two selected gives 0. Beyond capacity, the entities
// last in the order get no card.
int32_t BuildSelectionCards(const ECS::Simulation& world, int32_t w, SelectionCard* cards, int32_t capacity) {
    const ECS::Registry& registry = world.registry;
    const uint8_t local = Core::g_local;
    std::vector<std::pair<int32_t, ECS::Entity>> picked;
    registry.View<C::Selectable, C::Owner>().Each([&](ECS::Entity e, const C::Selectable& s, const C::Owner& o) {
        if (!s.selected || o.player != local) return;
        const C::Identity* id = registry.TryGet<C::Identity>(e);
        // An entity without an Identity sorts as -1, ahead of the real unit ids.
        picked.emplace_back(id ? id->unit : -1, e);
    });
    // The view walks last to first: turned round, the storage's order.
    std::reverse(picked.begin(), picked.end());
    // Must be stable: entities of the same unit keep the storage order restored by the reverse.
    std::stable_sort(picked.begin(), picked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (picked.size() < 2 || !cards || capacity <= 0) return 0;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(picked.size(), size_t(capacity)));
    const HudLayout layout = LayoutFor(w);
    const int32_t ox = layout[kUnitAreaX], oy = layout[kUnitAreaY];
    const int32_t room = layout[kUnitAreaWidth] - 40;
    // room is the largest offset a card may start at. An area 200 wide gives room 160 and 160 / 40
    // + 1 = 5 columns.
    int32_t columns = room < 0 ? 1 : room / 40 + 1;
    int32_t dx = 40;
    // Past three full rows the cards overlap instead of starting a fourth. With room 160 and n =
    // 20, 15 is exceeded, so columns = 22 / 3 = 7 and dx = 160 / 6 = 26. Here n is at least 4, so
    // columns is at least 2 and the divisor is never 0.
    if (n > 3 * columns) {
        columns = (n + 2) / 3;
        dx = std::max(1, room / (columns - 1));
    }
    for (int32_t j = 0; j < n; ++j)
        cards[j] = SelectionCard{ECS::RawOf(picked[size_t(j)].second), ox + dx * (j % columns), oy + 42 * (j / columns), 40, 40};
    return n;
}

// A corpse is shown as the unit it came from; one with a negative sourceUnit falls through to the
// ordinary lookup.
int32_t PanelUnit(const ECS::Registry& registry, ECS::Entity entity) {
    if (const C::Corpse* corpse = registry.TryGet<C::Corpse>(entity); corpse && corpse->sourceUnit >= 0)
        return corpse->sourceUnit;
    return ECS::Villagers::DisplayUnit(registry, entity);
}

// Gathers what DrawUnitPanel needs without drawing. The view comes back with shown not set when
// nothing valid is inspected, or when the entity has no Identity or its art has no interface card.
PanelView DescribePanel(const ECS::Simulation& world, int32_t w) {
    PanelView view;
    const ECS::Registry& registry = world.registry;
    const uint8_t local = Core::g_local;
    const ECS::Entity e = InspectedNow(registry, local);
    if (e == ECS::kNull || !registry.Valid(e) || !registry.Has<C::Identity>(e)) return view;
    const C::Owner* owner_c = registry.TryGet<C::Owner>(e);
    // Owner 0 also stands for an entity without an Owner; it gets no player rules and no owner
    // lines.
    const uint8_t owner = owner_c ? owner_c->player : 0;
    const int32_t unit = PanelUnit(registry, e);
    const int32_t art = ECS::Players::ArtOf(registry, owner, unit);
    const Core::ConfigManager::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(art);
    if (!card) return view;
    view.shown = true;
    view.entity = e;
    view.owner = owner;
    view.art = art;
    view.name = card->name;
    view.icon = card->icon;
    // current holds the owner's rules for the unit and base the world data's; the rows below pass
    // both to WithBonus.
    const Core::Rules::UnitRules* current = owner != 0 ? ECS::Players::UnitOf(registry, owner, unit) : nullptr;
    const Core::Rules::UnitRules* base = world.data && world.data->rules ? world.data->Unit(art) : nullptr;

    if (const C::Health* health = registry.TryGet<C::Health>(e)) {
        view.health = true;
        view.hp = health->hitPoints;
        view.max = health->maximum;
        view.hp_text = Format("%d/%d", {health->hitPoints, health->maximum});
        if (ECS::Packing::Busy(registry, e))
            if (const C::Transforming* t = registry.TryGet<C::Transforming>(e)) {
                // With msTotal 4000 and msLeft 1000 this gives 100 - 25 = 75. The product is taken
                // in 64 bits so that long times do not overflow, and a total below 1 shows 0
                // instead of dividing by it.
                const int32_t done = t->msTotal < 1 ? 0 : static_cast<int32_t>(100 - int64_t(t->msLeft) * 100 / t->msTotal);
                view.rows.push_back({9, Format("%d%%", {done})});
            }
        struct Values {
            int32_t attack, melee, pierce, range;
        };
        auto of_rules = [](const Core::Rules::UnitRules& r) {
            return Values{DisplayedAttack(r), Core::Rules::ClassValue(r.armours, r.armour_count, 4, 0),
                          Core::Rules::ClassValue(r.armours, r.armour_count, 3, 0), Whole(r.max_range)};
        };
        // Without the owner's rules, the values of the interface card are shown.
        const Values now = current ? of_rules(*current)
                                   : Values{card->attack, card->melee_armour, card->pierce_armour, card->range};
        // Without base rules the two sets are equal, so WithBonus sees no difference.
        const Values was = base ? of_rules(*base) : now;
        if (now.attack > 0) view.rows.push_back({7, WithBonus(was.attack, now.attack)});
        if (now.melee > 0 || now.pierce > 0)
            view.rows.push_back({8, WithBonus(was.melee, now.melee) + "/" + WithBonus(was.pierce, now.pierce)});
        if (now.range > 0) view.rows.push_back({6, WithBonus(was.range, now.range)});
    }
    // The size check guards the icon table: a kind past the four resources gets no row.
    if (const C::Resource* r = registry.TryGet<C::Resource>(e); r && r->kind < kResourceIcon.size())
        view.rows.push_back({kResourceIcon[r->kind], std::to_string(r->amount)});
    // The index into carried is the resource type, so carried[1], wood, takes icon 0.
    if (const C::Worker* worker = registry.TryGet<C::Worker>(e))
        for (size_t k = 0; k < worker->carried.size(); ++k)
            if (worker->carried[k] > 0) view.rows.push_back({kResourceIcon[k], std::to_string(worker->carried[k])});
    if (ShowsGarrison(registry, e)) {
        // Capacity is looked up by the Identity's own unit, not by the display unit used for the
        // art. Identity was checked at the top, so Get may be used here.
        const Core::Rules::UnitRules* rules =
            ECS::Players::UnitOf(registry, ECS::Players::RulesPlayer(registry, e), registry.Get<C::Identity>(e).unit);
        view.rows.push_back({4, Format("%d/%d", {ECS::Garrisons::Count(registry, e), rules ? rules->garrison : 0})});
    }

    if (registry.Has<C::ProductionQueue>(e)) view.slot_count = BuildQueueSlots(world, w, view.slots);
    if (view.slot_count == 0 && owner != 0) {
        const ECS::Players::Player* record = ECS::Players::Find(registry, owner);
        // Civilisation 3 reads entry 10233. Without a player record the entry is that of
        // civilisation 1, the same fall-back as in PlayerName.
        view.owner_lines.push_back(Core::Strings::Get(record ? 10230 + record->civilisation : 10231));
        view.owner_lines.push_back(Rendering::PlayerName(registry, owner));
        if (owner != local) {
            const ECS::Players::Player* mine = ECS::Players::Find(registry, local);
            // Team 0 never makes allies, even when both players have it, and both records must
            // exist.
            const bool allied = record && mine && record->team != 0 && record->team == mine->team;
            view.owner_lines.push_back(Core::Strings::Get(allied ? 9853 : 9855));
        }
    }
    return view;
}

} // namespace UIRenderer

// Takes the name from the match setup if it has one, then one from the civilisation's list in the
// string table, and last a numbered "Player".
std::string PlayerName(const ECS::Registry& registry, uint8_t player) {
    const Core::GameSetup* setup = ECS::Standing::SetupOf(registry);
    if (setup && player <= 8 && player < setup->players.size() && !setup->players[player].name.empty())
        return setup->players[player].name;
    const ECS::Players::Player* record = ECS::Players::Find(registry, player);
    // The upper limit keeps 4380 + 20 * civ well within 32 bits; a civilisation below 1 counts as
    // 1.
    const int32_t civ = std::clamp(record ? record->civilisation : 1, 1, 1 << 20);
    // Each civilisation has a block of 20 ids whose first entry holds the number of names that
    // follow. Civilisation 2 starts at 4420.
    const int32_t base = 4380 + 20 * civ;
    const int32_t n = EntryNumber(base);
    if (n > 0) {
        const uint32_t seed = setup ? setup->seed : 0;
        // Depends only on seed, player and count, so repeated calls give a player the same name.
        // Seed 10, player 2 and 9 names give 24 % 9 = 6, which is entry 4420 + 1 + 6 = 4427.
        // Unsigned arithmetic lets a large seed wrap harmlessly.
        const uint32_t pick = (seed + 7u * player) % static_cast<uint32_t>(n);
        return Core::Strings::Get(static_cast<int32_t>(int64_t(base) + 1 + pick));
    }
    return Format("Player %d", {int32_t(player)});
}

void StatLine(SDL_Renderer* sdl, const HudLayout& layout, int32_t row, int32_t icon, std::string_view text, int32_t pitch) {
    // A pitch of 0 or less asks for the layout's own.
    if (pitch <= 0) pitch = layout[kStatRowPitch];
    DrawFrame(sdl, kStatSheet, icon, layout[kStatIconX], layout[kStatIconY] + row * pitch);
    DrawInside(sdl, 7, layout[kStatTextX], layout[kStatTextY] + row * pitch, std::string(text), kBlack, TextBox(layout));
}

// Returns the row distance that keeps the last stat text inside the box, never more than the
// layout's pitch. It measures font 7 because StatLine draws with it.
int32_t StatPitch(const HudLayout& layout, int32_t rows) {
    const int32_t pitch = layout[kStatRowPitch];
    if (rows < 2) return pitch;
    const SDL_Rect box = TextBox(layout);
    const int32_t room = box.y + box.h - layout[kStatTextY] - Text::Height(7);
    // There are rows - 1 gaps, hence the early return for fewer than two rows. With room 68, five
    // rows and a pitch of 20, the result is 68 / 4 = 17.
    return std::clamp(room / (rows - 1), 1, pitch);
}

void DrawSelectionCards(ECS::Simulation& world, SDL_Renderer* sdl, int32_t w, int32_t) {
    // Kept between calls to avoid rebuilding the array; only the first n entries are written and
    // read each time.
    static std::array<UIRenderer::SelectionCard, UIRenderer::kMaxSelectionCards> cards;
    const int32_t n = UIRenderer::BuildSelectionCards(world, w, cards.data(), UIRenderer::kMaxSelectionCards);
    const ECS::Registry& registry = world.registry;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    // Drawn last to first, so where cards overlap the earlier one lies on top and its left part,
    // with the icon, stays visible.
    for (int32_t j = n - 1; j >= 0; --j) {
        const UIRenderer::SelectionCard& c = cards[size_t(j)];
        const ECS::Entity e{c.entity};
        if (!registry.Valid(e)) continue;
        if (c.w > 4 && c.h > 4) PanelBox(sdl, c.x + 2, c.y + 2, c.w - 4, c.h - 4, kBlack);
        const C::Owner* owner = registry.TryGet<C::Owner>(e);
        const uint8_t player = owner ? owner->player : Core::g_local;
        const int32_t art = ECS::Players::ArtOf(registry, player, ECS::Villagers::DisplayUnit(registry, e));
        if (const Core::ConfigManager::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(art))
            DrawIcon(sdl, IconSheetFor(*world.data, art), card->icon, SDL_Rect{c.x + 2, c.y + 2, c.w - 4, c.h - 4},
                     player, 255);
        if (const C::Health* health = registry.TryGet<C::Health>(e)) {
            const int32_t bar = c.w - 4;
            int32_t green = 0;
            // Rounds up, so any hit points left show at least one green pixel: 1 of 500 on a
            // 36-pixel bar gives (36 + 499) / 500 = 1. The min holds the bar when hit points
            // exceed the maximum.
            if (health->maximum > 0 && health->hitPoints > 0)
                green = static_cast<int32_t>(std::min<int64_t>(
                    bar, (int64_t(health->hitPoints) * bar + health->maximum - 1) / health->maximum));
            PanelBox(sdl, c.x + 2, c.y + c.h - 4, green, 2, SDL_Color{0, 255, 0, 255});
            PanelBox(sdl, c.x + 2 + green, c.y + c.h - 4, bar - green, 2, SDL_Color{255, 0, 0, 255});
        }
        // Comes last so that the frame lies over the icon and the bar.
        Bevel(sdl, c.x, c.y, c.w, c.h);
    }
}

void DrawUnitPanel(ECS::Simulation& world, SDL_Renderer* sdl, int32_t w, int32_t) {
    const UIRenderer::PanelView view = UIRenderer::DescribePanel(world, w);
    if (!view.shown) return;
    const HudLayout layout = LayoutFor(w);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const int32_t ix = layout[kPortraitX], iy = layout[kPortraitY];
    const SDL_Rect box = TextBox(layout);
    // The name's line ends above the portrait's frame.
    if (!view.name.empty())
        DrawInside(sdl, 3, layout[kUnitNameX], layout[kUnitNameY], view.name, kBlack,
                   SDL_Rect{box.x, box.y, box.w, iy - 2 - box.y});

    Fill(sdl, ix - 2, iy - 2, 38, SDL_Color{102, 70, 25, 255});
    Fill(sdl, ix - 2, iy - 1, 37, SDL_Color{102, 70, 25, 255}, Along::Down);
    Fill(sdl, ix - 1, iy - 1, 37, SDL_Color{111, 86, 53, 255});
    Fill(sdl, ix - 1, iy, 36, SDL_Color{111, 86, 53, 255}, Along::Down);
    // An entity of owner 0 is drawn with the local player's number.
    DrawIcon(sdl, IconSheetFor(*world.data, view.art), view.icon, SDL_Rect{ix, iy, 36, 36},
             view.owner != 0 ? view.owner : Core::g_local, 255);

    if (view.health) {
        int32_t green = 0;
        if (view.max >= 1) {
            // Rounds up like the card bars: 3 of 200 gives (120 + 199) / 200 = 1. The next line
            // limits the result to 0 .. 40, and a maximum below 1 leaves the bar all red.
            const int64_t g = (int64_t(view.hp) * 40 + view.max - 1) / view.max;
            green = g >= 40 ? 40 : g < 1 ? 0 : static_cast<int32_t>(g);
        }
        PanelBox(sdl, ix - 2, iy + 38, green, 4, SDL_Color{0, 255, 0, 255});
        PanelBox(sdl, ix - 2 + green, iy + 38, 40 - green, 4, SDL_Color{255, 0, 0, 255});
        DrawInside(sdl, 7, layout[kHitPointsX], layout[kHitPointsY], view.hp_text, kBlack, box);
    }
    // More rows than the area holds at the layout's pitch close up, so the last stays inside it.
    const int32_t row_pitch = StatPitch(layout, static_cast<int32_t>(view.rows.size()));
    for (size_t r = 0; r < view.rows.size(); ++r)
        StatLine(sdl, layout, static_cast<int32_t>(r), view.rows[r].icon, view.rows[r].text, row_pitch);

    const ECS::Registry& registry = world.registry;
    if (view.slot_count > 0) {
        // A slot count above 0 means DescribePanel found a ProductionQueue on this entity, so Get
        // may be used.
        const C::ProductionQueue& q = registry.Get<C::ProductionQueue>(view.entity);
        bool down = false;
        const SDL_Point mouse = Mouse(&down);
        for (int32_t i = 0; i < view.slot_count; ++i) {
            const UIRenderer::QueueSlot& s = view.slots[size_t(i)];
            const int32_t x = static_cast<int32_t>(s.rect.x), y = static_cast<int32_t>(s.rect.y);
            UIRenderer::DrawItemIcon(world, sdl, s.kind, s.id, SDL_Rect{x + 2, y + 2, 36, 36});
            // Right and lower edges are excluded, so a point belongs to one of two touching slots
            // at most.
            const bool inside = mouse.x >= x && mouse.x < x + 40 && mouse.y >= y && mouse.y < y + 40;
            Bevel(sdl, x, y, down && inside);
            if (s.count > 1) Text::DrawShadowed(sdl, 7, x + 4, y + 3, std::to_string(s.count), kPanelWhite, kBlack);
        }
        const int32_t x0 = static_cast<int32_t>(view.slots[0].rect.x);
        const int32_t y1 = static_cast<int32_t>(view.slots[0].rect.y + view.slots[0].rect.h);
        // items[0] is read below, so the queue must hold something; slots alone do not prove that.
        if (q.count > 0 && registry.Has<C::Owner>(view.entity)) {
            const int32_t duration = ECS::Production::DurationMs(registry, view.owner, q.items[0]);
            if (duration > 0) {
                PanelBox(sdl, x0, y1 + 2, 40, 4, kBlack);
                // Rounds down, unlike the health bar: 5000 of 20000 ms gives 10 pixels, and
                // progress past the duration stops at 40.
                const int64_t green = std::min<int64_t>(40, int64_t(q.progress) * 40 / duration);
                if (green > 0) PanelBox(sdl, x0, y1 + 2, static_cast<int32_t>(green), 4, SDL_Color{0, 255, 0, 255});
            }
            DrawInside(sdl, 7, x0, y1 + 8, Core::Strings::Get(q.items[0].tech ? 4309 : 4310), kBlack, box);
            // Placed one font height under the caption, so the two lines do not cover each other
            // while the box has room for both.
            if (q.waiting) DrawInside(sdl, 7, x0, y1 + 8 + Text::Height(7), Core::Strings::Get(20607), kBlack, box);
        }
        return;
    }
    for (size_t k = 0; k < view.owner_lines.size(); ++k) {
        const int32_t down = layout[kOwnerPitch] * static_cast<int32_t>(k);
        DrawInside(sdl, 3, layout[kOwnerX], layout[kOwnerY] + down, view.owner_lines[k], kBlack, box);
    }
}

} // namespace Rendering
