// Audio — which game sound the player hears, where and how loud; the device only plays what it is
// given. It reads the world, so it lives beside the message lines rather than in the platform layer.
// Main thread only.
//
//   SoundTable::Pick, g_rng        one sound id of a sound definition, by weighted chance per civilisation
//   Listener, Placement, PlaceAt   the camera's view; a positional sound's volume and pan
//   WorldSounds::FramesPassed      the animation frames an entity went through since it was last heard
//   WorldSounds::Sound, FrameSounds  a sound definition at a placement; an animation's frame sounds
//   Voices::Say, Selected, Placed, Acknowledge   the unit voices
//   Alarms                         battles near which no new alarm sounds; alarms raised for the alerts
//   Update                         the frame's pass, after the world is drawn
//   TauntHeard                     whether a chat line is heard as its taunt
//   Restart, SkipToEnd             sound starting; a saved game loaded
//   g_started                      what was started since the last pass began
//
// The read positions are ticks of the notice log; a log whose tick has fallen below one is a new world,
// and the reading starts again from 0. Positional records are kept by entity index and checked against
// the full entity id, so a recycled index never counts as heard before.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ECS::Chat { struct Line; }

namespace Audio {

// The sound ids the game sounds play whatever the tables say.
namespace Fixed {
inline constexpr int32_t kChat = 50302;          // a chat line; an enemy's age advance
inline constexpr int32_t kSiteTaken = 50303;
inline constexpr int32_t kTribute = 50304;
inline constexpr int32_t kAgeReached = 50305;
inline constexpr int32_t kWonderBegun = 50308;
inline constexpr int32_t kWonderFinished = 50309;
inline constexpr int32_t kWonderLost = 50310;
inline constexpr int32_t kConversionAlarm = 50313;
inline constexpr int32_t kAttackAlarm = 50315;
inline constexpr int32_t kTownAlarm = 50316;    // a villager or a building attacked
inline constexpr int32_t kFlare = 50317;
inline constexpr int32_t kFarmExhausted = 50328;
inline constexpr int32_t kResearched = 50330;
inline constexpr int32_t kHousesNeeded = 50354;
inline constexpr int32_t kHerdClaimed = 50355;
inline constexpr int32_t kGained = 50356;
inline constexpr int32_t kSold = 50360;
inline constexpr int32_t kBought = 50361;
inline constexpr int32_t kGateLocked = 50362;
inline constexpr int32_t kGateUnlocked = 50363;
inline constexpr int32_t kRelic = 50365;
inline constexpr int32_t kNatureAlarm = 50366;  // attacked by an animal or a nature-owned unit
inline constexpr int32_t kEnemySpies = 50367;   // spies or treason by an enemy
inline constexpr std::array<int32_t, 23> kAll = {
    kChat, kSiteTaken, kTribute, kAgeReached, kWonderBegun, kWonderFinished, kWonderLost, kConversionAlarm,
    kAttackAlarm, kTownAlarm, kFlare, kFarmExhausted, kResearched, kHousesNeeded, kHerdClaimed, kGained, kSold,
    kBought, kGateLocked, kGateUnlocked, kRelic, kNatureAlarm, kEnemySpies};
} // namespace Fixed

// One sound this module started: its id (-1 a taunt file), volume and pan.
struct Started {
    int32_t id = -1;
    float volume = 1, pan = 0;
};
// Every start since the last Update began (voices included); only starts the device took.
std::vector<Started>& g_started();

namespace SoundTable {

// The table's own generator; never touches the simulation's.
inline constexpr uint32_t kSeed = 24301;
uint32_t& g_rng();

// The next state of the minimal-standard generator (multiplier 48271, modulus 2^31 - 1).
uint32_t Next(uint32_t state);

// A sound id of media row `row` for civilisation civ (the generic items when civ has none); -1 when
// the row is absent, empty or its weights add up to nothing.
int32_t Pick(int32_t row, int32_t civ);

} // namespace SoundTable

// The camera's view in world pixels: top-left corner and size.
struct Listener {
    float x = 0, y = 0, width = 0, height = 0;
};

struct Placement {
    float volume = 1;  // 0..1
    float pan = 0;     // -0.75..0.75
};

// Where a sound at a point in tiles is heard from the listener; none when it is too far off screen.
std::optional<Placement> PlaceAt(const Listener& listener, ECS::Components::Vector2D tiles);

namespace WorldSounds {

// The frames after `from` up to `to` of an animation of `frames` frames, in order (from -1: 0 to `to`).
std::vector<int32_t> FramesPassed(int32_t from, int32_t to, int32_t frames);

// What an entity index was last heard as; new records read entity kNull, graphic -1, frame 0, pass 0.
struct Seen {
    uint32_t entity = 0xFFFFFFFFu;  // the full entity id
    int32_t graphic = -1;
    int32_t frame = 0;
    uint32_t pass = 0;
};
// Number of the current positional pass; 1 at start, +1 at the start of every Update.
uint32_t& g_pass();
// By entity index; never longer than the registry's index space.
std::vector<Seen>& g_seen();

// Row's sound at the placement, unless that sound id already plays or the volume is not above 0.
void Sound(int32_t row, int32_t civ, Placement placement);
// The sounds of the graphic's frames after `from` up to `to` (from -1: 0 to `to`), for the facing
// nearest heading (0..255).
void FrameSounds(int32_t graphic, uint8_t heading, int32_t from, int32_t to, int32_t frames, int32_t civ,
                 Placement placement);

} // namespace WorldSounds

namespace Voices {

enum class Order : uint8_t { Move = 0, Attack = 1, Work = 2 };

// Sound id of the last voice line started; -1 at start.
int32_t& g_last_voice();

// A voice line of the row, unless the last one still plays.
void Say(int32_t row, int32_t civ);
// The "select" line of the first selected entity of the player (or of nature) with rules.
void Selected(const ECS::Registry& registry, uint8_t player);
// The "construction" sound of the unit, with no regard to the voice still playing.
void Placed(const ECS::Registry& registry, int32_t unit, uint8_t player);
// The "move" or "attack" line of an own unit, or for work the line of the villager job the target asks.
void Acknowledge(const ECS::Registry& registry, ECS::Entity unit, Order order, ECS::Entity target, uint8_t player);

} // namespace Voices

namespace Alarms {

// A battle keeps new alarms quiet for this many ticks after its last refresh, within this many tiles.
inline constexpr uint64_t kBattleTicks = 625;
inline constexpr int64_t kBattleTiles = 10;

// A place where the local player was recently alarmed.
struct Battle {
    ECS::Components::Vector2D position;  // tiles
    uint64_t tick = 0;                   // notice-log tick of the last refresh
};

// An alarm handed to the alerts.
struct Raised {
    ECS::Entity entity = ECS::kNull;      // the attacked or converted unit
    ECS::Components::Vector2D position;   // the notice's, tiles
    uint8_t attacker_owner = 0;           // 0 nature or none
    bool conversion = false;
};

// In order of creation; expired ones are dropped only when a new battle is added.
std::vector<Battle>& g_battles();
// Raised since the alert pass last took them.
std::vector<Raised>& g_raised();
// How many of g_raised the alert pass has taken; it resets both.
uint64_t& g_taken();

} // namespace Alarms

// Ticks of the notice log up to which each log has been turned into sounds. display is a trigger
// display stamp; kSkipDisplay there skips every line present at the next pass.
struct ReadPositions {
    uint64_t events = 0;
    uint64_t notices = 0;  // chat lines and flares
    uint64_t display = 0;
};
inline constexpr uint64_t kSkipDisplay = ~0ull;
ReadPositions& g_heard();

// A chat line is heard as its taunt (else as the chat sound) when it names one and the profile allows
// audio taunts; whether the taunt's file exists and a device plays it is the pass's own matter.
bool TauntHeard(const ECS::Chat::Line& line);

// The player is Core::g_local.
void Update(const ECS::Registry& registry, const Listener& listener, uint8_t player);

// Sound is starting: positional records, battles and raised alarms cleared, read positions 0.
void Restart();
// A saved game was loaded: nothing of its past sounds again.
void SkipToEnd(const ECS::Registry& registry);

} // namespace Audio
