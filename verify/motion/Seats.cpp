// Computer seats in whole games and in staged attacks: seven seats that must load their scripts, train
// and build; and the building an attack group goes for first among enemy buildings set out before it.
#include "verify/motion/AIGame.h"
#include "verify/motion/Index.h"
#include "verify/motion/SeatChecks.h"
#include "verify/kit/Shared.h"
#include "verify/motion/Unattended.h"

#include "ai/Brains.h"
#include "ai/brain/Brain.h"
#include "ai/brain/Census.h"
#include "ai/brain/Think.h"
#include "ai/script/Compile.h"
#include "ai/script/Strategic.h"
#include "core/ConfigManager.h"
#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/Components.h"
#include "sim/combat/Combat.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Verify {

// The file's own helpers, named apart from those of the files a unity build joins to it.
namespace SeatSteps {

// The three strategic numbers are looked up by name once, as constants. Attack sets the first two
// on the brain, while StruckInTown only reads the last.
constexpr AI::Lang::SN kGroupFormDistance = AI::Lang::FindStrategic("sn-group-form-distance");
constexpr AI::Lang::SN kSpecialAttackType1 = AI::Lang::FindStrategic("sn-special-attack-type1");
constexpr AI::Lang::SN kMaximumTownSize = AI::Lang::FindStrategic("sn-maximum-town-size");

// The middle of a tile in 32.32 fixed point: the whole part sits in the upper 32 bits, so 1 << 31
// adds one half and tile 10 gives 10.5.
Core::Fixed32 HalfPast(int tile) { return Core::Fixed32{Core::Fixed32::FromInt(tile).raw + (int64_t{1} << 31)}; }

// Points into the brains' own vector, so the pointer holds only while that vector is neither
// resized nor destroyed. Null when the world has no brains or an empty list.
AI::Brain* FirstBrain(ECS::Simulation& world) {
    AI::Brains* brains = world.registry.Ctx().Find<AI::Brains>();
    return brains && !brains->brains.empty() ? &brains->brains.front() : nullptr;
}

// Every file the attack's brain reads holds one rule that does nothing.
AI::Script::Environment IdleFiles() {
    AI::Script::Environment env;
    // The file name is ignored and the read reports success, so whichever file the compiler asks
    // for gets the same rule.
    env.read = [](const std::string&, std::string& text) {
        text = "(defrule (true) => (do-nothing))\n";
        return true;
    };
    // A constant draw keeps chance out of whatever the scripts take from it.
    env.random = [] { return 0; };
    return env;
}

// Whether the 5 x 5 block of tiles round (c, r) is all on the grid and land-passable.
bool OpenFive(const Physics::Grid& grid, int c, int r) {
    // OnMap is asked first, so GetTile is never called for a tile off the grid. A centre less than
    // two tiles from an edge therefore fails.
    for (int ty = r - 2; ty <= r + 2; ++ty)
        for (int tx = c - 2; tx <= c + 2; ++tx)
            if (!grid.OnMap(tx, ty) || !grid.GetTile(tx, ty).landPassable) return false;
    return true;
}

} // namespace SeatSteps

