/*
 * Moves units into and out of buildings and transports. A unit told to board carries a Boarding
 * record, and Update walks it to the holder and swaps that record for a Garrisoned one, taking its
 * Transform away so it is off the map. Leaving restores the Transform: buildings empty at once
 * through Eject, while a transport gets a Landing record that Update works through over several
 * steps. The holder's Garrison list and each unit's Garrisoned record describe the same fact and
 * must change together. The bell sends nearby workers through this same boarding path, with a note
 * of the job to resume afterwards.
 */
#include "sim/combat/Garrisons.h"

#include "core/FixedMath.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/BuildingService.h"
#include "sim/BuildingComponents.h"
#include "sim/Data.h"
#include "sim/Footprints.h"
#include "sim/combat/Combat.h"
#include "sim/movement/Navigation.h"
#include "sim/map/Regions.h"
#include "sim/map/StandingSpots.h"
#include "sim/UnitService.h"
#include "sim/Registry.h"
#include "sim/UnitComponents.h"
#include "sim/Villagers.h"

#include <algorithm>
#include <utility>

namespace ECS::Garrisons {

using Components::Vector2D;
using Core::Fixed32;
using Core::Rules::UnitRules;

namespace {

constexpr int kSearch = 30;                               // tiles each way a meeting or landing tile is sought
// Stands for "nothing found" in NearestShore. Real costs stay far below it, since the farthest
// tile searched costs 30 * 30 + 30 * 30 = 1800.
constexpr int64_t kNoCost = 0x40000000;
constexpr Fixed32 kArrival = Fixed32::FromRaw(0x99999999);  // 0.6 tile
constexpr Fixed32 kStandoff = Fixed32::FromRaw(0x4CCCCCCC);  // 0.3 tile
// A ship centred on its tile with half-size 0.2 puts the 0.3 outline on the tile's edge, which rounds into
// the ship's own water tile on its west and north sides; 0.4 reaches the shore tile and is still within
// the arrival gap, at the corners too.
constexpr Fixed32 kShipStandoff = Fixed32::FromRaw(0x66666666);
constexpr Fixed32 kBellReach = Fixed32::FromInt(25);

const UnitRules* RulesOf(const Registry& registry, Entity e) { return Combat::DefendingRules(registry, e); }

bool IsBuilding(const Registry& registry, Entity e) { return registry.Has<Components::Building>(e); }

// Maps a unit class to its bit in a building's garrison_type mask. A class that is not listed
// gives 0, which matches no mask, so Accepts turns it away from every building.
int32_t ClassBit(int32_t unitClass) {
    switch (unitClass) {
    case 4: case 19: case 59: return 1;
    case 0: case 6: case 44: case 45: case 46: case 50: case 56: return 2;
    case 12: case 36: case 47: case 57: return 4;
    case 18: case 43: return 8;
    default: return 0;
    }
}

// Counts the units on their way to the holder. Accepts and RingBell add this to those already
// inside, so that places are reserved while units are still walking.
int Incoming(const Registry& registry, Entity holder) {
    int n = 0;
    if (const Storage<Components::Boarding>* s = registry.FindStorage<Components::Boarding>())
        s->Each([&](Entity, const Components::Boarding& b) { n += b.holder == holder; });
    return n;
}

// Clears work, fighting and movement so that no earlier order competes with boarding. The worker's
// target, site and carried load are left alone, but its state is lost, so a caller that wants to
// resume the job must read it first.
void Drop(Registry& registry, Entity unit) {
    if (Components::Worker* w = registry.TryGet<Components::Worker>(unit)) {
        w->working = 0;
        w->state = 0;
    }
    if (Components::Combat* c = registry.TryGet<Components::Combat>(unit)) {
        c->state = 0;
        c->target = kNull;
        c->ordered = 0;
        c->strikeMs = -1;
        c->startKept = 0;
    }
    registry.Remove<Components::Path>(unit);
}

// A building's ground comes from its footprint, and a mobile holder's is a square reaching size_x
// each way from its position. For example, size 0.2 at (5, 5) gives 4.8 to 5.2 on both axes.
Buildings::Bounds GroundOf(const Registry& registry, Entity holder) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(holder);
    const Vector2D at = t ? t->position : Vector2D{};
    const Components::Identity* id = registry.TryGet<Components::Identity>(holder);
    if (IsBuilding(registry, holder) && id) return Buildings::FootprintBounds(ECS::Data::Of(registry), at, id->unit);
    const UnitRules* r = RulesOf(registry, holder);
    const Fixed32 size = r ? r->size_x : Fixed32{};
    return {at.x - size, at.y - size, at.x + size, at.y + size};
}

Vector2D CentreOf(const Buildings::Bounds& box) {
    return {Fixed32::FromRaw((box.minX.raw + box.maxX.raw) / 2), Fixed32::FromRaw((box.minY.raw + box.maxY.raw) / 2)};
}

// The gap at which a unit counts as having arrived: 0.6 tile less its own radius, and not below
// zero. A radius of 0.2 leaves 0.4, and a radius of 0.7 leaves 0. RouteTo and Update share this
// value so that the route's goal and the arrival test agree.
Fixed32 Slack(const Registry& registry, Entity unit) {
    return std::max(Fixed32{}, kArrival - Navigation::RadiusOf(registry, unit));
}

// Gives the unit a path to a free spot beside the holder. On false the unit's current Path is
// untouched, and Update reads that as "cannot be reached from here".
bool RouteTo(Registry& registry, const Physics::Grid& grid, Entity unit, Entity holder) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(unit);
    if (!t) return false;
    const Buildings::Bounds box = GroundOf(registry, holder);
    Pathfinding::ApproachRequest request;
    request.min = {box.minX, box.minY};
    request.max = {box.maxX, box.maxY};
    request.from = t->position;
    request.reach = kStandoff;
    request.layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, unit));
    Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
    // Only mobile holders get the second, wider try, because the closer outline can round into a
    // ship's own tile.
    if (!spot.found && !IsBuilding(registry, holder)) {
        request.reach = kShipStandoff;
        spot = Pathfinding::FindStandingSpot(grid, request);
    }
    if (!spot.found) return false;
    Components::Path path = Navigation::Route(registry, grid, unit, t->position, spot.spot, holder, Slack(registry, unit));
    if (path.waypoints.empty()) return false;
    registry.EmplaceOrReplace<Components::Path>(unit, std::move(path));
    return true;
}

