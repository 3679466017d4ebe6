// "stanceside": the side a building's owner is on decides who may mend it and whom the cheat against all
// enemies spares. Player 1 allied with 2 both ways, 3 the enemy of both; half-broken Houses of 2 and 3,
// a villager of player 1's between them.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Cheats.h"
#include "sim/match/Diplomacy.h"
#include "sim/match/Victory.h"
#include "sim/units/Repairs.h"

#include <cstdio>

namespace Verify {

namespace {

namespace C = ECS::Components;

// The first tile of rows 10, 13, ... and columns x0, x0 + 3, ... (10 tiles clear of the far edges) where
// a House fits gets a finished one of the player's, broken to half; the null entity when none fits.
ECS::Entity HalfHouse(ECS::Simulation& world, int32_t house, uint8_t player, int x0) {
    const int W = world.grid.width, H = world.grid.height;
    if (H <= 20) return ECS::kNull;
    for (int y = 10; y < H - 10; y += 3)
        for (int x = x0; x < W - 10; x += 3) {
            if (!ECS::Buildings::CanPlace(world.grid, house, x, y)) continue;
            const ECS::Entity e = ECS::Buildings::Place(world.registry, world.grid, house, player, x, y, true);
            if (e == ECS::kNull) return e;
            if (world.registry.Has<C::Health>(e)) {
                C::Health& h = world.registry.Get<C::Health>(e);
                h.hitPoints = h.maximum / 2;
            }
            return e;
        }
    return ECS::kNull;
}

const char* JudgeStanceSide(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    world.Update(ECS::kStepMs);
    if (!ECS::Diplomacy::SetStance(r, 1, 2, ECS::Diplomacy::Stance::Ally) || !ECS::Diplomacy::SetStance(r, 2, 1, ECS::Diplomacy::Stance::Ally))
        return "players 1 and 2 could not be made allies";
    const int32_t house = UnitId(world, "HOUS");
    const ECS::Entity ally = HalfHouse(world, house, 2, 50);
    if (ally == ECS::kNull) return "no ground for a House";
    const ECS::Entity enemy = HalfHouse(world, house, 3, 70);
    if (enemy == ECS::kNull) return "no ground for a House";
    const ECS::Entity villager =
        ECS::ScenarioWorld::Place(r, world.grid, UnitId(world, "VMBAS"), 1, Centre(world.grid.width / 2, world.grid.height / 2),
                                  Core::Fixed32{}, 0);
    if (villager == ECS::kNull) return "no villager placed";
    if (!ECS::Repairs::CanRepair(r, villager, ally)) return "a villager may not mend an ally's House";
    if (ECS::Repairs::CanRepair(r, villager, enemy)) return "a villager may mend an enemy's House";
    ECS::Cheats::Apply(r, world.grid, 1, 10);
    const ECS::Victory::State* v = ECS::Victory::Read(r);
    if (!v || !(v->defeated >> 3 & 1u)) return "black death spared an enemy";
    if (v->defeated >> 2 & 1u) return "black death put out an ally";
    return nullptr;
}

} // namespace

bool CheckStanceSide() {
    Core::GameSetup setup = Core::DefaultSetup();
    Core::PlayerSetup& third = setup.players[3];
    third = Core::PlayerSetup{};
    third.present = 1;
    third.civilisation = 1;
    setup.lock_teams = 0;
    setup.cheats = 1;
    const char* why = nullptr;
    {
        ECS::Simulation world;
        why = StartGame(world, setup) ? JudgeStanceSide(world) : "the world did not start";
    }
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("stanceside=%s\n", why ? why : "ok");
    return why == nullptr;
}

} // namespace Verify