// Stages the attack in a fixed order: the brain of seat 1 gets the idle program, six spearmen are
// set down below its start, the pieces go out along the line to the map's centre, and then the
// game runs until a group has a target. A null return means only that the staging worked, so the
// caller must read `attacked` as well.
const char* Attack(const std::vector<EnemyPiece>& pieces, int special, int& attacked) {
    // Set before anything can fail, so that every early return and a wait that runs out leave -1.
    attacked = -1;
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    setup.difficulty = 0;
    if (!StartGame(*world, setup)) return "no brain for the computer seat";
    AI::Brain* brain = SeatSteps::FirstBrain(*world);
    if (!brain) return "no brain for the computer seat";
    // The program is replaced before the reset, because the reset is given the new rule count. The
    // stance and the strategic numbers follow the reset so that it cannot undo them.
    brain->program = AI::Script::Compile("main", SeatSteps::IdleFiles());
    AI::Reset(brain->mind, brain->program.rules.size(), &setup);
    // Entry 2 is the player who owns the buildings placed below.
    brain->mind.stances[2] = 2;
    AI::SetStrategic(brain->mind, SeatSteps::kGroupFormDistance, 10, &setup);
    AI::SetStrategic(brain->mind, SeatSteps::kSpecialAttackType1, special, &setup);

    ECS::Simulation& w = *world;
    if (w.starts.empty()) return "no room for the spearmen";
    const int x = w.starts[0].first, y = w.starts[0].second;
    const int32_t spearman = UnitId(w, "SPRMN");
    int placed = 0;
    // Row i below the start offers every second column from x - i to x + i. The first row, i = 4,
    // has five such tiles, so the sixth spearman comes from a later row at the earliest. Only
    // placements that succeed are counted.
    for (int i = 4; i <= 13 && placed < 6; ++i)
        for (int c = x - i; c <= x + i && placed < 6; c += 2) {
            const int r = y + i;
            if (!w.grid.OnMap(c, r) || !w.grid.GetTile(c, r).landPassable) continue;
            if (ECS::ScenarioWorld::Place(w.registry, w.grid, spearman, 1, {SeatSteps::HalfPast(c), SeatSteps::HalfPast(r)}, Core::Fixed32{},
                                          0) != ECS::kNull)
                ++placed;
        }
    if (placed < 6) return "no room for the spearmen";

    const Core::Fixed32 dx = Core::Fixed32::FromInt(w.grid.width / 2 - x), dy = Core::Fixed32::FromInt(w.grid.height / 2 - y);
    const Core::Fixed32 length = Core::FixedMath::Sqrt(dx * dx + dy * dy);
    // A start on the centre itself gives no direction, and the division by the length below would
    // be by zero.
    if (length.raw <= 0) return "no room for an enemy building";
    ECS::Vision::Map* sight = ECS::Vision::MapOf(w.registry);
    std::vector<ECS::Entity> buildings;
    for (const EnemyPiece& piece : pieces) {
        // The share of the way to the centre. With a start at (30, 20) and a centre at (60, 60),
        // dx is 30, dy is 40 and the length 50, so a distance of 25 gives 0.5 and the tile (45,
        // 40).
        const Core::Fixed32 along = Core::Fixed32::FromInt(piece.distance) / length;
        const int bx = static_cast<int>((Core::Fixed32::FromInt(x) + dx * along).raw >> 32);
        const int by = static_cast<int>((Core::Fixed32::FromInt(y) + dy * along).raw >> 32);
        const int32_t unit = Core::ConfigManager::Get().GetUnitIdByName(piece.name);
        ECS::Entity made = ECS::kNull;
        int c = 0, r = 0;
        // Tries the wanted tile first, then squares growing to 7 tiles each way, and stops at the
        // first place that takes the building. A piece can thus stand up to 7 tiles off on either
        // axis, so distances that lie close together need not keep their order.
        for (int R = 0; R <= 7 && made == ECS::kNull; ++R)
            for (int row = by - R; row <= by + R && made == ECS::kNull; ++row)
                for (int col = bx - R; col <= bx + R && made == ECS::kNull; ++col) {
                    if (!SeatSteps::OpenFive(w.grid, col, row)) continue;
                    made = ECS::ScenarioWorld::Place(w.registry, w.grid, unit, 2, {SeatSteps::HalfPast(col), SeatSteps::HalfPast(row)},
                                                     Core::Fixed32{}, 0);
                    // The loops end as soon as a placement succeeds, so c and r are left holding
                    // the building's own tile.
                    c = col;
                    r = row;
                }
        if (made == ECS::kNull) return "no room for an enemy building";
        if (sight) {
            const size_t tiles = static_cast<size_t>(sight->width) * static_cast<size_t>(sight->height);
            // The map is sized here if it does not yet have one entry per tile, since the writes
            // below index it directly.
            if (sight->explored.size() != tiles) sight->explored.resize(tiles, 0);
            for (int ey = -4; ey <= 4; ++ey)
                for (int ex = -4; ex <= 4; ++ex) {
                    const int tx = c + ex, ty = r + ey;
                    // Keeps a disc of radius 4 and drops tiles off the map: (4, 0) gives 16 and is
                    // in, (3, 3) gives 18 and is out.
                    if (ex * ex + ey * ey > 16 || tx < 0 || ty < 0 || tx >= sight->width || ty >= sight->height) continue;
                    sight->explored[static_cast<size_t>(tx + ty * sight->width)] |= uint16_t{1} << 1;
                }
        }
        // Multiplied before it is divided, as percent / 100 alone would be 0 in whole numbers for
        // anything under 100.
        if (auto* health = w.registry.TryGet<ECS::Components::Health>(made))
            health->hitPoints = health->maximum * piece.percent / 100;
        // Each piece adds one building or ends the function, so an index here is also the index in
        // `pieces`.
        buildings.push_back(made);
    }

    // Looks at the groups after every 62 steps, at most 60 times, and takes the first group that
    // has a target.
    for (int wait = 0; wait < 60; ++wait) {
        Step(w, 62);
        for (const AI::Group& group : brain->groups) {
            if (group.target == ECS::kNull) continue;
            // Stands unless the search below finds the target among the pieces.
            attacked = -2;
            for (size_t i = 0; i < buildings.size(); ++i)
                if (buildings[i] == group.target) attacked = static_cast<int>(i);
            return nullptr;
        }
    }
    return nullptr;
}

