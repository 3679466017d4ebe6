// Turning, search, hunt and answer: how units turn before they shoot and who reacts to a fight. Each
// verdict stands on small measures, each of which builds, steps and drops its own world; their orders
// go straight through the orders' door, never through a queue.
#include "verify/rules/Index.h"
#include "verify/rules/Fights.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Brain.h"
#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "sim/ArtComponents.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/combat/Combat.h"
#include "sim/match/Execute.h"
#include "scenario/world/ScenarioWorld.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;

// Half a tile in raw fixed point with 32 fractional bits; added to a whole tile it gives the
// tile's centre.
constexpr int64_t kHalfAnswers = 0x80000000;
constexpr int64_t kQuarterAnswers = 0x40000000;

// Null when the game does not start. Callers then hand back figures that read as not staged or not
// shot, so a failed start never passes for a result.
std::unique_ptr<ECS::Simulation> World(const Core::GameSetup& setup) {
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, setup)) return nullptr;
    return world;
}

// Turns a heading of 256 to the circle into the nearest of the sprite's angles. Adding 128 rounds,
// and the remainder folds the top back to 0: with 16 angles, heading 20 gives 448 >> 8 = 1, and
// heading 250 gives 4128 >> 8 = 16, which becomes 0. The mask brings negative headings into range.
int Index(int angles, int heading) { return angles < 2 ? 0 : ((angles * (heading & 255) + 128) >> 8) % angles; }

// An entity that is gone or has no Sprite reads as angle 0, the same as one really facing that
// way.
int AngleOf(const ECS::Registry& r, ECS::Entity e) {
    const Sprite* s = r.Valid(e) ? r.TryGet<Sprite>(e) : nullptr;
    return s ? Index(s->angleCount, s->facing) : 0;
}

// The field of half h round the map's middle; false when the map has none.
bool FieldAnswers(const ECS::Simulation& world, int half, int& cx, int& cy) {
    cx = world.grid.width / 2;
    cy = world.grid.height / 2;
    return Clearing(world.grid, cx, cy, half);
}

// Nature's fighters near the field taken off the map at once (no death).
void ClearNear(ECS::Registry& r, int cx, int cy) {
    // Collected first and destroyed afterwards, so that the view is not changed while it is being
    // walked.
    std::vector<ECS::Entity> gone;
    for (ECS::Entity e : r.View<Combat, Owner, Transform>()) {
        if (r.Get<Owner>(e).player != 0) continue;
        const Vector2D p = r.Get<Transform>(e).position;
        const int64_t dx = (p.x.raw >> 32) - cx, dy = (p.y.raw >> 32) - cy;
        // Whole tiles are compared, and 899 keeps the reach just under 30: offsets of 29 and 7
        // give 890 and go, 18 and 24 give 900 and stay.
        if (dx * dx + dy * dy <= 899) gone.push_back(e);
    }
    for (ECS::Entity e : gone) r.Destroy(e);
}

// Nature's fighters everywhere killed.
void ClearAll(ECS::Simulation& world) {
    std::vector<ECS::Entity> gone;
    for (ECS::Entity e : world.registry.View<Combat, Owner>())
        if (world.registry.Get<Owner>(e).player == 0) gone.push_back(e);
    // Killed through the game's own death, unlike ClearNear, so what follows from a death follows
    // here too.
    for (ECS::Entity e : gone) ECS::Mortality::Kill(world.registry, world.grid, e);
}

// An unknown unit name gives the null entity, so a caller's Valid test covers both a missing name
// and a failed placing.
ECS::Entity Place(ECS::Simulation& world, const char* name, uint8_t player, Vector2D at) {
    const int32_t unit = UnitId(world, name);
    return unit < 0 ? ECS::kNull : ECS::ScenarioWorld::Place(world.registry, world.grid, unit, player, at, Fixed32{}, 0);
}

// The centre of the tile at (dx, dy) from the field's middle.
Vector2D Offset(int cx, int cy, int dx, int dy) {
    return {Fixed32{(int64_t{cx + dx} << 32) + kHalfAnswers}, Fixed32{(int64_t{cy + dy} << 32) + kHalfAnswers}};
}

// Start, atShot and toward are sprite angles, not headings. A shotMs of -1 means no shot was seen,
// and atShot then says nothing.
struct TurnFigures {
    int32_t shotMs = -1, largestTurn = 0, start = 0, atShot = 0, toward = 0;
};

