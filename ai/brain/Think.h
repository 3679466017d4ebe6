// AI, the running players: their set-up at a match start, the context of a think and the orders it
// gives, and the one rule by which every strategic number is stored.
//
//   1. SetStrategic, Reset       a number stored with the difficulty scaling and clamps; a fresh mind
//   2. Setup, UseScenario        the brains of a match; the scripts a scenario gives its seats
//   3. Turn                      the context of one think (the think loop, AI::Update, is ai/plan's)
//   4. Issue, Describe           every order a brain gives, through the orders as a player's would be
//   5. Refresh, TauntNumber      the stock and population re-read after a think; a chat line as a taunt
#pragma once

#include "ai/brain/Brain.h"
#include "ai/brain/Census.h"
#include "ai/script/Standard.h"
#include "core/Commands.h"
#include "core/GameSetup.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Physics { struct Grid; }
namespace Scenario { struct File; }

namespace AI {

// ---- 1. Strategic numbers -------------------------------------------------------------------------

// Stores value at id (0 to 129; any other id stores nothing), scaled by the setup's difficulty when a
// setup is given, the value is above 0 and sn-do-not-scale-for-difficulty-level is not 1; then the
// clamps of the id. setup may be null.
void SetStrategic(Mind& mind, Lang::SN id, int value, const Core::GameSetup* setup);
// The start state for a program of ruleCount rules: every rule enabled, every number its default
// through SetStrategic. setup may be null.
void Reset(Mind& mind, std::uint64_t ruleCount, const Core::GameSetup* setup);

// ---- 2. Set-up ------------------------------------------------------------------------------------

// Brain seed: (seed << 8) ^ (161 + seat), 1 for 0.
std::uint64_t SeedOf(std::uint32_t seed, std::uint8_t seat);

// A fresh Brains in the context (replacing any), one brain per present computer seat, each with
// "randomgame" compiled through `ids` and a reset mind. Compile errors are logged, never fatal.
void Setup(ECS::Registry& registry, const Core::GameSetup& setup, const IdReader& ids);
// The seats whose scenario player carries a script of its own compile that one instead (under the
// name "scenario"); nothing without brains.
void UseScenario(ECS::Registry& registry, const Core::GameSetup& setup, const Scenario::File& file,
                 const IdReader& ids);

// ---- 3. A think -----------------------------------------------------------------------------------

namespace Walls { struct Memo; }

struct Turn {
  ECS::Registry& registry;
  Physics::Grid& grid;
  Brains& brains;
  Brain& brain;
  Script::Program& program;
  Mind& mind;
  World& world;
  Census& census;
  const Core::GameSetup* setup = nullptr;
  std::uint8_t seat = 0;
  std::int64_t clock = 0;
  std::array<std::int32_t, 11> thisAny{};
  // The orders the think has issued so far (Issue counts them): what it read of the world before the
  // last one may be stale.
  std::uint64_t issued = 0;
  // The rule pass's record of the seat's wall tiles (ai/plan/Walls.h); null outside the pass.
  Walls::Memo* walls = nullptr;
};

// ---- 4. Orders ------------------------------------------------------------------------------------

// The command through ECS::Orders::Execute, noted in the context's Tap when a check put one there.
void Issue(Turn& turn, const Core::Command& command);
// Every field of a command as text (the tap's record).
std::string Describe(const Core::Command& command);

// ---- 5. Small steps -------------------------------------------------------------------------------

void Refresh(Turn& turn);
// The taunt number of a chat text: a whole decimal number (an optional minus sign, digits, nothing
// else) of 0 to 255; -1 otherwise.
int TauntNumber(std::string_view text);
// The unit id of the script thing "monastery"; -1 when the thing table has none.
std::int32_t MonasteryUnit();

} // namespace AI
