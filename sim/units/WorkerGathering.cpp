/*
 * Runs the gathering cycle: Approach brings a worker to its target, Gather fills its load, and
 * Deliver takes the load to a drop site and sends it back or lets it idle. Whenever a target is
 * gone, taken or out of reach, NextResource picks the nearest suitable one around target_position,
 * the last known place of the old target. Wants gathers the terms of that search once and Weigh
 * tests each candidate against them. State, target, load and the fraction in gather_progress stay
 * on the worker, so each call is one step of the cycle.
 */
#include "sim/units/WorkerPass.h"

#include "sim/CheatToggles.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Turning.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"
#include "sim/units/Felling.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"

#include <algorithm>
#include <cassert>

namespace ECS::Systems::WorkerDetail {

// ---- The next resource ----

// On land the regions are those the worker's own searches walk: another player's gate divides them.
bool Pass::TouchesRegion(Entity candidate, int region, uint8_t layer) const {
    const Buildings::Bounds b = Combat::BoxOf(registry, candidate);
    // The two constants are 0.51 and 0.49 in fixed point. A box from 4.5 to 5.5 gives 5.01 and
    // 5.99, both tile 5, so an edge halfway between tiles does not pull in the neighbour.
    const int c0 = FloorTile(b.minX + Fixed32::FromRaw(0x828F5C28ll)), c1 = FloorTile(b.maxX + Fixed32::FromRaw(0x7D70A3D8ll));
    const int r0 = FloorTile(b.minY + Fixed32::FromRaw(0x828F5C28ll)), r1 = FloorTile(b.maxY + Fixed32::FromRaw(0x7D70A3D8ll));
    // The sides are tested first, then top and bottom. Corner tiles are left out: touching a
    // region only diagonally does not count.
    for (int row = r0; row <= r1; ++row)
        if (Pathfinding::PassableRegionAt(grid, c0 - 1, row, layer) == region ||
            Pathfinding::PassableRegionAt(grid, c1 + 1, row, layer) == region)
            return true;
    for (int col = c0; col <= c1; ++col)
        if (Pathfinding::PassableRegionAt(grid, col, r0 - 1, layer) == region ||
            Pathfinding::PassableRegionAt(grid, col, r1 + 1, layer) == region)
            return true;
    return false;
}

// Fills q with what stays the same for all candidates of one search. False means the worker has no
// rules or no search radius, and the search then finds nothing. A region of -1 switches the region
// test off.
bool Pass::Wants(Entity e, const Worker& w, uint8_t player, Vector2D centre, Entity excluded, Wanted& q) {
    const Core::Rules::UnitRules* rules = GathererRules(registry, e, w);
    if (!rules || rules->search_radius.raw <= 0) return false;
    const uint8_t lb = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
    int region = -1;
    if (const Components::Transform* t = registry.TryGet<Components::Transform>(e))
        region = Pathfinding::PassableRegionAt(grid, Components::TileOf(t->position.x), Components::TileOf(t->position.y), lb);
    q = Wanted{e, rules, Tasks(*rules), region, lb, player, centre, rules->search_radius, excluded};
    return true;
}

// The nearest wanted resource wins, the lower entity of two as near; the order candidates come in is free.
void Pass::Weigh(Entity c, const Wanted& q, Choice& choice) {
    if (c == q.excluded) return;
    if (!registry.Valid(c) || !registry.Has<Components::Resource, Components::Transform>(c)) return;
    const Components::Resource& resource = registry.Get<Components::Resource>(c);
    if (resource.amount < 1) return;
    const Vector2D at = registry.Get<Components::Transform>(c).position;
    const Fixed32 d = Distance(at, q.centre);
    if (d > q.radius) return;
    // Candidates that cannot win leave here, before the task, farm, fog and region tests.
    if (choice.best != kNull && (d > choice.distance || (d == choice.distance && RawOf(c) > RawOf(choice.best)))) return;
    const int32_t unit = UnitOf(registry, c);
    bool named = false;
    for (int32_t i = 0; i < q.tasks && !named; ++i) {
        const Core::Rules::UnitTask& task = q.rules->tasks[static_cast<size_t>(i)];
        // Only a gathering or hunting task marked for automatic search makes a unit eligible; a
        // resource that can be worked by order alone is not picked up here.
        named = task.AutoSearchTargets && GathersOrHunts(task) && unit >= 0 && Names(ECS::Data::Of(registry), task, unit);
    }
    if (!named || registry.Has<Components::Dying>(c)) return;
    const uint8_t owner = OwnerOf(registry, c);
    if (registry.Has<Components::Owner>(c) && owner != 0 && owner != q.player) return;
    if (const Components::Building* farm = registry.TryGet<Components::Building>(c)) {
        if (farm->complete != 1) return;
        // The list of targets worked by others is made once per search, when the first finished
        // farm turns up, and sorted for the binary search. Unlike FarmTaken it counts a worker in
        // any state, even one still on its way.
        if (!choice.workedReady) {
            s.worked.clear();
            for (Entity other : registry.Storage<Worker>())
                if (other != q.e) s.worked.push_back(RawOf(W(other).target));
            std::sort(s.worked.begin(), s.worked.end());
            choice.workedReady = true;
        }
        if (std::binary_search(s.worked.begin(), s.worked.end(), RawOf(c))) return;
    }
    if (!Vision::Explored(registry, q.player, Components::TileOf(at.x), Components::TileOf(at.y))) return;
    if (q.region >= 0 && !TouchesRegion(c, q.region, q.layer)) return;
    choice.best = c;
    choice.distance = d;
}

// Tests each resource in turn. Debug builds use it to check the faster search in NextResource, so
// both must go through the same Wants and Weigh.
Entity Pass::NextResourceByWalk(Entity e, const Worker& w, uint8_t player, Vector2D centre, Entity excluded) {
    Wanted q;
    if (!Wants(e, w, player, centre, excluded, q)) return kNull;
    Choice choice;
    for (Entity c : registry.View<Components::Resource, Components::Transform>()) Weigh(c, q, choice);
    return choice.best;
}

Entity Pass::NextResource(Entity e, const Worker& w, uint8_t player, Vector2D centre, Entity excluded) {
    Wanted q;
    if (!Wants(e, w, player, centre, excluded, q)) return kNull;
    // The cells are made again only when they are not current for this pass, so many workers can
    // share them.
    if (!s.resources.Current(registry, s.pass)) s.resources.Make(registry, s.pass);
    Choice choice;
    s.resources.Near(
        centre, q.radius, [&](Entity c) { Weigh(c, q, choice); },
        [&] { return choice.best == kNull ? Fixed32::FromInt(-1) : choice.distance; });
#ifndef NDEBUG
    assert(choice.best == NextResourceByWalk(e, w, player, centre, excluded) && "the resource cells missed the nearest");
#endif
    return choice.best;
}

// ---- States 0, 1, 3 ----

void Pass::Approach(Entity e) {
    Worker* w = &W(e);
    const uint8_t owner = OwnerOf(registry, e);
    if (!registry.Valid(w->target)) {
        // The search starts from where the old target stood, not from the worker, so it stays in
        // the same wood or mine.
        TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, kNull));
        if (!registry.Valid(w->target)) {
            w->state = kIdle;
            return;
        }
        registry.Remove<Components::Path>(e);
    }
    // Kept up to date while the target exists, because the position cannot be read once it is
    // gone.
    if (const Components::Transform* t = registry.TryGet<Components::Transform>(w->target)) w->target_position = t->position;
    if (FarmTaken(registry, e, w->target, false)) {
        TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, w->target));
        registry.Remove<Components::Path>(e);
        if (!registry.Valid(w->target)) {
            w->state = kIdle;
            return;
        }
    }
    const Entity target = w->target;
    // The worker stands still and keeps its target until the dying is over; the state does not
    // change, so this is checked again on the next turn.
    if (registry.Has<Components::Dying>(target)) {
        registry.Remove<Components::Path>(e);
        return;
    }
    // Living targets are hunted through combat. While combat still holds the target there is
    // nothing to do. If it was engaged before and combat has let go of it, the hunt is given up,
    // since engaging again would repeat that without end.
    if (Combat::Alive(registry, target) && !registry.Has<Components::Building>(target)) {
        const Components::Combat* combat = registry.TryGet<Components::Combat>(e);
        if (!combat) {
            w->state = kIdle;
            return;
        }
        if (combat->target == target) return;
        if (target == w->hunted) {
            w->target = kNull;
            w->hunted = kNull;
            w->state = kIdle;
            return;
        }
        Combat::Engage(registry, e, target, true);
        // Remembers the engagement, so that the next turn can tell a first attack from one that
        // was dropped.
        W(e).hunted = target;
        return;
    }
    if (OnField(registry, target)) {
        FieldApproach(e);
        return;
    }
    // The widest range among the gathering and hunting tasks is used, whichever of them fits this
    // target.
    Fixed32 reach;
    if (const Core::Rules::UnitRules* rules = GathererRules(registry, e, *w)) {
        for (int32_t i = 0; i < Tasks(*rules); ++i) {
            const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
            if (GathersOrHunts(task)) reach = std::max(reach, task.WorkRange);
        }
    }
    const Vector2D p = registry.Get<Components::Transform>(e).position;
    const int answer = ApproachGround(e, p, target, Combat::BoxOf(registry, target), reach, true);
    w = &W(e);
    // The failure count is not cleared here; the first call of Gather does that.
    if (answer == kAtWork) {
        w->working = 1;
        w->state = kGathering;
        registry.Remove<Components::Path>(e);
    } else if (answer == kUnreachable) {
        // No ground beside it (a tree deep in a wood) or no way to it: the nearest other one instead. The
        // count runs on over such targets (past the limit it is a target given up after waiting on mates, and
        // starts afresh), so a worker that reaches none of them, walled in, stops after the limit instead of
        // taking them in turn, a search each, every step for the rest of the game.
        if (w->approach_failures > kMostApproachFailures) w->approach_failures = 0;
        else if (++w->approach_failures > kMostApproachFailures) {
            TakeUp(registry, *w, kNull);
            w->state = kIdle;
            return;
        }
        TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, target));
        if (!registry.Valid(w->target)) w->state = kIdle;
    }
}

