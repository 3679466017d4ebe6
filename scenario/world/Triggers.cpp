/*
 * Runs a scenario's triggers against the entity registry. Setup puts a State and a Display in the
 * registry context, and the scenario file must be there too, because Update does nothing without
 * both State and file. Each Update call ages the timers and counts down to the next pass; a pass
 * tests the enabled triggers in file order and hands the effects of those that fire to Carry.
 * Counting conditions share one Tally per pass, so the registry is not walked for each of them.
 * Winners gather in pending_victory and are declared together once the pass is over.
 */
#include "scenario/world/Triggers.h"

#include "core/GameSetup.h"
#include "scenario/file/Reader.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/match/Standing.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Relics.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

namespace ECS::Triggers {

namespace Detail {

// The cast turns a negative number into a very large one, so a single comparison refuses both -1
// and 9 and accepts 0 to 8.
bool ValidPlayer(int32_t p) { return static_cast<uint32_t>(p) <= 8; }

// The corners may come in either order and both edges belong to the area: x0 = 10 with x1 = 4
// covers tiles 4 to 10. An entity without a Transform lies in no area.
bool InArea(const Registry& registry, Entity e, const Scenario::Area& a) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!t) return false;
    const int32_t x = Components::TileOf(t->position.x), y = Components::TileOf(t->position.y);
    return x >= std::min(a.x0, a.x1) && x <= std::max(a.x0, a.x1) && y >= std::min(a.y0, a.y1) &&
           y <= std::max(a.y0, a.y1);
}

// True when all four corners are given, not when the area spans the map. With a negative corner
// the counting conditions either count everywhere (kinds 3 and 4) or fail (kind 5).
bool Whole(const Scenario::Area& a) { return a.x0 >= 0 && a.y0 >= 0 && a.x1 >= 0 && a.y1 >= 0; }

// An entity without an Owner is treated as belonging to player 0.
uint8_t TriggerOwnerOf(const Registry& registry, Entity e) {
    const Components::Owner* o = registry.TryGet<Components::Owner>(e);
    return o ? o->player : 0;
}

// A negative filter matches anything. The owner's rules are fetched only for a class or level
// filter, so an entity whose unit has no rules can still pass on its unit id alone. The CountOf
// that reads a Tally repeats this logic and must change along with it.
bool Passes(const Registry& registry, Entity e, int32_t unit, int32_t unitClass, int32_t level) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    if (!id) return false;
    if (unit >= 0 && id->unit != unit) return false;
    if (unitClass < 0 && level < 0) return true;
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, TriggerOwnerOf(registry, e), id->unit);
    if (!rules) return false;
    return (unitClass < 0 || rules->unit_class == unitClass) && (level < 0 || rules->combat_level == level);
}

// The type comes from the rules of the entity's owner; an entity without an Identity, or whose
// unit has no rules there, is not a unit.
bool IsUnit(const Registry& registry, Entity e) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    if (!id) return false;
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, TriggerOwnerOf(registry, e), id->unit);
    return rules && rules->type == 70;
}

// Counts by walking the registry, so the answer is current on each call. Holds ends up here
// because it passes no tally.
int64_t CountOf(const Registry& registry, int32_t player, const Scenario::Condition& c, bool inArea) {
    int64_t n = 0;
    registry.View<Components::Identity, Components::Owner>().Each([&](Entity e) {
        if (registry.Get<Components::Owner>(e).player != player || !Present(registry, e)) return;
        // An unfinished building is left out; an entity with no Building component goes on to the
        // other tests.
        if (const Components::Building* b = registry.TryGet<Components::Building>(e); b && b->complete != 1) return;
        if (inArea && !InArea(registry, e, c.area)) return;
        if (Passes(registry, e, c.unit_id, c.unit_class, c.combat_level)) ++n;
    });
    return n;
}

// What the counting conditions read of one countable entity (owned, present, a finished building if a
// building), taken once for many conditions.
struct Counted {
    int32_t unit = -1;
    int32_t unitClass = -1, level = -1;  // of the owner's rules; meaningful only when ruled
    int32_t x = 0, y = 0;                // tile; meaningful only when placed
    uint8_t ruled = 0, placed = 0;
};

// The countable entities of players 0 to 8 in registry order. A pass takes it before its first counting
// condition and again after any effect, which may have changed what counts; it never outlives the pass.
struct Tally {
    bool taken = false;
    std::array<std::vector<Counted>, 9> players;
};