bool CheckTargets() {
    struct Case {
        std::vector<EnemyPiece> pieces;
        int special, first;
        const char* message;
    };
    // Shared by two cases that differ only in `special`. With 0 the weakened barracks at 32 must
    // be chosen over the nearer one at full strength, index 1; with 1 the last piece must be,
    // index 3.
    const std::vector<EnemyPiece> barracks = {{"BRKS", 28, 100}, {"BRKS", 32, 10}, {"BRKS", 36, 100}, {"CRCH", 40, 100}};
    const Case cases[] = {
        {{{"HOUS", 28, 100}, {"BRKS", 34, 10}}, 0, 1, "a house was attacked before a barracks"},
        {{{"WALL", 28, 100}, {"HOUS", 34, 100}}, 0, 1, "a wall was attacked before a house"},
        {barracks, 0, 1, "the best scored barracks was not attacked first"},
        {barracks, 1, 3, "the Monastery was not attacked first with sn-special-attack-type1"},
    };
    const char* why = nullptr;
    for (const Case& c : cases) {
        int attacked = -1;
        why = Attack(c.pieces, c.special, attacked);
        // The command queue outlives each staged world, so it is emptied before the next case,
        // whether or not this one succeeded.
        Core::CommandQueue::Get().PopAllCommands();
        // A staging failure is reported first, then a group that never set out. A target outside
        // the pieces, -2, falls through to the case's own message.
        if (!why && attacked == -1) why = "the attack group did not set out";
        else if (!why && attacked != c.first) why = c.message;
        if (why) break;
    }
    std::printf("targets=%s\n", why ? why : "ok");
    return !why;
}

