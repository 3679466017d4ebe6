/*
 * Takes a building from placing to removal and keeps the grid, the owner's counts, the ground and
 * the art in step. Place makes a finished building, which holds its tiles at once, or a site that
 * does not. Begin checks and clears a site's ground and then calls Hold; Complete makes the site a
 * finished building; Destroy takes it off the map. The flags footprintHeld and complete on
 * Building say how far it has come, and most steps branch on them. Refund reads the components, so
 * it must run before Destroy. Doorstep and WayOut find standing spots beside a building.
 */
#include "sim/buildings/Buildings.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/Upcalls.h"
#include "sim/art/Art.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Production.h"
#include "sim/buildings/Walls.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/map/StandingSpots.h"
#include "sim/UnitService.h"
#include "sim/Registry.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace ECS::Buildings {

namespace {

// Land farms and fish traps share this class; FoundationGround tells them apart, as the land farm
// has a foundation terrain.
constexpr int32_t kFarmClass = 49;
constexpr int kLandFarmFood = 36;   // player slot: the food of a new farm
constexpr int kFishTrapFood = 88;   // player slot: the food of a new fish trap
// Storage shares a building adds: 1 and 2 when placed, 4 when finished.
constexpr uint8_t kPlacedShares = 3, kFinishedShares = 4;

// No half tile is added: tile (7, 3) gives the position (7.0, 3.0).
Vector2D TileCentre(int tx, int ty) { return {Core::Fixed32::FromInt(tx), Core::Fixed32::FromInt(ty)}; }

// The comparisons are strict, so boxes that merely touch do not overlap: 0 to 2 and 2 to 4 can
// stand side by side.
bool Overlaps(const Bounds& a, const Bounds& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Destroys, in view order, the other entities a walk over Identity and Transform (or Corpse and
// Transform) picks inside the box.
template <class Pick>
void ClearUnder(Registry& registry, Entity keep, const Bounds& box, Pick pick) {
    // Gathered first and destroyed after the walk, because destroying entities would change the
    // storages being walked.
    std::vector<Entity> gone;
    registry.View<Components::Identity, Components::Transform>().Each(
        [&](Entity e, Components::Identity& id, Components::Transform& t) {
            if (e != keep && pick(e, id) && box.DistanceFrom(t.position).raw == 0) gone.push_back(e);
        });
    for (Entity e : gone) registry.Destroy(e);
}

void ClearRemains(Registry& registry, const Bounds& box) {
    std::vector<Entity> gone;
    registry.View<Components::Corpse, Components::Transform>().Each(
        [&](Entity e, Components::Corpse& c, Components::Transform& t) {
            // A carcass (with its food) is no remains to build over.
            if (registry.Has<Components::Resource>(e)) return;
            // The remains' unit must allow building on it; a corpse whose unit does not, or has no
            // rules, stays.
            const Core::Rules::UnitRules* remains = ECS::Data::Of(registry).Unit(c.remainsUnit);
            if (remains && remains->can_be_built_on && box.DistanceFrom(t.position).raw == 0) gone.push_back(e);
        });
    for (Entity e : gone) registry.Destroy(e);
}

// The footprint's tiles on the map, each set by fn and refreshed.
template <class Fn>
void EachTile(Physics::Grid& grid, int32_t unit, int tx, int ty, Fn fn) {
    // Tiles off the map are skipped here, so fn can use the tile without a check of its own.
    ForEachFootprintTile(ECS::Data::Of(grid), unit, tx, ty, [&](int x, int y) {
        if (grid.OnMap(x, y)) fn(grid.tiles[static_cast<size_t>(x) + static_cast<size_t>(y) * grid.width], x, y);
    });
}

// The tiles are closed before StepAside, which so works on a grid that already has the building.
// StepAside may grow storages: pointers to components must not be used after this call.
void Block(Registry& registry, Physics::Grid& grid, int32_t unit, Vector2D at) {
    EachTile(grid, unit, Components::TileOf(at.x), Components::TileOf(at.y),
             [&](Physics::Tile&, int x, int y) { grid.SetWalkable(x, y, false); });
    StepAside(registry, grid, FootprintBounds(ECS::Data::Of(registry), at, unit));
}

// Room for a finished building: its whole footprint on the map, and no other building that holds its
// ground overlapping it.
bool RoomFor(const Registry& registry, const Physics::Grid& grid, int32_t unit, int tx, int ty) {
    const ECS::Data& data = ECS::Data::Of(registry);
    const Footprint f = FootprintOf(data, unit);
    // The sums are made in 64 bits, so a tile number near the limits of int fails the test and
    // does not wrap round.
    if (int64_t{tx} + f.minX < 0 || int64_t{ty} + f.minY < 0 || int64_t{tx} + f.maxX >= grid.width ||
        int64_t{ty} + f.maxY >= grid.height)
        return false;
    const Bounds box = FootprintBounds(data, TileCentre(tx, ty), unit);
    bool clear = true;
    registry.View<Components::Building, Components::Identity, Components::Transform>().Each(
        [&](Entity, const Components::Building& b, const Components::Identity& id, const Components::Transform& t) {
            // Sites whose ground is not held yet do not count, so a finished building may be
            // placed over them.
            if (clear && b.footprintHeld == 1 && Overlaps(FootprintBounds(data, t.position, id.unit), box)) clear = false;
        });
    return clear;
}

// Shared by Place and Complete, so a building counts the same whether it was placed finished or
// built up.
void Finished(Registry& registry, uint8_t player, int32_t unit) {
    Players::Contribute(registry, player, unit, kFinishedShares, 1);
    Score::BuildingFinished(registry, player, unit);
}

} // namespace

// Answers kNull, with nothing made, for a bad player, a unit without rules, or a finished building
// without room. A site's room is not checked here; Begin looks at the ground before holding it.
Entity Place(Registry& registry, Physics::Grid& grid, int32_t unit, uint8_t player, int tx, int ty, bool complete) {
    // Players are 0 to 8; the rules lookup would answer the process-wide rules above that.
    if (player >= Core::kMaxPlayers) return kNull;
    // From here on the id that PlacedUnit answers is used for the rules, the footprint and the
    // Identity alike.
    unit = PlacedUnit(ECS::Data::Of(registry), unit);
    const Core::Rules::UnitRules* found = Players::UnitOf(registry, player, unit);
    if (!found) return kNull;
    const Core::Rules::UnitRules rules = *found;  // the player's table may grow while the building is made
    if (complete && !RoomFor(registry, grid, unit, tx, ty)) return kNull;

    const Entity e = registry.Create();
    const Vector2D at = TileCentre(tx, ty);
    registry.Emplace<Components::Transform>(e, Components::Transform{at, at});
    Components::Building b;
    b.complete = complete ? 1 : 0;
    b.progress = complete ? Core::Fixed32::FromInt(1) : Core::Fixed32{};
    registry.Emplace<Components::Building>(e, b);
    registry.Emplace<Components::Identity>(e, Components::Identity{unit});
    registry.Emplace<Components::Owner>(e, Components::Owner{player});
    // At least 1, so rules with no hit points do not make a building that starts at zero. A site
    // starts with 1 of these.
    const int32_t hp = std::max(rules.hp, 1);
    registry.Emplace<Components::Health>(e, Components::Health{complete ? hp : 1, hp, Core::Fixed32{}});
    Components::Selectable selectable;
    selectable.priority = 2;
    selectable.holdsGround = 1;
    registry.Emplace<Components::Selectable>(e, selectable);
    // The range is at least one tile, even when the rules give less.
    const int64_t los = std::clamp<int64_t>(rules.los.Whole(), 1, INT32_MAX);
    registry.Emplace<Components::Sight>(e, Components::Sight{.range = static_cast<int32_t>(los), .unfinished = static_cast<uint8_t>(complete ? 0 : 1)});

    const Bounds box = FootprintBounds(ECS::Data::Of(registry), at, unit);
    Components::Resource food;
    food.kind = 1;
    food.amount = 100;
    // Farmland writes both kind and amount when it answers true; on false the values set above are
    // dropped unused.
    if (Farmland(registry, player, rules, food)) {
        // Must come before Hold below, which leaves the tiles of a building with a Resource
        // unblocked.
        registry.Emplace<Components::Resource>(e, food);
        // An expired farm's remains carry the dead unit's Identity (Destroy gives it to them), and
        // this is how a new farm on the spot finds and removes them.
        if (rules.dead_unit >= 0)
            ClearUnder(registry, e, box, [&](Entity, const Components::Identity& id) { return id.unit == rules.dead_unit; });
    }
    ClearRemains(registry, box);

    Core::TerrainType ground{};
    if (complete) {
        Hold(registry, grid, e);
        if (FoundationGround(ECS::Data::Of(registry), rules, ground)) LayGround(registry, grid, unit, tx, ty, ground);
        // After Hold, which sets the whole footprint's walkability and would overwrite what the
        // gate sets on those tiles.
        if (Walls::IsGate(ECS::Data::Of(registry), unit)) Walls::GateFinished(registry, grid, e);
        // The shares come in two steps: 3 here and 4 through Finished, the same sum a site reaches
        // by way of Complete.
        Players::Contribute(registry, player, unit, kPlacedShares, 1);
        SpawnArt(registry, e);
        Arm(registry, e);
        Finished(registry, player, unit);
        // The upcall is made here as in Complete, but no BuildingFinished event is emitted for a
        // building placed finished.
        Upcalls::BuildingFinished(registry, player, unit);
    } else {
        // A site does not call Hold, so its tiles stay open until Begin; just the ground of a land
        // farm changes now.
        if (LaysCrop(ECS::Data::Of(registry), rules)) LayGround(registry, grid, unit, tx, ty, Core::TerrainType::FarmBuild1);
        Players::Contribute(registry, player, unit, kPlacedShares, 1);
        SpawnSiteArt(registry, e, rules);
    }
    // Last, because neighbours find a wall-like building through its Building, Owner, Identity and
    // Transform, which must be there by now.
    Walls::RefreshAround(registry, e);
    return e;
}

// True for a land farm; a farm-class unit without foundation terrain, the fish trap, has no crop
// to lay.
bool LaysCrop(const ECS::Data& data, const Core::Rules::UnitRules& rules) {
    Core::TerrainType ground{};
    return rules.unit_class == kFarmClass && FoundationGround(data, rules, ground);
}

bool Farmland(const Registry& registry, uint8_t player, const Core::Rules::UnitRules& rules,
              Components::Resource& resource) {
    if (rules.storage_count <= 0) return false;
    // Held to the size of the storage array, whatever count the rules give.
    const int count = std::min<int>(rules.storage_count, Core::Rules::kMaxStorage);
    const Core::Rules::UnitStorage* entry = nullptr;
    for (int i = 0; i < count && !entry; ++i) {
        const Core::Rules::UnitStorage& s = rules.storage[static_cast<size_t>(i)];
        // The first fitting entry wins. The range 0 to 3 also keeps the index into kKind within
        // its four values.
        if (s.mode == 0 && s.resource >= 0 && s.resource <= 3) entry = &s;
    }
    if (!entry) return false;
    // Rules storage types food, wood, stone, gold to the stockpile's food, wood, gold, stone.
    static constexpr uint8_t kKind[4] = {0, 1, 3, 2};
    int64_t amount = entry->amount.Whole();
    // For the farm class the entry gives just the kind; the amount comes from the owner's slot, so
    // it follows whatever changed that slot. If no such player is found, the entry's amount stays.
    if (rules.unit_class == kFarmClass) {
        if (const Players::Player* p = Players::Find(registry, player)) {
            Core::TerrainType ground{};
            amount = Players::Resource(*p, FoundationGround(ECS::Data::Of(registry), rules, ground) ? kLandFarmFood : kFishTrapFood).Whole();
        }
    }
    // Without food no Resource is added, and Hold then treats the building as one that takes its
    // ground.
    if (amount <= 0) return false;
    resource.kind = kKind[entry->resource];
    resource.amount = static_cast<int32_t>(std::min<int64_t>(amount, INT32_MAX));
    return true;
}

// There are three outcomes. A building with a Resource leaves its tiles as they are; one whose
// global rules are missing or have a non-zero obstruction blocks its footprint; one with
// obstruction 0 stays walkable except where its annexes block. In each case footprintHeld becomes
// 1, which Begin, Refund and Destroy rely on.
void Hold(Registry& registry, Physics::Grid& grid, Entity e) {
    Components::Building* b = registry.TryGet<Components::Building>(e);
    if (!b) return;
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!registry.Has<Components::Resource>(e) && id && t) {
        // Copied by value, since Block may grow the storages that id and t point into.
        const int32_t unit = id->unit;
        const Vector2D at = t->position;
        const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(unit);
        if (!rules || rules->obstruction != 0) {
            Block(registry, grid, unit, at);
        } else {
            // Obstructed but walkable: the open ground of the building lets its own people through.
            EachTile(grid, unit, Components::TileOf(at.x), Components::TileOf(at.y), [&](Physics::Tile& tile, int x, int y) {
                tile.obstructed = 1;
                tile.walkable = 1;
                grid.Refresh(x, y);
            });
            const int annexes = std::clamp<int>(rules->annex_count, 0, Core::Rules::kMaxAnnexes);
            // Copied as well, so the loop does not depend on the rules pointer while Block moves
            // units.
            const std::array<Core::Rules::UnitAnnex, Core::Rules::kMaxAnnexes> list = rules->annexes;
            for (int i = 0; i < annexes; ++i) {
                const Core::Rules::UnitAnnex& annex = list[static_cast<size_t>(i)];
                const Core::Rules::UnitRules* part = ECS::Data::Of(registry).Unit(annex.unit);
                if (!part || part->obstruction == 0) continue;
                // The annex axes are swapped and one is turned: a building at (10, 10) with annex
                // dx 1 and dy 2 puts the part at (12, 9). The part blocks its own unit's
                // footprint.
                Block(registry, grid, annex.unit, {at.x + annex.dy, at.y - annex.dx});
            }
        }
    }
    // StepAside may have grown storages; look the building up again.
    registry.Get<Components::Building>(e).footprintHeld = 1;
}

// Answers 0 when the ground is held, or when there is nothing to do because the building is
// already held or is no building. 1 means the ground does not allow it or components are missing;
// 2 means that units are in the way. With 1 nothing has been changed.
int32_t Begin(Registry& registry, Physics::Grid& grid, Entity e) {
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    if (!b || b->footprintHeld == 1) return 0;
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!id || !t) return 1;
    // Copied before MoveAside and Destroy, after which the component pointers may no longer hold.
    const int32_t unit = id->unit;
    const Vector2D at = t->position;
    const uint8_t owner = OwnerOf(registry, e);
    const int tx = Components::TileOf(at.x), ty = Components::TileOf(at.y);
    bool free = true;
    ForEachFootprintTile(ECS::Data::Of(registry), PlacedUnit(ECS::Data::Of(registry), unit), tx, ty, [&](int x, int y) { free = free && !grid.IsBlocked(x, y); });
    if (!free) return 1;
    const Bounds box = FootprintBounds(ECS::Data::Of(registry), at, unit);
    if (FarmOn(registry, box, e)) return 1;
    if (CheckAboveGround(registry, owner, unit, tx, ty, Ask::Builders, e) != kPlaceable) return 1;
    // Farms and fish traps skip this: Hold does not block their tiles, so people may stay where
    // they stand.
    if (!registry.Has<Components::Resource>(e)) {
        // Nobody moves unless everybody can: a site still in the way changes nothing.
        const AsidePlan plan = PlanStepAside(registry, grid, box);
        // An entity without an owner, or one dying or dead, does not hold up the work.
        for (Entity stuck : plan.stuck)
            if (registry.Has<Components::Owner>(stuck) && !registry.Has<Components::Dying>(stuck) &&
                !registry.Has<Components::Corpse>(stuck))
                return 2;
        MoveAside(registry, plan);
        bool foreign = false;
        // Looks again at the positions after the moves; a unit still on the box gives 2 before
        // other sites are replaced or tiles are held.
        if (UnitOn(registry, box, owner, foreign)) return 2;
    }
    std::vector<Entity> replaced;
    registry.View<Components::Building, Components::Identity, Components::Transform>().Each(
        [&](Entity other, Components::Building& ob, Components::Identity& oid, Components::Transform& ot) {
            // Other sites on the same ground that are not held yet give way to the first one
            // begun, whoever owns them.
            if (other != e && ob.footprintHeld == 0 && Overlaps(FootprintBounds(ECS::Data::Of(registry), ot.position, oid.unit), box))
                replaced.push_back(other);
        });
    for (Entity other : replaced) {
        // These sites have footprintHeld 0, so Refund returns their whole cost. It must come
        // first, because Destroy removes the components it reads.
        Refund(registry, other);
        Destroy(registry, grid, other, false);
    }
    Hold(registry, grid, e);
    return 0;
}

