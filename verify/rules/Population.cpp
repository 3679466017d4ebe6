// Population and back to work: the population-limit choices and what follows from the limit (housing
// stops at it, a limit past 200 lets housing pass 200, the computer players' script scales its figures
// with it); and villagers that go back to their job after a wolf's bite or the town bell.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Brain.h"
#include "core/Commands.h"
#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Population.h"
#include "sim/combat/Combat.h"
#include "sim/match/Execute.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Verify {

namespace {

namespace C = ECS::Components;

// ScriptWith returns these defaults when the game does not start or no computer player is found.
// errors is then 0, as after a script that loaded, so it is the -1 left in popCap that makes
// CheckPopulation fail.
struct ScriptFigures {
    size_t errors = 0;
    int32_t popCap = -1;
    int32_t unitMax = -1;
};

// The default, state 0 with a null site, is what a scene returns when its set-up fails.
// CheckBackToWork wants state 4 or 5 and a real site, so such a scene counts as a failed check.
struct Outcome {
    uint8_t state = 0;
    ECS::Entity site = ECS::kNull;
};

// Fixed32 keeps the whole tile above its low 32 bits, so adding 2^31 moves the point half a tile
// on: Half(10) is 10.5, the middle of tile 10.
Core::Fixed32 Half(int tile) { return Core::Fixed32{Core::Fixed32::FromInt(tile).raw + (int64_t{1} << 31)}; }

// The field of half h from the map's centre, its wild fighters cleared out to 30 tiles; false when the
// map has no such open square.
bool FieldPopulation(ECS::Simulation& world, int half, int& cx, int& cy) {
    cx = world.grid.width / 2;
    cy = world.grid.height / 2;
    if (!Clearing(world.grid, cx, cy, half)) return false;
    ECS::Registry& r = world.registry;
    std::vector<ECS::Entity> doomed;
    for (ECS::Entity e : r.View<C::Combat, C::Owner, C::Transform>()) {
        if (r.Get<C::Owner>(e).player != 0) continue;
        const Vector2D at = r.Get<C::Transform>(e).position;
        const int64_t dx = (at.x.raw >> 32) - cx, dy = (at.y.raw >> 32) - cy;
        // 899 is one short of 30 squared, and the shift above has dropped the fractions. An offset
        // of (29, 7) gives 890 and goes; (30, 0) gives 900 and stays.
        if (dx * dx + dy * dy <= 899) doomed.push_back(e);
    }
    for (ECS::Entity e : doomed) r.Destroy(e);
    return true;
}

// Answers player 1's housing capacity under the given limit, or -1 when no game starts, which
// fails both comparisons in CheckPopulation. The production check measures five for a town centre
// and five for a finished house, so sixty houses come to 305: over a limit of 200, but under one
// of 1000.
int CapacityWith(int32_t limit) {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.population_limit = limit;
    if (!StartGame(*world, setup) || world->starts.empty()) return -1;
    const auto [sx, sy] = world->starts[0];
    const int32_t house = UnitId(*world, "HOUS");
    for (int i = 0; i < 60; ++i)
        ECS::ScenarioWorld::Place(world->registry, world->grid, house, 1,
                                  Centre(sx + (i % 10) * 4 - 20, sy + (i / 10) * 4 + 6), Core::Fixed32{}, 0);
    return ECS::Population::Capacity(world->registry, 1);
}

ScriptFigures ScriptWith(int32_t limit) {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.population_limit = limit;
    setup.difficulty = 0;
    setup.players[2].computer = 1;
    ScriptFigures out;
    if (!StartGame(*world, setup)) return out;
    const AI::Brains* brains = world->registry.Ctx().Find<AI::Brains>();
    if (!brains || brains->brains.empty()) return out;
    const AI::Script::Program& program = brains->brains.front().program;
    out.errors = program.errors.size();
    for (const auto& [name, value] : program.named_constants) {
        if (name == "pop-cap" && out.popCap == -1) out.popCap = value;
        if (name == "unit-max" && out.unitMax == -1) out.unitMax = value;
    }
    return out;
}

// The state is passed on as it is, but the site only when it is the one expected, so a villager
// busy at some other site comes back with a null site and fails the check.
Outcome Returned(const ECS::Registry& r, ECS::Entity villager, ECS::Entity site) {
    const C::Worker* w = r.TryGet<C::Worker>(villager);
    if (!w) return {};
    return {w->state, w->site == site ? site : ECS::kNull};
}

// The villager gathers, is then sent to a foundation, and is interrupted there by a wolf. No order
// follows the bite, so a return to the foundation in the last 930 ticks comes from the simulation
// alone.
Outcome AfterAFight() {
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, Core::DefaultSetup())) return {};
    Step(*world, 1);
    int cx = 0, cy = 0;
    if (!FieldPopulation(*world, 8, cx, cy)) return {};
    ECS::Registry& r = world->registry;
    const ECS::Entity bush = ECS::ScenarioWorld::Place(r, world->grid, UnitId(*world, "FORAG"), 0,
                                                       {Half(cx), Half(cy)}, Core::Fixed32{}, 0);
    const ECS::Entity villager = ECS::ScenarioWorld::Place(r, world->grid, UnitId(*world, "VMBAS"), 1,
                                                           {Half(cx + 1), Half(cy)}, Core::Fixed32{}, 0);
    const int32_t barracks = UnitId(*world, "BRKS");
    ECS::Entity site = ECS::kNull;
    // Takes the first tile in a strip east of the field's middle where a Barracks fits; both loops
    // test site, so the search ends there. The final false leaves it a foundation, which gives the
    // repair order something to build.
    for (int x = cx + 4; x <= cx + 7 && site == ECS::kNull; ++x)
        for (int y = cy - 3; y <= cy + 3 && site == ECS::kNull; ++y)
            if (ECS::Buildings::CanPlace(world->grid, barracks, x, y))
                site = ECS::Buildings::Place(r, world->grid, barracks, 1, x, y, false);
    if (bush == ECS::kNull || villager == ECS::kNull || site == ECS::kNull) return {};
    // Handled alone: the order's answer is judged before any step runs.
    Handle(*world, Core::GatherCommand{ECS::RawOf(villager), ECS::RawOf(bush), 1});
    Step(*world, 248);
    Handle(*world, Core::RepairCommand{{ECS::RawOf(villager)}, ECS::RawOf(site), 1});
    Step(*world, 186);
    const C::Transform* at = r.TryGet<C::Transform>(villager);
    if (!at) return {};
    const Vector2D east{at->position.x + Core::Fixed32::FromInt(1), at->position.y};
    const ECS::Entity wolf = ECS::ScenarioWorld::Place(r, world->grid, UnitId(*world, "WOLFX"), 0, east, Core::Fixed32{}, 0);
    if (wolf == ECS::kNull) return {};
    if (C::Combat* c = r.TryGet<C::Combat>(wolf)) c->stance = 3;
    // With one hit point left the wolf can fall to a single blow, which leaves time below for the
    // walk back.
    if (C::Health* h = r.TryGet<C::Health>(wolf)) h->hitPoints = 1;
    ECS::Combat::Hurt(r, world->grid, villager, Core::Fixed32::FromInt(1), wolf, -1);
    Step(*world, 930);
    return Returned(r, villager, site);
}

