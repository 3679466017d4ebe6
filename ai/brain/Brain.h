// AI — the state of the computer players: one Brain per computer seat, all of them in one Brains
// object of the world's context. Plain values throughout: a copy of Brains carries every list and
// program and thinks on exactly as its source would (saved games copy it whole).
//
//   1. Bits, Group, ChatLine     a 256-bit set; a military group; a chat line a computer sent
//   2. Counts, World             per-unit-id tallies; what one seat knows of players 0 to 8
//   3. Mind                      what the script's facts and actions read and set
//   4. Brain, Brains             one computer player; all of them, with the shared clock and goals
//
// Members keep the order in which saved games store them; entities are raw registry handles and
// positions 32.32 fixed point.
#pragma once

#include "ai/script/Program.h"
#include "ai/script/Strategic.h"
#include "core/Fixed32.h"
#include "core/Padding.h"
#include "core/Random.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace AI {

// ---- 1. Small records -----------------------------------------------------------------------------

struct Bits {
  std::array<std::uint64_t, 4> words{};
  bool Test(int i) const { return i >= 0 && i < 256 && ((words[static_cast<unsigned>(i) >> 6] >> (i & 63)) & 1u) != 0; }
  void Set(int i) { if (i >= 0 && i < 256) words[static_cast<unsigned>(i) >> 6] |= std::uint64_t{1} << (i & 63); }
  void Clear(int i) { if (i >= 0 && i < 256) words[static_cast<unsigned>(i) >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
  friend bool operator==(const Bits&, const Bits&) = default;
};

// One military group (the military planner fills and runs them).
struct Group {
  std::vector<ECS::Entity> members;
  ECS::Entity target = ECS::kNull;
  std::int32_t spare = 0;
  std::vector<ECS::Entity> transports;
  std::int32_t ferry = 0;        // 0 not ferrying, 1 boarding, 2 carried and landed
  std::int32_t ferryRounds = 0;
  std::int32_t size = 0;         // members waited for before setting out
  std::int32_t state = 0;        // 0 forming, 1 attacking, 2 exploring land, 3 exploring water
  std::uint8_t urgent = 0;
  std::int32_t gatherTries = 0;
  std::uint8_t charging = 0;
  std::int64_t since = 0;
  std::int32_t spotX = -1, spotY = -1;
  friend bool operator==(const Group&, const Group&) = default;
};

struct ChatLine {
  std::int64_t time = 0;         // AI clock when sent
  std::uint8_t sender = 0;
  std::uint16_t audience = 0;    // bit p for player p
  std::int32_t stringId = -1;    // -1: the text is literal
  std::string text;
  friend bool operator==(const ChatLine&, const ChatLine&) = default;
};

// ---- 2. Counts and the world view -----------------------------------------------------------------

// One entry per unit id of the rules; every villager counts at kVillagerSlot, an upgraded unit at the
// id it shows as.
struct Counts {
  std::vector<std::int16_t> units;
  std::vector<std::int16_t> unitsQueued;
  std::vector<std::int16_t> completeBuildings;
  std::vector<std::int16_t> buildings;
  friend bool operator==(const Counts&, const Counts&) = default;
};

inline constexpr std::int32_t kVillagerSlot = 83;

struct Tally {
  Counts counts;
  std::array<std::int32_t, 4> totals{};  // units, units and queued, complete buildings, buildings
  friend bool operator==(const Tally&, const Tally&) = default;
};

struct PlayerView {
  std::uint8_t present = 0;
  std::uint8_t inPlay = 0;
  std::uint8_t resigned = 0;
  std::uint8_t computer = 0;
  std::int32_t civ = 0;
  std::uint8_t team = 0;
  std::int32_t age = 0;
  std::int64_t ageTime = 0;
  std::int32_t populationUsed = 0;
  std::int32_t civilians = 0;
  std::int32_t military = 0;
  friend bool operator==(const PlayerView&, const PlayerView&) = default;
};

struct World {
  std::array<PlayerView, 9> players{};
  std::array<Tally, 9> all{};
  std::array<Tally, 9> known{};
  std::uint8_t seat = 0;
  std::array<std::vector<std::int16_t>, 9> shown{};
  friend bool operator==(const World&, const World&) = default;
};

// ---- 3. The mind ----------------------------------------------------------------------------------

struct Timer {
  std::uint8_t running = 0;
  Core::Pad<7> pad0 = {};
  std::int64_t due = 0;
  friend bool operator==(const Timer&, const Timer&) = default;
};

struct Mind {
  std::vector<std::uint8_t> enabled;          // one per rule
  std::array<std::int32_t, 41> goals{};       // 1 to 40
  std::array<std::int32_t, Lang::kStrategicCount> strategic{};
  std::array<Timer, 11> timers{};             // 1 to 10
  std::int32_t randomNumber = 0;
  std::array<std::int32_t, 4> escrowPercent{};  // by Core::ResourceType
  std::array<std::int32_t, 4> escrow{};
  std::array<std::int32_t, 4> stockBaseline{};
  std::uint8_t baselineTaken = 0;
  std::array<Bits, 9> taunts{};               // by sender
  Bits events;
  Bits signals;
  std::array<std::uint8_t, 9> stances{};      // 0 ally, 1 neutral, 2 enemy
  std::array<std::int32_t, 2> difficultyParameters{100, 100};
  std::int32_t doctrine = 0;
  std::int32_t age = 0;
  std::int64_t ageTime = 0;
  std::array<std::uint8_t, 4> resourceFound{};
  std::array<std::array<std::int32_t, 4>, 9> tributeTotals{};
  std::array<std::array<std::int32_t, 4>, 9> tributeMemory{};
  friend bool operator==(const Mind&, const Mind&) = default;
};

// ---- 4. Brains ------------------------------------------------------------------------------------

inline constexpr std::int64_t kNever = -2;

struct Brain {
  struct Gathering {
    ECS::Entity worker = ECS::kNull;
    std::int32_t toDeliver = 0;
    std::int32_t deliveredAtSend = 0;
    friend bool operator==(const Gathering&, const Gathering&) = default;
  };

  std::uint8_t seat = 0;
  Core::Random random;
  std::int32_t countdown = 0;
  Script::Program program;
  // The script's constant queue-ahead 1: its buildings take the next order as the last unit comes
  // due (Census::Site::due). Made with the program, so never saved.
  std::uint8_t queuesAhead = 0;
  Mind mind;
  std::vector<Group> groups;
  std::uint8_t attacksAllowed = 0;
  std::uint8_t attacked = 0;
  std::int64_t lastShareTime = -1;
  std::uint8_t targetPlayer = 0;
  std::int64_t lastGatherTime = -1;
  std::vector<Group> boatGroups;
  std::vector<ECS::Entity> explorers;
  std::array<std::int32_t, 9> allyHits{};
  std::vector<ECS::Entity> forwardBuilders;
  std::vector<Gathering> gathering;
  std::vector<std::vector<ECS::Entity>> exploreGroups;
  std::vector<std::vector<ECS::Entity>> boatExploreGroups;
  std::int64_t scoutSentTime = kNever;
  std::vector<std::int64_t> exploreTimes;
  std::vector<std::int64_t> boatExploreTimes;
  ECS::Entity huntTarget = ECS::kNull;
  std::vector<ECS::Entity> huntGroup;
  std::int32_t scoutRadius = 12;
  std::int32_t scoutDirection = 0;
  std::int64_t threatTime = -1;
  std::int64_t volleySince = -1, volleyLast = -1;  // the shooters' volley on the town: its start, its last think
  ECS::Entity threat = ECS::kNull;
  std::int64_t newsMark = 0;
  std::int64_t chatMark = 0;
  std::uint8_t resigned = 0;
  std::int32_t wallCentreX = -1, wallCentreY = -1;
  std::int32_t wallPerimeter = 0;
  friend bool operator==(const Brain&, const Brain&) = default;
};

struct Brains {
  std::vector<Brain> brains;                  // ascending seats: the think order
  std::int64_t clock = 0;                     // ms, +16 a step while there is a brain
  std::array<std::int32_t, 256> sharedGoals{};
  std::array<std::int32_t, 9> ages{};
  std::array<std::int64_t, 9> ageTimes{};
  std::int32_t shareLeader = -1;
  std::vector<ChatLine> chat;
  World world;
  friend bool operator==(const Brains&, const Brains&) = default;
};

// A check's record of every command the brains issue, in order; never world state.
struct Tap {
  std::vector<std::uint8_t> seats;
  std::vector<std::string> lines;  // each command described in full (Describe)
};

// A benchmark's hook into each think, never world state: held in the world's context, as the step's
// ECS::StageProbe, and called as each of a think's parts begins (ThinkPart) and once more with End as it
// ends.
enum class ThinkPart : std::uint8_t { Census, WorldView, Rules, News, Economy, Claims, Relics, Military, Navy, Explore, Refresh, End };
inline constexpr int kThinkParts = static_cast<int>(ThinkPart::End);
struct ThinkProbe {
  void (*fn)(std::uint8_t seat, int part, void* context) = nullptr;
  void* context = nullptr;
};

} // namespace AI