// Needs at least one attack and a projectile, by the owner's rules. Calling it again replaces
// Combat with a fresh one, so any state kept there is lost.
void Arm(Registry& registry, Entity e) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    if (!id) return;
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, OwnerOf(registry, e), id->unit);
    if (!rules || rules->attack_count <= 0 || (rules->projectile < 0 && rules->secondary_projectile < 0)) return;
    registry.EmplaceOrReplace<Components::Combat>(e, Components::Combat{});
}

void Complete(Registry& registry, Physics::Grid& grid, Entity e) {
    if (!registry.Valid(e)) return;
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    // A second call changes nothing, so the counts, the event and the upcall come once for each
    // building.
    if (!b || !id || b->complete == 1) return;
    const int32_t unit = id->unit;
    // A site completed without Begin takes its ground here, with no check of who or what stands
    // there.
    if (b->footprintHeld == 0) Hold(registry, grid, e);
    if (Components::Sight* sight = registry.TryGet<Components::Sight>(e)) sight->unfinished = 0;
    // Looked up anew, because Hold may have moved the storage that b pointed into.
    Components::Building& done = registry.Get<Components::Building>(e);
    done.complete = 1;
    done.progress = Core::Fixed32::FromInt(1);
    const uint8_t owner = OwnerOf(registry, e);
    if (Walls::IsGate(ECS::Data::Of(registry), unit)) Walls::GateFinished(registry, grid, e);
    // The site's pieces and sprite go before SpawnArt gives the finished building its own.
    DestroyPieces(registry, e);
    registry.Remove<Components::Sprite>(e);
    SpawnArt(registry, e);
    Arm(registry, e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    const Vector2D at = t ? t->position : Vector2D{};
    Core::TerrainType ground{};
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, owner, unit);
    if (rules && t && FoundationGround(ECS::Data::Of(registry), *rules, ground))
        LayGround(registry, grid, unit, Components::TileOf(at.x), Components::TileOf(at.y), ground);
    // The counts, the event and the upcall follow once the flags, tiles and art are set, so
    // whoever hears of the building finds it finished.
    Finished(registry, owner, unit);
    Events::Event finished;
    finished.kind = Events::Kind::BuildingFinished;
    finished.entity = e;
    finished.player = owner;
    finished.value = unit;
    finished.position = at;
    Events::Emit(registry, finished);
    Upcalls::BuildingFinished(registry, owner, unit);
    Walls::RefreshAround(registry, e);
}