Outcome AfterTheBell() {
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, Core::DefaultSetup())) return {};
    Step(*world, 1);
    ECS::Registry& r = world->registry;
    const int32_t centre = UnitId(*world, "RTWC");
    ECS::Entity town = ECS::kNull;
    for (ECS::Entity e : r.View<C::Identity, C::Owner>())
        if (r.Get<C::Identity>(e).unit == centre && r.Get<C::Owner>(e).player == 1) town = e;
    if (town == ECS::kNull || !r.Has<C::Transform>(town)) return {};
    const Vector2D t = r.Get<C::Transform>(town).position;
    const int tx = static_cast<int>((t.x.raw + (int64_t{1} << 31)) >> 32);
    const int ty = static_cast<int>((t.y.raw + (int64_t{1} << 31)) >> 32);
    const int32_t houseUnit = UnitId(*world, "HOUS");
    ECS::Entity house = ECS::kNull;
    // Rows from ty + 4 to ty + 13 are tried in turn, each two tiles wider than the last: j = 5
    // covers tx - 4 to tx + 4. The first fit is taken, which keeps the house near the town centre.
    for (int j = 5; j <= 14 && house == ECS::kNull; ++j)
        for (int x = tx + 1 - j; x <= tx + j - 1 && house == ECS::kNull; ++x)
            if (ECS::Buildings::CanPlace(world->grid, houseUnit, x, ty + j - 1))
                house = ECS::Buildings::Place(r, world->grid, houseUnit, 1, x, ty + j - 1, true);
    if (house == ECS::kNull) return {};
    C::Health& health = r.Get<C::Health>(house);
    // At a quarter of its hit points the house still needs mending when the bell rings 186 ticks
    // after the order. A house already whole would leave no job to go back to.
    health.hitPoints = health.maximum / 4;
    const Vector2D h = r.Get<C::Transform>(house).position;
    const ECS::Entity villager = ECS::ScenarioWorld::Place(
        r, world->grid, UnitId(*world, "VMBAS"), 1, {h.x + Core::Fixed32::FromInt(3), h.y}, Core::Fixed32{}, 0);
    if (villager == ECS::kNull) return {};
    Handle(*world, Core::RepairCommand{{ECS::RawOf(villager)}, ECS::RawOf(house), 1});
    Step(*world, 186);
    Handle(*world, Core::TownBellCommand{ECS::RawOf(town), 1});
    int steps = 0;
    // A villager that has gone inside has no Transform, which is how the loop sees that it is
    // sheltered. The wait ends after 1860 ticks, 30 seconds, and a villager still outside then
    // fails the scene.
    while (r.Has<C::Transform>(villager) && steps < 1860) {
        world->Update(ECS::kStepMs);
        ++steps;
    }
    if (r.Has<C::Transform>(villager)) return {};
    // The same command, given again, lets the villagers out. The state is read one tick later, so
    // the job must be restored by then.
    Handle(*world, Core::TownBellCommand{ECS::RawOf(town), 1});
    Step(*world, 1);
    return Returned(r, villager, house);
}

} // namespace

