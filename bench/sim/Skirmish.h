// The benchmark game's players: a small fixed policy that plays every seat of the eight through the
// world's inbox, as a player at the screen would. Every few steps each seat looks at the world and puts
// its idle villagers to gathering (food, wood, gold, stone, the nearest of the kind), lays out houses
// and barracks round its town centre, trains villagers and spearmen up to the population limit, and
// sends its idle spearmen against the nearest units of the seat whose town centre is nearest.
//
// 10 000 steps are 160 s of game time, shorter than seven villagers' training at one town centre, so the
// setup (Setup) starts the seats with the large stockpiles, a limit of 200, and cheats allowed; each seat
// turns instant building on at its first look and off once it has stood at 200, so the fighting and all
// later work run under the plain rules.
//
// The policy reads the world between steps only, in identifier order, and draws no random numbers: the
// same game every run. Each command is checked after the step that applied it (Check): one the world did
// not carry out counts as skipped.
#pragma once

#include "core/GameSetup.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace ECS { struct Simulation; }

namespace Bench::Skirmish {

inline constexpr int kSeats = 8;
inline constexpr int kGoal = 200;   // population each seat plays up to
inline constexpr int kLook = 16;    // steps between two looks of one seat; the seats take turns

// A command given in the last look and what the world must show for it after the next step.
struct Expect {
    enum Kind : uint8_t { Gather, Build, Train, Attack, Cheat } kind = Gather;
    uint8_t player = 0;
    ECS::Entity unit = ECS::kNull;    // the commanded unit or building
    ECS::Entity target = ECS::kNull;  // gathered or attacked entity
    int32_t count = 0;                // Train: the queue's length before; Cheat: the wanted switch (0 or 1)
    int32_t added = 0;                // Train: units queued
};

struct Seat {
    uint8_t player = 0;
    uint8_t enemy = 0;                       // the seat whose town centre is nearest
    std::vector<std::pair<int, int>> spots;  // building places round the town centre, nearest first
    uint8_t instant = 0;                     // instant building is on (as last ordered)
    uint8_t fighting = 0;                    // the spearmen have been sent
    uint64_t reached = 0;                    // first tick at the goal; 0 not yet
};

struct Tally {
    uint64_t commands = 0, skipped = 0;
    uint64_t unitKills = 0, buildingKills = 0;  // seat-owned units and buildings that died
    uint64_t trained = 0;                       // units that came out of the seats' buildings
    uint64_t builtBuildings = 0;                // buildings the seats finished
    std::array<uint64_t, 5> skippedByKind{};    // by Expect::Kind
};

struct Game {
    std::vector<Seat> seats;
    std::vector<Expect> pending;  // given before the coming step
    Tally tally;
    uint64_t logRead = 0;         // the last event-log tick whose notices were counted
};

// The eight-seat benchmark game's setup with what the policy needs (see above).
Core::GameSetup Setup();
// The seats of a started world: enemies and building places. False when a seat has no town centre.
bool Start(ECS::Simulation& world, Game& game);
// Before a step: the seats whose turn it is look and give their commands.
void Look(ECS::Simulation& world, Game& game);
// After a step: the commands of the last look checked, the step's deaths and arrivals counted, each
// seat's population noted.
void Check(ECS::Simulation& world, Game& game);
// A seat's population: units alive (the population slot in use).
int32_t Population(const ECS::Simulation& world, uint8_t player);

} // namespace Bench::Skirmish
