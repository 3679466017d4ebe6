// Combat: a dozen small fights beside player 1's Town Center in one default game, each judged by the rules
// of a blow: the damage sum and its minimum, the gap between boxes, a duel with its notices and bookkeeping,
// archers and towers that shoot before they hurt, standing ground, a line's pace and order, a blow down a
// slope, building on uneven ground, hunting a deer and a boar, and a mangonel's blast.
#include "verify/rules/Index.h"
#include "verify/rules/Fights.h"
#include "verify/kit/Shared.h"

#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Events.h"
#include "sim/Fighting.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/combat/Combat.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;

// Raw fractions of a tile the stages place units at (the tile a position lies on rounds at one half).
constexpr int64_t kPlus3 = 0x4CCCCCCC;
// About -0.2 of a tile. Added to a whole coordinate it still rounds to that tile: 50 becomes 49.8,
// which lies on tile 50.
constexpr int64_t kMinus2 = -0x33333333;
// About 0.7, past the half, so X + 0.7 lies on tile X + 1.
constexpr int64_t kPlus7 = 0xB3333332;
// About 0.85; Hill uses it to put the defender on the next tile, at the foot of the slope.
constexpr int64_t kPlus85 = 0xD9999999;
// About 0.9, likewise on the next tile by rounding.
constexpr int64_t kPlus9 = 0xE6666665;

// Builds a coordinate with 32 fraction bits: the whole part is shifted up and the raw fraction
// added, so (50, kPlus3) is about 50.3.
Fixed32 AtCombat(int64_t whole, int64_t fraction = 0) { return Fixed32{(whole << 32) + fraction}; }

// The first tile in growing rings round (x, y), rows then columns, whose 9 x 9 square is on the map and
// land-passable; false (x, y untouched) when none within 39 rings.
bool OpenGroundCombat(const Physics::Grid& grid, int& x, int& y) { return OpenRing(grid, x, y, 0, 39, 4, 4); }