bool CheckPopulation() {
    const int A = CapacityWith(200), B = CapacityWith(1000);
    const ScriptFigures S = ScriptWith(200), T = ScriptWith(1000);
    const auto& limits = Core::kPopulationLimits;
    const char* why = nullptr;
    if (!std::is_sorted(limits.begin(), limits.end(), [](int32_t a, int32_t b) { return a <= b; }))
        why = "the choices do not run from 25 up to 1000";
    for (int32_t original : {25, 50, 75, 100, 125, 150, 175, 200})
        if (!why && std::find(limits.begin(), limits.end(), original) == limits.end()) why = "an original choice is missing";
    if (!why && A != 200) why = "a game at 200 did not stop at 200";
    if (!why && B <= 200) why = "a game at the largest limit stopped at 200";
    if (!why && (S.errors != 0 || S.popCap != 200)) why = "the computer players' script did not load at 200";
    if (!why && T.errors != 0) why = "the computer players' script lost rules at the largest limit";
    // 1000 is five times 200, so unit-max must grow five times as well. A script without unit-max
    // fails here too, as -1 is not five times -1.
    if (!why && (T.popCap != 1000 || T.unitMax != 5 * S.unitMax))
        why = "the computer players' script kept 200's figures at the largest limit";
    std::printf("population=%s most=%d at_200=%d at_most=%d script_errors=%zu pop_cap=%d unit_max=%d\n",
                why ? why : "ok", static_cast<int>(limits.back()), A, B, T.errors, T.popCap, T.unitMax);
    return !why;
}

bool CheckBackToWork() {
    const Outcome F = AfterAFight(), B = AfterTheBell();
    const char* why = nullptr;
    // State 4 is expected of a villager building a foundation and state 5 of one mending a
    // finished building. The site is tested as well, so the right kind of work at another place
    // does not pass.
    if (F.state != 4 || F.site == ECS::kNull) why = "a builder that fought did not go back to its site";
    else if (B.state != 5 || B.site == ECS::kNull) why = "a repairer the bell called in did not go back to mending";
    std::printf("backtowork=%s built=%d belled=%d\n", why ? why : "ok", F.state, B.state);
    return !why;
}

} // namespace Verify
