// Animals, duties and changes of owner, each in its own default game: a sheep goes to whoever stands by
// it once its owner left, a struck deer runs and a wild one grazes near home; a patrol walks its beat and
// fights on it, a follower keeps by its charge and a guard answers for it; a converted unit keeps its
// maker's rules but lies in its new colour; a computer seat's scout wounds with every swing at wolves.
#include "verify/rules/Index.h"
#include "verify/rules/Fights.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Census.h"
#include "core/GameSetup.h"
#include "sim/CombatComponents.h"
#include "sim/CombatService.h"
#include "sim/Events.h"
#include "sim/Fighting.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/combat/Animals.h"
#include "sim/combat/Combat.h"
#include "scenario/world/ScenarioWorld.h"

#include <cstdio>
#include <memory>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;

// Positions are fixed point with 32 fractional bits, so this raw value is a quarter of a tile.
// Added or subtracted, it keeps placed units off the exact tile corners.
constexpr int64_t kQuarter = 0x40000000;

// Whole tiles go into the upper 32 bits and the fractions are added raw, so a negative one borrows
// from the tile: Point(10, kQuarter, 20, -kQuarter) is (10.25, 19.75).
Vector2D Point(int x, int64_t fx, int y, int64_t fy) {
    return {Fixed32{(int64_t{x} << 32) + fx}, Fixed32{(int64_t{y} << 32) + fy}};
}

// An entity that is gone or has no Transform yields a default vector, which looks like any other
// position; a distance taken from it means something only once the entity is known to be valid.
Vector2D PositionOf(const ECS::Registry& r, ECS::Entity e) {
    const Transform* t = r.Valid(e) ? r.TryGet<Transform>(e) : nullptr;
    return t ? t->position : Vector2D{};
}

// The distance between two entities' positions.
Fixed32 ApartAnimals(const ECS::Registry& r, ECS::Entity a, ECS::Entity b) {
    return Shore::Apart(PositionOf(r, a), PositionOf(r, b));
}

// 0 is also nature's own player number, so a sheep that has vanished reads the same as one nobody
// has claimed.
uint8_t OwnerOf(const ECS::Registry& r, ECS::Entity e) {
    const Owner* o = r.Valid(e) ? r.TryGet<Owner>(e) : nullptr;
    return o ? o->player : 0;
}

// A negative unit id gives the null entity instead of a spawn, so callers need only test Valid on
// the result. A negative stance leaves the unit the one it was spawned with; any other is written
// only where there is a Combat to hold it.
ECS::Entity Spawn(ECS::Simulation& world, int32_t unit, uint8_t player, Vector2D at, int stance = -1) {
    const ECS::Entity e = unit < 0 ? ECS::kNull : ECS::Units::Spawn(world.registry, unit, player, at);
    if (stance >= 0)
        if (Combat* c = world.registry.Valid(e) ? world.registry.TryGet<Combat>(e) : nullptr)
            c->stance = static_cast<uint8_t>(stance);
    return e;
}

// The limit itself does not count as close, and an entity that is gone is never close.
bool Closer(const ECS::Registry& r, ECS::Entity e, Vector2D p, Fixed32 limit) {
    return r.Valid(e) && r.Has<Transform>(e) && Shore::Apart(PositionOf(r, e), p) < limit;
}

// Takes one sheep through four waits of 62 steps, each building on the owner the last one left:
// nobody near, player 1 near, a rival near as well, then player 1 far away. Returns null when all
// hold, otherwise the first complaint, as the other stages here do.
const char* Herd(ECS::Simulation& world, int X, int Y) {
    ECS::Registry& r = world.registry;
    const int32_t militia = UnitId(world, "SPRMN");
    const ECS::Entity sheep = Spawn(world, UnitId(world, "SHEEPG"), 0, Point(X, kQuarter, Y, -kQuarter));
    if (!r.Valid(sheep)) return "no sheep placed";
    const bool herdable = ECS::Animals::Herdable(r, sheep);
    Steps(world, 62);
    if (!herdable) return "a sheep is not herdable by its tasks";
    if (OwnerOf(r, sheep) != 0) return "a sheep with nobody near changed hands";
    const ECS::Entity a = Spawn(world, militia, 1, Point(X + 1, kQuarter, Y, -kQuarter), 3);
    if (!r.Valid(a)) return "no militia to come near the sheep";
    Steps(world, 62);
    if (OwnerOf(r, sheep) != 1) return "a gaia sheep did not join the player who came near";
    // Written straight into the Transform, so no walking time enters the measure. Player 1's unit
    // now stands 6.75 tiles from where the sheep was placed and the rival that follows only half a
    // tile from it, yet the sheep must stay with player 1.
    if (r.Valid(a)) r.Get<Transform>(a).position = Point(X + 7, 0, Y, -kQuarter);
    if (!r.Valid(Spawn(world, militia, 2, Point(X, kQuarter, Y, kQuarter), 3))) return "no militia to come near the sheep";
    Steps(world, 62);
    if (OwnerOf(r, sheep) != 1) return "a sheep left its owner while the owner's unit stood by it";
    // Thirty tiles off is meant as leaving for good; the rival has not been moved, so the sheep
    // should now be its player's.
    if (r.Valid(a)) r.Get<Transform>(a).position = Point(X + 30, kQuarter, Y, -kQuarter);
    Steps(world, 62);
    if (OwnerOf(r, sheep) != 2) return "a sheep its owner left did not go to the player beside it";
    return nullptr;
}

