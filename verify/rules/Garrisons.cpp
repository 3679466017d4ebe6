// Units inside buildings: one Town Center through a whole game of garrisoning, the arrows archers and
// infantry add to a watch tower and a King sheltered ("garrison"), and a garrison whose building falls
// with nowhere else to stand ("garrisonfall").
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "core/RuleTables.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/Fighting.h"
#include "sim/Footprints.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Missiles.h"
#include "ui/CommandPanel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
using Core::Fixed32;
namespace C = ECS::Components;

// Plays units entering and leaving buildings and reports the first broken rule as text.
// GarrisonVerdict takes one Town Center of player 1 through a chain of stages in a single world,
// each resting on the state the last one left, and ends by destroying it. TowerVerdict and
// KingVerdict follow, each in a world of its own. FallVerdict is a separate check in which the
// building's own ground is the only place left to step out. Commands need steps before their
// effect is read, while units put inside directly are there at once.
int ArrowsFrom(const ECS::Registry& registry, Entity shooter, int32_t missile) {
    int n = 0;
    for (Entity e : registry.View<C::Projectile>()) {
        const C::Projectile& p = registry.Get<C::Projectile>(e);
        if (p.shooter == shooter && (missile < 0 || p.projectileUnit == missile)) ++n;
    }
    return n;
}

// Asks for both signs: the unit is marked as garrisoned and has lost its Transform, so it no
// longer has a place on the map.
bool Inside(const ECS::Registry& registry, Entity unit) {
    return registry.Valid(unit) && registry.Has<C::Garrisoned>(unit) && !registry.Has<C::Transform>(unit);
}

// The player's villagers standing on the map (none inside a building).
std::vector<Entity> VillagersOutside(const ECS::Registry& registry, uint8_t player) {
    std::vector<Entity> out;
    for (Entity e : registry.View<C::Worker, C::Transform, C::Owner>())
        if (registry.Get<C::Owner>(e).player == player) out.push_back(e);
    return out;
}

Entity TownCenterOfGarrisons(const ECS::Registry& registry, uint8_t player, int32_t unit) {
    return unit < 0 ? ECS::kNull : FirstOf(registry, unit, player);
}

int32_t WholeGarrisons(Fixed32 v) { return static_cast<int32_t>(v.raw >> 32); }

int Volley(const ECS::Registry& registry, Entity e) {
    const ECS::Missiles::Volley v = ECS::Missiles::VolleyOf(registry, e);
    return v.primary + v.secondary;
}

// The arrows n villagers inside should add to the Town Center's volley, by its rules.
int32_t ArrowsLent(const Core::Rules::UnitRules& tc, const Core::Rules::UnitRules* missile, int n) {
    // Stays 0 without a missile or without an attack of class 3, which leads to the -1 below.
    int32_t sum = 0;
    if (missile)
        for (int i = 0; i < std::min(missile->attack_count, Core::Rules::kMaxClassAmounts); ++i)
            if (missile->attacks[static_cast<size_t>(i)].unit_class == 3) sum += missile->attacks[static_cast<size_t>(i)].amount;
    // Guards the division. The callers expect 1 or 10 arrows, so -1 cannot pass as a right answer.
    if (tc.reload.raw <= 0) return -1;
    const Fixed32 F = Fixed32::FromInt(sum) / tc.reload;
    if (F.raw <= 0) return -1;
    // Each villager lends 2.5. With an attack of 5 and a reload of 2, F is 2.5, so one villager
    // gives L / F = 1.
    const Fixed32 L = Fixed32::FromInt(n * 5) / Fixed32::FromInt(2);
    // With missiles at 1, one villager makes 2, less 1 gives one arrow lent. Fifteen would make
    // 16, which a max_missiles of 11 cuts to 11, giving 10.
    return std::min(tc.max_missiles, WholeGarrisons(L / F + tc.missiles)) - 1;
}

