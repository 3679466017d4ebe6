/*
 * Build and Mend take one worker through one step of work: check that the site still needs it,
 * walk up through AtSite, face it, then add this worker's share of progress or hit points. Shares
 * depend on the crew counts in s.builders and s.repairers, which have to be filled beforehand, or
 * each worker counts as alone. When a building is finished or gone, AfterBuild picks the next
 * task: farm the site, gather beside it, go to another foundation, or idle. The site, working flag
 * and approach_failures of a worker carry over from one step to the next.
 */
#include "sim/units/WorkerPass.h"

#include "core/ArtTables.h"
#include "core/FixedMath.h"
#include "sim/CheatToggles.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Upcalls.h"
#include "sim/art/Animation.h"
#include "sim/BuildingService.h"
#include "sim/Footprints.h"
#include "sim/CombatService.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/BuildingComponents.h"
#include "sim/sight/Vision.h"
#include "sim/units/DropSites.h"
#include "sim/units/Mortality.h"
#include "sim/units/Repairs.h"
#include "sim/units/Resources.h"

#include <algorithm>

namespace ECS::Systems::WorkerDetail {

// ---- Building ----

Fixed32 Pass::WorkReach(Entity e) const {
    const auto& ranges = (*ECS::Data::Of(registry).art).work_ranges;
    // A range that is missing, zero or negative in the table falls back to kDefaultWorkRange.
    const auto it = ranges.find(UnitOf(registry, e));
    return it != ranges.end() && it->second.raw > 0 ? it->second : kDefaultWorkRange;
}

void Pass::Face(Entity e, Vector2D at) {
    Components::Sprite* sprite = registry.TryGet<Components::Sprite>(e);
    const Vector2D p = registry.Get<Components::Transform>(e).position;
    // Two equal positions give no direction, so a worker standing exactly on the point keeps its
    // old facing.
    if (sprite && !(p == at)) sprite->facing = static_cast<uint8_t>(Core::FixedMath::WorldVectorToHeading(at.x - p.x, at.y - p.y));
}

// The approach of a builder or repairer to its site: true once it stands at its work. A site it failed
// to reach more than kMostApproachFailures times running is given up through giveUp.
bool Pass::AtSite(Entity e, Entity site, const Buildings::Bounds& box, void (Pass::*giveUp)(Worker&)) {
    const Vector2D p = registry.Get<Components::Transform>(e).position;
    const int answer = ApproachGround(e, p, site, box, WorkReach(e), true);
    // The worker is looked up only after ApproachGround, which can change its components.
    // WaitOrGiveUp may already have raised the failure count past the limit; the increment below
    // then adds one more and the site is given up at once.
    Worker& w = W(e);
    if (answer != kAtWork) {
        // Count reads this flag, so a worker still walking or waiting does not speed up the crew.
        w.working = 0;
        if (answer == kUnreachable && ++w.approach_failures > kMostApproachFailures) (this->*giveUp)(w);
        return false;
    }
    // Walking and waiting leave the count as it was; arrival is what clears it.
    w.approach_failures = 0;
    w.working = 1;
    return true;
}

// Build also passes this to AtSite as its giveUp, so it clears the failure count too: a count left
// over would cut short the tries at the next site.
void Pass::GoIdle(Worker& w) {
    w.site = kNull;
    w.approach_failures = 0;
    w.working = 0;
    w.state = kIdle;
}

// Turns a builder into a gatherer of an entity that must have a Resource component. The old path
// is removed because ApproachGround answers kWalking while one is being followed, and the worker
// would first walk the old route to its end.
void Pass::Farm(Entity e, Entity resourceEntity) {
    Worker& w = W(e);
    w.working = 0;
    w.state = 0;
    w.site = kNull;
    w.approach_failures = 0;
    w.kind = registry.Get<Components::Resource>(resourceEntity).kind;
    TakeUp(registry, w, resourceEntity);
    w.state = kGoing;
    registry.Remove<Components::Path>(e);
}

// Work beside a finished drop site that takes one or two kinds: the nearest resource of those kinds.
Entity Pass::WorkBeside(Entity e, Entity site, const bool (&takes)[4]) {
    const uint8_t owner = OwnerOf(registry, e);
    const Core::Rules::UnitRules* rules =
        Players::UnitOf(registry, Players::RulesPlayer(registry, e), UnitOf(registry, e));
    const Fixed32 radius = rules && rules->search_radius.raw > 0 ? rules->search_radius : kFourTiles;
    const Buildings::Bounds box =
        Buildings::FootprintBounds(ECS::Data::Of(registry), registry.Get<Components::Transform>(site).position, UnitOf(registry, site));
    // The site is finished this step and sees from now on, though the fog learns of it only in the
    // sight stage: what lies within its own sight counts as known already.
    const Components::Sight* sight = registry.TryGet<Components::Sight>(site);
    const Vector2D centre = registry.Get<Components::Transform>(site).position;
    // Sight is a circle in whole tiles around the site's centre: with a range of 4, a tile 3
    // across and 2 down is seen (13 against 16), one 3 across and 3 down is not (18).
    auto siteSees = [&](Vector2D at) {
        if (!sight || sight->range < 0) return false;
        const int64_t dx = Components::TileOf(at.x) - int64_t{Components::TileOf(centre.x)};
        const int64_t dy = Components::TileOf(at.y) - int64_t{Components::TileOf(centre.y)};
        return dx * dx + dy * dy <= int64_t{sight->range} * sight->range;
    };
    Entity best = kNull;
    Fixed32 bestDistance;
    for (Entity c : registry.View<Components::Resource, Components::Transform>()) {
        const Components::Resource& r = registry.Get<Components::Resource>(c);
        // The kind indexes takes, which has four entries, so its range is checked before the
        // lookup.
        if (r.amount <= 0 || r.kind >= 4 || !takes[r.kind]) continue;
        if (registry.Has<Components::Building>(c) || registry.Has<Components::Combat>(c) || registry.Has<Components::Dying>(c))
            continue;
        const Vector2D at = registry.Get<Components::Transform>(c).position;
        // Distance runs from the edge of the footprint and not from its centre, so a large site
        // does not use up the radius with its own size.
        const Fixed32 d = box.DistanceFrom(at);
        if (d > radius) continue;
        // At equal distance the lower raw id wins, so the result does not depend on the order in
        // which the view yields candidates.
        if (best != kNull && (d > bestDistance || (d == bestDistance && RawOf(c) > RawOf(best)))) continue;
        bool hunted = false;
        const VillagerJob job = Villagers::JobForTarget(registry, c, hunted);
        if (job != VillagerJob::Forager && job != VillagerJob::GoldMiner && job != VillagerJob::Lumberjack &&
            job != VillagerJob::StoneMiner)
            continue;
        // Resources of player 0 are open to the worker as well as its own.
        const uint8_t theirs = OwnerOf(registry, c);
        if (theirs != 0 && theirs != owner) continue;
        if (!Vision::Explored(registry, owner, Components::TileOf(at.x), Components::TileOf(at.y)) && !siteSees(at)) continue;
        best = c;
        bestDistance = d;
    }
    return best;
}

// Chooses what follows a site that is finished, or gone when site is kNull. The choices are tried
// in order: the site's own resource, a resource beside a site that takes one or two kinds, the
// nearest unfinished building of the same player, and idling. A resource site that someone else
// already works leaves the builder idle instead of sending it to another foundation.
void Pass::AfterBuild(Entity e, Entity site) {
    if (registry.Valid(site) && registry.Has<Components::Building, Components::Identity, Components::Transform>(site)) {
        if (registry.Has<Components::Resource>(site)) {
            if (!FarmTaken(registry, e, site, false)) Farm(e, site);
            else GoIdle(W(e));
            return;
        }
        const int32_t unit = UnitOf(registry, site);
        bool takes[4] = {};
        int kinds = 0;
        for (int k = 0; k < 4; ++k) {
            takes[k] = DropSites::Accepts(ECS::Data::Of(registry), unit, static_cast<Core::ResourceType>(k), -1);
            kinds += takes[k] ? 1 : 0;
        }
        // A site that takes three or four kinds does not single out what to gather, so its
        // builders look for the next foundation instead.
        if (kinds == 1 || kinds == 2) {
            const Entity work = WorkBeside(e, site, takes);
            if (work != kNull) {
                Farm(e, work);
                return;
            }
        }
    }
    if (!registry.Valid(site) || !registry.Has<Components::Resource>(site)) {
        const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
        if (owner) {
            const Vector2D p = registry.Get<Components::Transform>(e).position;
            const int tx = Components::TileOf(p.x), ty = Components::TileOf(p.y);
            Entity best = kNull;
            Fixed32 bestDistance;
            for (Entity f : registry.View<Components::Building, Components::Owner, Components::Identity, Components::Transform>()) {
                if (f == site || registry.Get<Components::Owner>(f).player != owner->player) continue;
                const Components::Building& b = registry.Get<Components::Building>(f);
                if (b.complete || b.progress >= kOne) continue;
                const Buildings::Bounds box = Buildings::FootprintBounds(ECS::Data::Of(registry), registry.Get<Components::Transform>(f).position,
                                                                         registry.Get<Components::Identity>(f).unit);
                // Tile distance to the nearest tile of the footprint, zero on an axis where the
                // worker is level with it. The sum stays squared: 3 across and 4 down give 25, and
                // that is compared with kNearFoundation.
                const int64_t dx = std::clamp(tx, FloorTile(box.minX + kOne), FloorTile(box.maxX)) - int64_t{tx};
                const int64_t dy = std::clamp(ty, FloorTile(box.minY + kOne), FloorTile(box.maxY)) - int64_t{ty};
                if (dx * dx + dy * dy > kNearFoundation) continue;
                const Fixed32 d = box.DistanceFrom(p);
                if (best == kNull || d < bestDistance || (d == bestDistance && RawOf(f) < RawOf(best))) {
                    best = f;
                    bestDistance = d;
                }
            }
            if (best != kNull) {
                // The state is left alone, so the worker stays a builder and walks to the new
                // foundation on its next turn. Its old path led to the old site and has to go.
                Worker& w = W(e);
                w.working = 0;
                w.site = best;
                w.approach_failures = 0;
                registry.Remove<Components::Path>(e);
                return;
            }
        }
    }
    GoIdle(W(e));
}

void Pass::Build(Entity e) {
    Worker* w = &W(e);
    // The skip distance belongs to the drop site search in Deliver; clearing it here keeps an old
    // failure from barring sites on a later trip.
    w->skip_distance = kNoSkip;
    const Entity site = w->site;
    // For a site that is gone, kNull makes AfterBuild pass over the gathering choices and go
    // straight to the search for another foundation.
    if (!registry.Valid(site) || !registry.Has<Components::Health, Components::Transform>(site)) {
        AfterBuild(e, kNull);
        return;
    }
    const Components::Building* building = registry.TryGet<Components::Building>(site);
    // A mate may have finished the site since this builder's last turn; the builder still gets its
    // next task from it.
    if (!building || building->complete || building->progress >= kOne) {
        AfterBuild(e, site);
        return;
    }
    const Vector2D at = registry.Get<Components::Transform>(site).position;
    const int32_t unit = UnitOf(registry, site);
    const Buildings::Bounds box =
        registry.Has<Components::Identity>(site) ? Buildings::FootprintBounds(ECS::Data::Of(registry), at, unit) : PointBox(at);
    if (!AtSite(e, site, box, &Pass::GoIdle)) return;
    w = &W(e);
    const uint8_t siteOwner = OwnerOf(registry, site);
    // The first builder to arrive calls Begin. Answer 1 ends its job with a SiteTaken event,
    // answer 2 leaves site and state alone so that it asks again on its next turn, and any other
    // answer lets it build in this same step.
    if (!registry.Get<Components::Building>(site).footprintHeld) {
        const int32_t begun = Buildings::Begin(registry, grid, site);
        w = &W(e);
        if (begun == 1) {
            Events::Event event;
            event.kind = Events::Kind::SiteTaken;
            event.entity = site;
            event.other = e;
            event.player = siteOwner;
            event.value = unit;
            event.position = registry.Get<Components::Transform>(e).position;
            Events::Emit(registry, event);
            GoIdle(*w);
            return;
        }
        if (begun == 2) {
            w->working = 0;
            return;
        }
    }
    Face(e, at);

    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, siteOwner, unit);
    // A unit with a head unit is built in the head's time; when the head has no rules, the unit's
    // own stay in force.
    if (rules && rules->head_unit >= 0)
        if (const Core::Rules::UnitRules* head = Players::UnitOf(registry, siteOwner, rules->head_unit)) rules = head;
    // Build time in milliseconds: a train_time of 60 gives 60000. Values below 1 count as 1, which
    // keeps the divisor below above zero.
    const int64_t t = rules ? int64_t{std::max(1, rules->train_time)} * 1000 : 1000;
    const int64_t n = CountAt(s.builders, site);