// Uses two deer on ground sought 12 tiles to either side of the middle. The first is struck once
// and must gain distance; the second is left alone for a long while and must move, but not far.
const char* Flees(ECS::Simulation& world, int X, int Y) {
    ECS::Registry& r = world.registry;
    const int32_t deerId = UnitId(world, "DEERX");
    int X2 = X + 12, Y2 = Y;
    Clearing(world.grid, X2, Y2, 6);
    const ECS::Entity deer = Spawn(world, deerId, 0, Point(X2, kQuarter, Y2, -kQuarter));
    const ECS::Entity c = Spawn(world, UnitId(world, "SPRMN"), 1, Point(X2 - 1, kQuarter, Y2, -kQuarter), 3);
    if (!r.Valid(deer)) return "no deer placed";
    if (!ECS::Animals::Prey(r, deer)) return "a deer is not prey by its tasks";
    if (!r.Valid(c)) return "no militia to strike the deer";
    // Taken before the blow because the bar is relative: the pair is placed one tile apart, so 248
    // steps later the deer must be at least three tiles from the militia.
    const Fixed32 d0 = ApartAnimals(r, deer, c);
    // The wound is dealt directly with the militia named as its source, so the deer's answer does
    // not wait on a real swing.
    ECS::Combat::Hurt(r, world.grid, deer, Fixed32::FromInt(1), c, -1);
    Steps(world, 248);
    if (!ECS::Combat::Alive(r, deer) || ApartAnimals(r, deer, c) < d0 + Fixed32::FromInt(2))
        return "a struck deer did not run from its attacker";

    int X3 = X - 12, Y3 = Y;
    Clearing(world.grid, X3, Y3, 6);
    const Vector2D home = Point(X3, kQuarter, Y3, -kQuarter);
    const ECS::Entity grazer = Spawn(world, deerId, 0, home);
    if (!r.Valid(grazer)) return "no deer placed";
    bool grazed = false;
    Fixed32 farthest{};
    // Each step is sampled rather than the end alone, since a deer that strayed and came back
    // would otherwise pass.
    for (int t = 0; t < 24800; ++t) {
        world.Update(ECS::kStepMs);
        // Without this skip a grazer that is gone would be measured from a default position and
        // seem to have wandered far from home.
        if (!r.Valid(grazer) || !r.Has<Transform>(grazer)) continue;
        const Fixed32 d = Shore::Apart(PositionOf(r, grazer), home);
        if (d.raw > 0) grazed = true;
        if (d > farthest) farthest = d;
    }
    if (!grazed) return "a wild deer never grazed";
    if (farthest > Fixed32::FromInt(3)) return "a grazing deer wandered off";
    return nullptr;
}