Entity SpawnGarrisons(ECS::Simulation& world, int32_t unit, uint8_t player, Vector2D at) {
    return unit < 0 ? ECS::kNull : ECS::Units::Spawn(world.registry, unit, player, at);
}

void PassiveGarrisons(ECS::Registry& registry, Entity e) {
    if (C::Combat* c = registry.TryGet<C::Combat>(e)) c->stance = 3;
}

// Adds one half before dropping the fraction, so it rounds to the nearest tile: 3.5 gives 4, where
// WholeGarrisons would give 3.
int TileOfGarrisons(Fixed32 c) { return static_cast<int>((c.raw + 0x80000000LL) >> 32); }

// The point moved by whole tiles onto the first open tile of the rings 0 .. 5 round its tile.
Vector2D OpenNear(const Physics::Grid& grid, Vector2D p) {
    const int px = TileOfGarrisons(p.x), py = TileOfGarrisons(p.y);
    auto open = [&](int x, int y) { return grid.OnMap(x, y) && grid.GetTile(x, y).landPassable; };
    int x = px, y = py;
    // With no open tile within five rings the point comes back unchanged, so the caller may still
    // spawn on blocked ground.
    if (!RingSpot(open, px, py, 0, 5, x, y)) return p;
    // Only whole tiles are added, so the fraction is kept: 10.3 moved from tile 10 to tile 12
    // becomes 12.3. Points spaced closely stay apart unless they are moved onto each other.
    return {p.x + Fixed32::FromInt(x - px), p.y + Fixed32::FromInt(y - py)};
}

// The watch-tower world: arrows added by archers and none by infantry.
const char* TowerVerdict() {
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) return "no watch tower to garrison";
    ECS::Registry& r = world.registry;
    const int32_t wctw = UnitId(world, "WCTW");
    Entity tower = ECS::kNull;
    // Tries every third tile from 30 to 87. The inner break leaves only the loop over x; the test
    // for a null tower is what ends the outer one.
    for (int y = 30; y <= 87 && tower == ECS::kNull && wctw >= 0; y += 3)
        for (int x = 30; x <= 87; x += 3)
            if (ECS::Buildings::CanPlace(world.grid, wctw, x, y)) {
                tower = ECS::Buildings::Place(r, world.grid, wctw, 1, x, y, true);
                break;
            }
    if (!r.Valid(tower)) return "no watch tower to garrison";
    // Puts a new unit into the tower directly, without a walk or a command, so the volley can be
    // read straight afterwards.
    auto putIn = [&](const char* name) {
        const Entity u = SpawnGarrisons(world, UnitId(world, name), 1, Centre(20, 20));
        if (!r.Valid(u)) return false;
        ECS::Garrisons::PutInside(r, u, tower);
        return true;
    };
    // The volley is noted after each addition and judged at the end. One archer is worth less than
    // a whole arrow, so the expected counts are 1, 1, 2, and still 2 with two SPRMN added.
    const int a0 = Volley(r, tower);
    if (!putIn("ARCHR")) return "no archer for the watch tower";
    const int a1 = Volley(r, tower);
    if (!putIn("ARCHR")) return "no archer for the watch tower";
    const int a2 = Volley(r, tower);
    if (!putIn("SPRMN") || !putIn("SPRMN")) return "no swordsman for the watch tower";
    const int a3 = Volley(r, tower);
    if (a0 != 1) return "an empty watch tower did not loose its one arrow";
    if (a1 != 1) return "one archer in a watch tower added a whole arrow";
    if (a2 != 2) return "two archers in a watch tower did not add an arrow";
    if (a3 != 2) return "swordsmen in a watch tower added arrows";
    return "ok";
}