// The tile nearest (cx, cy) within 30 tiles in the mover's layer and region next to a land tile whose
// region is `landRegion` (any land region when it is below 0); false when none.
bool NearestShore(const Physics::Grid& grid, int cx, int cy, uint8_t layer, int region, int landRegion, bool anyLand,
                  int& outX, int& outY) {
    // Without this, a mover that has no region could match tiles that have none either.
    if (region < 0) return false;
    int64_t best = kNoCost;
    for (int y = cy - kSearch; y <= cy + kSearch; ++y) {
        for (int x = cx - kSearch; x <= cx + kSearch; ++x) {
            const int64_t cost = int64_t{x - cx} * (x - cx) + int64_t{y - cy} * (y - cy);
            // The cheap distance test runs first and skips the region lookup for tiles that cannot
            // win. Because equal costs are skipped too, ties go to the first tile scanned, which
            // is the one with the lowest y and then the lowest x.
            if (cost >= best || Pathfinding::RegionAt(grid, x, y, layer) != region) continue;
            bool shore = false;
            for (int j = -1; j <= 1 && !shore; ++j)
                for (int i = -1; i <= 1 && !shore; ++i) {
                    // Layer 0 is the land layer here, whatever layer the mover uses. It is anyLand
                    // that lifts the region match, and both callers set it exactly when the land
                    // region they pass is negative.
                    const int land = Pathfinding::RegionAt(grid, x + i, y + j, 0);
                    shore = land >= 0 && (anyLand || land == landRegion);
                }
            if (!shore) continue;
            best = cost;
            outX = x;
            outY = y;
        }
    }
    return best <= 0x3FFFFFFF;
}

Vector2D TileCentre(int x, int y) { return {Fixed32::FromInt(x), Fixed32::FromInt(y)}; }

