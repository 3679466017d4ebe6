// The computer-player fixtures and the script bench. A fixture's world starts as any game does; only
// then are the computer seats' programs replaced by the fixture's text and their minds reset.
#include "verify/ComputerFixtures.h"
#include "verify/Shared.h"

#include "ai/plan/Planners.h"
#include "ai/script/Compile.h"
#include "ai/script/Standard.h"
#include "core/Commands.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/buildings/Placement.h"
#include "sim/sight/Vision.h"

#include <string>
#include <utility>

namespace Verify {

namespace {

constexpr int kGroupFormDistance = 121, kCoopShareInformation = 103;

// "main" (or any name) reads as `text`; rolls are 0.
AI::Script::Environment TextOnly(const std::string& text) {
    AI::Script::Environment env;
    // The text is captured by copy, so the environment stays usable after the caller's string is
    // gone.
    env.read = [text](const std::string&, std::string& out) {
        out = text;
        return true;
    };
    env.random = [] { return 0; };
    return env;
}

AI::Brains* BrainsOf(ECS::Simulation& world) { return world.registry.Ctx().Find<AI::Brains>(); }

// The brain's program becomes the text's compile and its mind starts afresh; false when the text left
// an error (a fixture's own text that does not compile would judge the wrong rules).
bool Rewire(AI::Brain& brain, const std::string& text, const Core::GameSetup& setup) {
    brain.program = CompileText(text);
    // Must follow the compile, because the reset takes the rule count of the new program. It runs
    // even when the compile left errors; the callers then give up on the false result.
    AI::Reset(brain.mind, brain.program.rules.size(), &setup);
    return brain.program.errors.empty();
}

// Fixed32 keeps 32 fraction bits, so 1 << 31 is one half: tile 5 becomes 5.5.
Core::Fixed32 HalfPast(int tile) { return Core::Fixed32{Core::Fixed32::FromInt(tile).raw + (int64_t{1} << 31)}; }

// Spearmen of the player on half tiles in the rows 4 to 13 below the start, every second column, until
// `want` stand; appended to `out` when given. The number placed.
int PlaceSpearmen(ECS::Simulation& world, uint8_t player, std::pair<int, int> start, int want,
                  std::vector<ECS::Entity>* out) {
    const int32_t spearman = UnitId(world, "SPRMN");
    int placed = 0;
    // Row k offers k + 1 places, from -k to k in steps of two. If every place is free, six
    // spearmen fill the five of row 4 (-4, -2, 0, 2, 4) and take the first of row 5 (-5).
    for (int k = 4; k <= 13 && placed < want; ++k)
        for (int l = -k; l <= k && placed < want; l += 2) {
            const int tx = start.first + l, ty = start.second + k;
            // OnMap is tested first, so GetTile is not asked for a tile outside the map.
            if (!world.grid.OnMap(tx, ty) || !world.grid.GetTile(tx, ty).landPassable) continue;
            const ECS::Entity e = ECS::ScenarioWorld::Place(world.registry, world.grid, spearman, player,
                                                            {HalfPast(tx), HalfPast(ty)}, Core::Fixed32{}, 0);
            if (e == ECS::kNull) continue;
            ++placed;
            if (out) out->push_back(e);
        }
    return placed;
}

// The world started from the fixture's setup exactly as a game starts; false when the start failed.
bool Start(std::unique_ptr<ECS::Simulation>& world, const Core::GameSetup& setup) {
    return StartGame(*world, setup);
}

} // namespace

AI::Script::Program CompileText(const std::string& text) { return AI::Script::Compile("main", TextOnly(text)); }

// ---- Town ---------------------------------------------------------------------------------------

const char* Town::Open(bool explore, const char* script) {
    setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    setup.difficulty = 0;
    // A step that fails returns its message at once and null means success, so the clean-up after
    // the lambda serves every failure.
    const char* why = [&]() -> const char* {
        if (!Start(world, setup)) return "no brain for the computer seat";
        AI::Brains* brains = BrainsOf(*world);
        if (!brains || brains->brains.empty()) return "no brain for the computer seat";
        // Points into the brain list held by this world's registry, so it is good only while the
        // world lives; the failure path clears it as it replaces the world.
        brain = &brains->brains.front();
        if (!Rewire(*brain, script ? script : "", setup)) return "the fixture's script did not compile";
        // Set after Rewire, because its reset starts the mind afresh.
        brain->mind.stances[2] = 2;
        AI::SetStrategic(brain->mind, kGroupFormDistance, 10, &setup);
        if (world->starts.empty() || PlaceSpearmen(*world, 1, world->starts[0], 6, &spearmen) < 6)
            return "no room for the spearmen";
        if (explore && world->starts.size() > 1)
            ECS::Vision::Explore(world->registry, 1, world->starts[1].first, world->starts[1].second, 10);
        return nullptr;
    }();
    // The new empty world keeps the pointer non-null and holds nothing of the failed start, so
    // Attacking can still be called and gives 0.
    if (why) {
        spearmen.clear();
        brain = nullptr;
        world = std::make_unique<ECS::Simulation>();
    }
    return why;
}

// Counts spearmen, not targets: two that attack the same enemy count as 2. A spearman that is
// gone, or whose target is gone or belongs to anyone but player 2, is not counted.
int Town::Attacking() const {
    const ECS::Registry& r = world->registry;
    int n = 0;
    for (ECS::Entity e : spearmen) {
        if (!r.Valid(e)) continue;
        const ECS::Components::Combat* c = r.TryGet<ECS::Components::Combat>(e);
        if (!c || c->target == ECS::kNull || !r.Valid(c->target)) continue;
        const ECS::Components::Owner* o = r.TryGet<ECS::Components::Owner>(c->target);
        if (o && o->player == 2) ++n;
    }
    return n;
}

// ---- Allies -------------------------------------------------------------------------------------

const char* Allies::Open() {
    // Players 1 and 3 become computers on team 1, against player 2 on team 2; player 3 is also
    // marked present here.
    setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    setup.players[1].team = 1;
    setup.players[2].team = 2;
    setup.players[3].present = 1;
    setup.players[3].computer = 1;
    setup.players[3].team = 1;
    setup.difficulty = 0;
    const char* why = [&]() -> const char* {
        if (!Start(world, setup)) return "no brains for the two computers";
        AI::Brains* brains = BrainsOf(*world);
        if (!brains || brains->brains.size() != 2) return "no brains for the two computers";
        for (AI::Brain& b : brains->brains) {
            if (!Rewire(b, kIdleScript, setup)) return "the fixture's script did not compile";
            AI::SetStrategic(b.mind, kGroupFormDistance, 10, &setup);
            b.mind.strategic[kCoopShareInformation] = 0;
            (b.seat == 1 ? first : second) = &b;
        }
        // Seat 1 goes to first and any other seat to second, so both must have been filled. More
        // than two starts are needed because player 3's spearmen are placed from starts[2].
        if (!first || !second || world->starts.size() <= 2) return "no third seat";
        if (PlaceSpearmen(*world, 1, world->starts[0], 6, &spearmen) < 6) return "no room for the spearmen";
        if (PlaceSpearmen(*world, 3, world->starts[2], 2, nullptr) < 2) return "no room for the spearmen";
        return nullptr;
    }();
    if (why) {
        spearmen.clear();
        first = second = nullptr;
        world = std::make_unique<ECS::Simulation>();
    }
    return why;
}

// ---- Harbour ------------------------------------------------------------------------------------

const char* Harbour::Open(int32_t unit, int count) {
    setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    setup.players[1].computer = 1;
    setup.difficulty = 0;
    const char* why = [&]() -> const char* {
        if (!Start(world, setup)) return "no brain for the computer seat";
        AI::Brains* brains = BrainsOf(*world);
        if (!brains || brains->brains.empty()) return "no brain for the computer seat";
        brain = &brains->brains.front();
        if (!Rewire(*brain, kIdleScript, setup)) return "the fixture's script did not compile";
        ECS::Simulation& w = *world;
        const int32_t dockUnit = UnitId(w, "DOCK");
        int x = 0, y = 0;
        if (w.starts.empty() || dockUnit < 0 ||
            !Shore::NearestSpot(w.grid, dockUnit, w.starts[0].first, w.starts[0].second, 40, x, y))
            return "no room for a Dock";
        dock = ECS::Buildings::Place(w.registry, w.grid, dockUnit, 1, x, y, true);
        if (dock == ECS::kNull) return "no room for a Dock";
        const int sea = Shore::Sea(w);
        const Vector2D at = w.registry.Get<ECS::Components::Transform>(dock).position;
        // Adding one half before the shift rounds to the nearest whole tile instead of down: 10.75
        // becomes 11 and 10.25 becomes 10.
        const int dx = static_cast<int>((at.x.raw + (int64_t{1} << 31)) >> 32);
        const int dy = static_cast<int>((at.y.raw + (int64_t{1} << 31)) >> 32);
        // The square around the Dock grows from 2 to 11 tiles each way, so nearer water is tried
        // first. Columns go in steps of two from dx - h, so an odd h tries the columns an even h
        // passes over.
        for (int h = 2; h <= 11 && static_cast<int>(ships.size()) < count; ++h)
            for (int ty = dy - h; ty <= dy + h && static_cast<int>(ships.size()) < count; ++ty)
                for (int tx = dx - h; tx <= dx + h && static_cast<int>(ships.size()) < count; tx += 2) {
                    if (!w.grid.OnMap(tx, ty)) continue;
                    const Physics::Tile& t = w.grid.GetTile(tx, ty);
                    // sea is used as a bit number: with 3, the tile's layers must hold the bit of
                    // value 8. It is tested first, which keeps a negative number out of the shift;
                    // at zero or below no tile passes. Tiles that land units can cross are refused
                    // as well.
                    if (sea <= 0 || !((t.layers >> sea) & 1u) || t.landPassable) continue;
                    const ECS::Entity e = ECS::ScenarioWorld::Place(w.registry, w.grid, unit, 1, Centre(tx, ty),
                                                                    Core::Fixed32{}, 0);
                    if (e != ECS::kNull) ships.push_back(e);
                }
        // A count of 0 skips the search above and succeeds with the Dock alone.
        if (static_cast<int>(ships.size()) < count) return "no water beside the Dock for the ships";
        return nullptr;
    }();
    // The ship and Dock ids belong to the world that is replaced here, so they are dropped with
    // it.
    if (why) {
        ships.clear();
        dock = ECS::kNull;
        brain = nullptr;
        world = std::make_unique<ECS::Simulation>();
    }
    return why;
}

} // namespace Verify