// The King's world: a Town Center takes him in.
const char* KingVerdict() {
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) return "no town center for the King";
    ECS::Registry& r = world.registry;
    const int32_t tc = UnitId(world, "RTWC");
    const Entity T3 = TownCenterOfGarrisons(r, 1, tc);
    const C::Transform* t = r.Valid(T3) ? r.TryGet<C::Transform>(T3) : nullptr;
    if (!t) return "no town center for the King";
    const ECS::Buildings::Bounds B3 = ECS::Buildings::FootprintBounds(*world.data, t->position, tc);
    const Entity king = SpawnGarrisons(world, UnitId(world, "KINGX"), 1, {B3.minX - Fixed32::FromInt(2), B3.minY});
    if (!r.Valid(king)) return "no King to shelter";
    // The rule is asked before the command is given, so a refusal is told apart from a King who
    // does not arrive within the 496 steps.
    if (!ECS::Garrisons::Accepts(r, T3, king)) return "a town center would not take in a King";
    Give(world, Core::GarrisonCommand{ECS::RawOf(king), ECS::RawOf(T3), 1});
    Step(world, 496);
    if (!r.Valid(king) || !r.Has<C::Garrisoned>(king)) return "a King sent into its town center did not go in";
    return "ok";
}

// The order of the stages matters: v goes in first and is healed, the crowd then fills the places
// left, all are turned out, the crowd is killed before the bell is tried, and v goes back in for
// the fall of the building.
std::string GarrisonVerdict(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t tc = UnitId(world, "RTWC"), villager = UnitId(world, "VMBAS"), scoutId = UnitId(world, "SCOUT"),
                  spear = UnitId(world, "SPRMN");
    const Entity T = TownCenterOfGarrisons(r, 1, tc);
    const Core::Rules::UnitRules* R = ECS::Players::UnitOf(r, 1, tc);
    const C::Transform* tt = r.Valid(T) ? r.TryGet<C::Transform>(T) : nullptr;
    // CheckGarrison compares this very text, so it must stay the same in both places.
    if (!tt || !R) return "no town center";
    const Core::Rules::UnitRules* missile = ECS::Players::UnitOf(r, 1, R->secondary_projectile);
    auto lent = [&](int n) { return ArrowsLent(*R, missile, n); };

    const ECS::Buildings::Bounds B = ECS::Buildings::FootprintBounds(*world.data, tt->position, tc);
    // Half the sum of the two edges: edges at 10 and 14 give a middle of 12.
    const Vector2D Cc{Fixed32::FromRaw((B.minX + B.maxX).raw / 2), Fixed32::FromRaw((B.minY + B.maxY).raw / 2)};

    const Entity P = TownCenterOfGarrisons(r, 2, tc);
    // A failure of the panel tests is kept here and returned only after the empty Town Center has
    // been watched, whose own failure would replace it.
    std::string verdict = "ok";
    if (!Rendering::UIRenderer::ShowsGarrison(r, T))
        verdict = "the info panel did not tell what is inside our own Town Center";
    else if (P == ECS::kNull || Rendering::UIRenderer::ShowsGarrison(r, P))
        verdict = "the info panel told what is inside an enemy's Town Center";

    // Player 1's other fighters get stance 3, the same that PassiveGarrisons gives the spearmen,
    // leaving the Town Center as the one under test.
    for (Entity e : r.View<C::Combat, C::Owner>())
        if (e != T && r.Get<C::Owner>(e).player == 1) r.Get<C::Combat>(e).stance = 3;

    const Entity S1 = SpawnGarrisons(world, spear, 2, {B.maxX + Fixed32::FromInt(3), Cc.y});
    if (!r.Valid(S1)) return "no enemy spearman";
    PassiveGarrisons(r, S1);
    const int32_t h1 = r.Get<C::Health>(S1).hitPoints;
    Step(world, 248);
    const C::Health* s1h = r.Valid(S1) ? r.TryGet<C::Health>(S1) : nullptr;
    // Empty means no volley, a spearman with unchanged hit points and no missile of the Town
    // Center in the air; -1 counts missiles of every kind.
    if (Volley(r, T) != 0 || !s1h || s1h->hitPoints != h1 || ArrowsFrom(r, T, -1) != 0) verdict = "an empty town center shot";
    if (verdict != "ok") return verdict;

    const std::vector<Entity> V = VillagersOutside(r, 1);
    if (V.empty()) return "no villagers to garrison";
    const Entity v = V.front();
    // Entry 11 of the player's resources is read as the population, before and after v goes in,
    // since a villager inside still has to be counted.
    auto pop = [&] { return WholeGarrisons(ECS::Players::Resource(*ECS::Players::Find(r, 1), 11)); };
    const int32_t pop0 = pop();

    Give(world, Core::GarrisonCommand{ECS::RawOf(v), ECS::RawOf(T), 1});
    Step(world, 1240);
    if (!Inside(r, v) || ECS::Garrisons::Count(r, T) != 1) return "a villager sent into its town center did not go in";
    if (pop() != pop0) return "a garrisoned villager left the population";

    const Entity scout = SpawnGarrisons(world, scoutId, 1, {B.minX - Fixed32::FromInt(2), Cc.y});
    if (!r.Valid(scout)) return "no scout to refuse";
    Give(world, Core::GarrisonCommand{ECS::RawOf(scout), ECS::RawOf(T), 1});
    Step(world, 310);
    // A refused scout has to be on the map and neither inside nor still on his way in.
    if (!r.Has<C::Transform>(scout) || r.Has<C::Boarding>(scout) || r.Has<C::Garrisoned>(scout))
        return "a town center took in cavalry";

    // The volley has to match the formula and the formula has to give 1, so an error shared by
    // both does not slip through.
    if (ECS::Missiles::VolleyOf(r, T).secondary != lent(1) || lent(1) != 1) return "one villager inside did not lend one arrow";

    C::Health& vh = r.Get<C::Health>(v);
    // Set 10 below the maximum, so any rise shows healing. Hit points are read afresh after the
    // steps, not through this reference.
    vh.hitPoints = vh.maximum - 10;
    Step(world, 1860);
    if (!r.Valid(v) || r.Get<C::Health>(v).hitPoints <= r.Get<C::Health>(v).maximum - 10)
        return "a garrisoned villager did not heal";

    std::vector<Entity> crowd;
    // With v already inside, garrison - 1 places are left and garrison + 4 villagers are sent, so
    // five must be turned away. For 15 places that is 19 sent and 14 let in.
    for (int k = 0; k < R->garrison + 4; ++k) {
        // Columns of six, 0.6 tiles apart both ways: k = 7 is column 1, row 1, so it stands 0.6
        // further out and 0.6 further along.
        const Fixed32 fx = Fixed32::FromRaw(static_cast<int64_t>(k / 6) * 6 * (int64_t{1} << 32) / 10);
        const Fixed32 fy = Fixed32::FromRaw(static_cast<int64_t>(k % 6) * 6 * (int64_t{1} << 32) / 10);
        const Vector2D p{B.minX - Fixed32::FromInt(2) - fx, B.minY + fy};
        const Entity c = SpawnGarrisons(world, villager, 1, OpenNear(world.grid, p));
        if (!r.Valid(c)) return "no villagers for the crowd";
        crowd.push_back(c);
    }
    for (Entity c : crowd) Give(world, Core::GarrisonCommand{ECS::RawOf(c), ECS::RawOf(T), 1});
    Step(world, 1860);
    if (ECS::Garrisons::Count(r, T) != R->garrison) return "a crowd sent into a town center did not fill it exactly";

    const int c = ECS::Garrisons::Count(r, T);
    if (Volley(r, T) != lent(c) || lent(c) != 10) return "a full town center loosed the wrong number of arrows";

    const Entity S2 = SpawnGarrisons(world, spear, 2, {Cc.x, B.maxY + Fixed32::FromInt(3)});
    if (!r.Valid(S2)) return "no enemy spearman";
    PassiveGarrisons(r, S2);
    const int32_t h2 = r.Get<C::Health>(S2).hitPoints;
    int most = 0;
    // Arrows land and vanish, so they are counted after each step and the highest count is kept; a
    // full volley has to be in the air together at some moment.
    for (int i = 0; i < 372; ++i) {
        world.Update(ECS::kStepMs);
        most = std::max(most, ArrowsFrom(r, T, R->secondary_projectile));
    }
    if (most == 0) return "a garrisoned town center loosed no arrows";
    if (lent(ECS::Garrisons::Count(r, T)) > most) return "a garrisoned town center loosed less than its volley";
    // A spearman who is dead or gone counts as hurt; only a living one with no hit points lost is
    // a failure.
    if (r.Valid(S2) && ECS::Combat::Alive(r, S2) && r.Get<C::Health>(S2).hitPoints >= h2)
        return "a garrisoned town center's arrows hurt nobody";

    Give(world, Core::UngarrisonCommand{ECS::RawOf(T), 1});
    // One step has to be enough for the building to turn everyone out.
    Step(world, 1);
    for (Entity e : r.View<C::Worker, C::Transform>()) {
        if (r.Has<C::Garrisoned>(e)) return "a unit turned out is still marked as inside";
        // A distance of 0 from the bounds means that the point lies within the footprint.
        if (B.DistanceFrom(r.Get<C::Transform>(e).position).raw == 0) return "a unit turned out stands inside the building";
    }
    if (ECS::Garrisons::Count(r, T) != 0) return "a town center turned out still held units";

    // Finds the resource of kind 1 nearest to the middle of the Town Center. It is the workers'
    // common target, and the second bell is judged against it.
    Entity W = ECS::kNull;
    Fixed32 best;
    for (Entity e : r.View<C::Resource, C::Transform>()) {
        if (r.Get<C::Resource>(e).kind != 1) continue;
        const Vector2D p = r.Get<C::Transform>(e).position;
        const Fixed32 dx = p.x - Cc.x, dy = p.y - Cc.y;
        const Fixed32 d = Core::FixedMath::Sqrt(dx * dx + dy * dy);
        if (W == ECS::kNull || d < best) {
            W = e;
            best = d;
        }
    }
    if (W == ECS::kNull) return "no wood near the town center";
    // The crowd goes before the workers are listed, and at most four are kept, so the Town Center
    // has room for them when the bell rings.
    for (Entity k : crowd)
        if (r.Valid(k)) ECS::Mortality::Kill(r, world.grid, k);
    std::vector<Entity> workers = VillagersOutside(r, 1);
    if (workers.size() > 4) workers.resize(4);
    for (Entity w : workers) Give(world, Core::GatherCommand{ECS::RawOf(w), ECS::RawOf(W), 1});
    Step(world, 310);
    Give(world, Core::TownBellCommand{ECS::RawOf(T), 1});
    Step(world, 2480);
    for (Entity w : workers) {
        const C::Garrisoned* g = r.Valid(w) ? r.TryGet<C::Garrisoned>(w) : nullptr;
        // Being inside is not enough: the mark backToWork must be set too, which the second bell
        // relies on.
        if (!g || !g->backToWork || r.Has<C::Transform>(w)) return "a villager at work did not answer the town bell";
    }

    Give(world, Core::TownBellCommand{ECS::RawOf(T), 1});
    Step(world, 2);
    for (Entity w : workers) {
        const C::Worker* k = r.Valid(w) ? r.TryGet<C::Worker>(w) : nullptr;
        // After two steps the villagers need only be outside, busy and aimed at the same wood
        // again; they need not have reached it.
        if (!k || !r.Has<C::Transform>(w) || k->state == 0 || k->target != W)
            return "the bell rung again did not send villagers back to their work";
    }

    // Works whether or not v was among the workers, since he is outside after the second bell.
    Give(world, Core::GarrisonCommand{ECS::RawOf(v), ECS::RawOf(T), 1});
    Step(world, 1240);
    if (!Inside(r, v)) return "a villager did not go back in";
    ECS::Buildings::Destroy(r, world.grid, T, true);
    // Read straight after the building falls, without a step, so Destroy itself has to set the
    // villager back on the map.
    if (!r.Valid(v) || !r.Has<C::Transform>(v) || r.Has<C::Garrisoned>(v)) return "a garrison was lost with its building";

    // Compared as a string because these are pointers to text; any other text ends the run before
    // the King's turn.
    if (const char* tower = TowerVerdict(); std::string(tower) != "ok") return tower;
    return KingVerdict();
}

