// The sample script map as the play tests start it: seat 1 a computer on the standard scripts, seat 2 a
// player who never gives a command, both of civilisation 1, on 120 tiles.
#pragma once

#include "ai/brain/Census.h"
#include "sim/match/Cheats.h"
#include "sim/match/Execute.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/CommandScript.h"

#include <memory>
#include <string>

namespace AIPlay {

inline const std::string kData = std::string(FM_SOURCE_DIR) + "/assets/extracted_data";

inline Core::GameSetup AgainstIdle(uint32_t seed) {
    Core::GameSetup setup;
    setup.seed = seed;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    for (size_t p = 1; p <= 2; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    setup.players[1].computer = 1;
    return setup;
}

// The world started on the sample tables, the map scripts and the standard scripts; null when the
// tables do not load or the world does not start.
inline std::unique_ptr<ECS::Simulation> Start(const Core::GameSetup& setup) {
    if (!CommandScript::LoadTables(kData)) return nullptr;
    auto world = std::make_unique<ECS::Simulation>();
    world->mapTexts = CommandScript::WithStandardScripts(CommandScript::MapTexts(kData + "/../map_scripts"),
                                                         kData + "/../ai_scripts");
    if (!world->Init(setup)) return nullptr;
    return world;
}

// The seat's scout deleted, as if lost at the start: what the seat then knows of the map is its
// villagers' own finding. False when the seat had no scout.
inline bool LoseScout(ECS::Simulation& world, uint8_t seat) {
    const AI::Census start = AI::Take(world.registry, seat);
    if (start.scout == ECS::kNull) return false;
    ECS::Orders::Execute(world.registry, world.grid, Core::DeleteCommand{ECS::RawOf(start.scout), seat});
    return true;
}

inline void PlayMinute(ECS::Simulation& world) {
    for (int i = 0; i < 60000 / ECS::kStepMs; ++i) world.Update(ECS::kStepMs);
}

// Villagers given to the seat at its town centre until it has `total`; false when they cannot all be
// placed. The door holds a few at a time: the town sends those given to work before the next come.
inline bool GiveVillagers(ECS::Simulation& world, uint8_t seat, int total) {
    int more = total - static_cast<int>(AI::Take(world.registry, seat).villagers.size());
    for (int tries = 0; more > 0 && tries < 400; ++tries) {
        if (ECS::Cheats::Gift(world.registry, world.grid, seat, "VMBAS") != ECS::kNull) {
            --more;
            continue;
        }
        for (int i = 0; i < 1000 / ECS::kStepMs; ++i) world.Update(ECS::kStepMs);
    }
    return more == 0;
}

// Minutes played until the seat is past `age` or `minutes` are gone; the seat's age then.
inline int32_t PlayPastAge(ECS::Simulation& world, uint8_t seat, int32_t age, int minutes) {
    int32_t now = age;
    for (int m = 0; m < minutes && now <= age; ++m) {
        PlayMinute(world);
        now = AI::Take(world.registry, seat).age;
    }
    return now;
}

} // namespace AIPlay
