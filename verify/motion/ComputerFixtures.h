// The computer-player fixtures and the script bench: small fixed worlds in which computer seats play a
// short rule script given as text, and a bench that runs a compiled program's rules without a world.
// Only the suite's own files include it.
//
//   Town, Allies, Harbour   one or two computer seats on a started world, their programs replaced
//   Bench                   a program, a mind, a world view, a brain, a setup and the turn over them
//   CompileFiles            a compile of "main" out of an in-memory map of file texts
//   ConstantOf, RulesFor    a named constant of a program; the standard script's rule count
//   RaiseNearTown           a finished building put up near a player's town
//   Check...                the script sub-checks: null when passed, else the first failure message
#pragma once

#include "ai/brain/Brain.h"
#include "ai/brain/Census.h"
#include "ai/brain/Think.h"
#include "ai/script/Program.h"
#include "core/GameSetup.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"
#include "sim/world/Simulation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Verify {

// The script every fixture seat but the town's plays: it does nothing.
inline constexpr const char* kIdleScript = "(defrule (true) => (do-nothing))\n";

// One computer seat (player 1) against player 2 on "Arabia", with six spearmen of the computer. The
// world is owned; a failed Open leaves a fresh empty world, no brain and no spearmen behind.
struct Town {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup;
    AI::Brain* brain = nullptr;  // seat 1's, inside the world's brains
    std::vector<ECS::Entity> spearmen;

    // Null when the world stands, else "no brain for the computer seat", "the fixture's script did not
    // compile" or "no room for the spearmen". With explore, player 1 knows player 2's home ground.
    const char* Open(bool explore, const char* script);
    // The fixture's spearmen alive and fighting an entity of player 2.
    int Attacking() const;
};

// Two allied computer seats (1 and 3) against player 2, with six spearmen of player 1.
struct Allies {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup;
    AI::Brain* first = nullptr;   // seat 1's
    AI::Brain* second = nullptr;  // seat 3's
    std::vector<ECS::Entity> spearmen;

    // Null, or "no brains for the two computers", "the fixture's script did not compile", "no third
    // seat", "no room for the spearmen".
    const char* Open();
    // The placed list first, then the setup, then the world the brains live in.
    ~Allies();
};

// One computer seat on "Islands" with a finished Dock and `count` units of `unit` on the water beside it.
struct Harbour {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup;
    AI::Brain* brain = nullptr;
    ECS::Entity dock = ECS::kNull;
    std::vector<ECS::Entity> ships;

    // Null, or "no brain for the computer seat", "the fixture's script did not compile", "no room for a
    // Dock", "no water beside the Dock for the ships".
    const char* Open(int32_t unit, int count);
    // As Allies: the ships, then the setup, then the world.
    ~Harbour();
};

// A program compiled from `text`, which every file name reads as; rolls are 0.
AI::Script::Program CompileText(const std::string& text);

// A program's rules run without a world: seat 1 with seat 2 an enemy human and seat 3 an allied
// computer, difficulty 1, clock 0. The registry, grid and census are empty ones of the bench's own.
struct Bench {
    AI::Script::Program program;
    AI::Mind mind;
    AI::World view;
    AI::Brains brains;
    AI::Brain brain;
    Core::GameSetup setup;
    ECS::Registry registry;
    Physics::Grid grid;
    AI::Census census;
    AI::Turn turn;

    explicit Bench(AI::Script::Program compiled);
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
};

// "main" compiled through a reader over `files` (false for a name not in it), the given symbols, no
// constants and every roll `roll`.
AI::Script::Program CompileFiles(const std::map<std::string, std::string>& files,
                                 const std::vector<std::string>& symbols, int roll);
// The value of the program's first constant of that name; -999 when it defined none.
int ConstantOf(const AI::Script::Program& program, const std::string& name);
// The number of rules the standard script read from the game-data archive yields for the symbols.
int RulesFor(const std::vector<std::string>& symbols);
// A finished building of the unit for the player on the first tile that fits in the rows north of its
// first building; the null entity when it has none or nothing fits.
ECS::Entity RaiseNearTown(ECS::Simulation& world, int32_t unit, uint8_t player);

const char* CheckReader();
const char* CheckPasses();
const char* CheckStrategicNumbers();
const char* CheckWorld();
const char* CheckTrading();
const char* CheckExploring();

} // namespace Verify