    Components::Building& b = registry.Get<Components::Building>(site);
    const Fixed32 before = b.progress;
    if (Cheats::Aegis(registry, siteOwner)) {
        b.progress += kOne;
    } else {
        // A crew of n works at (n + 2) / 3 times the speed of one builder, and each adds an nth of
        // that. Four builders at 60000 ms reach double speed: each adds 2 * kStep / 240000,
        // together kStep / 30000, so the building takes half the time.
        const __int128 x = ((static_cast<__int128>(n) + 2) << 32) / 3;
        b.progress += Fixed32::FromRaw(static_cast<int64_t>(x * kStep / (static_cast<__int128>(n) * t)));
    }
    // The cap comes before after is read, so the hit points gained below cannot run past what full
    // progress is worth.
    if (b.progress > kOne) b.progress = kOne;
    const Fixed32 after = b.progress;
    // Progress only grows here, so it leaves zero once and the event is sent for the first share
    // alone.
    if (before.raw == 0 && after.raw > 0) {
        Upcalls::ConstructionBegun(registry, site);
        Events::Event event;
        event.kind = Events::Kind::ConstructionBegun;
        event.entity = site;
        event.player = siteOwner;
        event.value = unit;
        event.position = at;
        Events::Emit(registry, event);
    }
    Components::Health& health = registry.Get<Components::Health>(site);
    const Fixed32 most = Fixed32::FromInt(health.maximum);
    // Differences of whole values add up without rounding loss: with a maximum of 100, going from
    // 0.104 to 0.126 gives 12 - 10 = 2 points. Adding the gain instead of setting the total keeps
    // damage taken during construction.
    const int64_t gained = (after * most).Whole() - (before * most).Whole();
    health.hitPoints = static_cast<int32_t>(std::clamp<int64_t>(int64_t{health.hitPoints} + gained, INT32_MIN, health.maximum));
    if (after >= kOne) AfterBuild(e, site);
}