// The filters here must stay equal to those of the CountOf that walks the registry, or Holds and
// Update would give different answers for the same condition. Clearing the lists keeps their
// capacity, so a second take in the pass seldom allocates.
void Take(const Registry& registry, Tally& tally) {
    for (std::vector<Counted>& list : tally.players) list.clear();
    registry.View<Components::Identity, Components::Owner>().Each([&](Entity e) {
        const uint8_t owner = registry.Get<Components::Owner>(e).player;
        // There are nine lists, so an owner above 8 has to be dropped before it is used as an
        // index.
        if (owner > 8 || !Present(registry, e)) return;
        if (const Components::Building* b = registry.TryGet<Components::Building>(e); b && b->complete != 1) return;
        Counted c;
        c.unit = registry.Get<Components::Identity>(e).unit;
        // Without rules the entity is still recorded with ruled at 0, since a condition that
        // filters by unit id alone must count it.
        if (const Core::Rules::UnitRules* rules = Players::UnitOf(registry, owner, c.unit)) {
            c.ruled = 1;
            c.unitClass = rules->unit_class;
            c.level = rules->combat_level;
        }
        if (const Components::Transform* t = registry.TryGet<Components::Transform>(e)) {
            c.placed = 1;
            c.x = Components::TileOf(t->position.x);
            c.y = Components::TileOf(t->position.y);
        }
        tally.players[owner].push_back(c);
    });
    tally.taken = true;
}

// CountOf over a tally: the same count, without a walk of the registry.
int64_t CountOf(const Tally& tally, int32_t player, const Scenario::Condition& c, bool inArea) {
    // Guards the array index below.
    if (!ValidPlayer(player)) return 0;
    const int32_t x0 = std::min(c.area.x0, c.area.x1), x1 = std::max(c.area.x0, c.area.x1);
    const int32_t y0 = std::min(c.area.y0, c.area.y1), y1 = std::max(c.area.y0, c.area.y1);
    const bool ruleFilter = c.unit_class >= 0 || c.combat_level >= 0;
    int64_t n = 0;
    for (const Counted& e : tally.players[static_cast<size_t>(player)]) {
        if (inArea && (!e.placed || e.x < x0 || e.x > x1 || e.y < y0 || e.y > y1)) continue;
        if (c.unit_id >= 0 && e.unit != c.unit_id) continue;
        // A missing rules row excludes the entity only when a class or level is asked for, as in
        // Passes.
        if (ruleFilter && (!e.ruled || (c.unit_class >= 0 && e.unitClass != c.unit_class) ||
                           (c.combat_level >= 0 && e.level != c.combat_level)))
            continue;
        ++n;
    }
    return n;
}

// The seat whose sight Object Visible looks through: the first present human seat, else seat 1.
uint8_t ViewingSeat(const Registry& registry) {
    if (const Core::GameSetup* setup = Standing::SetupOf(registry))
        for (uint8_t p = 1; p <= 8; ++p)
            if (setup->players[p].present && !setup->players[p].computer) return p;
    return 1;
}

// Runs at set-up and again on each step, so a row that something enabled in between is switched
// off by the next step.
void ApplyDisabledUnits(Registry& registry, const Scenario::File& file) {
    for (uint8_t p = 1; p <= 8; ++p) {
        const Scenario::Player& sp = file.players[p];
        if (sp.disabled_units.empty() && sp.disabled_buildings.empty()) continue;
        Players::Player* player = Players::Find(registry, p);
        if (!player) continue;
        for (const std::vector<int32_t>* list : {&sp.disabled_units, &sp.disabled_buildings})
            for (int32_t id : *list) {
                // Ids come from the scenario file and may lie outside the player's rows; those are
                // skipped.
                if (id < 0 || static_cast<size_t>(id) >= player->units.size()) continue;
                // Only a row that is still enabled is touched, so the player's rows are copied once.
                if (player->units[static_cast<size_t>(id)].enabled != 0) player->units.Edit(static_cast<size_t>(id)).enabled = 0;
            }
    }
}

// The list must match the cases of HoldsTallied. It only decides what Setup reports: a kind
// handled there but absent here would be announced as never holding.
bool ConditionCarried(int32_t k) {
    static constexpr int32_t kinds[] = {1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19};
    return std::find(std::begin(kinds), std::end(kinds), k) != std::end(kinds);
}
// Kinds 1 to 23 without 22. This too serves only the report in Setup; Update passes each effect of
// a fired trigger to Carry whatever its kind.
bool EffectCarried(int32_t k) { return k >= 1 && k <= 23 && k != 22; }

} // namespace Detail