// A shooter turning to an enemy behind it: when it first shoots and how far it turns a tick.
TurnFigures TurnAndShoot(const char* name) {
    TurnFigures f;
    auto world = World(Core::DefaultSetup());
    if (!world) return f;
    ECS::Registry& r = world->registry;
    world->Update(ECS::kStepMs);
    const int32_t unit = UnitId(*world, name), militia = UnitId(*world, "SPRMN");
    const ECS::Entity shooter = unit < 0 ? ECS::kNull : ECS::Units::Spawn(r, unit, 1, Centre(40, 40));
    // The enemy stands five tiles due west of the shooter, which is why the wanted angle below
    // comes from the vector (-1, 0).
    const ECS::Entity enemy = militia < 0 ? ECS::kNull : ECS::Units::Spawn(r, militia, 2, Centre(35, 40));
    if (!r.Valid(shooter) || !r.Valid(enemy)) return f;
    SetStance(r, enemy, 3);
    // The angle count sets the size of the circle for the turn measured below; without a Sprite it
    // is 1 and each angle reads 0.
    const int g = r.Has<Sprite>(shooter) ? r.Get<Sprite>(shooter).angleCount : 1;
    f.start = AngleOf(r, shooter);
    f.toward = Index(g, Core::FixedMath::WorldVectorToHeading(Fixed32::FromInt(-1), Fixed32{}));
    // Handled alone: the measure starts at the order, with no step between.
    Handle(*world, Core::AttackCommand{ECS::RawOf(shooter), ECS::RawOf(enemy), 1});
    int previous = f.start;
    // Time is counted as 16 ms a step, so the figures are true only while kStepMs is 16. The limit
    // of 9920 is 620 steps.
    for (int32_t t = 16; t <= 9920; t += 16) {
        world->Update(ECS::kStepMs);
        const int d = AngleOf(r, shooter);
        int turn = std::abs(previous - d);
        // The shorter way round is what counts: going from angle 15 to 1 of 16 differs by 14, more
        // than half, so the turn is 2.
        if (turn > g / 2) turn = g - turn;
        f.largestTurn = std::max(f.largestTurn, turn);
        previous = d;
        // The first projectile that names this shooter ends the measure, and the angle kept is the
        // one from that same step.
        for (ECS::Entity e : r.View<Projectile>())
            if (r.Get<Projectile>(e).shooter == shooter) {
                f.shotMs = t;
                f.atShot = d;
                return f;
            }
    }
    return f;
}

// Flags of 0 or 1. With field at 0 nothing was staged and the other three say nothing, so callers
// must look at it first.
struct MeetFigures {
    uint8_t field = 0, wolfWent = 0, neighbourWent = 0, hurt = 0;
};

// A wolf three tiles from a neighbour: who goes for whom, and whether the neighbour was hurt.
MeetFigures Meet(const char* name, uint8_t owner, bool computer, bool strikes) {
    // With strikes false the wolf is put in stance 3, so that the neighbour's choice to go for it
    // is judged against a wolf that does not attack. Targets are noted over the whole watch: once
    // set, a flag stays set even if the unit turns away later.
    MeetFigures m;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[2].computer = computer ? 1 : 0;
    auto world = World(setup);
    if (!world) return m;
    ECS::Registry& r = world->registry;
    world->Update(ECS::kStepMs);
    int cx = 0, cy = 0;
    if (!FieldAnswers(*world, 4, cx, cy)) return m;
    ClearNear(r, cx, cy);
    // The wolf stands at cx - 1.75 and the neighbour at cx + 1.25, three tiles apart on the same
    // row.
    const ECS::Entity wolf =
        Place(*world, "WOLFX", 0, {Fixed32{(int64_t{cx - 2} << 32) + kQuarterAnswers}, Fixed32{(int64_t{cy} << 32) - kQuarterAnswers}});
    const ECS::Entity other =
        Place(*world, name, owner, {Fixed32{(int64_t{cx + 1} << 32) + kQuarterAnswers}, Fixed32{(int64_t{cy} << 32) - kQuarterAnswers}});
    if (!r.Valid(wolf) || !r.Valid(other)) return m;
    m.field = 1;
    if (!strikes) SetStance(r, wolf, 3);
    const int32_t hp = r.Get<Health>(other).hitPoints;
    // A neighbour that no longer exists counts as hurt, and testing that first keeps Health from
    // being read off an entity that is gone.
    auto lower = [&] { return !r.Valid(other) || r.Get<Health>(other).hitPoints < hp; };
    for (int t = 0; t < 620; ++t) {
        world->Update(ECS::kStepMs);
        // With the wolf gone nothing more can happen between them, so the figures are closed here
        // with what the neighbour has left.
        if (!r.Valid(wolf)) {
            m.hurt = lower() ? 1 : 0;
            return m;
        }
        if (!r.Valid(other)) {
            m.hurt = 1;
            return m;
        }
        if (TargetOf(r, wolf) == other) m.wolfWent = 1;
        if (r.Has<Combat>(other) && r.Get<Combat>(other).target == wolf) m.neighbourWent = 1;
    }
    m.hurt = lower() ? 1 : 0;
    return m;
}

