// Foundations: a site nobody has begun leaves its ground free, shows to its own side only, blocks its
// own side's placing and is not attacked; placing is refused for units in the way and ground never
// explored; a site sees its own ground only, a finished building round itself; our site over an
// enemy's unbegun one wins and the enemy is paid back; deletes refund by progress; and the hill and
// shore rules of Barracks, Town Centers and Docks.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/UnitService.h"
#include "sim/buildings/Buildings.h"
#include "sim/Data.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/UnitComponents.h"
#include "sim/buildings/Placement.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;
namespace B = ECS::Buildings;

// Tries the rules of building sites in one running game. Foundations gathers the unit ids, an
// enemy of player 1, a worker of each side and the tile of our worker into a scene, gives both
// sides stock and explored ground, then runs seven parts in a fixed order. A part returns null
// when its rules hold or a sentence when one is broken, and the first sentence ends the run. The
// parts share one world, so sites, stock and explored ground left by one are met by the next; each
// searches for its own ground round the same centre.
Entity WorkerOfFoundations(const ECS::Registry& r, uint8_t player) {
    for (Entity e : r.View<C::Worker, C::Owner>())
        if (r.Get<C::Owner>(e).player == player) return e;
    return ECS::kNull;
}

// Finds a site by owner, unit and tile, because a build command hands back no entity. Progress is
// not looked at, so a finished building matches too.
Entity SiteAt(const ECS::Registry& r, uint8_t player, int32_t unit, int x, int y) {
    for (Entity e : r.View<C::Building, C::Identity, C::Owner, C::Transform>()) {
        const C::Vector2D p = r.Get<C::Transform>(e).position;
        if (r.Get<C::Identity>(e).unit == unit && r.Get<C::Owner>(e).player == player && C::TileOf(p.x) == x &&
            C::TileOf(p.y) == y)
            return e;
    }
    return ECS::kNull;
}

int64_t Wood(const ECS::Registry& r, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    if (!p || p->resources.size() < 2) return 0;
    // The stock is fixed-point with 32 fraction bits; the shift drops the fraction, so 12.5 wood
    // reads as 12.
    return p->resources[1].raw >> 32;
}

// Open ground for a square block of side 2 half + 1 on rings of growing radius round (cx, cy); with
// `unexplored`, ground the player has never explored.
bool Open(const ECS::Simulation& world, int cx, int cy, int first, int half, int& ox, int& oy, bool unexplored,
          uint8_t player) {
    const Physics::Grid& g = world.grid;
    auto fits = [&](int px, int py) {
        if (!LandBlock(g, px, py, half, half)) return false;
        // One explored tile in the block is enough to refuse the spot. Without the flag
        // exploration is not looked at, so the ground found may be of either kind.
        if (unexplored)
            for (int ty = py - half; ty <= py + half; ++ty)
                for (int tx = px - half; tx <= px + half; ++tx)
                    if (ECS::Vision::Explored(world.registry, player, tx, ty)) return false;
        return true;
    };
    return RingSpot(fits, cx, cy, first, g.width - 1, ox, oy);
}

void StepsFoundations(ECS::Simulation& world, int n) {
    for (int i = 0; i < n; ++i) world.Update(ECS::kStepMs);
}

// A negative id means the tables lack the unit. Foundations stops when one of the buildings is
// missing, but spear may stay negative, and then no soldier is spawned.
struct IdsFoundations {
    int32_t house, town, spear, barracks, dock;
};

// Holds the world by reference, so the parts act on the one running game; x0 and y0 are the tile
// the searches for ground spread from.
struct SceneFoundations {
    ECS::Simulation& world;
    IdsFoundations id;
    uint8_t enemy;
    Entity ours, theirs;
    int x0, y0;
};