// Sends the holder to the shore tile nearest the unit, for when the unit has no route of its own.
// The shore must touch the unit's land region, so that the unit can walk to it on a later retry.
void MeetHalfway(Registry& registry, const Physics::Grid& grid, Entity unit, Entity holder) {
    const Components::Transform* ut = registry.TryGet<Components::Transform>(unit);
    const Components::Transform* ht = registry.TryGet<Components::Transform>(holder);
    if (!ut || !ht) return;
    const int ux = Components::TileOf(ut->position.x), uy = Components::TileOf(ut->position.y);
    const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, holder));
    const int ru = Navigation::RegionOf(registry, grid, unit);
    int x = 0, y = 0;
    if (!NearestShore(grid, ux, uy, layer, Navigation::RegionOf(registry, grid, holder), ru, ru < 0, x, y)) return;
    // Already at the best tile, so a new path would gain nothing.
    if (Components::TileOf(ht->position.x) == x && Components::TileOf(ht->position.y) == y) return;
    Components::Path path = Navigation::Route(registry, grid, holder, ht->position, TileCentre(x, y), kNull, Fixed32{});
    if (!path.waypoints.empty()) registry.EmplaceOrReplace<Components::Path>(holder, std::move(path));
}

// Does the actual move inside, with no check of room or permission; Update relies on Accepts for
// that, and PutInside goes without. The work fields of the boarding record are carried over so
// that Eject can send the unit back to its job.
void Enter(Registry& registry, Entity unit, Entity holder, Components::Boarding boarding) {
    Components::Worker* w = registry.TryGet<Components::Worker>(unit);
    const UnitRules* ur = RulesOf(registry, unit);
    const UnitRules* hr = RulesOf(registry, holder);
    const Components::Identity* hid = registry.TryGet<Components::Identity>(holder);
    if (w && ur && ur->unit_class == 4 && hr && hr->unit_class != 52 && hid && hid->unit != 82 && IsBuilding(registry, holder)) {
        // Each carried amount (on the carried kind, with the worker's part of a unit) is banked rounded
        // half up, and the part of a unit is used up with it.
        Players::Player* player = Players::Find(registry, OwnerOf(registry, unit));
        // Indexed by resource kind. The last two slots are not in ascending order, so the slot
        // cannot be worked out as 166 + k.
        static constexpr int kSlot[4] = {166, 167, 169, 168};
        for (int k = 0; k < 4; ++k) {
            int64_t whole = w->carried[static_cast<size_t>(k)];
            // Starting from one half turns the shift below into rounding half up. Carrying 7 with
            // progress 0.6 gives 0.5 + 0.6 = 1.1, so 8 is banked; with progress 0.4 the sum is 0.9
            // and 7 is banked. Kinds other than the worker's current one have no fraction and keep
            // their whole amount.
            int64_t part = int64_t{1} << 31;
            if (k == w->kind) {
                whole += w->gather_progress.Whole();
                part += w->gather_progress.raw & 0xFFFFFFFF;
            }
            whole += part >> 32;
            const int32_t banked = static_cast<int32_t>(std::clamp<int64_t>(whole, 0, INT32_MAX));
            if (banked > 0 && player) {
                Players::AddStock(*player, static_cast<Core::ResourceType>(k), banked);
                Players::AddResource(*player, kSlot[k], Fixed32::FromInt(banked));
            }
            w->carried[static_cast<size_t>(k)] = 0;
            w->delivered += banked;
        }
        w->gather_progress = Fixed32{};
    }
    if (!registry.Has<Components::Garrison>(holder)) registry.Emplace<Components::Garrison>(holder);
    registry.Get<Components::Garrison>(holder).inside.push_back(unit);
    registry.EmplaceOrReplace<Components::Garrisoned>(
        unit, Components::Garrisoned{.holder = holder, .healCarry = Fixed32{}, .backToWork = boarding.backToWork, .workTarget = boarding.workTarget,
                                      .workSite = boarding.workSite});
    registry.Remove<Components::Boarding>(unit);
    registry.Remove<Components::Path>(unit);
    // Having no Transform is what keeps the unit off the map: the views in this code that ask for
    // one, such as the bell's search for workers, pass it by.
    registry.Remove<Components::Transform>(unit);
    if (Components::Selectable* s = registry.TryGet<Components::Selectable>(unit)) s->selected = 0;
}

void Place(Registry& registry, Entity unit, Vector2D at) {
    registry.EmplaceOrReplace<Components::Transform>(unit, Components::Transform{at, at});
}