// Whether a wolf goes for the unit n tiles east of it at the difficulty; -1 without a field.
int GoesFor(const char* name, int n, int difficulty) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.difficulty = difficulty;
    auto world = World(setup);
    if (!world) return -1;
    ECS::Registry& r = world->registry;
    world->Update(ECS::kStepMs);
    int cx = 0, cy = 0;
    if (!FieldAnswers(*world, 8, cx, cy)) return -1;
    ClearNear(r, cx, cy);
    // Integer division rounds toward zero and the prey is set n tiles from the wolf, so odd
    // distances stay exact: for n = 9 they stand at -4 and 5, for n = 5 at -2 and 3, all within
    // the half size of 8.
    const ECS::Entity wolf = Place(*world, "WOLFX", 0, Offset(cx, cy, -n / 2, 0));
    const ECS::Entity prey = Place(*world, name, 1, Offset(cx, cy, -n / 2 + n, 0));
    if (!r.Valid(wolf) || !r.Valid(prey)) return -1;
    SetStance(r, prey, 3);
    for (int t = 0; t < 930; ++t) {
        world->Update(ECS::kStepMs);
        // If either is gone before the wolf was seen going for the prey, the answer is no, not the
        // -1 of a world that could not be staged.
        if (!r.Valid(wolf) || !r.Valid(prey)) return 0;
        if (TargetOf(r, wolf) == prey) return 1;
    }
    return 0;
}

// A forager struck once: [0] staged, [1] it fought, [2] it ran, [3] it went back to its bush, [4] the idle
// villager and [5] the idle spearman beside it went for the striker.
std::array<uint8_t, 6> Struck(const char* name, uint8_t owner) {
    // Returned as it stands whenever the staging fails, and b[0] is then still 0.
    std::array<uint8_t, 6> b{};
    auto world = World(Core::DefaultSetup());
    if (!world) return b;
    ECS::Registry& r = world->registry;
    world->Update(ECS::kStepMs);
    int cx = 0, cy = 0;
    if (!FieldAnswers(*world, 6, cx, cy)) return b;
    ClearNear(r, cx, cy);
    const ECS::Entity bush = Place(*world, "FORAG", 0, Offset(cx, cy, 0, 0));
    const ECS::Entity forager = Place(*world, "VMBAS", 1, Offset(cx, cy, 1, 0));
    const ECS::Entity idle = Place(*world, "VMBAS", 1, Offset(cx, cy, 1, 2));
    const ECS::Entity spear = Place(*world, "SPRMN", 1, Offset(cx, cy, 1, -2));
    if (!r.Valid(bush) || !r.Valid(forager) || !r.Valid(idle) || !r.Valid(spear)) return b;
    Handle(*world, Core::GatherCommand{ECS::RawOf(forager), ECS::RawOf(bush), 1});
    // The forager gets 248 steps to settle at the bush before the striker appears, so that the
    // blow breaks into work under way.
    Steps(*world, 248);
    const ECS::Entity striker = Place(*world, name, owner, Offset(cx, cy, 2, 1));
    if (!r.Valid(striker) || !r.Valid(forager)) return b;
    b[0] = 1;
    SetStance(r, striker, 3);
    // One hit point lets the helpers or the forager finish the striker quickly, which leaves time
    // to see whether the forager goes back.
    r.Get<Health>(striker).hitPoints = 1;
    const Vector2D struckFrom = r.Get<Transform>(striker).position;
    // Running is measured from the spot where the striker stood at the blow, not from the striker
    // itself, and needs one tile more than the distance at that moment.
    const Fixed32 threshold = Shore::Apart(r.Get<Transform>(forager).position, struckFrom) + Fixed32::FromInt(1);
    ECS::Combat::Hurt(r, world->grid, forager, Fixed32::FromInt(1), striker, -1);
    for (int t = 0; t < 1240; ++t) {
        world->Update(ECS::kStepMs);
        // Targets count only while the striker lives, so a target left over after its death is not
        // read as going for it.
        if (ECS::Combat::Alive(r, striker)) {
            if (TargetOf(r, forager) == striker) b[1] = 1;
            if (TargetOf(r, idle) == striker) b[4] = 1;
            if (TargetOf(r, spear) == striker) b[5] = 1;
        }
        if (r.Valid(forager) && r.Has<Transform>(forager) &&
            Shore::Apart(r.Get<Transform>(forager).position, struckFrom) >= threshold)
            b[2] = 1;
    }
    const Worker* w = r.Valid(forager) ? r.TryGet<Worker>(forager) : nullptr;
    // Judged once, after all 1240 steps: the forager must be alive, have the same bush as its
    // target and not be in state 0, the state SetOn gives a worker to leave it without work.
    b[3] = w && w->target == bush && w->state != 0 ? 1 : 0;
    return b;
}