Fixed32 Pass::Gain(const Core::Rules::UnitRules* rules, Entity target) const {
    if (!rules) return kUnruledGain;
    Fixed32 rate = kOne;
    const int32_t unit = UnitOf(registry, target);
    if (unit >= 0) {
        for (int32_t i = 0; i < Tasks(*rules); ++i) {
            const Core::Rules::UnitTask& task = rules->tasks[static_cast<size_t>(i)];
            if (!GathersOrHunts(task) || !Names(ECS::Data::Of(registry), task, unit)) continue;
            // The first task that names the unit decides, even when its value is not positive and
            // the rate stays at 1.
            if (task.WorkValue1.raw > 0) rate = task.WorkValue1;
            break;
        }
    }
    if (rules->work_rate.raw > 0) rate = rate * rules->work_rate;
    // Shifting by 36 and dividing by 1000 shifted by 32 multiplies the rate by 16 / 1000. A rate
    // of 0.5 gives about 0.008 a step, or some 125 steps for one unit. The factor is part of the
    // expression and does not follow kStep.
    const __int128 scaled = static_cast<__int128>(rate.raw) << 36;
    return Fixed32::FromRaw(static_cast<int64_t>(scaled / (static_cast<__int128>(1000) << 32)));
}

void Pass::Gather(Entity e) {
    Worker* w = &W(e);
    w->site = kNull;
    w->skip_distance = kNoSkip;
    w->approach_failures = 0;
    const uint8_t owner = OwnerOf(registry, e);
    const Components::Resource* held = registry.Valid(w->target) ? registry.TryGet<Components::Resource>(w->target) : nullptr;
    // A target that holds nothing any more (an animal that was eaten away) counts as gone.
    if (!held) {
        w->working = 0;
        TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, kNull));
        // With nothing else to gather the worker still goes to deliver what it carries.
        w->state = registry.Valid(w->target) ? kGoing : kCarrying;
        return;
    }
    const Entity target = w->target;
    if (const Components::Transform* t = registry.TryGet<Components::Transform>(target)) w->target_position = t->position;
    const bool walked = Walking(registry, e);
    // A farmer walking between spots goes on gaining but does not count as working. Elsewhere the
    // worker must first face its target, and a step spent turning gains nothing.
    if (walked && OnField(registry, target)) {
        w->working = 0;
    } else {
        w->working = Turning::Toward(registry, e, w->target_position, kStep) ? 1 : 0;
        if (!w->working) return;
    }
    const Core::Rules::UnitRules* rules = GathererRules(registry, e, *w);
    if (Felling::Standing(registry, target)) {
        // A new tree starts a new countdown, so blows on one do not count for another. The current
        // step is taken off at once: a reload of 1.5 gives 1500 - kStep milliseconds, and 2000
        // stands in when there is none.
        if (w->felling != target) {
            w->felling = target;
            w->felling_ms = rules && rules->reload.raw > 0
                                ? static_cast<int32_t>(std::min<__int128>((static_cast<__int128>(rules->reload.raw) * 1000) >> 32, INT32_MAX)) - kStep
                                : 2000 - kStep;
            if (w->felling_ms > 0) return;
        } else {
            w->felling_ms -= kStep;
            if (w->felling_ms > 0) return;
        }
        // Once the countdown is over the tree is felled and gathering goes on in this same step.
        // The worker is looked up again because the call can change the registry.
        Felling::Fell(registry, target);
        w = &W(e);
    }
    w->felling = kNull;

    const Fixed32 gain = Gain(rules, target);
    w->gather_progress += gain;
    // Ten times the capacity in one step fills the load, as far as the resource and the room
    // allow.
    if (Cheats::Aegis(registry, owner)) w->gather_progress += Fixed32::FromInt(int64_t{w->capacity} * 10);
    if (w->gather_progress < kOne) {
        FarmWalk(e, gain, walked);
        return;
    }
    // Asked only when a whole unit is due. Of several farmers on one field the one with the lowest
    // id stays; the others lose their progress and look elsewhere.
    if (FarmTaken(registry, e, target, true)) {
        w->working = 0;
        w->gather_progress = Fixed32{};
        TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, target));
        w->state = registry.Valid(w->target) ? kGoing : kIdle;
        return;
    }
    const int64_t whole = w->gather_progress.Whole();
    // Only the fraction is kept: 2.3 pays out 2 and leaves 0.3.
    w->gather_progress = Fixed32::FromRaw(w->gather_progress.raw & 0xFFFFFFFFll);
    Components::Resource& resource = registry.Get<Components::Resource>(target);
    const uint8_t kind = resource.kind < 4 ? resource.kind : 0;
    const int32_t cap = rules && rules->carry >= 1 ? rules->carry : w->capacity;
    int32_t& carried = w->carried[kind];
    const int64_t room = std::max<int64_t>(0, int64_t{cap} - carried);
    // Limited by what was gathered, what the resource holds and what the worker can still carry:
    // with 2 gathered, 5 left and room for 1, it takes 1 and the other unit is lost.
    const int32_t take = static_cast<int32_t>(std::max<int64_t>(0, std::min({whole, int64_t{resource.amount}, room})));
    carried += take;
    resource.amount -= take;
    w->kind = kind;
    if (resource.amount <= 0) {
        if (const Components::Transform* t = registry.TryGet<Components::Transform>(target)) w->target_position = t->position;
        Resources::Exhaust(registry, grid, target);
        w = &W(e);
        TakeUp(registry, *w, NextResource(e, *w, owner, w->target_position, target));
        // Read through w and not through carried, which refers to the worker as it was looked up
        // before Exhaust. With room left and a new target the worker goes there directly;
        // otherwise it delivers first.
        if (w->carried[kind] < cap && registry.Valid(w->target)) {
            w->working = 0;
            w->state = kGoing;
        } else {
            w->state = kCarrying;
        }
        return;
    }
    if (carried < cap) FarmWalk(e, gain, walked);
    else w->state = kCarrying;
}