// Lays out a house site without beginning it and asks both sides about it, then leaves an enemy
// soldier beside it for a while.
const char* Unbegun(SceneFoundations& s) {
    ECS::Registry& r = s.world.registry;
    Physics::Grid& g = s.world.grid;
    int ax = 0, ay = 0;
    if (!Open(s.world, s.x0, s.y0, 6, 2, ax, ay, false, 1)) return "no open ground for a foundation";
    const Entity site = B::Place(r, g, s.id.house, 1, ax, ay, false);
    s.world.Update(ECS::kStepMs);
    // See-all is switched for the enemy just for this question, so that unexplored ground cannot
    // be the reason the site is hidden. The second toggle must run before any return, or later
    // parts would play with the enemy's sight changed.
    ECS::Vision::ToggleSeeAll(r, s.enemy);
    const bool enemySees = r.Valid(site) && ECS::Vision::Shows(r, s.enemy, site);
    ECS::Vision::ToggleSeeAll(r, s.enemy);
    if (!r.Valid(site)) return "a foundation could not be placed";
    if (!g.OnMap(ax, ay) || !g.GetTile(ax, ay).landPassable) return "a foundation not begun holds its ground";
    if (!ECS::Vision::Shows(r, 1, site)) return "a foundation not begun is hidden from its owner";
    if (enemySees) return "a foundation not begun is shown to an enemy";
    // The same tile and building are asked about for both sides: the owner has to be told of the
    // planned site, while the enemy has to find the tile placeable.
    if (B::Check(r, g, 1, s.id.house, ax, ay, B::Ask::Layout, ECS::kNull) != B::kOverlapsPlanned)
        return "our foundation not begun does not block our placing";
    if (B::Check(r, g, s.enemy, s.id.house, ax, ay, B::Ask::Layout, ECS::kNull) != B::kPlaceable)
        return "our foundation not begun blocks an enemy's placing";

    C::Vector2D at = r.Get<C::Transform>(site).position;
    at.x = at.x + Core::Fixed32::FromInt(2);
    const Entity soldier = s.id.spear < 0 ? ECS::kNull : ECS::Units::Spawn(r, s.id.spear, s.enemy, at);
    const int32_t hp = r.Get<C::Health>(site).hitPoints;
    StepsFoundations(s.world, 248);
    // A site that is gone counts as struck, as does any change in its hit points over the 248
    // steps.
    const bool struck = !r.Valid(site) || r.Get<C::Health>(site).hitPoints != hp;
    // The soldier is taken away before the verdict, so he cannot disturb the parts that follow.
    if (r.Valid(soldier)) r.Destroy(soldier);
    if (struck) return "an enemy soldier attacked a foundation not begun";
    return nullptr;
}

const char* Placing(SceneFoundations& s) {
    ECS::Registry& r = s.world.registry;
    Physics::Grid& g = s.world.grid;
    int bx = 0, by = 0, ux = 0, uy = 0;
    // The first spot is for the soldier in the way. The second must be unexplored, so its search
    // begins at ring 30, beyond the 24 that Foundations passes to Explore round the same centre.
    if (!Open(s.world, s.x0, s.y0, 12, 2, bx, by, false, 1) || !Open(s.world, s.x0, s.y0, 30, 3, ux, uy, true, 1))
        return "no ground for the placing tests";
    const Entity soldier = s.id.spear < 0 ? ECS::kNull : ECS::Units::Spawn(r, s.id.spear, s.enemy, Centre(bx, by));
    const int32_t code = B::Check(r, g, 1, s.id.house, bx, by, B::Ask::Layout, ECS::kNull);
    // Removed as soon as the answer is noted, so that he does not stand in the way of later
    // placing.
    if (r.Valid(soldier)) r.Destroy(soldier);
    if (code != B::kForeignUnit) return "an enemy unit on a site does not block placing";
    if (B::Check(r, g, 1, s.id.house, ux, uy, B::Ask::Layout, ECS::kNull) != B::kUnexplored)
        return "a site never explored was not refused";
    return nullptr;
}

