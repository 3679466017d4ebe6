// ECS::Timeline — every player's band over the game's length for the statistics screen: its army and
// civilians every 25 seconds, marks for notable moments (ages, castles and wonders finished or
// destroyed, being put out) and for its largest battles. Kept in the world so that it is deterministic
// and saved with the game; made by ECS::Score::Setup, sampled by ECS::Score::Start and by the score's
// once-a-second pass.
//
//   Sample, Kind, Event, Record, Table    the records
//   Note                                  an event for a player (ages, buildings, combat, victory)
//   Read                                  one sample appended from the player's slots
//   OncePerSecond                         the score's once-a-second pass: samples and battles
//
// Slot values are whole parts rounded towards zero; times are game milliseconds (ECS::Score::Table).
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ECS::Players { struct Player; }

namespace ECS::Timeline {

// Soldiers (slot 40) in the high 16 bits, civilians (slot 37) in the low 16; 0 when their sum is negative.
using Sample = uint32_t;

// Seconds between samples.
inline constexpr int kSampleSeconds = 25;
// Battles a record keeps.
inline constexpr int kMaxBattles = 3;

enum class Kind : uint8_t {
    SecondAge = 0,
    ThirdAge = 1,
    FourthAge = 2,
    WonderFinished = 4,     // value: the player
    WonderDestroyed = 5,    // value: the wonder's owner
    CastleFinished = 6,     // value: the player
    CastleDestroyed = 7,    // value: the castle's owner
    Battle = 11,            // value: the main opponent (0 none); amount: the battle weight
    PutOut = 20,            // value: the other player with most of its own units killed by itself; amount: how many
};

struct Event {
    Kind kind = Kind::SecondAge;
    Core::Pad<3> pad0 = {};
    int32_t sample = 0;          // samples taken when it was noted
    int32_t time = 0;            // game ms
    int32_t value = 0;
    Core::Fixed32 amount;
    int32_t mark = 0;            // 1 for battles
    Core::Pad<4> pad1 = {};
};

struct Record {
    std::vector<Sample> samples;
    std::vector<Event> events;   // newest first
    int32_t seconds = 0;         // since the last sample
    uint8_t inBattle = 0;
    Core::Fixed32 battleWeight;  // the sum of the battle's 25-second shares
    // At the last sample: whole parts of slots 43, 172, 155, 153, 20, 170, 154, 152, 164, 165.
    std::array<int32_t, 10> last{};
    // Slots 110 to 117 and 126 to 133, read at the last sample taken outside a battle.
    std::array<int32_t, 8> killedValue{};
    std::array<int32_t, 8> razedValue{};
};

struct Table {
    std::array<Record, 9> records{};  // by player; 0 never filled
};

// Puts the event at the front of the player's events with the current sample count. Nothing without a
// table, for a player outside 1 to 8 or one without a sample yet. A battle (kind 11) gets mark 1 and,
// when the player then has more than three, one of the three newest battles goes: the weakest whose
// weight is below the new one's, else the new one; the oldest battle always stays.
void Note(Registry& registry, uint8_t player, Kind kind, int time, int value, Core::Fixed32 amount, int mark);
// Appends one sample of the player's slots 40 and 37 to the record.
void Read(Record& record, const Players::Player& player);
// For each existing player 1 to 8: counts the second; on every 25th, a sample, the battle test
// (value destroyed since the last sample at least 3/25 of what the player owned then) and the stored
// tallies. time is the game clock in ms for the battle notes. Nothing without a table.
void OncePerSecond(Registry& registry, int time);

// The table, or null.
const Table* Read(const Registry& registry);

} // namespace ECS::Timeline
