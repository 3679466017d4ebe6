// The editor's tab panels that Editor::Run walks besides its own three (units, diplomacy, messages): the
// map, terrain, players, victory, options and cinematics panels and the trigger panel with its column.
// Each takes the panel's corner and runs in both passes.
//
//   MapPanel, Generate          the map tab and the blank or generated map it makes (MapPanel.cpp)
//   AiFiles, PersonalityOf      the computer-player files listed, and which a player has
//   ReadAiScript                a listed file's script text, read only for a name AiFiles gave
//   PlayersPanel                the players tab (PlayersPanel.cpp)
//   OptionsPanel, OptionLists   the disabled lists, cameras and test difficulty (OptionPanels.cpp)
//   CinematicsPanel, VictoryPanel
//   TriggerColumn, TriggerPanel, LoadTriggerFields, TriggerPick   the trigger tab (TriggerPanel.cpp)
//   DropShown, In, TypedNumber  what the panels share: a drop-down over a derived value, a rectangle from
//                               the corner, a typed whole number
#pragma once

#include "editor/State.h"
#include "editor/Widgets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Editor {

void MapPanel(State& state, Ui& ui, At at);
void TerrainPanel(State& state, Ui& ui, At at);
void PlayersPanel(State& state, Ui& ui, At at);
void VictoryPanel(State& state, Ui& ui, At at);
void OptionsPanel(State& state, Ui& ui, At at);
void CinematicsPanel(State& state, Ui& ui, At at);
void TriggerColumn(State& state, Ui& ui);
void TriggerPanel(State& state, Ui& ui, At at);

// Replaces the file's map: a blank one of the chosen ground, or the generator's map from the seed with its
// objects and start tiles. Players, triggers and texts stay. A generation that fails changes nothing and
// writes one "[Editor] " line.
void Generate(State& state);

// The ".ai" files' stems: the preference folder "AI", then the installed "../assets/original/AI/".
std::vector<std::string> AiFiles();
// 0 no script, 1 the empty script, 2 + i the i-th of AiFiles, -1 any other.
int32_t PersonalityOf(const State& state, int32_t player);
inline constexpr size_t kMostAiScript = size_t{1} << 20;
// The ".per" of a stem AiFiles lists, from the folder that lists it; false (text untouched) for any
// other name, a missing or unreadable file, or one past kMostAiScript bytes.
bool ReadAiScript(const std::string& name, std::string& text);

// The disabled ids of the chosen player's list of the options kind, the ids that may still be added, and
// both lists' names; rebuilt only when the player, the kind, the scenario or that list changed.
struct OptionChoices {
    std::vector<int32_t> disabled, full;
    std::vector<std::string> disabled_names, full_names;
    int32_t cached_player = -1, cached_list = -1;
    size_t cached_count = 0;
    const Scenario::File* cached_doc = nullptr;
};
inline constexpr std::array<size_t, 3> kOptionCapacity = {20, 30, 30};  // buildings, units, technologies
const OptionChoices& OptionLists(State& state);
// The chosen player's list of an options kind: 0 buildings, 1 units, 2 technologies.
std::vector<int32_t>& OptionList(State& state, int32_t kind);

inline constexpr std::array<int32_t, 11> kScoreGoals = {14000, 13000, 12000, 11000, 10000, 9000,
                                                        8000,  7000,  6000,  5000,  4000};
inline constexpr std::array<int32_t, 7> kTimeLimits = {15000, 13000, 11000, 9000, 7000, 5000, 3000};

enum Pick : int32_t { kNoPick = 0, kPickArea = 1, kPickPoint = 2, kPickObject = 3, kPickObjects = 4, kPickTarget = 5 };
inline constexpr int32_t kConditionKinds = 20, kEffectKinds = 24;
// Whether a kind (clamped to its table) uses field j (0-based: c1.. or e1..).
bool ConditionUses(int32_t kind, int32_t field);
bool EffectUses(int32_t kind, int32_t field);
// The chosen trigger's and item's values into the trigger field texts.
void LoadTriggerFields(State& state);
// A new trigger appended and chosen ("Trigger N", N the count before it).
void AddTrigger(State& state);
// The chosen trigger removed; effects naming it name none, those naming a later one follow it.
void RemoveTrigger(State& state);
// The chosen trigger swapped with its neighbour (-1 before, +1 after); effects follow both.
void MoveTrigger(State& state, int32_t step);

// One Drop over a value the panel derives each pass: slot keeps the address the open list names from one
// pass to the next. True when the user chose another row, which slot then holds.
bool DropShown(Ui& ui, const SDL_Rect& rect, const std::vector<std::string>& items, int32_t shown, int32_t& slot,
               bool enabled = true);
inline SDL_Rect In(At at, int32_t x, int32_t y, int32_t w, int32_t h) { return SDL_Rect{at.x + x, at.y + y, w, h}; }
// A typed number in base 10, clamped to int32; `empty` for an empty text or a lone "-".
int32_t TypedNumber(const std::string& text, int32_t empty);

} // namespace Editor