// The order matters: whatever needs the building's components runs first, the entity goes near the
// end, and the neighbouring walls are refreshed after that. With rubble false neither remains nor
// a dying graphic appear, but tiles, counts and workers are still dealt with.
void Destroy(Registry& registry, Physics::Grid& grid, Entity e, bool rubble) {
    if (!registry.Valid(e)) return;
    Score::Removed(registry, e);
    Production::Abandon(registry, e);
    Relics::Release(registry, grid, e);
    if (Storage<Components::Worker>* workers = registry.FindStorage<Components::Worker>()) {
        // Builders and repairers know the building as their site, gatherers at a farm as their target.
        workers->Each([e](Entity, Components::Worker& w) {
            // A worker tied to the building by either field loses its target and goes to state 0.
            // Its site is cleared just when it is this building, so a farm's gatherer keeps
            // another site.
            if (w.target != e && w.site != e) return;
            w.target = kNull;
            if (w.site == e) w.site = kNull;
            w.state = 0;
        });
    }
    Garrisons::Eject(registry, grid, e, true);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (id && t) {
        const int32_t unit = id->unit;
        const Vector2D at = t->position;
        const uint8_t owner = OwnerOf(registry, e);
        const int tx = Components::TileOf(at.x), ty = Components::TileOf(at.y);
        const Components::Building* b = registry.TryGet<Components::Building>(e);
        const bool complete = b && b->complete == 1;
        if (Walls::IsGate(ECS::Data::Of(registry), unit)) Walls::GateGone(registry, grid, e);
        // Tiles are opened just where this building held them. A farm left them alone, and a site
        // not yet begun may lie on ground that another building holds, which must stay blocked.
        if (!registry.Has<Components::Resource>(e) && (!b || b->footprintHeld == 1)) {
            EachTile(grid, unit, tx, ty, [&](Physics::Tile& tile, int x, int y) {
                // Resets both marks that Hold sets on open ground; Refresh must follow, as it does
                // there.
                tile.obstructed = 0;
                tile.walkable = 0;
                grid.Refresh(x, y);
            });
        }
        const Core::Rules::UnitRules* found = Players::UnitOf(registry, owner, unit);
        // The dead field is laid even without rubble, also for a farm that was still a site.
        if (found && LaysCrop(ECS::Data::Of(registry), *found)) LayGround(registry, grid, unit, tx, ty, Core::TerrainType::FarmDead);
        // Takes back share 2, and for a finished building share 4 as well (2 + 4 = 6). Share 1,
        // added at placing, is left in place.
        Players::Contribute(registry, owner, unit, complete ? 6 : 2, -1);
        // Asked again because Contribute may have changed the player's table that the first
        // pointer led into.
        found = Players::UnitOf(registry, owner, unit);
        if (found && rubble) {
            const Core::Rules::UnitRules rules = *found;
            Entity remains = kNull;
            const Core::ArtTables::ObjectArt art = (*ECS::Data::Of(registry).art).GetObjectArt(rules.dead_unit);
            // Remains are made just when the dead unit has art to show; the art looked up for a
            // negative id is not used.
            if (rules.dead_unit >= 0 && art.frame_count > 0 && art.slp >= 0) {
                remains = registry.Create();
                registry.Emplace<Components::Transform>(remains, Components::Transform{at, at});
                Components::Sprite sprite;
                sprite.art = art.slp;
                sprite.shown = 1;
                sprite.frameCount = 1;
                sprite.angleCount = 8;
                sprite.placeholderWidth = 0;
                sprite.placeholderHeight = 0;
                registry.Emplace<Components::Sprite>(remains, sprite);
            }
            if (rules.dying_graphic >= 0) Mortality::PlayOnce(registry, rules.dying_graphic, at);
            // A farm's remains get an Identity and an Owner, even when there is no art, so that
            // Place can find them by the dead unit. Other rubble has just a position and a sprite.
            if (rules.unit_class == kFarmClass && rules.dead_unit >= 0) {
                if (remains == kNull) {
                    remains = registry.Create();
                    registry.Emplace<Components::Transform>(remains, Components::Transform{at, at});
                }
                registry.Emplace<Components::Identity>(remains, Components::Identity{rules.dead_unit});
                registry.Emplace<Components::Owner>(remains, Components::Owner{owner});
            }
        }
    }
    // A wall-like building's neighbours pick their pieces again once it is gone.
    const Components::Identity* gone = registry.TryGet<Components::Identity>(e);
    const Components::Transform* where = registry.TryGet<Components::Transform>(e);
    const Core::Rules::UnitRules* global = gone ? ECS::Data::Of(registry).Unit(gone->unit) : nullptr;
    const bool joins = global && global->adjacent_mode != 0 && where;
    // The box and the owner are read now, since the pointers and the components are gone after the
    // entity is destroyed.
    const Bounds box = joins ? FootprintBounds(ECS::Data::Of(registry), where->position, gone->unit) : Bounds{};
    const uint8_t owner = OwnerOf(registry, e);
    DestroyPieces(registry, e);
    registry.Destroy(e);
    // After the entity is gone, or its footprint would still be marked as a neighbour. The rim of
    // one tile takes in the walls that touched it, corners included, as a piece depends on eight
    // neighbours.
    if (joins)
        Walls::Refresh(registry, owner, Components::TileOf(box.minX) - 1, Components::TileOf(box.minY) - 1,
                       Components::TileOf(box.maxX) + 1, Components::TileOf(box.maxY) + 1);
}