// One unload pass; true when someone stayed inside.
bool UnloadPass(Registry& registry, const Physics::Grid& grid, Entity transport) {
    Components::Garrison* g = registry.TryGet<Components::Garrison>(transport);
    const Components::Transform* t = registry.TryGet<Components::Transform>(transport);
    if (!g || !t) return false;
    // The loop works on a copy and the list is replaced once at the end. Entries that are no
    // longer valid or no longer garrisoned reach neither the shore nor the new list, so they fall
    // away.
    const std::vector<Entity> copy = g->inside;
    // Copied out because the loop adds Transform components, so nothing depends on the pointer
    // staying good.
    const Vector2D from = t->position;
    const Buildings::Bounds box = GroundOf(registry, transport);
    std::vector<Vector2D> taken;
    std::vector<Entity> stayed;
    for (Entity unit : copy) {
        if (!registry.Valid(unit) || !registry.Has<Components::Garrisoned>(unit)) continue;
        Pathfinding::ApproachRequest request;
        request.min = {box.minX, box.minY};
        request.max = {box.maxX, box.maxY};
        request.from = from;
        request.spacing = Fixed32::FromRaw(int64_t{1} << 31);
        // Set again for each unit, since adding a spot to the vector can move its storage.
        request.taken = taken.data();
        request.takenCount = taken.size();
        request.layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, unit));
        bool out = false;
        // Tries ever wider rings of 0.4, 0.9, 1.4 and 1.9 tiles around the transport and takes the
        // first with a free spot. Spots handed out earlier in this pass are kept half a tile apart
        // through the taken list.
        for (int64_t k : {4, 9, 14, 19}) {
            request.reach = Fixed32::FromRaw((k << 32) / 10);
            const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
            if (!spot.found) continue;
            registry.Remove<Components::Garrisoned>(unit);
            Place(registry, unit, spot.spot);
            taken.push_back(spot.spot);
            out = true;
            break;
        }
        if (!out) stayed.push_back(unit);
    }
    registry.Get<Components::Garrison>(transport).inside = std::move(stayed);
    return !registry.Get<Components::Garrison>(transport).inside.empty();
}

// Whether the transport is done with its landing this step.
bool Land(Registry& registry, const Physics::Grid& grid, Entity t, Components::Landing& landing) {
    const Components::Garrison* g = registry.TryGet<Components::Garrison>(t);
    if (!g || g->inside.empty()) return true;
    // The shore is looked for once per landing. Later steps only wait for the walk to end and then
    // unload, so the transport does not keep choosing new tiles.
    if (landing.shoreSearched == 0) {
        landing.shoreSearched = 1;
        const int px = Components::TileOf(landing.point.x), py = Components::TileOf(landing.point.y);
        const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, t));
        int x = 0, y = 0;
        // With no shore in reach the landing ends and everyone stays aboard.
        if (!NearestShore(grid, px, py, layer, Navigation::RegionOf(registry, grid, t), -1, true, x, y)) return true;
        const Components::Transform& at = registry.Get<Components::Transform>(t);
        // If the transport is already on the tile, or no route to it exists, control falls through
        // and unloading is tried from where it stands.
        if (Components::TileOf(at.position.x) != x || Components::TileOf(at.position.y) != y) {
            Components::Path path = Navigation::Route(registry, grid, t, at.position, TileCentre(x, y), kNull, Fixed32{});
            if (!path.waypoints.empty()) {
                registry.EmplaceOrReplace<Components::Path>(t, std::move(path));
                return false;
            }
        }
    }
    if (Walking(registry, t)) return false;
    if (!UnloadPass(registry, grid, t)) return true;
    // Blocked passengers get a fresh pass on each following step. Passes one to eight ask for
    // another and the ninth ends the landing, with whoever is left still aboard.
    return ++landing.tries > 8;
}

} // namespace

// The single test for whether a unit may go into a holder: both alive, same owner, building
// finished, a matching task on the unit, and room left. Update repeats it on every step of the
// approach, so a holder that is lost or changes owner on the way ends the boarding.
bool Accepts(const Registry& registry, Entity holder, Entity unit) {
    if (!registry.Valid(holder) || !registry.Valid(unit) || holder == unit) return false;
    const Components::Building* b = registry.TryGet<Components::Building>(holder);
    if (b && b->complete != 1) return false;
    if (!Combat::Alive(registry, holder) || !Combat::Alive(registry, unit)) return false;
    if (OwnerOf(registry, holder) != OwnerOf(registry, unit)) return false;
    const UnitRules* hr = RulesOf(registry, holder);
    const UnitRules* ur = RulesOf(registry, unit);
    if (!hr || !ur || hr->garrison <= 0) return false;
    // The unit needs a task with action type 3 aimed at this class. Buildings all count as class 3
    // here, whatever their own class, while a mobile holder is matched by its real class.
    const int32_t wanted = b ? 3 : hr->unit_class;
    const int32_t tasks = std::clamp<int32_t>(ur->task_count, 0, static_cast<int32_t>(ur->tasks.size()));
    bool lets = false;
    for (int32_t i = 0; i < tasks && !lets; ++i)
        lets = ur->tasks[static_cast<size_t>(i)].ActionType == 3 && ur->tasks[static_cast<size_t>(i)].ClassID == wanted;
    if (!lets) return false;
    if (b && (ur->unit_class > 59 || (hr->garrison_type & ClassBit(ur->unit_class)) == 0)) return false;
    int n = Incoming(registry, holder);
    // A unit already on its way must not be blocked by its own reservation. With room for 5, 3
    // inside and 2 coming, one of those two sees 2 - 1 + 3 = 4 and passes, while a newcomer sees 5
    // and is refused.
    if (const Components::Boarding* own = registry.TryGet<Components::Boarding>(unit); own && own->holder == holder) --n;
    n += Count(registry, holder);
    return n < hr->garrison;
}