// Three stages on the same militia, in this order: it walks its beat, it kills an enemy put in the
// middle and walks on, and a stop order takes its Duty away. Later stages need the patrol that the
// first one started.
const char* Patrol(ECS::Simulation& world, int X, int Y) {
    ECS::Registry& r = world.registry;
    const int32_t militia = UnitId(world, "SPRMN");
    const Vector2D H = Point(X - 4, kQuarter, Y, -kQuarter), F = Point(X + 4, kQuarter, Y, -kQuarter);
    const ECS::Entity p = Spawn(world, militia, 1, H);
    if (!r.Valid(p)) return "no militia to patrol";
    // Only the far end is sent; the near end of the eight-tile beat is H, where the unit stands
    // when the order comes.
    Give(world, Core::PatrolCommand{{ECS::RawOf(p)}, F.x, F.y, 1});
    const Fixed32 one = Fixed32::FromInt(1);
    int arrivals = 0;
    bool out = true;
    for (int t = 0; t < 3720 && arrivals < 4; ++t) {
        world.Update(ECS::kStepMs);
        // Just the end that is due next counts, so standing about at one end scores once. Starting
        // from H, the four arrivals are F, H, F, H, which is there and back twice.
        if (Closer(r, p, out ? F : H, one)) {
            ++arrivals;
            out = !out;
        }
    }
    if (arrivals < 4) return "a patrol did not walk its beat there and back twice";
    const ECS::Entity e = Spawn(world, militia, 2, Point(X, kQuarter, Y, -kQuarter), 3);
    if (!r.Valid(e)) return "no enemy placed on the beat";
    // Few hit points keep the fight short, so the wait below measures whether the patrol attacks
    // and not how long it takes to win.
    r.Get<Health>(e).hitPoints = 5;
    for (int t = 0; t < 3720 && ECS::Combat::Alive(r, e); ++t) world.Update(ECS::kStepMs);
    if (ECS::Combat::Alive(r, e)) return "a patrol passed an enemy on its beat";
    bool walked = false;
    for (int t = 0; t < 1860 && !walked; ++t) {
        world.Update(ECS::kStepMs);
        // Either end will do, because the fight may break off the walk in either direction.
        walked = Closer(r, p, H, one) || Closer(r, p, F, one);
    }
    // When walked is true, Closer has just found the unit valid in the last step, so its Duty can
    // be asked for directly. The Duty must have outlived the fight.
    if (!walked || !r.Has<Duty>(p)) return "a patrol did not walk on after its fight";
    Give(world, Core::StopCommand{ECS::RawOf(p), 1});
    Steps(world, 2);
    if (r.Valid(p) && r.Has<Duty>(p)) return "stop did not end a patrol";
    return nullptr;
}

// A scout walks ten tiles with a follower behind it, then the same scout, wherever it stopped,
// becomes the charge of a guard. The second half relies on the scout having arrived alive.
const char* FollowAndGuard(ECS::Simulation& world, int X, int Y) {
    ECS::Registry& r = world.registry;
    const int32_t militia = UnitId(world, "SPRMN");
    int X4 = X, Y4 = Y + 10;
    Clearing(world.grid, X4, Y4, 7);
    const ECS::Entity s = Spawn(world, UnitId(world, "SCOUT"), 1, Point(X4 - 5, kQuarter, Y4, -kQuarter), 3);
    const ECS::Entity fo = Spawn(world, militia, 1, Point(X4 - 6, kQuarter, Y4, 3 * kQuarter));
    if (!r.Valid(s) || !r.Valid(fo)) return "no scout or follower placed";
    const Vector2D goal = Point(X4 + 5, kQuarter, Y4, -kQuarter);
    // The follow order goes first, while the two are still close together, so the follower has its
    // duty before the scout sets off.
    Give(world, Core::FollowCommand{{ECS::RawOf(fo)}, ECS::RawOf(s), 1});
    Give(world, Core::MoveCommand{ECS::RawOf(s), goal.x, goal.y, 1});
    Steps(world, 1240);
    if (!r.Valid(s) || Shore::Apart(PositionOf(r, s), goal) > Fixed32::FromInt(1))
        return "the unit being followed did not get where it was sent";
    if (!r.Valid(fo) || ApartAnimals(r, fo, s) > Fixed32::FromInt(3)) return "a follower did not keep by the unit it followed";

    const Vector2D sp = PositionOf(r, s);
    const ECS::Entity g = Spawn(world, militia, 1, {sp.x - Fixed32::FromInt(1), sp.y}, 2);
    if (!r.Valid(g)) return "no guard placed";
    Give(world, Core::GuardCommand{{ECS::RawOf(g)}, ECS::RawOf(s), 1});
    Steps(world, 62);
    // Read again after the guard's 62 steps, so that the attacker is placed from where the scout
    // stands now: three tiles east and one south.
    const Vector2D now = PositionOf(r, s);
    const ECS::Entity e2 = Spawn(world, militia, 2, {now.x + Fixed32::FromInt(3), now.y + Fixed32::FromInt(1)});
    if (!r.Valid(e2)) return "no attacker placed";
    ECS::Combat::Engage(r, e2, s, true);
    // The charge's first wound calls every idle friend near it to help, the guard as well: the guard must
    // see the threat coming by itself and answer it before any blow lands.
    const int32_t whole = r.Get<ECS::Components::Health>(s).hitPoints;
    // The verdict falls at the first step in which the guard has the attacker as its target: the
    // charge must then still have all its hit points. Later wounds no longer matter, and 620 steps
    // without that target are a failure.
    for (int t = 0; t < 620; ++t) {
        world.Update(ECS::kStepMs);
        const Combat* c = r.Valid(g) ? r.TryGet<Combat>(g) : nullptr;
        if (c && c->target == e2) {
            const ECS::Components::Health* h = r.Valid(s) ? r.TryGet<ECS::Components::Health>(s) : nullptr;
            return h && h->hitPoints == whole ? nullptr : "a guard let its charge be attacked";
        }
    }
    return "a guard let its charge be attacked";
}

} // namespace