// Pays the owner back for an unfinished building; a finished one gives nothing. It leaves no mark
// that it has paid, so it must be called once, just before the building is destroyed.
void Refund(Registry& registry, Entity e) {
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    if (!b || !id || b->complete == 1) return;
    const Core::Fixed32 whole = Core::Fixed32::FromInt(1);
    Core::Fixed32 share = whole;
    // A site not yet begun gives the whole cost, a begun one the part not built: at progress 0.25
    // a cost of 100 gives 75. Negative progress counts as 0, so the share stays at 1 or below.
    if (b->footprintHeld == 1) share = whole - std::max(b->progress, Core::Fixed32{});
    if (share.raw <= 0) return;
    // A site beaten down to no hit points pays nothing; one without a Health component still pays.
    if (const Components::Health* h = registry.TryGet<Components::Health>(e); h && h->hitPoints <= 0) return;
    const uint8_t owner = OwnerOf(registry, e);
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, owner, id->unit);
    Players::Player* player = Players::Find(registry, owner);
    if (!rules || !player) return;
    const int count = std::clamp<int>(rules->cost_count, 0, Core::Rules::kMaxCosts);
    for (int i = 0; i < count; ++i) {
        const Core::Rules::Cost& c = rules->costs[static_cast<size_t>(i)];
        // amount x share in 128 bits: never above the amount, so nothing overflows.
        if (c.resource >= 0 && c.paid && c.amount > 0)
            Players::AddResource(*player, c.resource, Core::Fixed32::FromInt(c.amount) * share);
    }
}