using namespace Detail;

bool Present(const Registry& registry, Entity e) {
    if (e == kNull || !registry.Valid(e)) return false;
    if (registry.Has<Components::Dying>(e) || registry.Has<Components::Corpse>(e)) return false;
    const Components::Health* h = registry.TryGet<Components::Health>(e);
    return !h || h->hitPoints > 0;
}

State* Read(Registry& registry) { return registry.Ctx().Find<State>(); }
const State* Read(const Registry& registry) { return registry.Ctx().Find<State>(); }
const Display* ReadDisplay(const Registry& registry) { return registry.Ctx().Find<Display>(); }
const Scenario::File* ScenarioOf(const Registry& registry) { return registry.Ctx().Find<Scenario::File>(); }

// The binary search relies on placed being sorted by id. With duplicate ids the first one given is
// found, and if its entity is gone the result is null without trying the next. The entity may be
// dying, so callers that need a living one also ask Present.
Entity EntityOf(const Registry& registry, const State& state, int32_t id) {
    const auto it = std::lower_bound(state.placed.begin(), state.placed.end(), id,
                                     [](const Placed& p, int32_t v) { return p.id < v; });
    if (it == state.placed.end() || it->id != id || !registry.Valid(it->entity)) return kNull;
    return it->entity;
}

Entity EntityOf(const Registry& registry, int32_t id) {
    const State* state = Read(registry);
    return state ? EntityOf(registry, *state, id) : kNull;
}

// The statuses are built in the order of file.triggers, and that shared index is what ties a
// status to its trigger from then on. The countdown starts at 0, so the first Update already makes
// a pass.
void Setup(Registry& registry, const Scenario::File& file, std::vector<Placed> placed) {
    State state;
    state.status.reserve(file.triggers.size());
    for (const Scenario::Trigger& t : file.triggers) state.status.push_back(Status{.enabled = t.enabled, .fired = 0, .timer_ms = 0});
    // EntityOf and condition kind 6 search this list by bisection and would miss ids if it were
    // unsorted.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.id < b.id; });
    state.placed = std::move(placed);

    // Each unsupported kind once, conditions and effects in one sequence of first appearance.
    std::vector<std::pair<bool, int32_t>> unsupported;  // (is effect, kind)
    // The flag in the key keeps condition 5 and effect 5 apart, so each is reported on its own.
    const auto note = [&](bool effect, int32_t kind) {
        const std::pair<bool, int32_t> key{effect, kind};
        if (std::find(unsupported.begin(), unsupported.end(), key) == unsupported.end()) unsupported.push_back(key);
    };
    for (const Scenario::Trigger& t : file.triggers) {
        for (const Scenario::Condition& c : t.conditions)
            if (!ConditionCarried(c.kind)) note(false, c.kind);
        for (const Scenario::Effect& e : t.effects)
            if (!EffectCarried(e.kind)) note(true, e.kind);
    }
    for (const auto& [effect, kind] : unsupported) {
        if (effect)
            std::fprintf(stderr, "[Triggers] effect %d (%s) is read but not carried out\n", kind, Scenario::EffectName(kind));
        else
            std::fprintf(stderr, "[Triggers] condition %d (%s) is read but never holds\n", kind, Scenario::ConditionName(kind));
    }
    // Done here as well as in Update, so the rows are already off before the first step.
    ApplyDisabledUnits(registry, file);
    registry.Ctx().Emplace<State>(std::move(state));
    registry.Ctx().Emplace<Display>();
}