bool StruckInTown(int extra) {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[2].computer = 1;
    if (!StartGame(*world, setup)) return false;
    ECS::Simulation& w = *world;
    Step(w, 62);
    AI::Brains* brains = w.registry.Ctx().Find<AI::Brains>();
    AI::Brain* brain = nullptr;
    // Searched by seat number, as the order of the brains is not relied on.
    if (brains)
        for (AI::Brain& b : brains->brains)
            if (b.seat == 2) brain = &b;
    const int32_t townCentre = UnitId(w, "RTWC");
    ECS::Entity town = ECS::kNull;
    for (ECS::Entity e : w.registry.View<ECS::Components::Identity, ECS::Components::Owner>())
        if (w.registry.Get<ECS::Components::Owner>(e).player == 2 &&
            w.registry.Get<ECS::Components::Identity>(e).unit == townCentre)
            town = e;
    if (!brain || town == ECS::kNull || !w.registry.Has<ECS::Components::Transform>(town)) return false;
    // The town counts as at least 8 tiles, even if the strategic number is lower.
    const int size = std::max(brain->mind.strategic[SeatSteps::kMaximumTownSize], 8);
    const Vector2D at = w.registry.Get<ECS::Components::Transform>(town).position;
    // Steps out towards the middle column, away from the nearer side edge. On a map 120 wide, a
    // town at x = 20 with size 8 and extra 2 puts the blow at x = 30, and a town at x = 100 puts
    // it at x = 90.
    const int direction = (at.x.raw >> 32) < w.grid.width / 2 ? 1 : -1;
    const Vector2D struck{at.x + Core::Fixed32::FromInt((size + extra) * direction), at.y};
    const ECS::Entity villager = ECS::ScenarioWorld::Place(w.registry, w.grid, UnitId(w, "VMBAS"), 2, struck,
                                                           Core::Fixed32{}, 0);
    if (villager == ECS::kNull) return false;
    const ECS::Entity spearman = ECS::ScenarioWorld::Place(w.registry, w.grid, UnitId(w, "SPRMN"), 1,
                                                           {struck.x + Core::Fixed32::FromInt(1), at.y}, Core::Fixed32{}, 0);
    if (spearman == ECS::kNull) return false;
    // Cleared just before the blow, so that a time of 0 or more afterwards was set after this
    // point.
    brain->threatTime = -1;
    ECS::Combat::Hurt(w.registry, w.grid, villager, Core::Fixed32::FromInt(1), spearman, -1);
    Step(w, 186);
    const bool taken = brain->threatTime >= 0;
    Core::CommandQueue::Get().PopAllCommands();
    return taken;
}

// Each stage runs only while `why` is null, so the first failing stage names the fault and the
// queue is still emptied at the end.
bool CheckSeven() {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_tiles = 168;
    setup.difficulty = 2;
    setup.players[1].present = 1;
    setup.players[1].civilisation = 6;
    setup.players[1].computer = 0;
    // Indexed by p - 2: seat 2 takes 11 and seat 8 takes 2.
    constexpr int32_t kCivs[] = {11, 3, 8, 13, 5, 10, 2};
    for (uint8_t p = 2; p <= 8; ++p) {
        setup.players[p].present = 1;
        setup.players[p].computer = 1;
        setup.players[p].civilisation = kCivs[p - 2];
    }
    const char* why = nullptr;
    if (!StartGame(*world, setup)) why = "not every computer seat has a brain";
    AI::Brains* brains = why ? nullptr : world->registry.Ctx().Find<AI::Brains>();
    if (!why && (!brains || brains->brains.size() != 7)) why = "not every computer seat has a brain";
    if (!why)
        for (const AI::Brain& b : brains->brains)
            if (!b.program.errors.empty() || b.program.rules.size() <= 399) {
                std::fprintf(stderr, "[seven] seat %d: %zu rules, %zu errors\n", b.seat, b.program.rules.size(),
                             b.program.errors.size());
                why = "a computer seat's scripts did not load";
            }
    // Nine entries let the seat number be the index. The counts are taken before play, because the
    // last stage asks for more sites than these.
    std::array<size_t, 9> builtAtStart{};
    for (uint8_t p = 2; p <= 8 && world; ++p) builtAtStart[p] = AI::Take(world->registry, p).sites.size();
    AIGame::Progress progress;
    if (!why) {
        // Any value of the variable turns the trace on, even an empty one.
        const bool trace = std::getenv("RSG_AI_TRACE") != nullptr;
        for (int32_t minute = 1; minute <= 3; ++minute) {
            AIGame::Minute(*world, minute, progress);
            if (trace)
                for (uint8_t p = 2; p <= 8; ++p) AIGame::Trace(world->registry, minute, p);
        }
        for (uint8_t p = 2; p <= 8 && !why; ++p) {
            // Needs a peak of six villagers or more, then more sites than at the start. The first
            // seat to fall short ends the loop.
            if (progress.mostVillagers[p] <= 5) why = "a computer player of seven did not train its villagers";
            else if (AI::Take(world->registry, p).sites.size() <= builtAtStart[p]) why = "a computer player of seven built nothing";
            if (why) std::fprintf(stderr, "[seven] seat %d: %d villagers at most\n", p, progress.mostVillagers[p]);
        }
    }
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("seven=%s\n", why ? why : "ok");
    return !why;
}

} // namespace Verify