const char* SightFoundations(SceneFoundations& s) {
    ECS::Registry& r = s.world.registry;
    Physics::Grid& g = s.world.grid;
    int tx = 0, ty = 0;
    // Half 7 gives a block of 15 by 15 unexplored tiles, so the tile 5 further along x, tested
    // below, is still unexplored when the site is laid out.
    if (!Open(s.world, s.x0, s.y0, 30, 7, tx, ty, true, 1)) return "no unexplored ground for a Town Center";
    const Entity site = B::Place(r, g, s.id.town, 1, tx, ty, false);
    s.world.Update(ECS::kStepMs);
    // Both answers have to be taken before the site is completed, because the finished building is
    // meant to explore the second tile as well.
    const bool e1 = ECS::Vision::Explored(r, 1, tx, ty), e2 = ECS::Vision::Explored(r, 1, tx + 5, ty);
    if (r.Valid(site)) B::Complete(r, g, site);
    s.world.Update(ECS::kStepMs);
    if (!e1) return "a foundation does not see its own ground";
    if (e2) return "a foundation sees beyond its own ground";
    if (!ECS::Vision::Explored(r, 1, tx + 5, ty)) return "a finished building does not see round itself";
    return nullptr;
}

// The enemy lays out and pays for a house first, then our worker is sent to build on the same
// tile. Once ours is begun, the enemy's site has to be gone and its wood paid back.
const char* Overlap(SceneFoundations& s) {
    ECS::Registry& r = s.world.registry;
    Physics::Grid& g = s.world.grid;
    int ox = 0, oy = 0;
    if (!Open(s.world, s.x0, s.y0, 18, 2, ox, oy, false, 1)) return "no open ground for overlapping foundations";
    const int64_t w0 = Wood(r, s.enemy);
    Order(s.world, Core::BuildCommand{ECS::RawOf(s.theirs), s.id.house, ox, oy, s.enemy});
    const Entity theirs = SiteAt(r, s.enemy, s.id.house, ox, oy);
    const int64_t w1 = Wood(r, s.enemy);
    Order(s.world, Core::BuildCommand{ECS::RawOf(s.ours), s.id.house, ox, oy, 1});
    const Entity ours = SiteAt(r, 1, s.id.house, ox, oy);
    // True while our site exists but does not yet hold its footprint. A site that has vanished
    // ends the wait as well, so the loop cannot run on for nothing.
    auto waiting = [&] {
        const C::Building* b = r.Valid(ours) ? r.TryGet<C::Building>(ours) : nullptr;
        return b && !b->footprintHeld;
    };
    for (int i = 0; i < 2480 && waiting(); ++i) s.world.Update(ECS::kStepMs);
    if (theirs == ECS::kNull || w1 >= w0) return "the enemy's foundation was not laid out and paid for";
    if (ours == ECS::kNull) return "a foundation over an enemy's not begun was refused";
    if (waiting()) return "our foundation was never begun";
    if (r.Valid(theirs)) return "the enemy's foundation outlasted ours being begun";
    // An exact comparison with the stock before the order, so it counts on the enemy's wood not
    // changing in another way while ours is waiting to begin.
    if (Wood(r, s.enemy) != w0) return "the enemy's foundation was not refunded in full";
    if (g.OnMap(ox, oy) && g.GetTile(ox, oy).landPassable) return "a foundation begun does not hold its ground";
    return nullptr;
}

const char* Refunds(SceneFoundations& s) {
    ECS::Registry& r = s.world.registry;
    Physics::Grid& g = s.world.grid;
    int32_t price = 0;
    // Picks the wood part of the house's price, resource 1, the same index Wood reads. The loop is
    // bounded both by the count in the rules and by the size of the array.
    if (const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, 1, s.id.house))
        for (int i = 0; i < rules->cost_count && i < Core::Rules::kMaxCosts; ++i)
            if (rules->costs[static_cast<size_t>(i)].resource == 1) price = rules->costs[static_cast<size_t>(i)].amount;
    int rx = 0, ry = 0;
    if (!Open(s.world, s.x0, s.y0, 24, 2, rx, ry, false, 1) || price <= 0) return "no ground or price for the refunds";
    // Takes the price, places a house in the given state, deletes it and returns the wood that
    // came back. State 0 is a site not begun, 1 a begun one set to half progress, 2 a finished
    // house.
    auto trial = [&](int state) -> int64_t {
        if (ECS::Players::Player* p = ECS::Players::Find(r, 1)) ECS::Players::AddStock(*p, Core::ResourceType::Wood, -price);
        const Entity house = B::Place(r, g, s.id.house, 1, rx, ry, state == 2);
        if (state == 1 && r.Valid(house)) {
            B::Begin(r, g, house);
            // Raw 0x80000000 is one half, as a whole unit is 2 to the power 32.
            r.Get<C::Building>(house).progress = Core::Fixed32::FromRaw(0x80000000);
        }
        // Read after the price was taken and before the delete, so the difference is the refund
        // alone.
        const int64_t w = Wood(r, 1);
        Give(s.world, Core::DeleteCommand{ECS::RawOf(house), 1});
        StepsFoundations(s.world, 63);
        return Wood(r, 1) - w;
    };
    // The trials run from left to right on the same tile, so each needs the ground that the delete
    // before it has freed.
    const int64_t r0 = trial(0), r1 = trial(1), r2 = trial(2);
    if (r0 != price) return "a foundation not begun was not refunded in full";
    // Whole-number halving: a price of 25 expects 12, which is also what Wood shows of a refund of
    // 12.5 onto a whole stock.
    if (r1 != r0 / 2) return "a half-built foundation was not refunded half";
    if (r2 != 0) return "a finished building was refunded";
    return nullptr;
}