const char* FallVerdict(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    Physics::Grid& grid = world.grid;
    const int W = grid.width, H = grid.height;
    const int32_t wctw = UnitId(world, "WCTW");
    Entity tower = ECS::kNull;
    int tx = 0, ty = 0;
    // Searches from the middle of the map and stops 21 tiles short of the far edges; a map too
    // small for that leaves the tower null.
    for (int y = H / 2; y <= H - 21 && tower == ECS::kNull && wctw >= 0; ++y)
        for (int x = W / 2; x <= W - 21; ++x)
            if (ECS::Buildings::CanPlace(grid, wctw, x, y)) {
                tower = ECS::Buildings::Place(r, grid, wctw, 1, x, y, true);
                tx = x;
                ty = y;
                break;
            }
    if (!r.Valid(tower)) return "no ground for a watch tower";
    const Entity v = SpawnGarrisons(world, UnitId(world, "VMBAS"), 1, Centre(tx, ty));
    if (!r.Valid(v)) return "the villager did not go in";
    ECS::Garrisons::PutInside(r, v, tower);
    if (!r.Has<C::Garrisoned>(v)) return "the villager did not go in";

    // Noted while the tower stands, as the list serves twice: to leave these tiles alone when the
    // rest is blocked, and to judge where the villager ends up.
    std::vector<std::pair<int, int>> ground;
    ECS::Buildings::ForEachFootprintTile(*world.data, wctw, tx, ty, [&](int x, int y) { ground.emplace_back(x, y); });
    // Makes every other tile of the map unwalkable, so the ground freed by the tower is the only
    // place to step out.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (std::find(ground.begin(), ground.end(), std::make_pair(x, y)) == ground.end()) grid.SetWalkable(x, y, false);
    ECS::Buildings::Destroy(r, grid, tower, true);
    if (r.Valid(v) && !r.Has<C::Garrisoned>(v) && r.Has<C::Transform>(v)) {
        const Vector2D p = r.Get<C::Transform>(v).position;
        // The position is rounded to its nearest tile before it is looked up among the tower's
        // tiles.
        if (std::find(ground.begin(), ground.end(), std::make_pair(TileOfGarrisons(p.x), TileOfGarrisons(p.y))) == ground.end())
            return "a garrison with nowhere to step out stood off the building's ground";
        return "ok";
    }
    return "a garrison with nowhere to step out was lost with its building";
}

} // namespace

bool CheckGarrison() {
    ECS::Simulation world;
    // Also stands for a world that did not start, so both cases print the same words and fail.
    std::string verdict = "no town center";
    if (StartGame(world, Core::DefaultSetup())) verdict = GarrisonVerdict(world);
    if (verdict == "no town center") {
        std::printf("garrison=no town center\n");
        return false;
    }
    std::printf("garrison=%s\n", verdict.c_str());
    return verdict == "ok";
}

bool CheckGarrisonFall() {
    ECS::Simulation world;
    // Kept when the world does not start, so that case reads the same as finding no place for the
    // tower.
    const char* verdict = "no ground for a watch tower";
    if (StartGame(world, Core::DefaultSetup())) verdict = FallVerdict(world);
    std::printf("garrisonfall=%s\n", verdict);
    return std::string(verdict) == "ok";
}

} // namespace Verify