namespace {

// The first free spot on the footprint's box grown by `reach`, kept 0.55 tile from every ground-holding
// body within `keep` tiles of the box.
bool SpotRound(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
               uint8_t layer, Core::Fixed32 reach, Core::Fixed32 keep) {
    // Writes out just when a spot is found, so on false the caller's value is unchanged.
    if (!registry.Valid(building)) return false;
    const Components::Identity* id = registry.TryGet<Components::Identity>(building);
    const Components::Transform* at = registry.TryGet<Components::Transform>(building);
    if (!id || !at) return false;
    const Bounds box = FootprintBounds(ECS::Data::Of(registry), at->position, id->unit);
    // Halved towards zero on the raw values.
    const Components::Vector2D centre{Core::Fixed32::FromRaw((box.minX.raw + box.maxX.raw) / 2),
                                      Core::Fixed32::FromRaw((box.minY.raw + box.maxY.raw) / 2)};
    std::vector<Components::Vector2D> taken;
    registry.View<Components::Selectable, Components::Transform>().Each(
        [&](Entity, const Components::Selectable& s, const Components::Transform& t) {
            // Buildings are gathered too, by their centre, because Place gives them holdsGround 1.
            if (s.holdsGround > 0 && box.DistanceFrom(t.position) <= keep) taken.push_back(t.position);
        });
    Pathfinding::ApproachRequest request;
    request.min = {box.minX, box.minY};
    request.max = {box.maxX, box.maxY};
    // Towards the front of the building on screen, where x and y grow.
    request.from = {centre.x + Core::Fixed32::FromInt(8), centre.y + Core::Fixed32::FromInt(8)};
    request.reach = reach;
    request.spacing = Core::Fixed32::FromRaw(0x8ccccccc);  // 0.55 tile
    // Points into the local vector, which must therefore live, unchanged, until FindStandingSpot
    // has returned.
    request.taken = taken.empty() ? nullptr : taken.data();
    request.takenCount = taken.size();
    request.layer = layer;
    const Pathfinding::StandingSpot found = Pathfinding::FindStandingSpot(grid, request);
    if (!found.found) return false;
    out = found.spot;
    return true;
}

// Raw values have 32 fraction bits: 0x73333333 divided by 2^32 is about 0.45.
constexpr std::int64_t kDoorReach = 0x73333333;  // 0.45 tile

} // namespace