// Writes the level straight into the tile, replacing the old one rather than adding to it; tiles
// off the map are skipped.
void Lift(Physics::Grid& g, int x, int y, int32_t level) {
    if (g.OnMap(x, y)) g.tiles[static_cast<size_t>(x + y * g.width)].elevation = level;
}

const char* Hills(SceneFoundations& s) {
    Physics::Grid& g = s.world.grid;
    int hx = 0, hy = 0;
    if (!Open(s.world, s.x0, s.y0, 34, 5, hx, hy, false, 1)) return "no open ground for the hill rules";
    const int32_t e = g.GetTile(hx, hy).elevation;
    // Flattens 11 by 11 tiles to the level of the middle, so that the rises made below are the
    // only ones. The old levels are not put back.
    for (int y = hy - 5; y <= hy + 5; ++y)
        for (int x = hx - 5; x <= hx + 5; ++x) Lift(g, x, y, e);
    const B::Footprint bf = B::FootprintOf(*s.world.data, s.id.barracks);
    // The corner rises two levels but its two neighbours rise one, so neighbouring tiles along the
    // edges differ by one level at most.
    Lift(g, hx + bf.minX, hy + bf.minY, e + 2);
    Lift(g, hx + bf.minX + 1, hy + bf.minY, e + 1);
    Lift(g, hx + bf.minX, hy + bf.minY + 1, e + 1);
    const bool a = B::CanPlace(g, s.id.barracks, hx, hy);
    // This corner rises two levels with no step beside it, and this time the Barracks has to be
    // refused.
    Lift(g, hx + bf.maxX, hy + bf.minY, e + 2);
    const bool b = B::CanPlace(g, s.id.barracks, hx, hy);
    B::ForEachFootprintTile(*s.world.data, s.id.barracks, hx, hy, [&](int x, int y) { Lift(g, x, y, e); });
    const bool c = B::CanPlace(g, s.id.town, hx, hy);
    const B::Footprint tf = B::FootprintOf(*s.world.data, s.id.town);
    // The raised tile lies just outside the footprint, so the refusal has to come from looking at
    // the ground round the Town Center.
    Lift(g, hx + tf.maxX + 1, hy, e + 1);
    const bool d = B::CanPlace(g, s.id.town, hx, hy);
    Lift(g, hx + tf.maxX + 1, hy, e);
    if (!a) return "a Barracks was refused for its back corner, which the rule does not look at";
    if (b) return "a Barracks was placed with a front edge two levels off";
    if (!c) return "a Town Center was refused on flat ground";
    if (d) return "a Town Center was placed beside a rise";
    return nullptr;
}