// What a soldier at an enemy wall goes for after a blow from behind: the striker, the wall, or the null
// entity (also without a field). Worlds built alike in the same order give their objects the same
// identifiers, so what several worlds answer compares as entities.
ECS::Entity AtTheWall(bool sent, bool computer) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = computer ? 1 : 0;
    auto world = World(setup);
    if (!world) return ECS::kNull;
    ECS::Registry& r = world->registry;
    int cx = 0, cy = 0;
    if (!FieldAnswers(*world, 4, cx, cy)) return ECS::kNull;
    ClearAll(*world);
    const int32_t wallId = UnitId(*world, "WALL");
    // The wall belongs to player 2 and stands on the middle tile; the soldier is placed on the
    // tile just below it.
    const ECS::Entity wall = wallId < 0 ? ECS::kNull : ECS::Buildings::Place(r, world->grid, wallId, 2, cx, cy, true);
    const ECS::Entity soldier =
        Place(*world, "SPRMN", 1, {Fixed32{(int64_t{cx} << 32) + kHalfAnswers}, Fixed32{(int64_t{cy + 1} << 32) + kHalfAnswers}});
    if (!r.Valid(wall) || !r.Valid(soldier)) return ECS::kNull;
    // The two ways to the same fight are what is compared: an order from the player, or a target
    // taken up without one.
    if (sent)
        Handle(*world, Core::AttackCommand{ECS::RawOf(soldier), ECS::RawOf(wall), 1});
    else
        ECS::Combat::Engage(r, soldier, wall, false);
    Steps(*world, 124);
    const ECS::Entity striker =
        Place(*world, "SPRMN", 2, {Fixed32{(int64_t{cx + 2} << 32) + kHalfAnswers}, Fixed32{(int64_t{cy + 2} << 32) + kHalfAnswers}});
    if (!r.Valid(striker)) return ECS::kNull;
    SetStance(r, striker, 3);
    ECS::Combat::Hurt(r, world->grid, soldier, Fixed32::FromInt(1), striker, 2);
    // One step is enough, because the question is whether the soldier turns at once on being
    // struck.
    world->Update(ECS::kStepMs);
    const ECS::Entity target = TargetOf(r, soldier);
    // Any other target is folded into the null entity, so callers have just three answers to tell
    // apart.
    return target == striker || target == wall ? target : ECS::kNull;
}