int Count(const Registry& registry, Entity holder) {
    const Components::Garrison* g = registry.TryGet<Components::Garrison>(holder);
    return g ? static_cast<int>(g->inside.size()) : 0;
}

// Anything mobile with garrison room counts, not only ships.
bool IsTransport(const Registry& registry, Entity entity) {
    if (!registry.Valid(entity) || IsBuilding(registry, entity)) return false;
    const UnitRules* r = RulesOf(registry, entity);
    return r && r->garrison > 0;
}

// Only records the wish to board. Whether the holder will take the unit is decided by Accepts in
// the next Update, which drops the record if not. Since backToWork is 0, a unit sent this way
// stays idle when it is let out.
void Board(Registry& registry, Entity unit, Entity holder) {
    if (!registry.Valid(unit)) return;
    Drop(registry, unit);
    registry.EmplaceOrReplace<Components::Boarding>(unit, Components::Boarding{.holder = holder, .attempts = 0, .retryMs = 0, .backToWork = 0, .workTarget = kNull, .workSite = kNull});
}

// Skips the walk and also the tests in Accepts, so capacity, owner and class are up to the caller.
// The Garrisoned check stops a unit from being listed in two holders.
void PutInside(Registry& registry, Entity unit, Entity holder) {
    if (!registry.Valid(unit) || !registry.Valid(holder) || unit == holder || registry.Has<Components::Garrisoned>(unit))
        return;
    Drop(registry, unit);
    Enter(registry, unit, holder, Components::Boarding{.holder = holder, .attempts = 0, .retryMs = 0, .backToWork = 0, .workTarget = kNull, .workSite = kNull});
}

// Empties a building at once, but for a mobile holder only starts a landing at its present
// position, where force has no effect. Units that find no doorstep stay inside unless force is
// set.
void Eject(Registry& registry, Physics::Grid& grid, Entity holder, bool force) {
    Components::Garrison* g = registry.TryGet<Components::Garrison>(holder);
    if (!g) return;
    if (!IsBuilding(registry, holder)) {
        if (const Components::Transform* t = registry.TryGet<Components::Transform>(holder))
            Unload(registry, grid, holder, t->position);
        return;
    }
    const std::vector<Entity> copy = std::exchange(g->inside, {});
    std::vector<Entity> stayed;
    std::vector<std::pair<Entity, Components::Garrisoned>> out;
    for (Entity unit : copy) {
        if (!registry.Valid(unit)) continue;
        const Components::Garrisoned* was = registry.TryGet<Components::Garrisoned>(unit);
        // Taken by value because the component is removed below, while its work fields are still
        // needed after the loop.
        const Components::Garrisoned record = was ? *was : Components::Garrisoned{.holder = holder, .healCarry = {}, .backToWork = 0, .workTarget = kNull, .workSite = kNull};
        Vector2D spot{};
        const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, unit));
        bool found = Buildings::Doorstep(registry, grid, holder, spot, layer);
        // Forced units with no doorstep are put at the centre of the building's ground, so they
        // are not left inside.
        if (!found && force && registry.Has<Components::Transform>(holder)) {
            spot = CentreOf(GroundOf(registry, holder));
            found = true;
        }
        if (!found) {
            stayed.push_back(unit);
            continue;
        }
        registry.Remove<Components::Garrisoned>(unit);
        Place(registry, unit, spot);
        out.emplace_back(unit, record);
    }
    registry.Get<Components::Garrison>(holder).inside = std::move(stayed);
    // Work orders wait until every unit is placed and the holder's list is written back, so they
    // do not run against a half-emptied building.
    for (const auto& [unit, record] : out)
        if (record.backToWork) Orders::GoBackToWork(registry, grid, unit, record.workTarget, record.workSite);
}