namespace {

// With a tally, counting conditions read it and fill it on first use; with null they walk the
// registry. index is the trigger's own position and matters only to the timer condition.
bool HoldsTallied(const Registry& registry, const State& state, int32_t index, const Scenario::Condition& c, Tally* tally) {
    switch (c.kind) {
    case 1: {
        const Entity e = EntityOf(registry, state, c.object);
        return Present(registry, e) && InArea(registry, e, c.area);
    }
    case 3:
    case 4:
    case 5: {
        if (!ValidPlayer(c.player)) return false;
        // A count is never below 0, so "at most" a negative amount cannot hold; returning here
        // avoids taking a tally for it.
        if (c.kind == 4 && c.amount < 0) return false;
        // Kind 5 needs an area, while 3 and 4 narrow to one only when it is fully given.
        if (c.kind == 5 && !Whole(c.area)) return false;
        if (tally && !tally->taken) Take(registry, *tally);
        const int64_t n = tally ? CountOf(*tally, c.player, c, Whole(c.area)) : CountOf(registry, c.player, c, Whole(c.area));
        // Kind 4 is "at most", 3 and 5 are "at least": with amount 5 and five counted, all of them
        // hold. A negative amount becomes 0 for 3 and 5, which any count satisfies.
        return c.kind == 4 ? n <= c.amount : n >= std::max(c.amount, 0);
    }
    case 6: {
        // Searches by itself because EntityOf returns null both for an id that was never placed
        // and for an entity that is gone. Here the first must fail and the second must hold.
        const auto it = std::lower_bound(state.placed.begin(), state.placed.end(), c.object,
                                         [](const Placed& p, int32_t v) { return p.id < v; });
        if (it == state.placed.end() || it->id != c.object) return false;
        return !Present(registry, it->entity);
    }
    case 8: {
        if (!ValidPlayer(c.player) || c.resource < 0) return false;
        const Players::Player* p = Players::Find(registry, static_cast<uint8_t>(c.player));
        // Compared as raw fixed-point values, so fractions count: a stock of 99.5 does not reach
        // an amount of 100.
        return p && Players::Resource(*p, c.resource).raw >= Core::Fixed32::FromInt(c.amount).raw;
    }
    case 9:
        return ValidPlayer(c.player) && Techs::Researched(registry, static_cast<uint8_t>(c.player), c.technology);
    case 10:
        // The condition is in seconds and the status in milliseconds: timer 10 holds from 10000
        // on. The product is taken in 64 bits so a large timer cannot overflow.
        return c.timer >= 0 && index >= 0 && static_cast<size_t>(index) < state.status.size() &&
               static_cast<int64_t>(state.status[static_cast<size_t>(index)].timer_ms) >= static_cast<int64_t>(c.timer) * 1000;
    case 11: {
        const Entity e = EntityOf(registry, state, c.object);
        // Returns before the search, so a null entry in a selection can never match an object that
        // is gone.
        if (e == kNull) return false;
        // Any player's selection satisfies the condition, not only that of the viewing seat.
        for (const std::vector<Entity>& list : state.selections)
            if (std::find(list.begin(), list.end(), e) != list.end()) return true;
        return false;
    }
    case 12:
        // The range check comes first because the number indexes the words. The test leaves the
        // bit set, so a raised signal can satisfy several triggers.
        return c.ai_signal >= 0 && c.ai_signal <= 255 && ((state.signals[static_cast<size_t>(c.ai_signal / 32)] >> (c.ai_signal % 32)) & 1u);
    case 13: {
        const Victory::State* v = registry.Ctx().Find<Victory::State>();
        return v && ValidPlayer(c.player) && ((v->defeated >> c.player) & 1u);
    }
    case 15: {
        const Entity e = EntityOf(registry, state, c.object);
        if (!Present(registry, e)) return false;
        const Components::Transform* t = registry.TryGet<Components::Transform>(e);
        return t && Vision::Visible(registry, ViewingSeat(registry), Components::TileOf(t->position.x),
                                    Components::TileOf(t->position.y));
    }
    case 17: {
        if (!ValidPlayer(c.player)) return false;
        const Players::Player* p = Players::Find(registry, static_cast<uint8_t>(c.player));
        return p && c.technology >= 0 && static_cast<size_t>(c.technology) < p->techs.size() &&
               p->techs[static_cast<size_t>(c.technology)].state == 1;
    }
    case 18: {
        const Entity e = EntityOf(registry, state, c.object);
        // Garrisoned units and held relics are added: two units and one relic satisfy an amount of
        // 3.
        return Present(registry, e) && Garrisons::Count(registry, e) + Relics::Held(registry, e) >= std::max(c.amount, 0);
    }
    case 19: {
        const Core::GameSetup* setup = Standing::SetupOf(registry);
        return setup && c.amount >= 0 && setup->difficulty >= c.amount;
    }
    // An unlisted kind fails, and since a trigger needs all its conditions, one such condition
    // keeps it from ever firing.
    default:
        return false;
    }
}

} // namespace

bool Holds(const Registry& registry, const State& state, int32_t index, const Scenario::Condition& c) {
    return HoldsTallied(registry, state, index, c, nullptr);
}

