// ECS::Score's records and the tallies every stage keeps as things come and go: the value of units and
// buildings made, finished and removed, and whole units added to a statistic slot. The records are
// turned into scores by the match rules (sim/match/Score.h).
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>

namespace ECS::Players { struct Player; }

namespace ECS::Score {

// Resource slots the score writes or reads by itself.
namespace Slots {
inline constexpr int kRelics = 7, kExplored = 22, kCivilians = 37, kSoldiers = 40, kSurvived = 45;
inline constexpr int kValueOwned = 98, kUnitsValue = 164, kBuildingsValue = 165;
inline constexpr int kCastles = 173, kWonders = 174, kLandmarksValue = 184;
inline constexpr int kDestroyedValue = 170, kResearchSpending = 99;
inline constexpr int kTributeReceived = 171, kTributeSent = 175;
} // namespace Slots

// Unit ids with a score of their own: society counts their value, slots 173 and 174 their number.
inline constexpr int32_t kCastleUnit = 82;
inline constexpr int32_t kWonderUnit = 276;

// One player's score; every field a signed 32-bit number.
struct Record {
    int32_t military = 0;          // fifth of slot 170
    int32_t economy = 0;           // tenths of the stock, fifth of slot 98, tribute sent beyond received
    int32_t technology = 0;        // fifth of slot 99 plus 10 x the explored percentage
    int32_t society = 0;           // fifth of slot 184
    int32_t total = 0;
    int32_t unitsKilled = 0;       // slot 20
    int32_t unitsLost = 0;         // slot 154
    int32_t buildingsRazed = 0;    // slot 43
    int32_t buildingsLost = 0;     // slot 155
    int32_t conversions = 0;       // slot 41
    int32_t largestArmy = 0;       // highest slot 40 so far
    std::array<int32_t, 4> gathered{};  // slots 166 to 169: food, wood, stone, gold
    int32_t tradeIncome = 0;       // slot 101
    int32_t tributeTally = 0;      // slot 53
    int32_t tributeReceived = 0;   // slot 171
    std::array<int32_t, 3> ageTimes{-1, -1, -1};  // game ms of the second, third, fourth age; -1 not yet
    int32_t explored = 0;          // slot 22, percent
    int32_t technologies = 0;      // slot 21
    int32_t wonders = 0;           // slot 174
    int32_t castles = 0;           // slot 173
    int32_t relics = 0;            // slot 7
    int32_t relicGold = 0;         // slot 100
    int32_t largestCivilians = 0;  // highest slot 37 so far
    int32_t survived = 1;          // 1 while slot 45 is not 0
};

struct Table {
    std::array<Record, 9> records{};  // by player; 0 never filled
    int32_t gameMs = 0;               // since the start
    int32_t secondMs = 0;             // towards the next once-a-second pass
};

// Sum of the amounts of the player's own unit rules' paid cost entries with a resource 0 or more;
// 0 without rules.
int32_t Value(const Registry& registry, uint8_t player, int32_t unit);
// A unit came into being: its value to slots 98 and 164, unless the player is missing, the unit has
// no rules or is of type 80.
void UnitCreated(Registry& registry, uint8_t player, int32_t unit);
// A building was finished: a castle or wonder counts in 173 or 174 and 184 (with its timeline note);
// any other building with no stack unit adds its value to 98 and 165.
void BuildingFinished(Registry& registry, uint8_t player, int32_t unit);
// An entity is about to leave: its value off 98 and 164 (a unit) or 98 and 165 (a finished building;
// 98 only for a castle or wonder), each slot stopping at 0. Nothing for pieces, entities without
// Identity, missing owners or unfinished buildings.
void Removed(Registry& registry, Entity entity);
// Whole units added to the slot; nothing for a slot the player lacks.
void Add(Players::Player& player, int slot, int32_t amount);

} // namespace ECS::Score