// Starts the landing; the sailing and unloading happen in Update. A repeated call replaces the
// record, so the shore search and the count of tries begin again.
void Unload(Registry& registry, Physics::Grid&, Entity transport, Vector2D point) {
    if (!IsTransport(registry, transport) || Count(registry, transport) == 0) return;
    registry.EmplaceOrReplace<Components::Landing>(transport, Components::Landing{.point = point, .shoreSearched = 0, .tries = 0});
    // The old path must go, or Land's walking check would see the transport still following an
    // earlier order.
    registry.Remove<Components::Path>(transport);
}

// Runs boarding, then landings, then healing, one step at a time. The millisecond parameter is
// ignored: the retry countdown and the healing both assume a step of 16 ms. Components that the
// views iterate over are removed only after each pass, through the lists collected here.
void Update(Registry& registry, Physics::Grid& grid, int) {
    std::vector<Entity> gaveUp;
    std::vector<std::pair<Entity, Entity>> entering;
    std::vector<std::pair<Entity, Entity>> meetings;
    registry.View<Components::Boarding, Components::Transform>().Each([&](Entity unit) {
        Components::Boarding& b = registry.Get<Components::Boarding>(unit);
        const Entity h = b.holder;
        if (!Accepts(registry, h, unit)) {
            gaveUp.push_back(unit);
            return;
        }
        const Vector2D at = registry.Get<Components::Transform>(unit).position;
        if (Navigation::GapAt(registry, unit, at, h) <= Slack(registry, unit)) {
            entering.emplace_back(unit, h);
            return;
        }
        if (Walking(registry, unit)) return;
        if (IsBuilding(registry, h)) {
            // Buildings cannot come to meet the unit, so one failed route ends the attempt. A unit
            // that stops short gets at most eight routes in all.
            if (b.attempts <= 7 && RouteTo(registry, grid, unit, h)) ++b.attempts;
            else gaveUp.push_back(unit);
            return;
        }
        // Mobile holders may move into reach later, so failure only means waiting. From 500 the
        // countdown takes 31 steps to reach 4, and the next step tries again, about 512 ms after
        // the last try. It runs only while the unit stands still.
        if (b.retryMs > 16) {
            b.retryMs -= 16;
            return;
        }
        b.retryMs = 500;
        if (++b.attempts > 60) {
            gaveUp.push_back(unit);
            return;
        }
        // The holder is called over only when the unit has no route and the holder is neither
        // moving nor landing, so this never overrides a journey already under way.
        if (!RouteTo(registry, grid, unit, h) && !Walking(registry, h) && !registry.Has<Components::Landing>(h))
            MeetHalfway(registry, grid, unit, h);
    });
    for (Entity unit : gaveUp) registry.Remove<Components::Boarding>(unit);
    for (const auto& [unit, h] : entering) {
        if (!registry.Valid(unit)) continue;
        const Components::Boarding* b = registry.TryGet<Components::Boarding>(unit);
        if (b) Enter(registry, unit, h, *b);
    }

    std::vector<Entity> done;
    registry.View<Components::Landing, Components::Transform>().Each([&](Entity t) {
        if (Land(registry, grid, t, registry.Get<Components::Landing>(t))) done.push_back(t);
    });
    for (Entity t : done) registry.Remove<Components::Landing>(t);

    if (Storage<Components::Garrison>* holders = registry.FindStorage<Components::Garrison>()) {
        holders->Each([&](Entity holder, Components::Garrison& g) {
            // Clears out units that died or left by another way. It must come before the healing
            // loop, which fetches the Garrisoned record without testing for it.
            std::erase_if(g.inside, [&](Entity u) { return !registry.Valid(u) || !registry.Has<Components::Garrisoned>(u); });
            const UnitRules* r = RulesOf(registry, holder);
            if (!r || r->garrison_heal.raw <= 0) return;
            // The rate is per second, scaled to one 16 ms step. At 6 points a second a step adds
            // 0.096; after 11 steps the carry is 1.056, so one point is healed and 0.056 is kept.
            // Without the carry, such small steps would round to nothing.
            const Fixed32 step = Fixed32::FromRaw(r->garrison_heal.raw * 16 / 1000);
            for (Entity u : g.inside) {
                Components::Health* hp = registry.TryGet<Components::Health>(u);
                if (!hp || hp->hitPoints >= hp->maximum) continue;
                Components::Garrisoned& in = registry.Get<Components::Garrisoned>(u);
                in.healCarry = in.healCarry + step;
                if (in.healCarry.raw < (int64_t{1} << 32)) continue;
                hp->hitPoints = static_cast<int32_t>(std::min<int64_t>(hp->hitPoints + in.healCarry.Whole(), hp->maximum));
                in.healCarry = Fixed32::FromRaw(in.healCarry.raw & 0xFFFFFFFF);
            }
        });
    }
}