// The time argument is ignored: each call counts as 16 ms, so timers and passes depend only on the
// number of steps.
void Update(Registry& registry, Physics::Grid& grid, int) {
    State* state = Read(registry);
    const Scenario::File* file = ScenarioOf(registry);
    if (!state || !file) return;
    state->ticks += 1;
    // Timers advance on steps without a pass too, and stand still while a trigger is disabled.
    for (Status& s : state->status)
        if (s.enabled) s.timer_ms += 16;
    ApplyDisabledUnits(registry, *file);
    const int32_t countdown = static_cast<int32_t>(state->countdown_ms);
    if (countdown - 16 > 0) {
        state->countdown_ms = static_cast<uint32_t>(countdown - 16);
        return;
    }
    // Adds 1000 to the remainder after this step, so the overshoot carries over and the average
    // stays at one second. From 8 the next value is 992, reached again after 62 steps at 16, which
    // gives 1000 and then a wait of 63 steps.
    state->countdown_ms = static_cast<uint32_t>(countdown + 984);
    // Checked after the countdown is renewed, so once the game is over the timers go on but no
    // trigger fires.
    if (const Victory::State* v = registry.Ctx().Find<Victory::State>(); v && v->gameOver) return;
    state->pending_victory = 0;
    const size_t count = std::min(state->status.size(), file->triggers.size());
    Tally tally;
    for (size_t i = 0; i < count; ++i) {
        // Read when the trigger's turn comes, so a status changed by the effects of an earlier
        // trigger already counts in this pass.
        if (!state->status[i].enabled) continue;
        const Scenario::Trigger& trigger = file->triggers[i];
        // A trigger without conditions keeps this true and fires on its first pass while enabled.
        bool all = true;
        for (const Scenario::Condition& c : trigger.conditions)
            if (!HoldsTallied(registry, *state, static_cast<int32_t>(i), c, &tally)) {
                all = false;
                break;
            }
        if (!all) continue;
        Status& s = state->status[i];
        // The status is settled before the effects run, so an effect that writes this same
        // trigger's status has the last word.
        s.fired = 1;
        if (trigger.looping) s.timer_ms = 0;
        else s.enabled = 0;
        for (const Scenario::Effect& e : trigger.effects) Carry(registry, grid, *state, static_cast<int32_t>(i), e);
        // Only the flag is dropped; the entities are gathered again if a later trigger in this
        // pass has a counting condition.
        tally.taken = false;
    }
    // One bit per player, so players 1 and 2 winning in the same pass give mask 6 and are declared
    // in a single call.
    if (state->pending_victory != 0) {
        const uint16_t mask = state->pending_victory;
        state->pending_victory = 0;
        Victory::Declare(registry, mask);
    }
}

std::vector<Objective> Objectives(const Registry& registry) {
    std::vector<Objective> rows;
    const State* state = Read(registry);
    const Scenario::File* file = ScenarioOf(registry);
    if (!state || !file) return rows;
    for (size_t i = 0; i < file->triggers.size(); ++i) {
        const Scenario::Trigger& t = file->triggers[i];
        if (!t.objective) continue;
        Objective row;
        row.trigger_index = static_cast<int32_t>(i);
        row.order = t.objective_order;
        row.string_id = t.description_id;
        row.text = Scenario::Show(t.description, t.description_id);
        // A trigger without a status still gets its row, shown as neither enabled nor fired.
        if (i < state->status.size()) {
            row.enabled = state->status[i].enabled;
            row.fired = state->status[i].fired;
        }
        rows.push_back(std::move(row));
    }
    // Stable, so objectives of equal order stay in trigger order.
    std::stable_sort(rows.begin(), rows.end(), [](const Objective& a, const Objective& b) { return a.order < b.order; });
    return rows;
}

void Select(Registry& registry, uint8_t player, std::vector<Entity> entities) {
    State* state = registry.Ctx().Find<State>();
    if (!state || player > 8) return;
    state->selections[player] = std::move(entities);
}

void Signal(Registry& registry, int32_t signal) {
    State* state = registry.Ctx().Find<State>();
    if (!state || signal < 0 || signal > 255) return;
    // Signal 40 is bit 8 of word 1. Raising a signal twice changes nothing.
    state->signals[static_cast<size_t>(signal / 32)] |= 1u << (signal % 32);
}

std::array<uint32_t, 8> TakeGoals(Registry& registry, uint8_t player) {
    State* state = registry.Ctx().Find<State>();
    if (!state || player < 1 || player > 8) return {};
    // Reads and clears in one go, so a goal is handed over once and a second call returns it
    // clear.
    return std::exchange(state->goals[player], {});
}

} // namespace ECS::Triggers