const char* Docks(SceneFoundations& s) {
    Physics::Grid& g = s.world.grid;
    int kx = 0, ky = 0;
    if (!Open(s.world, s.x0, s.y0, 46, 4, kx, ky, false, 1)) return "no open ground for the docks";
    // The last terrain types of placement numbers 1 and 2.
    Core::TerrainType water = Core::TerrainType::DeepWater, beach = Core::TerrainType::DeepWater;
    // Runs to the end without stopping, so a later match replaces an earlier one; with no match
    // the type stays DeepWater.
    for (int t = 0; t < 23; ++t) {
        const int32_t n = s.world.data->art->GetTerrainArt(static_cast<Core::TerrainType>(t)).map_script_number;
        if (n == 1) water = static_cast<Core::TerrainType>(t);
        if (n == 2) beach = static_cast<Core::TerrainType>(t);
    }
    std::vector<Core::TerrainType> noted;
    for (int y = ky - 4; y <= ky + 4; ++y)
        for (int x = kx - 4; x <= kx + 4; ++x) {
            noted.push_back(g.GetTile(x, y).terrain);
            g.SetTerrain(x, y, water);
        }
    // Three layouts on a patch of water: beach beside the middle has to be accepted, beach only
    // diagonally from it refused, and beach under the middle refused even with more beach beside
    // it.
    g.SetTerrain(kx + 1, ky, beach);
    const bool p = B::CanPlace(g, s.id.dock, kx, ky);
    g.SetTerrain(kx + 1, ky, water);
    g.SetTerrain(kx + 1, ky + 1, beach);
    const bool q = B::CanPlace(g, s.id.dock, kx, ky);
    g.SetTerrain(kx + 1, ky + 1, water);
    g.SetTerrain(kx, ky, beach);
    g.SetTerrain(kx + 1, ky, beach);
    const bool rr = B::CanPlace(g, s.id.dock, kx, ky);
    size_t i = 0;
    // Must walk the tiles in the same order as the loop that noted them, since the terrains are
    // matched by position in the list alone.
    for (int y = ky - 4; y <= ky + 4; ++y)
        for (int x = kx - 4; x <= kx + 4; ++x) g.SetTerrain(x, y, noted[i++]);
    if (!p) return "a dock was refused with its middle on water and the beach beside it";
    if (q) return "a dock was placed with the beach only at a corner of its middle";
    if (rr) return "a dock was placed with its middle on the beach";
    return nullptr;
}

std::string Foundations(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    world.Update(ECS::kStepMs);
    const IdsFoundations id{UnitId(world, "HOUS"), UnitId(world, "RTWC"), UnitId(world, "SPRMN"), UnitId(world, "BRKS"),
                 UnitId(world, "DOCK")};
    if (id.house < 0 || id.town < 0 || id.barracks < 0 || id.dock < 0) return "no buildings in the tables";
    uint8_t enemy = 0;
    // Takes the lowest numbered player from 2 to 8 who exists and is not allied with player 1; 0
    // stands for none found.
    for (uint8_t p = 2; p <= 8 && enemy == 0; ++p)
        if (ECS::Players::Find(r, p) && !ECS::Diplomacy::Allied(r, 1, p)) enemy = p;
    const Entity ours = WorkerOfFoundations(r, 1), theirs = enemy ? WorkerOfFoundations(r, enemy) : ECS::kNull;
    if (enemy == 0 || ours == ECS::kNull || theirs == ECS::kNull) return "no enemy or no villagers";
    const C::Vector2D at = r.Get<C::Transform>(ours).position;
    SceneFoundations s{world, id, enemy, ours, theirs, static_cast<int>(at.x.raw >> 32), static_cast<int>(at.y.raw >> 32)};
    for (uint8_t p : {uint8_t{1}, enemy}) {
        if (ECS::Players::Player* rec = ECS::Players::Find(r, p)) {
            ECS::Players::AddStock(*rec, Core::ResourceType::Wood, 2000);
            ECS::Players::AddStock(*rec, Core::ResourceType::Stone, 2000);
        }
        // Explored ground round the centre keeps ordinary placing from being refused as
        // unexplored.
        ECS::Vision::Explore(r, p, s.x0, s.y0, 24);
    }
    for (auto part : {Unbegun, Placing, SightFoundations, Overlap, Refunds, Hills, Docks})
        if (const char* why = part(s)) return why;
    return "ok";
}

} // namespace

bool CheckFoundations() {
    // Declared outside the inner block, so the text outlives the world it was made from.
    std::string verdict;
    {
        ECS::Simulation world;
        verdict = StartGame(world, Core::DefaultSetup()) ? Foundations(world) : "no world";
    }
    std::printf("foundations=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