// Herd and Flees share one world, and Flees runs only if Herd had no complaint. Prints a single
// line with the first complaint or ok, and returns true only for ok.
bool CheckAnimals() {
    auto world = std::make_unique<ECS::Simulation>();
    const bool started = StartGame(*world, Core::DefaultSetup());
    int X = world->grid.width / 2, Y = world->grid.height / 2;
    if (!started || !Clearing(world->grid, X, Y, 6)) {
        std::printf("animals=no open ground\n");
        return false;
    }
    const char* verdict = Herd(*world, X, Y);
    if (!verdict) verdict = Flees(*world, X, Y);
    std::printf("animals=%s\n", verdict ? verdict : "ok");
    return verdict == nullptr;
}

// The half size of 9 leaves room for the beat, which reaches four tiles each way. FollowAndGuard
// looks for its own ground ten rows further down in the same world, away from what Patrol leaves
// behind.
bool CheckDuties() {
    auto world = std::make_unique<ECS::Simulation>();
    const bool started = StartGame(*world, Core::DefaultSetup());
    int X = world->grid.width / 2, Y = world->grid.height / 2;
    if (!started || !Clearing(world->grid, X, Y, 9)) {
        std::printf("duties=no open ground\n");
        return false;
    }
    const char* verdict = Patrol(*world, X, Y);
    if (!verdict) verdict = FollowAndGuard(*world, X, Y);
    std::printf("duties=%s\n", verdict ? verdict : "ok");
    return verdict == nullptr;
}

// Places a unit for player 2, turns it over to player 1, kills it and looks for the body near the
// spot. The rules are asked for between the change and the kill, while the unit is certain to be
// there.
bool CheckCorpseColour() {
    auto world = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = world->registry;
    const char* verdict = nullptr;
    // 0 doubles as the sign that no body was found, which the verdict below reports apart from a
    // wrong colour.
    uint8_t owner = 0;
    if (!StartGame(*world, Core::DefaultSetup())) verdict = "no spearman placed";
    ECS::Entity unit = ECS::kNull;
    Vector2D at{};
    if (!verdict) {
        world->Update(ECS::kStepMs);
        const int32_t militia = UnitId(*world, "SPRMN");
        at = Centre(world->grid.width / 2, world->grid.height / 2);
        if (militia >= 0) unit = ECS::ScenarioWorld::Place(r, world->grid, militia, 2, at, Fixed32{}, 0);
        if (!r.Valid(unit)) verdict = "no spearman placed";
    }
    if (!verdict) {
        ECS::Allegiance::Change(r, world->grid, unit, 1);
        const char* rules = ECS::Players::RulesPlayer(r, unit) == 2 ? nullptr : "a converted unit does not keep its maker's rules";
        ECS::Mortality::Kill(r, world->grid, unit);
        // The dying unit is given 372 steps to become a Corpse before the search.
        for (int t = 0; t < 372; ++t) world->Update(ECS::kStepMs);
        for (ECS::Entity e : r.View<Corpse, Owner, Transform>()) {
            const Vector2D p = r.Get<Transform>(e).position;
            const __int128 dx = p.x.raw - at.x.raw, dy = p.y.raw - at.y.raw;
            // A squared raw distance has 64 fractional bits and can outgrow 64 bits in all, hence
            // the wide type; the shift brings it back to 32. Half a tile is 2^31 raw, squared
            // 2^62, shifted 2^30, a quarter. The bar is one tile, so bodies elsewhere on the map
            // are left out.
            if (((dx * dx) >> 32) + ((dy * dy) >> 32) <= (__int128{1} << 32)) owner = r.Get<Owner>(e).player;
        }
        verdict = rules                ? rules
                  : owner == 0         ? "the converted unit left no body"
                  : owner != 1         ? "a converted unit's body lies in its maker's colour"
                                       : nullptr;
    }
    std::printf("corpsecolour=%s owner=%d\n", verdict ? verdict : "ok", owner);
    return verdict == nullptr;
}

