// ECS::Triggers — a scenario's triggers running inside the world. Set up once by the scenario start,
// evaluated about once a second of game time in the step's triggers stage: a trigger whose conditions
// all hold fires and its effects are carried out at once. Only integers; no clock, no randomness.
//
//   State, Status, Placed     the runtime's registry-context state, per trigger and per placed object
//   Display, Shown, Show      the lines effects post for the interface (the newest 256 kept)
//   Objective                 one row of the objectives dialog
//   Setup, Update             the start's set-up; stage 25
//   Holds                     one condition's test
//   Carry, Affected, Post     one effect; the entities it acts on; one display line
//   Read, ReadDisplay, ScenarioOf, EntityOf, Objectives   lookups (null or empty when absent)
//   Signal, TakeGoals         what passes between the triggers and the computer players
#pragma once

#include "core/Padding.h"
#include "scenario/file/Model.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Triggers {

struct Status {
    uint8_t enabled = 0;
    uint8_t fired = 0;     // set at the first firing, never cleared
    Core::Pad<2> pad0 = {};
    int32_t timer_ms = 0;  // since enabled, or since the last firing of a looping trigger
};

struct Placed {
    int32_t id = -1;  // scenario object id
    Entity entity = kNull;
};

// Registry context in scenario games. selections is also written by the selection command, signals by
// the computer players.
struct State {
    int64_t ticks = 0;                 // steps since set-up
    std::vector<Status> status;        // one per trigger, in trigger order
    uint32_t countdown_ms = 0;         // used as a signed count: ms to the next pass
    std::vector<Placed> placed;        // sorted by id; equal ids keep the order they were given in
    std::array<std::array<uint32_t, 8>, 9> goals{};  // per player: goal g is bit g % 32 of word g / 32
    std::array<uint32_t, 8> signals{};
    std::array<std::vector<Entity>, 9> selections;   // by player 0 to 8
    std::vector<Entity> locked_gates;
    std::vector<int32_t> numbers;      // kept and saved; the runtime leaves it empty
    uint16_t pending_victory = 0;      // bit p: declared a winner in the current pass
};

enum class Show : uint8_t { Instructions = 0, ClearInstructions = 1, Sound = 2, View = 3, Chat = 4, AdvancedButtons = 5 };

struct Shown {
    int64_t stamp = 0;  // the state's ticks when posted
    uint8_t kind = 0;   // Show
    uint8_t player = 0;
    int32_t trigger_index = -1;
    int32_t string_id = -1;
    std::string text;
    std::string sound_file;
    int32_t sound_id = -1;
    int32_t display_time = 0;  // seconds
    int32_t panel_position = 0;
    int32_t x = -1, y = -1;    // tile
};

inline constexpr size_t kDisplayLines = 256;

// Registry context: lines in posting order; readers tell new ones by stamp.
struct Display {
    std::vector<Shown> lines;
};

struct Objective {
    int32_t trigger_index = -1;
    int32_t order = 0;
    int32_t string_id = -1;
    std::string text;
    uint8_t enabled = 0;
    uint8_t fired = 0;
};

// A fresh state and display for the scenario (replacing any), unsupported kinds named once each on the
// error stream, the scenario's disabled units applied.
void Setup(Registry& registry, const Scenario::File& file, std::vector<Placed> placed);

// Stage 25. Nothing unless the context holds the state and the scenario.
void Update(Registry& registry, Physics::Grid& grid, int ms);

// Whether the condition holds for trigger `index` (its timer is read).
bool Holds(const Registry& registry, const State& state, int32_t index, const Scenario::Condition& condition);

void Carry(Registry& registry, Physics::Grid& grid, State& state, int32_t index, const Scenario::Effect& effect);
std::vector<Entity> Affected(const Registry& registry, const State& state, const Scenario::Effect& effect, bool unitsOnly);
void Post(Registry& registry, const State& state, Shown line);

State* Read(Registry& registry);
const State* Read(const Registry& registry);
const Display* ReadDisplay(const Registry& registry);
const Scenario::File* ScenarioOf(const Registry& registry);
// The entity placed for the object id while the registry still holds it, else null.
Entity EntityOf(const Registry& registry, int32_t id);
Entity EntityOf(const Registry& registry, const State& state, int32_t id);
std::vector<Objective> Objectives(const Registry& registry);

// Whether the entity is alive: valid, neither dying nor a corpse, hit points above 0 when it has any.
bool Present(const Registry& registry, Entity entity);

// The player's (0 to 8) selection, as the selection command named it, kept for the triggers that ask;
// nothing outside a scenario game (no State).
void Select(Registry& registry, uint8_t player, std::vector<Entity> entities);

// A computer player raised the signal (0 to 255) that AI Signal conditions test; nothing outside a
// scenario game or for a number out of range.
void Signal(Registry& registry, int32_t signal);
// The goals the AI Script Goal effects set for the player (1 to 8) since the last call, cleared there:
// goal g is bit g % 32 of word g / 32. All clear outside a scenario game.
std::array<uint32_t, 8> TakeGoals(Registry& registry, uint8_t player);

} // namespace ECS::Triggers