// True when some tile of the site's box grown by one tile lies in the region.
bool Pass::SiteInRegion(const Buildings::Bounds& b, int region, uint8_t layer) const {
    const int x0 = Components::TileOf(b.minX) - 1, x1 = Components::TileOf(b.maxX) + 1;
    const int y0 = Components::TileOf(b.minY) - 1, y1 = Components::TileOf(b.maxY) + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (Pathfinding::RegionAt(grid, x, y, layer) == region) return true;
    return false;
}

void Pass::Deliver(Entity e) {
    Worker* w = &W(e);
    const Vector2D p = registry.Get<Components::Transform>(e).position;
    if (!registry.Valid(w->drop_site)) {
        // An ordered delivery is tied to its site, so when that is gone the worker stops instead
        // of choosing another.
        if (w->drop_ordered) {
            w->drop_ordered = 0;
            w->state = kIdle;
            return;
        }
        const int region = Navigation::RegionOf(registry, grid, e);
        const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, e));
        const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
        Entity best = kNull;
        Fixed32 bestDistance;
        for (Entity site : registry.View<Components::Transform, Components::Building>()) {
            const Components::Identity* id = registry.TryGet<Components::Identity>(site);
            if (!id) continue;
            int k = 0;
            // Stops at the first kind that is both carried and accepted here; reaching 4 means the
            // site takes nothing of the load.
            while (k < 4 && !(w->carried[static_cast<size_t>(k)] > 0 &&
                              DropSites::Accepts(ECS::Data::Of(registry), id->unit, static_cast<Core::ResourceType>(k), w->own_unit)))
                ++k;
            if (k == 4) continue;
            const Components::Owner* siteOwner = registry.TryGet<Components::Owner>(site);
            if (!owner || !siteOwner || owner->player != siteOwner->player) continue;
            if (registry.Get<Components::Building>(site).complete != 1) continue;
            const Vector2D at = registry.Get<Components::Transform>(site).position;
            if (region >= 0 && !SiteInRegion(Buildings::FootprintBounds(ECS::Data::Of(registry), at, id->unit), region, layer)) continue;
            const Fixed32 d = Distance(p, at);
            // After a failed approach only sites farther than the failed one count. With sites at
            // 5 and 8, failing at 5 leaves 8, and failing there too leaves none, so the worker
            // idles.
            if (d > w->skip_distance && (best == kNull || d < bestDistance)) {
                best = site;
                bestDistance = d;
            }
        }
        if (best == kNull) {
            w->state = kIdle;
            return;
        }
        w->drop_site = best;
    }
    const Entity site = w->drop_site;
    const Vector2D at = registry.Get<Components::Transform>(site).position;
    const int32_t siteUnit = UnitOf(registry, site);
    const Buildings::Bounds box = registry.Has<Components::Identity>(site) ? Buildings::FootprintBounds(ECS::Data::Of(registry), at, siteUnit)
                                                                           : Grown(PointBox(at), kHalf);
    // Crews are off: workers at a drop site need no places of their own, so a crowd never holds up
    // a delivery.
    const int answer = ApproachGround(e, p, site, box, Fixed32{}, false);
    w = &W(e);
    if (answer == kAtWork) {
        registry.Remove<Components::Path>(e);
        Players::Player* player =
            registry.Has<Components::Owner>(e) ? Players::Find(registry, OwnerOf(registry, e)) : nullptr;
        // Cleared so that the next trip looks for the nearest site from wherever the worker then
        // stands.
        w->drop_site = kNull;
        const bool identified = registry.Has<Components::Identity>(site);
        if (identified) DropSites::Deposit(ECS::Data::Of(registry), siteUnit, *w, player);
        if (!w->drop_ordered) {
            // A target that ran out while the load was under way is replaced near its old place.
            if ((w->own_unit >= 0 || w->job > 1) && !registry.Valid(w->target))
                TakeUp(registry, *w, NextResource(e, *w, OwnerOf(registry, e), w->target_position, kNull));
            w->state = registry.Valid(w->target) ? kGoing : kIdle;
            return;
        }
        // An ordered delivery also pays out the fraction not yet loaded, both to the stock and to
        // the total at kGatheredBase, because the worker idles afterwards. On an ordinary trip
        // this step is not reached.
        if (identified && w->gather_progress.raw > 0 && w->kind < 4 &&
            DropSites::Accepts(ECS::Data::Of(registry), siteUnit, static_cast<Core::ResourceType>(w->kind), w->own_unit)) {
            if (player) {
                const int slot = static_cast<int>(Core::Rules::CostSlotOf(static_cast<Core::ResourceType>(w->kind)));
                Players::AddResource(*player, slot, w->gather_progress);
                Players::AddResource(*player, slot + kGatheredBase, w->gather_progress);
            }
            w->delivered = static_cast<int32_t>(std::min<int64_t>(int64_t{w->delivered} + w->gather_progress.Whole(), INT32_MAX));
            w->gather_progress = Fixed32{};
        }
        w->drop_ordered = 0;
        w->state = kIdle;
    } else if (answer == kUnreachable) {
        w->drop_site = kNull;
        // The state stays kCarrying unless the trip was ordered, so the next turn searches again
        // beyond this distance. Gather, Build and Mend reset it.
        w->skip_distance = Distance(p, at);
        if (w->drop_ordered) {
            w->drop_ordered = 0;
            w->state = kIdle;
        }
    }
}

} // namespace ECS::Systems::WorkerDetail