bool Doorstep(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
              uint8_t layer) {
    // Bodies within 3 tiles are enough: a spot lies about 0.45 tile off the box, up to 0.64 at a
    // corner, and with the spacing of 0.55 nothing beyond 1.2 tiles can matter.
    return SpotRound(registry, grid, building, out, layer, Core::Fixed32::FromRaw(kDoorReach), Core::Fixed32::FromInt(3));
}

bool WayOut(const Registry& registry, const Physics::Grid& grid, Entity building, Components::Vector2D& out,
            uint8_t layer) {
    if (Doorstep(registry, grid, building, out, layer)) return true;
    for (int ring = 1; ring <= kWayOutRings; ++ring) {
        // The reach grows by one tile a ring: 1.45, 2.45 and so on. The distance for gathering
        // bodies grows with it, so those near the farther spots are not missed. The nearest ring
        // with a free spot wins.
        const Core::Fixed32 reach = Core::Fixed32::FromRaw(kDoorReach) + Core::Fixed32::FromInt(ring);
        if (SpotRound(registry, grid, building, out, layer, reach, reach + Core::Fixed32::FromInt(3))) return true;
    }
    return false;
}

// The terrain may be used just when the answer is true; a negative id means the unit has no
// foundation ground. LaysCrop and Farmland ask for the answer alone and ignore the terrain.
bool FoundationGround(const ECS::Data& data, const Core::Rules::UnitRules& rules, Core::TerrainType& terrain) {
    if (rules.foundation_terrain < 0) return false;
    return (*data.art).TerrainForRmsId(rules.foundation_terrain, terrain);
}

} // namespace ECS::Buildings