// A standing spot three tiles from an animal on open land; the animal's own point when none.
Vector2D BesidePrey(const Physics::Grid& grid, Vector2D at) {
    const int64_t px = at.x.raw >> 32, py = at.y.raw >> 32;
    // Tried in this order: three tiles straight out first, then the diagonals, which are about 2.8
    // tiles away.
    constexpr int offsets[8][2] = {{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {2, 2}, {-2, 2}, {2, -2}, {-2, -2}};
    for (const auto& d : offsets) {
        const int tx = static_cast<int>(px + d[0]), ty = static_cast<int>(py + d[1]);
        // The map test must come before GetTile, since an animal near the edge gives offsets that
        // fall off the map.
        if (grid.OnMap(tx, ty) && grid.GetTile(tx, ty).landPassable) return {AtCombat(tx, kPlus3), AtCombat(ty, kMinus2)};
    }
    return at;
}

// The nearest living unit of the id to the point; the first met keeps a tie.
ECS::Entity Nearest(const ECS::Registry& r, int32_t unit, Vector2D point) {
    ECS::Entity best = ECS::kNull;
    Fixed32 bestDistance{};
    for (ECS::Entity e : r.View<Transform, Identity>()) {
        if (r.Get<Identity>(e).unit != unit || !ECS::Combat::Alive(r, e)) continue;
        const Fixed32 d = Shore::Apart(r.Get<Transform>(e).position, point);
        // The null test accepts the first candidate; bestDistance starts at zero, which no
        // distance could beat.
        if (best == ECS::kNull || d < bestDistance) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

// Counts bodies over the whole map, so a caller compares a count taken before a fight with one
// taken after.
size_t CorpseCount(const ECS::Registry& r) {
    size_t n = 0;
    for (ECS::Entity e : r.View<Corpse>()) {
        (void)e;
        ++n;
    }
    return n;
}

// Whole part of the player's resource 11, the fraction shifted away; 0 when the player is not
// found.
int64_t Population(const ECS::Registry& r, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    return p ? ECS::Players::Resource(*p, 11).raw >> 32 : 0;
}

// Gives 0 for an entity that is gone or has no Health, so a plain "less than before" also holds
// for a unit that has vanished. Callers that must tell the two apart test Valid as well.
int32_t HitPoints(const ECS::Registry& r, ECS::Entity e) {
    const Health* h = r.Valid(e) ? r.TryGet<Health>(e) : nullptr;
    return h ? h->hitPoints : 0;
}

// Sees projectiles that exist at this moment, not past shots, so callers ask after every update
// and remember a yes.
bool LoosedBy(const ECS::Registry& r, ECS::Entity shooter) {
    for (ECS::Entity e : r.View<Projectile>())
        if (r.Get<Projectile>(e).shooter == shooter) return true;
    return false;
}

// One militia of each side in a fight to the death, and what the game books for it.
const char* Duel(ECS::Simulation& world, int32_t militia, int tcx, int tcy) {
    ECS::Registry& r = world.registry;
    // A starting point 14 tiles from the Town Center; OpenGroundCombat moves X and Y to the open
    // square it finds.
    int X = tcx + 14, Y = tcy;
    if (!OpenGroundCombat(world.grid, X, Y)) return "no open ground for a duel";
    const ECS::Entity m1 = ECS::Units::Spawn(r, militia, 1, {AtCombat(X, kPlus3), AtCombat(Y, kMinus2)});
    const ECS::Entity m2 = ECS::Units::Spawn(r, militia, 2, {AtCombat(X + 2, kPlus3), AtCombat(Y, kMinus2)});
    if (!r.Valid(m1) || !r.Valid(m2)) return "no militia for a duel";
    // Unequal health makes it likely that one clearly outlives the other; the check below needs
    // exactly one survivor.
    r.Get<Health>(m2).hitPoints /= 2;
    // Read after both spawns, so the counts already include the duelists and the loser's side must
    // end exactly one lower.
    const int64_t pop1 = Population(r, 1), pop2 = Population(r, 2);
    const size_t corpses = CorpseCount(r);
    bool blow = false, death = false, dying = false;
    auto duelist = [&](ECS::Entity e) { return e == m1 || e == m2; };
    // Watches after every update, because the events and the dying state are passing things that
    // could not be read back at the end.
    for (int step = 0; step < 5580; ++step) {
        world.Update(ECS::kStepMs);
        if (const ECS::Events::Log* log = ECS::Events::Read(r)) {
            for (const ECS::Events::Event& ev : log->events) {
                // Entries from earlier ticks are passed over, so what is counted belongs to the
                // log's current tick.
                if (ev.tick != log->tick) continue;
                // Both ends of the blow must be duelists, which keeps out any other fighting on
                // the map.
                if (ev.kind == ECS::Events::Kind::Attacked && duelist(ev.entity) && duelist(ev.other)) blow = true;
                if (ev.kind == ECS::Events::Kind::Died && duelist(ev.entity)) death = true;
            }
        }
        // Looked at before the loop's exit test: once the handle is invalid, the Dying component
        // can no longer be read.
        for (ECS::Entity e : {m1, m2})
            if (r.Valid(e) && r.Has<Dying>(e)) dying = true;
        if (!r.Valid(m1) || !r.Valid(m2)) break;
    }
    // Further steps after the death, so the body and the population count are read once things
    // have settled.
    Steps(world, 124);
    // Equal validity covers two cases, both alive and both gone; either one fails.
    if (r.Valid(m1) == r.Valid(m2)) return "two militia fought for a minute and a half and neither died";
    if (!dying) return "a unit vanished without dying";
    if (!blow || !death) return "the event log missed a duel's blows or its death";
    if (CorpseCount(r) <= corpses) return "a dead unit left no body";
    const bool firstLost = !r.Valid(m1);
    // Compared for the loser's side alone: if player 2 had 5 and lost its militia, the count must
    // now be 4.
    if (Population(r, firstLost ? 1 : 2) != (firstLost ? pop1 : pop2) - 1)
        return "the dead unit's place in the population was not given back";
    const ECS::Entity winner = firstLost ? m2 : m1;
    if (r.Get<Health>(winner).hitPoints >= r.Get<Health>(winner).maximum) return "the winner of a duel took no damage";
    return nullptr;
}

// An archer that shoots a villager before the villager is hurt, on its own or when ordered.
const char* Archery(ECS::Simulation& world, int32_t archerId, int32_t villagerId, int tcx, int tcy) {
    ECS::Registry& r = world.registry;
    int X = tcx - 14, Y = tcy;
    if (!OpenGroundCombat(world.grid, X, Y)) return "no open ground for archery";
    // Shooter and target start five tiles apart, X - 3 against X + 2, leaving an arrow some
    // distance to fly.
    const ECS::Entity archer = ECS::Units::Spawn(r, archerId, 1, {AtCombat(X - 3, kPlus3), AtCombat(Y, kMinus2)});
    const ECS::Entity villager = ECS::Units::Spawn(r, villagerId, 2, {AtCombat(X + 2, kPlus3), AtCombat(Y, kMinus2)});
    if (!r.Valid(archer) || !r.Valid(villager)) return "no archer or villager for archery";
    const int32_t hp = HitPoints(r, villager);
    // The Valid test matters: HitPoints gives 0 for a vanished villager, which would otherwise
    // read as a wound.
    auto hurt = [&] { return r.Valid(villager) && HitPoints(r, villager) < hp; };
    // The step at which an arrow was first seen and the step of the first wound; -1 means not yet.
    int arrow = -1, struck = -1;
    // First chance, with no order given: the archer may pick the villager as its target by itself.
    // The loop ends early once both steps are known.
    for (int t = 0; t < 1240 && (arrow < 0 || struck < 0); ++t) {
        world.Update(ECS::kStepMs);
        if (arrow < 0 && LoosedBy(r, archer)) arrow = t;
        if (struck < 0 && hurt()) struck = t;
    }
    if (arrow < 0) {
        // A wound without any arrow seen cannot be the archer's shooting, so no second chance is
        // given.
        if (struck >= 0) return "an archer ordered to attack never loosed an arrow";
        Give(world, Core::AttackCommand{ECS::RawOf(archer), ECS::RawOf(villager), 1});
        // Second chance, after an explicit order. It is reached with both steps still at -1, so
        // restarting t at 0 cannot mix times from the two loops.
        for (int t = 0; t < 1240 && struck < 0; ++t) {
            world.Update(ECS::kStepMs);
            if (arrow < 0 && LoosedBy(r, archer)) arrow = t;
            if (hurt()) struck = t;
        }
    }
    if (arrow < 0) return "an archer ordered to attack never loosed an arrow";
    if (struck < 0) return "an archer's arrows never hurt its target";
    // An equal step fails too. An arrow seen at step 40 and a wound at step 55 pass; both at step
    // 40 would mean damage without flight.
    if (struck <= arrow) return "an arrow hurt its target before it had flown";
    return nullptr;
}

// Sets a watch tower with an enemy villager five tiles away and gives no order, so the tower has
// to find its target itself.
const char* Tower(ECS::Simulation& world, int32_t villagerId, int tcx, int tcy) {
    ECS::Registry& r = world.registry;
    int X = tcx, Y = tcy + 16;
    if (!OpenGroundCombat(world.grid, X, Y)) return "no open ground for a tower";
    const int32_t towerId = UnitId(world, "WCTW");
    const ECS::Entity tower = towerId < 0 ? ECS::kNull : ECS::Buildings::Place(r, world.grid, towerId, 1, X, Y, true);
    const ECS::Entity villager = ECS::Units::Spawn(r, villagerId, 2, {AtCombat(X + 5, kPlus3), AtCombat(Y, kMinus2)});
    const int32_t hp = HitPoints(r, villager);
    bool shot = false;
    if (r.Valid(tower))
        for (int t = 0; t < 930; ++t) {
            world.Update(ECS::kStepMs);
            // Remembered before the exit test, so an arrow in the air on the step of the first
            // wound still counts.
            shot = shot || LoosedBy(r, tower);
            // Ends at the first wound or at the villager's death, either of which shows that the
            // arrows hurt.
            if (!r.Valid(villager) || HitPoints(r, villager) < hp) break;
        }
    if (!r.Valid(tower)) return "a watch tower could not be placed";
    if (!shot) return "a watch tower never shot at an enemy in its range";
    if (r.Valid(villager) && HitPoints(r, villager) == hp) return "a watch tower's arrows never hurt anyone";
    return nullptr;
}

// Checks both halves of standing ground: unit a must take on an enemy within reach, and must stay
// put when that enemy walks off.
const char* StandGround(ECS::Simulation& world, int32_t militia, int tcx, int tcy) {
    ECS::Registry& r = world.registry;
    int X = tcx, Y = tcy - 16;
    if (!OpenGroundCombat(world.grid, X, Y)) return "no open ground to stand on";
    const ECS::Entity a = ECS::Units::Spawn(r, militia, 1, {AtCombat(X, kPlus3), AtCombat(Y, kMinus2)});
    // Both share the whole coordinate X and stand about 0.4 of a tile apart, so a need not move to
    // strike.
    const ECS::Entity b = ECS::Units::Spawn(r, militia, 2, {AtCombat(X, kPlus7), AtCombat(Y, kMinus2)});
    if (!r.Valid(a) || !r.Valid(b)) return "no militia to stand its ground";
    // Unit a gets the stance being tested and b a different one.
    SetStance(r, a, 2);
    SetStance(r, b, 3);
    Steps(world, 62);
    // Target and position are noted before b is sent away, since walking off may change both.
    const ECS::Entity target = TargetOf(r, a);
    const Vector2D noted = r.Valid(a) ? r.Get<Transform>(a).position : Vector2D{};
    if (r.Valid(b)) {
        const Vector2D bp = r.Get<Transform>(b).position;
        // Sent five tiles along x in player 2's name, because b is that player's unit.
        Give(world, Core::MoveCommand{ECS::RawOf(b), bp.x + Fixed32::FromInt(5), bp.y, 2});
    }
    Steps(world, 310);
    if (target != b) return "a unit standing its ground did not fight an enemy in reach";
    // The raw value is half a tile: a may shift by that much, but following b would carry it
    // further.
    if (!r.Valid(a) || Shore::Apart(r.Get<Transform>(a).position, noted) > Fixed32{0x80000000})
        return "a unit standing its ground followed an enemy out of reach";
    return nullptr;
}

// Marches three militia and three archers as a line and checks two things: the shared speed, read
// early in the march, and the order of ranks, read at its end.
const char* Formation(ECS::Simulation& world, int32_t militia, int32_t archerId, int tcx, int tcy) {
    ECS::Registry& r = world.registry;
    int X = tcx - 16, Y = tcy - 16;
    if (!OpenGroundCombat(world.grid, X, Y)) return "no open ground to march on";
    std::vector<ECS::Entity> fighters, archers;
    // Both ranks start at the same x positions, one tile apart in y. The march runs along x, so
    // neither rank begins in front and the formation itself must sort them.
    for (int i = 0; i < 3; ++i) {
        fighters.push_back(ECS::Units::Spawn(r, militia, 1, {AtCombat(X + i, kPlus3), AtCombat(Y, kMinus2)}));
        archers.push_back(ECS::Units::Spawn(r, archerId, 1, {AtCombat(X + i, kPlus3), AtCombat(Y, kMinus2 + (int64_t{1} << 32))}));
    }
    Core::FormationMoveCommand order{{}, Fixed32::FromInt(X + 9), Fixed32::FromInt(Y), Core::Formation::Line, 1};
    for (const std::vector<ECS::Entity>* group : {&fighters, &archers})
        for (ECS::Entity e : *group) {
            if (!r.Valid(e)) return "no militia or archers to march";
            SetStance(r, e, 3);
            order.units.push_back(ECS::RawOf(e));
        }
    // The order is moved from here and must not be used again.
    Give(world, std::move(order));
    // One update lets the order be taken up, so a path exists to read the cap from.
    world.Update(ECS::kStepMs);
    const Path* path = r.TryGet<Path>(archers[0]);
    // Copied out at once: the path belongs to the march and may be gone after the long run of
    // steps. With no path the cap is zero and the speed check fails.
    const Fixed32 cap = path ? path->speedCap : Fixed32{};
    Steps(world, 1240);
    const Core::Rules::UnitRules* fr = ECS::Players::UnitOf(r, 1, militia);
    const Core::Rules::UnitRules* ar = ECS::Players::UnitOf(r, 1, archerId);
    if (!fr || !ar || cap != std::min(fr->speed, ar->speed)) return "a formation does not keep to its slowest member's pace";
    // Start values at the far ends, so the first position read replaces them. front becomes the
    // rearmost fighter's x and back the foremost archer's.
    Fixed32 front{INT64_MAX}, back{INT64_MIN};
    for (ECS::Entity e : fighters)
        if (r.Valid(e) && r.Has<Transform>(e)) front = std::min(front, r.Get<Transform>(e).position.x);
    for (ECS::Entity e : archers)
        if (r.Valid(e) && r.Has<Transform>(e)) back = std::max(back, r.Get<Transform>(e).position.x);
    // Strict, so the rearmost fighter must be ahead of the foremost archer: fighters from 58 on
    // and archers up to 57 pass, a shared x does not.
    if (!(front > back)) return "a line formation did not put its fighters in front of its archers";
    return nullptr;
}

// Writes the level straight into the grid, both bounds included and tiles off the map skipped. The
// change lasts, so Hill and Slope first level their own square before shaping it.
void SetLevel(Physics::Grid& grid, int x0, int x1, int y0, int y1, int32_t level) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (grid.OnMap(x, y)) grid.tiles[static_cast<size_t>(x + y * grid.width)].elevation = level;
}

// Fights across a step in the ground and measures the first blow struck downhill.
const char* Hill(ECS::Simulation& world, int32_t militia, int tcx, int tcy) {
    ECS::Registry& r = world.registry;
    int X = tcx + 16, Y = tcy + 16;
    if (!OpenGroundCombat(world.grid, X, Y)) return "no open ground for a hill";
    SetLevel(world.grid, X - 4, X + 4, Y - 4, Y + 4, 0);
    // Raises columns X - 2 to X to level 2 and leaves X + 1 onward at 0, so the slope lies between
    // tiles X and X + 1.
    SetLevel(world.grid, X - 2, X, Y - 2, Y + 2, 2);
    const ECS::Entity u = ECS::Units::Spawn(r, militia, 1, {AtCombat(X - 1, kPlus3), AtCombat(Y, kMinus2)});
    const ECS::Entity v = ECS::Units::Spawn(r, militia, 2, {AtCombat(X - 1, kPlus9), AtCombat(Y, kMinus2)});
    if (!r.Valid(u) || !r.Valid(v)) return "no militia for the hill";
    SetStance(r, u, 3);
    SetStance(r, v, 3);
    // Positions are set directly so the two stand either side of the step: X + 0.3 rounds to tile
    // X on the height, X + 0.85 to tile X + 1 below, just over half a tile apart.
    r.Get<Transform>(u).position.x = AtCombat(X, kPlus3);
    r.Get<Transform>(v).position.x = AtCombat(X, kPlus85);
    Give(world, Core::AttackCommand{ECS::RawOf(u), ECS::RawOf(v), 1});
    const int32_t hp = HitPoints(r, v);
    int32_t first = 0;
    for (int t = 0; t < 620; ++t) {
        world.Update(ECS::kStepMs);
        if (!r.Valid(v)) break;
        // Takes the first change in health and stops, so the figure is a single blow and not a
        // sum.
        if (HitPoints(r, v) != hp) {
            first = hp - HitPoints(r, v);
            break;
        }
    }
    // Checked before the damage, so a pair that has left the slope is reported as that and not as
    // a wrong blow.
    if (ECS::Combat::LevelOf(r, world.grid, u) <= ECS::Combat::LevelOf(r, world.grid, v))
        return "the fight on the hill was not fought across the slope";
    // A blow of 4 with a quarter added makes 5.
    if (first != 5) return "a blow struck down a hill did not do a quarter more";
    return nullptr;
}

// Tests placement over one raised middle tile, first one level up and then two, on ground
// otherwise flat for three tiles around.
const char* Slope(ECS::Simulation& world, int tcx, int tcy) {
    Physics::Grid& g = world.grid;
    int X = tcx - 16, Y = tcy + 16;
    if (!OpenGroundCombat(g, X, Y)) return "no open ground to test building on a slope";
    const int32_t tc = UnitId(world, "RTWC1X"), barracks = UnitId(world, "BRKS"), house = UnitId(world, "HOUS");
    SetLevel(g, X - 3, X + 3, Y - 3, Y + 3, 0);
    SetLevel(g, X, X, Y, Y, 1);
    // All four answers are gathered before any is judged, so the raised tile is put back whichever
    // one fails.
    const bool a = tc >= 0 && ECS::Buildings::CanPlace(g, tc, X, Y);
    const bool b = barracks >= 0 && ECS::Buildings::CanPlace(g, barracks, X, Y);
    // The same middle tile is now two levels up, while the tiles round it stay at 0.
    SetLevel(g, X, X, Y, Y, 2);
    const bool c = barracks >= 0 && ECS::Buildings::CanPlace(g, barracks, X, Y);
    const bool d = house >= 0 && ECS::Buildings::CanPlace(g, house, X, Y);
    SetLevel(g, X, X, Y, Y, 0);
    if (a) return "a town center could be placed on uneven ground";
    if (!b) return "a barracks could not be placed across one level";
    if (!c) return "a barracks was refused for its middle tile, which the hill rule does not look at";
    if (!d) return "a house, which goes anywhere, was refused on a slope";
    return nullptr;
}

// Sends a new villager to gather from a live deer, so one order must lead through the job change,
// the kill and the first load.
const char* Deer(ECS::Simulation& world, int32_t villagerId, Vector2D anchor) {
    ECS::Registry& r = world.registry;
    const int32_t deerId = UnitId(world, "DEERX");
    const ECS::Entity deer = deerId < 0 ? ECS::kNull : Nearest(r, deerId, anchor);
    if (deer == ECS::kNull) return "no deer on the map to hunt";
    const ECS::Entity hunter =
        ECS::Units::Spawn(r, villagerId, 1, BesidePrey(world.grid, r.Get<Transform>(deer).position));
    if (!r.Valid(hunter)) return "the hunter did not survive its hunt";
    Give(world, Core::GatherCommand{ECS::RawOf(hunter), ECS::RawOf(deer), 1});
    // Sums all the worker's carried slots, so it does not matter which one the meat goes into; 0
    // without a Worker component.
    auto carried = [&] {
        const Worker* w = r.TryGet<Worker>(hunter);
        if (!w) return 0;
        int32_t sum = 0;
        for (int32_t c : w->carried) sum += c;
        return sum;
    };
    for (int t = 0; t < 3720; ++t) {
        world.Update(ECS::kStepMs);
        // Tested before carried() looks up the hunter's components.
        if (!r.Valid(hunter)) return "the hunter did not survive its hunt";
        if (carried() >= 1) break;
    }
    // Judged in the order the hunt goes, so the message names the earliest stage that failed.
    const Worker* w = r.TryGet<Worker>(hunter);
    if (!w || w->job != static_cast<uint8_t>(VillagerJob::Hunter)) return "a villager sent at a deer did not become a hunter";
    if (ECS::Combat::Alive(r, deer)) return "a hunter never killed its deer";
    if (carried() < 1) return "a hunter never gathered from the carcass";
    return nullptr;
}

// Passes as soon as the boar's own target is the hunter; neither has to die.
const char* Boar(ECS::Simulation& world, int32_t villagerId, Vector2D anchor) {
    ECS::Registry& r = world.registry;
    const int32_t boarId = UnitId(world, "BOARX");
    const ECS::Entity boar = boarId < 0 ? ECS::kNull : Nearest(r, boarId, anchor);
    if (boar == ECS::kNull) return "no boar on the map";
    const ECS::Entity hunter =
        ECS::Units::Spawn(r, villagerId, 1, BesidePrey(world.grid, r.Get<Transform>(boar).position));
    if (!r.Valid(hunter)) return "a boar did not turn on the villager hunting it";
    Give(world, Core::GatherCommand{ECS::RawOf(hunter), ECS::RawOf(boar), 1});
    for (int t = 0; t < 1240; ++t) {
        world.Update(ECS::kStepMs);
        // With the boar gone or without its Combat part there is no target left to read, so the
        // loop ends and the check fails.
        if (!r.Valid(boar) || !r.Has<Combat>(boar)) break;
        if (r.Get<Combat>(boar).target == hunter) return nullptr;
    }
    return "a boar did not turn on the villager hunting it";
}

// Aims a mangonel at one militia with another on either side of it, an enemy and one of the
// mangonel's own, and requires the blast to hurt all three.
const char* Mangonel(ECS::Simulation& world, int32_t militia, int tcx, int tcy) {
    ECS::Registry& r = world.registry;
    const int32_t mangoId = UnitId(world, "MANGO");
    int X = tcx - 14, Y = tcy + 14;
    if (mangoId < 0 || !OpenGroundCombat(world.grid, X, Y)) return "no mangonel, or no open ground for one";
    const ECS::Entity mango = ECS::Units::Spawn(r, mangoId, 1, {AtCombat(X - 6, kPlus3), AtCombat(Y, kMinus2)});
    const ECS::Entity t = ECS::Units::Spawn(r, militia, 2, {AtCombat(X, kPlus3), AtCombat(Y, kMinus2)});
    // Half a tile to one side of the target, and f half a tile to the other, so both are equally
    // near the aim point.
    const ECS::Entity e = ECS::Units::Spawn(r, militia, 2, {AtCombat(X, kPlus3), AtCombat(Y, kMinus2 + 0x80000000)});
    const ECS::Entity f = ECS::Units::Spawn(r, militia, 1, {AtCombat(X, kPlus3), AtCombat(Y, kMinus2 - 0x80000000)});
    if (!r.Valid(mango) || !r.Valid(t) || !r.Valid(e) || !r.Valid(f)) return "no mangonel, or no open ground for one";
    for (ECS::Entity x : {t, e, f}) SetStance(r, x, 3);
    // One full-health figure serves for all three, as they are the same unit.
    const int32_t H = r.Get<Health>(e).maximum;
    ECS::Combat::Engage(r, mango, t, true);
    auto untouched = [&] { return ECS::Combat::Alive(r, t) && HitPoints(r, t) >= H; };
    // Stops on the step the target is first hurt, so its neighbours are judged by that same blast
    // and not by a later one.
    for (int s = 0; s < 930 && untouched(); ++s) world.Update(ECS::kStepMs);
    if (untouched()) return "a mangonel never hit what it was aimed at";
    if (ECS::Combat::Alive(r, e) && HitPoints(r, e) >= H) return "a mangonel's blast spared the enemy beside its target";
    if (ECS::Combat::Alive(r, f) && HitPoints(r, f) >= H) return "a mangonel's blast spared its own side";
    return nullptr;
}

// Checks the damage sums, then the gap, then runs the stages in turn in one world. Units and
// ground changes carry over, so the stages start their search for ground at different points round
// the Town Center. Returns null when all pass, otherwise the first failure.
const char* Fights(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t militia = UnitId(world, "SPRMN"), archer = UnitId(world, "ARCHR"), knight = UnitId(world, "KNGHT");
    const int32_t spear = UnitId(world, "PKEMN"), villager = UnitId(world, "VMBAS"), tcId = UnitId(world, "RTWC");
    const Core::Rules::UnitRules* sp = ECS::Players::UnitOf(r, 1, spear);
    const Core::Rules::UnitRules* kn = ECS::Players::UnitOf(r, 1, knight);
    const Core::Rules::UnitRules* vi = ECS::Players::UnitOf(r, 1, villager);
    const Core::Rules::UnitRules* ar = ECS::Players::UnitOf(r, 1, archer);
    const Core::Rules::UnitRules* tr = ECS::Players::UnitOf(r, 1, tcId);
    if (!sp || !kn || !vi || !ar || !tr) return "the units this run fights with are missing from the data";
    // Pure sums on the unit data; nothing is spawned or changed yet.
    if (ECS::Combat::Damage(sp->attacks.data(), sp->attack_count, *kn) != 16) return "a spearman does not do 16 to a knight";
    if (ECS::Combat::Damage(vi->attacks.data(), vi->attack_count, *tr) != 3) return "a villager does not do 3 to a town center";
    if (ECS::Combat::Damage(ar->attacks.data(), ar->attack_count, *tr) != 1)
        return "a blow that armour stops entirely does not still do 1";

    const ECS::Entity tc = TownCenterOf(world, 1);
    if (tc == ECS::kNull || !r.Has<Transform>(tc)) return "no town center to fight beside";
    const Vector2D anchor = r.Get<Transform>(tc).position;
    // Shifting drops the fraction, giving whole tile numbers for the stages to count from.
    const int tcx = static_cast<int>(anchor.x.raw >> 32), tcy = static_cast<int>(anchor.y.raw >> 32);

    {
        // One tile apart on both axes, so the boxes are separated diagonally and both axes enter
        // the distance.
        const ECS::Entity a = ECS::Units::Spawn(r, militia, 1, {anchor.x + Fixed32::FromInt(30), anchor.y + Fixed32::FromInt(30)});
        const ECS::Entity b = ECS::Units::Spawn(r, militia, 2, {anchor.x + Fixed32::FromInt(31), anchor.y + Fixed32::FromInt(31)});
        const Core::Rules::UnitRules* mr = ECS::Players::UnitOf(r, 1, militia);
        bool ok = false;
        if (r.Valid(a) && r.Valid(b) && mr) {
            // The space left on one axis after taking off each unit's half-size. With a size of
            // 0.2 it is 0.6, and the diagonal gap is the root of 2 x 0.36, about 0.85.
            const Fixed32 v = Fixed32::FromInt(1) - mr->size_x - mr->size_x;
            // Multiplying two raw values doubles the fraction bits and can pass 64 bits, so the
            // product is made in 128 and shifted back by 32.
            const __int128 sq = (static_cast<__int128>(v.raw) * v.raw) >> 32;
            const Fixed32 want = Core::FixedMath::Sqrt(Fixed32{static_cast<int64_t>(2 * sq)});
            ok = ECS::Combat::Gap(r, a, b) == want;
        }
        // Removed before the result is judged, so the pair cannot wander into the later fights.
        r.Destroy(a);
        r.Destroy(b);
        if (!ok) return "the gap between two units is not between their boxes";
    }
    if (const char* m = Duel(world, militia, tcx, tcy)) return m;
    if (const char* m = Archery(world, archer, villager, tcx, tcy)) return m;
    if (const char* m = Tower(world, villager, tcx, tcy)) return m;
    if (const char* m = StandGround(world, militia, tcx, tcy)) return m;
    if (const char* m = Formation(world, militia, archer, tcx, tcy)) return m;
    if (const char* m = Hill(world, militia, tcx, tcy)) return m;
    if (const char* m = Slope(world, tcx, tcy)) return m;
    // The hunts take the exact anchor point instead of a tile, as they look for the nearest animal
    // and not for open ground.
    if (const char* m = Deer(world, villager, anchor)) return m;
    if (const char* m = Boar(world, villager, anchor)) return m;
    if (const char* m = Mangonel(world, militia, tcx, tcy)) return m;
    return nullptr;
}

} // namespace

// Here a null message means success, and "ok" is put in just for printing.
bool CheckCombat() {
    auto world = std::make_unique<ECS::Simulation>();
    const char* message = StartGame(*world, Core::DefaultSetup()) ? Fights(*world) : "the game did not start";
    std::printf("combat=%s\n", message ? message : "ok");
    return message == nullptr;
}

} // namespace Verify