// A computer player's unit under its two percentages: 1 when the archer walks off a closing spearman
// (archer case) or the forager stops work under arrows; -1 without a field.
int SetOn(bool archerCase, uint8_t dodge, uint8_t distance) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    auto world = World(setup);
    if (!world) return -1;
    ECS::Registry& r = world->registry;
    // Emptying the list of brains keeps the computer player from giving orders of its own, while
    // seat 1 still counts as a computer's.
    if (AI::Brains* brains = r.Ctx().Find<AI::Brains>()) brains->brains.clear();
    int cx = 0, cy = 0;
    if (!FieldAnswers(*world, 8, cx, cy)) return -1;
    ClearAll(*world);
    // Parameter 0 takes the dodge percentage and parameter 1 the distance percentage, both for
    // player 1. They are set before any unit is placed.
    Handle(*world, Core::DifficultyCommand{0, dodge, 1});
    Handle(*world, Core::DifficultyCommand{1, distance, 1});
    if (archerCase) {
        const ECS::Entity archer = Place(*world, "ARCHR", 1, Offset(cx, cy, 0, 0));
        const ECS::Entity villager = Place(*world, "VMBAS", 2, Offset(cx, cy, 4, 0));
        if (!r.Valid(archer) || !r.Valid(villager)) return -1;
        if (Worker* w = r.TryGet<Worker>(villager)) w->state = 0;
        // The archer is already busy with a target four tiles off when the spearman appears beside
        // it, so a walk away has to break off a fight.
        ECS::Combat::Engage(r, archer, villager, true);
        Steps(*world, 4);
        const ECS::Entity spear = Place(*world, "SPRMN", 2, Offset(cx, cy, -1, 1));
        if (!r.Valid(spear)) return -1;
        ECS::Combat::Engage(r, spear, archer, true);
        Steps(*world, 3);
        const Path* path = r.Valid(archer) ? r.TryGet<Path>(archer) : nullptr;
        // A path with waypoints still ahead means the archer is walking; a missing path, or one
        // walked to its end, means it stayed.
        return path && path->next < path->waypoints.size() ? 1 : 0;
    }
    const ECS::Entity bush = Place(*world, "FORAG", 0, Offset(cx, cy, 0, 0));
    const ECS::Entity villager = Place(*world, "VMBAS", 1, Offset(cx, cy, 1, 0));
    if (!r.Valid(bush) || !r.Valid(villager)) return -1;
    Handle(*world, Core::GatherCommand{ECS::RawOf(villager), ECS::RawOf(bush), 1});
    Steps(*world, 248);
    const ECS::Entity archer = Place(*world, "ARCHR", 2, Offset(cx, cy, 1, 7));
    if (!r.Valid(archer)) return -1;
    ECS::Combat::Engage(r, archer, villager, true);
    Steps(*world, 3);
    const Worker* w = r.Valid(villager) ? r.TryGet<Worker>(villager) : nullptr;
    // State 2 is read as still at work and gives 0. Any other state, or a villager that is gone,
    // gives 1.
    return w && w->state == 2 ? 0 : 1;
}

// Gathers the forager's, the soldier's and the computer units' answers and returns the first
// complaint, or null. In each group the staging is tested before the results, since an unstaged
// world gives figures that look like refusals.
const char* Answer() {
    // The two strikers call for opposite answers: a wolf is to be fought, with the idle villager
    // helping, while a soldier is to be run from, with just the spearman helping.
    const std::array<uint8_t, 6> W = Struck("WOLFX", 0), S = Struck("SPRMN", 2);
    if (!W[0] || !S[0]) return "no field for the forager";
    if (!W[1]) return "a forager bitten by a wolf did not fight it";
    if (!W[3]) return "a forager that fought off a wolf did not go back to its bush";
    if (!W[4] || !W[5]) return "nobody idle beside a forager bitten by a wolf came to help";
    if (S[1]) return "a forager struck by a soldier fought it";
    if (!S[2]) return "a forager struck by a soldier did not run";
    if (!S[3]) return "a forager that ran from a soldier did not go back to its bush";
    if (S[4]) return "an idle villager went for another player's soldier";
    if (!S[5]) return "an idle spearman beside a struck forager did not come to help";
    // In turn: a soldier that took up the wall without an order, one sent at it by a person, and
    // one sent by a computer. The first two must answer differently, and the third like the first.
    const ECS::Entity d = AtTheWall(false, false), e = AtTheWall(true, false), f = AtTheWall(true, true);
    if (d == ECS::kNull || e == ECS::kNull || f == ECS::kNull) return "no field for the wall";
    if (d == e) return "a soldier at a wall it came upon did not turn on its striker, or one sent at it did";
    if (d != f) return "a computer player's soldier sent at a wall did not turn on its striker";
    // Each pair changes one percentage and holds the other at 100. The lower number is the abler
    // unit: at 0 it must answer the threat, at 100 it must carry on.
    const int g = SetOn(false, 0, 100), h = SetOn(false, 100, 100), l = SetOn(true, 100, 0), m = SetOn(true, 100, 100);
    if (g < 0 || h < 0 || l < 0 || m < 0) return "no field for the units set on";
    if (g != 1 || h != 0) return "a computer player's unit did not answer a ranged attacker as ability-to-dodge-missiles says";
    if (l != 1 || m != 0) return "a computer player's archer did not back off as ability-to-maintain-distance says";
    return nullptr;
}