// Starts a game with a computer in seat 2, sets two wolves near its home and watches the scout's
// swings. For each swing at a wolf a matching Attacked event must follow within two steps.
bool CheckWolves() {
    auto world = std::make_unique<ECS::Simulation>();
    ECS::Registry& r = world->registry;
    Core::GameSetup setup = Core::DefaultSetup();
    // A fixed seed keeps the map and the run the same from one check to the next.
    setup.seed = 1;
    setup.players[2].computer = 1;
    setup.difficulty = 2;
    const char* verdict = nullptr;
    if (!StartGame(*world, setup)) verdict = "no computer town with a scout";
    ECS::Entity scout = ECS::kNull, wolves[2] = {ECS::kNull, ECS::kNull};
    if (!verdict) {
        world->Update(ECS::kStepMs);
        const AI::Census census = AI::Take(r, 2);
        if (census.townCentre == ECS::kNull || census.scout == ECS::kNull || !r.Valid(census.scout))
            verdict = "no computer town with a scout";
        else {
            scout = census.scout;
            const int32_t wolf = UnitId(*world, "WOLFX");
            for (int k = 0; k < 2; ++k) {
                // Both wolves stand three tiles east of the home, one two tiles north and the
                // other two tiles south.
                const Vector2D p{census.home.x + Fixed32::FromInt(3), census.home.y + Fixed32::FromInt(k ? 2 : -2)};
                if (wolf >= 0) wolves[k] = ECS::ScenarioWorld::Place(r, world->grid, wolf, 0, p, Fixed32{}, 0);
                if (!r.Valid(wolves[k])) verdict = "no wolf placed";
            }
        }
    }
    if (!verdict) {
        // sinceSwing counts the steps since the last swing; -1 means there has been none yet, so
        // nothing is judged.
        int swings = 0, harmless = 0, sinceSwing = -1;
        bool wounding = false;
        ECS::Entity swung = ECS::kNull;
        int32_t lastSwing = r.Has<Combat>(scout) ? r.Get<Combat>(scout).swingMs : 0;
        const ECS::Events::Log* log = ECS::Events::Read(r);
        // Events already in the log when the watch begins must not count as wounds, so only later
        // ticks are read.
        uint64_t seen = log ? log->tick : 0;
        for (int t = 0; t < 3720 && ECS::Combat::Alive(r, scout); ++t) {
            world->Update(ECS::kStepMs);
            if ((log = ECS::Events::Read(r)) != nullptr) {
                for (const ECS::Events::Event& ev : log->events)
                    if (ev.tick > seen && ev.kind == ECS::Events::Kind::Attacked && ev.other == scout &&
                        swung != ECS::kNull && ev.entity == swung)
                        wounding = true;
                seen = log->tick;
            }
            // Runs after the events are read and before a new swing is noted: a swing seen in step
            // n is judged in step n + 2, with the events of n + 1 and n + 2 known. A wolf that has
            // died by then is not held against the scout, and the test for exactly 2 judges a
            // swing once.
            if (sinceSwing >= 0 && ++sinceSwing == 2 && !wounding && ECS::Combat::Alive(r, swung)) ++harmless;
            const Combat* c = r.Valid(scout) ? r.TryGet<Combat>(scout) : nullptr;
            const int32_t swing = c ? c->swingMs : 0;
            // A rise in swingMs from one step to the next is taken as the start of a swing. Swings
            // at other targets are left out.
            if (c && swing > lastSwing && (c->target == wolves[0] || c->target == wolves[1])) {
                ++swings;
                swung = c->target;
                wounding = false;
                sinceSwing = 0;
            }
            lastSwing = swing;
        }
        // At least three swings are asked for, so a scout that hardly fought cannot pass for want
        // of evidence.
        verdict = swings < 3 ? "the scout did not take on the wolves" : harmless > 0 ? "a scout's swing at a wolf did not wound it" : nullptr;
    }
    std::printf("wolves=%s\n", verdict ? verdict : "ok");
    return verdict == nullptr;
}

} // namespace Verify
