// ECS::Victory — who has lost, who has won, and when the game is over. One registry-context object,
// State, made when a game starts and judged once per step in the victory stage: the five victory kinds
// of Core::VictoryKind, regicide, the Wonder and relic countdowns of the standard game, the conquest
// check that runs under every kind, resignation and victory declared by triggers. It marks players out
// or winning, eliminates a resigning or king-less player's possessions and posts notices 7 (out) and 8
// (won); everyone else learns the outcome through Read.
//
//   Goal, State       the goals of the score, time-limit and custom kinds; the whole judged state
//   Setup, SetGoal    make the state from a setup; replace its goal (scenario starts)
//   Read              the state, read only: game over, defeated and winners masks
//   Update            stage 26: one step of judging
//   Resign, Declare   a player gives up; triggers end the game for a mask of players
//   Win               a player wins with everyone sharing victory with it (cheats)
//   Begun             a Wonder's construction began: its footprint explored for everyone
//
// Players win together when ECS::Diplomacy::SharesVictory holds. A player takes part while its setup
// slot 1 to 8 is present and it is not defeated. Times are game ms, 16 a step; a game year is 5000 ms.
#pragma once

#include "core/GameSetup.h"
#include "core/Padding.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace Physics { struct Grid; }
namespace ECS { struct Data; }

namespace ECS::Victory {

// Game ms of one game year.
inline constexpr int64_t kYearMs = 5000;
// Game ms between conquest checks.
inline constexpr int32_t kCheckMs = 1000;

struct Goal {
    int32_t scoreGoal = 0;        // score kind: the total that wins
    int32_t timeLimit = 0;        // time-limit kind: ends after timeLimit x 500 ms
    uint8_t conquest = 1;         // custom kind: conquest is a condition
    Core::Pad<3> pad0 = {};
    int32_t relicsNeeded = 0;     // custom kind: relics to hold; 0 not a condition
    int32_t exploredNeeded = 0;   // custom kind: explored percentage; 0 not a condition
    uint8_t allConditions = 0;    // custom kind: 1 every set condition, 0 any one
    Core::Pad<3> pad1 = {};
};

struct State {
    uint8_t gameOver = 0;
    uint16_t defeated = 0;                 // bit p: player p is out
    uint16_t winners = 0;                  // bit p: player p has won
    uint16_t wonderRunning = 0;            // bit p: player p's Wonder countdown runs
    std::array<int32_t, 9> wonderMs{};     // remaining ms of each player's Wonder countdown
    uint8_t relicHolder = 0;               // whose relic countdown runs; 0 none
    int32_t relicMs = 0;                   // remaining ms of the relic countdown
    Core::GameSetup setup;                 // kind, map size, Wonder and relic years, regicide, slots
    Goal goal;
    int32_t checkMs = kCheckMs;            // to the next conquest check
    int32_t wonderUnit = -1;               // unit "WNDR"; -1 none
    int32_t relicUnit = -1;                // unit "RELIC"; -1 none
    int32_t kingUnit = -1;                 // unit "KINGX"; -1 none
};

// A fresh state in the context, replacing any: a copy of the setup, its score and time limit as the
// goal (conquest 1, the rest 0), and the three unit ids looked up by name.
void Setup(Registry& registry, const Core::GameSetup& setup);
// Replaces the whole goal; nothing without a state.
void SetGoal(Registry& registry, const Goal& goal);
// The state, or null.
const State* Read(const Registry& registry);

// One step of ms game milliseconds (the step passes 16); nothing without a state or once game over.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// What the conquest rule counts: a unit of the id keeps its owner in the game (walls, gates, fields and
// civilian boats do not), and a planned site no builder has begun (it never does).
bool Counted(const ECS::Data& data, int32_t unit);
bool Planned(const Registry& registry, Entity e);
// The player is out (notice 7) and its possessions are destroyed, even after game over; nothing
// without a state, for a player outside 1 to 8 or one already defeated.
void Resign(Registry& registry, Physics::Grid& grid, uint8_t player);
// Game over; every player taking part who shares victory with a player of the mask (bits 1 to 8) wins,
// the others are out. Nothing without a state or after game over.
void Declare(Registry& registry, uint16_t mask);
// Game over; every present player 1 to 8 not yet defeated wins when it shares victory with the player
// and is put out otherwise. Nothing without a state.
void Win(Registry& registry, uint8_t player);
// A building whose construction began: when it is a Wonder (with Identity and Transform) its footprint
// tiles on the map are marked explored for players 1 to 8 in the vision map. Nothing without a state or
// a vision map.
void Begun(Registry& registry, Entity building);

} // namespace ECS::Victory