// Returns attack per unit of reload time. Class 4 has a fixed value of 2.5, and other units with a
// reach of one tile or less, or with no reload time, count as zero.
Fixed32 Firepower(const Registry& registry, Entity entity) {
    const UnitRules* r = RulesOf(registry, entity);
    if (!r) return {};
    if (r->unit_class == 4) return Fixed32::FromRaw(0x280000000);
    if (r->reload.raw <= 0 || r->max_range.raw <= Fixed32::FromInt(1).raw) return {};
    const auto sum = [](const UnitRules& u, bool pierceOnly) {
        int64_t s = 0;
        const int32_t n = std::clamp<int32_t>(u.attack_count, 0, static_cast<int32_t>(u.attacks.size()));
        for (int32_t i = 0; i < n; ++i) {
            const Core::Rules::ClassAmount& a = u.attacks[static_cast<size_t>(i)];
            // Only attack classes 3 and 4 are summed, and for a secondary projectile only class 3.
            if (a.unit_class == 3 || (!pierceOnly && a.unit_class == 4)) s += a.amount;
        }
        return std::pair<int64_t, bool>{s, n > 0};
    };
    std::pair<int64_t, bool> s{0, false};
    const UnitRules* shot = r->secondary_projectile >= 0
                                ? Players::UnitOf(registry, Players::RulesPlayer(registry, entity), r->secondary_projectile)
                                : nullptr;
    s = shot ? sum(*shot, true) : sum(*r, false);
    if (!s.second) return {};
    // Shifting by 64 leaves 32 fraction bits after dividing by a raw value that has 32 of its own.
    // An attack of 5 with reload 2 gives 2.5. The 128-bit type is needed because the shifted sum
    // does not fit in 64 bits.
    return Fixed32::FromRaw(static_cast<int64_t>((static_cast<__int128>(s.first) << 64) / r->reload.raw));
}

// A building has the bell when it is the place where its owner's basic villager is trained, so the
// answer follows the rules data and not a fixed building id.
bool HasBell(const Registry& registry, Entity building) {
    if (!registry.Valid(building) || !IsBuilding(registry, building)) return false;
    const Components::Identity* id = registry.TryGet<Components::Identity>(building);
    if (!id) return false;
    const int32_t villager = Villagers::UnitId(ECS::Data::Of(registry), Components::VillagerJob::None, false);
    const UnitRules* v = Players::UnitOf(registry, OwnerOf(registry, building), villager);
    return v && v->train_loc == id->unit;
}

