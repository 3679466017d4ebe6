/*
 * Steps the units that heal and convert. An idle monk looks for a wounded friend, closes in on its
 * target and, once in range, either heals it or builds up conversion progress until a roll
 * succeeds. Target, faith, progress and timers live in the Monk component and carry over between
 * steps, which are taken as 16 ms. Notices and changes of owner are collected during the walk and
 * carried out after it, notices first, so that they name the owner the target had before.
 */
#include "sim/combat/Monks.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/Random.h"
#include "core/RuleTables.h"
#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/BuildingComponents.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Relics.h"
#include "sim/movement/Navigation.h"
#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ECS::Monks {

using Core::Fixed32;
using Core::Rules::UnitRules;

namespace {

constexpr int32_t kConverts = 104, kHeals = 105;
constexpr Fixed32 kFullFaith = Fixed32::FromInt(100);
constexpr int32_t kNoTaskMs = 4000;   // least conversion time without a convert task
constexpr int32_t kSureMs = 9999;     // beyond it a conversion needs no roll

const UnitRules* RulesOf(const Registry& registry, Entity e) { return ECS::Combat::DefendingRules(registry, e); }

// Null rules are accepted and give null, so the result of a lookup can be passed straight in. The
// clamp keeps task_count inside the array.
const Core::Rules::UnitTask* FirstTask(const UnitRules* r, int32_t action) {
    if (!r) return nullptr;
    const int32_t n = std::clamp<int32_t>(r->task_count, 0, Core::Rules::kMaxTasks);
    for (int32_t i = 0; i < n; ++i)
        if (r->tasks[static_cast<size_t>(i)].ActionType == action) return &r->tasks[static_cast<size_t>(i)];
    return nullptr;
}

Fixed32 Resource(const Registry& registry, uint8_t player, int slot) {
    const Players::Player* p = Players::Find(registry, player);
    return p ? Players::Resource(*p, slot) : Fixed32{};
}

Core::Fixed32 PerStep(Fixed32 perSecond) { return Fixed32::FromRaw(perSecond.raw * 16 / 1000); }

// The carried field is a running debt on the patient. At 1 point per second a step takes off
// 0.016; from 0 that falls below zero at once, gives a hit point and leaves 0.984, so the next
// follows 62 steps later. Several healers of one unit share the debt, and their rates add up.
void Heal(Registry& registry, Components::Monk& m, const UnitRules& r) {
    Components::Health* hp = registry.TryGet<Components::Health>(m.target);
    const Core::Rules::UnitTask* task = FirstTask(&r, kHeals);
    if (!hp || !task) return;
    m.busy = 1;
    hp->carried -= PerStep(task->WorkValue1);
    while (hp->carried.raw < 0) {
        if (hp->hitPoints >= hp->maximum) {
            hp->carried = {};
            m.target = kNull;
            return;
        }
        hp->carried += Fixed32::FromInt(1);
        ++hp->hitPoints;
    }
    // Lets go in the same step that fills the unit, and clears the remainder so that it does not
    // count towards a later wound.
    if (hp->hitPoints >= hp->maximum) {
        hp->carried = {};
        m.target = kNull;
    }
}

} // namespace

std::array<int32_t, 4> NeverConverted(const Data& data) { return data.neverConverted; }

bool Converts(const Registry& registry, Entity entity) {
    return ECS::Combat::Alive(registry, entity) && FirstTask(RulesOf(registry, entity), kConverts);
}

// Judges the target alone: it must live, belong to another player than this one or player 0, and
// not be at stance 0. Some classes and units are barred outright; others depend on a resource of
// the converting player.
bool Convertible(const Registry& registry, uint8_t player, Entity target) {
    if (!ECS::Combat::Alive(registry, target)) return false;
    const Components::Owner* o = registry.TryGet<Components::Owner>(target);
    if (!o || o->player == player || o->player == 0 || Diplomacy::StanceOf(registry, player, o->player) == 0) return false;
    const UnitRules* r = RulesOf(registry, target);
    const int32_t cls = r ? r->unit_class : -1;
    if (cls == 27 || cls == 39 || cls == 49 || cls == 52) return false;
    if (const Components::Identity* id = registry.TryGet<Components::Identity>(target)) {
        const std::array<int32_t, 4> never = NeverConverted(Data::Of(registry));
        if (std::find(never.begin(), never.end(), id->unit) != never.end()) return false;
    }
    if (registry.Has<Components::Building>(target) || cls == 13 || cls == 51 || cls == 54 || cls == 55) {
        if (!Players::Find(registry, player) || Resource(registry, player, 28).raw <= 0) return false;
    }
    if (cls == 18 && Resource(registry, player, 27).raw <= 0) return false;
    return true;
}