// A null message is a pass and prints ok; the result returned is the one printed.
bool VerdictAnswers(const char* name, const char* message) {
    std::printf("%s=%s\n", name, message ? message : "ok");
    return message == nullptr;
}

} // namespace

bool CheckTurning() {
    // Each shooter is measured in a world of its own, so no shot or target of one can reach
    // another's figures.
    const TurnFigures G = TurnAndShoot("GALLY"), T = TurnAndShoot("TREBU"), A = TurnAndShoot("ARCHR");
    const char* message = nullptr;
    // Comes first because the tests after it compare times and angles that exist only once there
    // was a shot.
    if (G.shotMs < 0 || T.shotMs < 0 || A.shotMs < 0) message = "a ship, a trebuchet or an archer never shot at an enemy behind it";
    else if (G.largestTurn > 1 || T.largestTurn > 1) message = "a ship or a trebuchet turned more than an angle at a time";
    else if (G.shotMs < 700) message = "a war galley shot before it could have turned half round";
    else if (T.shotMs < 1500) message = "a trebuchet shot before it could have turned half round";
    else if (G.atShot != G.toward || T.atShot != T.toward) message = "a ship or a trebuchet shot before it faced its target";
    else if (A.largestTurn < 2) message = "an archer did not turn at once";
    const bool ok = VerdictAnswers("turning", message);
    // Printed whether or not the check passed, so that a failure can be read against the measured
    // times.
    std::printf("turning-figures galley=%dms treb=%dms archer=%dms\n", G.shotMs, T.shotMs, A.shotMs);
    return ok;
}

bool CheckSearch() {
    // The first five have a wolf free to strike, and ask what it goes for. The last two hold the
    // wolf back, and ask whether a person's or a computer's spearman starts the fight.
    const MeetFigures V = Meet("VMBAS", 1, false, true), M = Meet("MILL", 1, false, true),
                      R = Meet("BTRAM", 1, false, true), O = Meet("MONKX", 1, false, true),
                      C = Meet("TCART", 1, false, true), S1 = Meet("SPRMN", 1, false, false),
                      S2 = Meet("SPRMN", 2, true, false);
    const char* message = nullptr;
    // A wound counts as well as a target, so a neighbour that was bitten is noticed even if the
    // wolf was never seen with it as target between steps.
    auto went = [](const MeetFigures& f) { return f.wolfWent || f.hurt; };
    if (!V.field || !M.field || !R.field || !O.field || !C.field || !S1.field || !S2.field)
        message = "no field for a wolf and its neighbour";
    else if (!V.wolfWent || !V.hurt) message = "a wolf left a villager beside it alone";
    else if (went(M)) message = "a wolf went for a Mill";
    else if (went(R)) message = "a wolf went for a battering ram";
    else if (went(O)) message = "a wolf went for a Monk";
    else if (went(C)) message = "a wolf went for a Trade Cart";
    else if (S1.neighbourWent) message = "a person's spearman went for a wolf that did not attack";
    else if (!S2.neighbourWent) message = "the computer's spearman left a wolf beside it alone";
    return VerdictAnswers("search", message);
}

bool CheckHunt() {
    // Difficulty 3 is Easy and 0 is Hardest. The distances bracket the wolf's reach: a villager
    // draws it at five tiles even at Easy but at nine only at Hardest, while a spearman draws it
    // at three at Easy and not at six even at Hardest.
    const int a = GoesFor("VMBAS", 5, 3), b = GoesFor("VMBAS", 9, 3), c = GoesFor("VMBAS", 9, 0),
              d = GoesFor("SPRMN", 3, 3), e = GoesFor("SPRMN", 6, 0);
    const char* message = nullptr;
    // The -1 of an unstaged world is ruled out first, as the tests below would otherwise report it
    // as the wolf's behaviour.
    if (a < 0 || b < 0 || c < 0 || d < 0 || e < 0) message = "no field for a wolf";
    else if (a != 1) message = "a wolf left a villager five tiles off alone";
    else if (b != 0) message = "a wolf at Easy went for a villager nine tiles off";
    else if (c != 1) message = "a wolf at Hardest left a villager nine tiles off alone";
    else if (d != 1) message = "a wolf left a spearman three tiles off alone";
    else if (e != 0) message = "a wolf went for a spearman six tiles off";
    return VerdictAnswers("hunt", message);
}

bool CheckAnswer() { return VerdictAnswers("answer", Answer()); }

} // namespace Verify