// Works as a switch kept in the building's Garrison component. The first ring sends workers within
// 25 tiles to shelter, and the next one lets them out and returns them to work.
void RingBell(Registry& registry, Physics::Grid& grid, Entity building) {
    if (!HasBell(registry, building)) return;
    const uint8_t p = OwnerOf(registry, building);
    const Vector2D c = CentreOf(GroundOf(registry, building));
    if (!registry.Has<Components::Garrison>(building)) registry.Emplace<Components::Garrison>(building);
    Components::Garrison& bell = registry.Get<Components::Garrison>(building);
    if (bell.bellRung == 0) {
        bell.bellRung = 1;
        struct Shelter { Entity e; Vector2D centre; Buildings::Bounds box; int32_t free; };
        std::vector<Shelter> shelters;
        registry.View<Components::Building, Components::Identity, Components::Transform>().Each([&](Entity s) {
            if (OwnerOf(registry, s) != p || registry.Get<Components::Building>(s).complete != 1) return;
            const UnitRules* r = RulesOf(registry, s);
            // Bit 1 is the one ClassBit gives to class 4, the class whose load Enter banks, so
            // shelters that do not admit it are left out.
            if (!r || r->garrison <= 0 || (r->garrison_type & 1) == 0) return;
            const Buildings::Bounds box = GroundOf(registry, s);
            const Vector2D centre = CentreOf(box);
            if (Distance(centre, c) > kBellReach) return;
            // Places already promised are taken off as well. Room for 15 with 4 inside and 3 on
            // the way leaves 8.
            const int32_t free = r->garrison - Count(registry, s) - Incoming(registry, s);
            if (free > 0) shelters.push_back({s, centre, box, free});
        });
        std::vector<std::pair<Fixed32, Entity>> runners;
        registry.View<Components::Worker, Components::Transform>().Each([&](Entity w) {
            if (OwnerOf(registry, w) != p || !Combat::Alive(registry, w) || registry.Has<Components::Boarding>(w)) return;
            const Vector2D at = registry.Get<Components::Transform>(w).position;
            if (Distance(at, c) > kBellReach) return;
            // A distance of 2^20 tiles, so workers with no shelter in reach sort last. They find
            // none in the loop below either, and carry on with their work.
            Fixed32 d = Fixed32::FromRaw(int64_t{1} << 52);
            for (const Shelter& s : shelters)
                if (Distance(s.centre, at) <= kBellReach) d = std::min(d, s.box.DistanceFrom(at));
            runners.emplace_back(d, w);
        });
        // The closest workers choose first when places are short. Equal distances are settled by
        // entity id, which keeps the result independent of the order in which the view visits
        // them.
        std::sort(runners.begin(), runners.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : static_cast<uint32_t>(a.second) < static_cast<uint32_t>(b.second);
        });
        for (const auto& [key, w] : runners) {
            const Vector2D at = registry.Get<Components::Transform>(w).position;
            Shelter* best = nullptr;
            Fixed32 bestD{};
            for (Shelter& s : shelters) {
                if (s.free <= 0 || Distance(s.centre, at) > kBellReach || !Accepts(registry, s.e, w)) continue;
                const Fixed32 d = s.box.DistanceFrom(at);
                if (!best || d < bestD) {
                    best = &s;
                    bestD = d;
                }
            }
            if (!best) continue;
            const Components::Worker& job = registry.Get<Components::Worker>(w);
            // The job has to be read before Drop sets the state to 0. States 4 and 5 remember the
            // site, other working states remember the target, and an idle worker remembers
            // neither.
            Entity target = kNull, site = kNull;
            if (job.state == 4 || job.state == 5) site = job.site;
            else if (job.state != 0) target = job.target;
            Drop(registry, w);
            registry.EmplaceOrReplace<Components::Boarding>(w, Components::Boarding{.holder = best->e, .attempts = 0, .retryMs = 0, .backToWork = 1, .workTarget = target, .workSite = site});
            --best->free;
        }
        return;
    }
    bell.bellRung = 0;
    // Holders are gathered first because Eject removes Garrisoned records, the very storage being
    // walked here. Each is listed once, however many called workers it shelters.
    std::vector<Entity> holders;
    if (const Storage<Components::Garrisoned>* inside = registry.FindStorage<Components::Garrisoned>()) {
        inside->Each([&](Entity, const Components::Garrisoned& g) {
            if (!g.backToWork || !registry.Valid(g.holder) || OwnerOf(registry, g.holder) != p) return;
            if (Distance(CentreOf(GroundOf(registry, g.holder)), c) > kBellReach) return;
            if (std::find(holders.begin(), holders.end(), g.holder) == holders.end()) holders.push_back(g.holder);
        });
    }
    // This empties the whole holder, including units that went in without the bell; those are
    // simply not sent to work. Without force, a unit with no doorstep stays inside.
    for (Entity h : holders) Eject(registry, grid, h, false);
    std::vector<std::pair<Entity, Components::Boarding>> called;
    if (const Storage<Components::Boarding>* boarding = registry.FindStorage<Components::Boarding>()) {
        boarding->Each([&](Entity e, const Components::Boarding& b) {
            // Workers still on their way are called off too, wherever they are, since no distance
            // is checked here. Units boarding by a plain order have backToWork 0 and keep going.
            if (b.backToWork && OwnerOf(registry, e) == p) called.emplace_back(e, b);
        });
    }
    for (const auto& [e, b] : called) {
        registry.Remove<Components::Boarding>(e);
        registry.Remove<Components::Path>(e);
        Orders::GoBackToWork(registry, grid, e, b.workTarget, b.workSite);
    }
}

} // namespace ECS::Garrisons