// The full test of a pair. Update rechecks less once a conversion is set: that the target lives
// and belongs to another player.
bool CanConvert(const Registry& registry, Entity monk, Entity target) {
    return monk != target && ECS::Combat::Alive(registry, monk) && FirstTask(RulesOf(registry, monk), kConverts) &&
           Convertible(registry, OwnerOf(registry, monk), target);
}

// Serves both the idle search and the check that a healing goes on, so a unit filled up by another
// healer is dropped.
bool CanHeal(const Registry& registry, Entity monk, Entity target) {
    if (monk == target || !ECS::Combat::Alive(registry, target) || registry.Has<Components::Building>(target)) return false;
    if (Diplomacy::StanceOf(registry, OwnerOf(registry, monk), OwnerOf(registry, target)) != 0) return false;
    if (!FirstTask(RulesOf(registry, monk), kHeals)) return false;
    const Components::Health* hp = registry.TryGet<Components::Health>(target);
    return hp && hp->hitPoints < hp->maximum;
}

void Update(Registry& registry, Physics::Grid& grid, int) {
    using namespace Components;
    std::vector<Entity> begun;
    std::vector<std::pair<Entity, uint8_t>> converted;
    Core::Random* random = registry.Ctx().Find<Core::Random>();
    if (!random) random = &registry.Ctx().Emplace<Core::Random>();
    auto view = registry.View<Monk, Transform>();
    view.Each([&](Entity e, Monk& m, Transform& t) {
        m.busy = 0;
        const UnitRules* r = RulesOf(registry, e);
        if (!r || !ECS::Combat::Alive(registry, e)) return;
        const uint8_t p = OwnerOf(registry, e);
        // Faith fills even during a chase. At 1.6 per second an empty monk needs 100 / 1.6 = 62.5
        // seconds.
        if (m.faith < kFullFaith) m.faith = std::min(kFullFaith, m.faith + PerStep(Resource(registry, p, 35)));

        if (m.target == kNull) {
            if (registry.Has<RelicErrand>(e) || registry.Has<RelicBearer>(e) || Walking(registry, e) ||
                !FirstTask(r, kHeals))
                return;
            // The search walks every owned entity with health on the map, so an idle monk repeats
            // it about once a second rather than each step.
            if (m.searchMs > 16) {
                m.searchMs -= 16;
                return;
            }
            m.searchMs = 1000;
            Entity best = kNull;
            Fixed32 bestGap;
            for (Entity w : registry.View<Health, Transform, Owner>()) {
                if (!CanHeal(registry, e, w)) continue;
                const Fixed32 gap = ECS::Combat::Gap(registry, e, w);
                if (gap > r->search_radius) continue;
                // Equal gaps go to the lower entity value, so the choice does not depend on the
                // order of the view.
                if (best == kNull || gap < bestGap || (gap == bestGap && RawOf(w) < RawOf(best))) {
                    best = w;
                    bestGap = gap;
                }
            }
            if (best != kNull) {
                m.target = best;
                m.converting = 0;
                m.ordered = 0;
                m.chaseMs = 0;
            }
            return;
        }

        const bool keep = m.converting ? ECS::Combat::Alive(registry, m.target) && registry.Has<Owner>(m.target) &&
                                             OwnerOf(registry, m.target) != p
                                       : CanHeal(registry, e, m.target);
        if (!keep) {
            m.target = kNull;
            m.progressMs = 0;
            return;
        }
        if (ECS::Combat::Gap(registry, e, m.target) > r->max_range) {
            // The target may move, so the route is renewed every 500 ms or when the monk has
            // stopped. Conversion progress is kept during the chase.
            m.chaseMs -= 16;
            if (!Walking(registry, e) || m.chaseMs < 1) {
                m.chaseMs = 500;
                Path path = Navigation::Route(registry, grid, e, t.position,
                                              registry.Get<Transform>(m.target).position, kNull, Fixed32{});
                if (!path.waypoints.empty()) registry.EmplaceOrReplace<Path>(e, std::move(path));
            }
            return;
        }
        registry.Remove<Path>(e);
        ECS::Combat::Face(registry, e, m.target);
        if (!m.converting) {
            Heal(registry, m, *r);
            return;
        }
        // An ordered monk keeps its target and waits for full faith; one that was not ordered
        // gives it up.
        if (m.faith < kFullFaith) {
            if (!m.ordered) m.target = kNull;
            return;
        }
        const Core::Rules::UnitTask* task = FirstTask(r, kConverts);
        // Turns fixed-point seconds into milliseconds: 4.0 gives 4000.
        const int32_t least = task ? static_cast<int32_t>((task->WorkValue1.raw * 1000) >> 32) : kNoTaskMs;
        // Tested before the time is added, so an attempt is announced once.
        if (m.progressMs == 0) begun.push_back(e);
        m.busy = 1;
        m.progressMs += 16;
        if (m.progressMs < least) return;
        bool success = false;
        // Past the least time a roll comes about every second, and 0 to 27 out of 0 to 99 succeed,
        // a chance of 28 in 100. With a least time of 4000 and the timer at 0, the first roll
        // falls on step 250. From 10000 ms on success is certain, whatever the timer says.
        if (m.rollMs <= 16) {
            m.rollMs = 1000;
            success = m.progressMs > kSureMs || random->NextInt(100) <= 27;
        } else if (m.progressMs <= kSureMs) {
            m.rollMs -= 16;
        } else {
            m.rollMs = 1000;
            success = true;
        }
        if (!success) return;
        converted.emplace_back(m.target, p);
        // A success costs all faith, so the next conversion must wait for a full recharge.
        m.faith = {};
        m.target = kNull;
        m.progressMs = 0;
    });

    for (Entity monk : begun) {
        const Monk* m = registry.TryGet<Monk>(monk);
        if (!m || !registry.Valid(m->target)) continue;
        Events::Event notice;
        notice.kind = Events::Kind::ConversionBegun;
        notice.entity = m->target;
        notice.other = monk;
        notice.player = OwnerOf(registry, m->target);
        if (const Transform* at = registry.TryGet<Transform>(m->target)) notice.position = at->position;
        Events::Emit(registry, notice);
    }
    for (const auto& [target, owner] : converted) {
        if (!ECS::Combat::Alive(registry, target)) continue;
        if (const Identity* id = registry.TryGet<Identity>(target)) {
            // The former owner has to be read before Allegiance::Change.
            const uint8_t old = OwnerOf(registry, target);
            const int64_t value = Score::Value(registry, old, id->unit);
            if (Players::Player* h = Players::Find(registry, old)) {
                Players::AddResource(*h, 154, Fixed32::FromInt(1));
                Players::AddResource(*h, 98, Fixed32::FromInt(-value));
                // Kept from going negative: 30 less a value of 50 is stored as 0.
                if (Players::Resource(*h, 98).raw < 0) Players::SetResource(*h, 98, Fixed32{});
            }
            if (Players::Player* n = Players::Find(registry, owner)) {
                Players::AddResource(*n, 41, Fixed32::FromInt(1));
                Players::AddResource(*n, 170, Fixed32::FromInt(value));
            }
        }
        Allegiance::Change(registry, grid, target, owner);
    }
}

// Needs d.art to be set, and must run before Convertible, which compares unit ids with this list.
void Derive(Data& d) {
    for (size_t i = 0; i < kNeverConvertedUnits.size(); ++i)
        d.neverConverted[i] = d.art->GetUnitIdByName(kNeverConvertedUnits[i]);
}

} // namespace ECS::Monks