// ---- Repairing ----

void Pass::StopRepair(Worker& w) {
    // The unspent fraction in repair_progress is dropped too, so it is not carried to another
    // target.
    w.site = kNull;
    w.approach_failures = 0;
    w.repair_progress = Fixed32{};
    w.working = 0;
    w.state = kIdle;
}

void Pass::Mend(Entity e) {
    Worker* w = &W(e);
    w->skip_distance = kNoSkip;
    const Entity site = w->site;
    if (!Repairs::CanRepair(registry, e, site)) {
        StopRepair(*w);
        return;
    }
    const Vector2D at = registry.Get<Components::Transform>(site).position;
    const int32_t unit = UnitOf(registry, site);
    const bool building = registry.Has<Components::Building>(site);
    // Without an identity or rules the target is taken as a box of half a tile around its
    // position.
    Buildings::Bounds box = Grown(PointBox(at), kHalf);
    if (registry.Has<Components::Identity>(site)) {
        if (building) {
            box = Buildings::FootprintBounds(ECS::Data::Of(registry), at, unit);
        } else if (const Core::Rules::UnitRules* r = Players::UnitOf(registry, Players::RulesPlayer(registry, site), unit)) {
            box = {at.x - r->size_x, at.y - r->size_y, at.x + r->size_x, at.y + r->size_y};
        }
    }
    if (!AtSite(e, site, box, &Pass::StopRepair)) return;
    w = &W(e);
    Face(e, at);

    const int64_t n = CountAt(s.repairers, site);
    const uint8_t owner = OwnerOf(registry, e);
    const Core::Rules::UnitRules* repairer =
        Players::UnitOf(registry, owner, Villagers::UnitId(ECS::Data::Of(registry), VillagerJob::Repairer, false));
    const __int128 rate0 = repairer ? static_cast<__int128>(repairer->work_rate.raw) : 0;
    // A crew of n mends at (n + 1) / 2 times the speed of one, split evenly: three work at double
    // speed, two thirds each. Anything that is not a building is mended at a quarter of the rate.
    __int128 rate = (rate0 * (n + 1)) / 2;
    if (!building) rate >>= 2;
    rate /= n;
    w->repair_progress = Fixed32::FromRaw(static_cast<int64_t>(static_cast<__int128>(w->repair_progress.raw) + rate * kStep));
    // Progress is work rate times milliseconds, so 1000 of it make one hit point: a lone repairer
    // with rate 1 mends a building by one point per 1000 ms. The remainder stays for the next
    // step.
    const int64_t u = w->repair_progress.raw / (int64_t{1000} << 32);
    if (u <= 0) return;
    w->repair_progress = Fixed32::FromRaw(w->repair_progress.raw - u * (int64_t{1000} << 32));

    const uint8_t siteOwner = OwnerOf(registry, site);
    Players::Player* payer = Players::Find(registry, siteOwner);
    Components::Health& health = registry.Get<Components::Health>(site);
    Fixed32 price[4] = {};
    const Core::Rules::UnitRules* rules = unit >= 0 ? Players::UnitOf(registry, siteOwner, unit) : nullptr;
    if (rules && health.maximum > 0) {
        const int costs = std::clamp<int>(rules->cost_count, 0, Core::Rules::kMaxCosts);
        for (int i = 0; i < costs; ++i) {
            const Core::Rules::Cost& c = rules->costs[static_cast<size_t>(i)];
            if (!c.paid || c.amount <= 0 || c.resource < 0 || c.resource > 3) continue;
            // Price of one hit point: cost over twice the maximum, so mending from zero to full
            // costs about half the building price. A cost of 100 with a maximum of 200 gives 0.25
            // a point.
            price[c.resource] = Fixed32::FromRaw(static_cast<int64_t>((static_cast<__int128>(c.amount) << 32) / (2 * int64_t{health.maximum})));
        }
    }
    int64_t mended = 0;
    while (mended < u && health.hitPoints < health.maximum) {
        // The owner of the site pays, not the owner of the repairer, and without such a player the
        // work is free. All four slots are checked before one is charged, so a point is never
        // partly paid.
        if (payer) {
            bool affordable = true;
            for (int slot = 0; slot < 4; ++slot)
                if (price[slot].raw > 0 && Players::Resource(*payer, slot) < price[slot]) affordable = false;
            if (!affordable) break;
            for (int slot = 0; slot < 4; ++slot)
                if (price[slot].raw > 0) Players::AddResource(*payer, slot, -price[slot]);
        }
        ++health.hitPoints;
        ++mended;
    }
    if (health.hitPoints >= health.maximum) {
        health.carried = Fixed32{};
        Events::Event event;
        event.kind = Events::Kind::RepairFinished;
        event.entity = site;
        event.player = siteOwner;
        event.value = -1;
        event.position = at;
        Events::Emit(registry, event);
        StopRepair(*w);
        return;
    }
    // Fewer points than earned, with the target still damaged, means the payer could not afford
    // the next one, so the repair ends.
    if (mended < u) StopRepair(*w);
}

} // namespace ECS::Systems::WorkerDetail
