// Rendering::UIRenderer — the command panel: the fifteen buttons (five columns, three rows) the local
// player's commanded entity offers, rebuilt from the world and the interface state on every call.
//
//   Command, CommandKind       one button and what running it means
//   BuildCommands              the buttons of the commanded entity, in slot order, empty slots left out
//   OpenBuildMenu              the worker's build page
//   SelectedBuilding           the commanded entity when it is a building
//   ShowsGarrison, GarrisonButton, HotkeyGroupOfBuilding, TreasonButton
//   Refusal                    the string id of the first resource a Unit or Research button lacks
//   DrawCommandPanel           the buttons drawn in the bottom panel's logical space (ui/HelpTexts.cpp)
//
// Main thread only, between simulation steps.
#pragma once

#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace ECS { struct Simulation; struct Data; }
namespace Core { struct ArtTables; }

namespace Rendering {
namespace UIRenderer {

enum class CommandKind : int32_t {
    Unit = 0,
    Research = 1,
    Page = 2,
    Delete = 3,
    Stance = 4,
    Formation = 5,
    Disband = 6,
    Stop = 7,
    Ungarrison = 8,
    TownBell = 9,
    Patrol = 10,
    Guard = 11,
    Follow = 12,
    Garrison = 13,
    Repair = 14,
    Sell = 15,
    Buy = 16,
    GateLock = 17,
    Pack = 18,
    Treason = 19,
    Convert = 20,
    Heal = 21,
    Unload = 22,
    GatherPoint = 23,
    ClearGatherPoint = 24,
    Cancel = 25,
    BackToWork = 26,
    Label = 27,
};
inline constexpr int32_t kCommandKinds = 28;
inline constexpr int32_t kCommandSlots = 15;

struct Command {
    CommandKind kind = CommandKind::Unit;
    int32_t slot = -1;          // 1 .. 15, row-major, five to a row
    int32_t unit = -1;          // unit id of a Unit button
    uint8_t build = 0;          // 1: a worker places it; 0: a building trains it
    int32_t tech = -1;          // technology of a Research button
    int32_t value = -1;         // stance, formation, market resource, gate lock or pack wanted, bell state
    int32_t price = -1;         // printed on Sell and Buy buttons; -1 none
    int32_t label = -1;         // string id of a Label's text
    uint32_t sheet = 0;         // icon sheet (SLP id in the interface archive)
    int32_t frame = -1;         // icon frame; below 0 an empty slot
    int32_t page = 0;           // the panel page a Page button opens
    int32_t help = -1;          // string id of the help text
    int32_t hotkey_group = -1;
    int32_t hotkey_item = -1;
    float x = 0, y = 0, w = 0, h = 0;  // interface coordinates
    uint8_t enabled = 0;        // affordable, or the action is allowed
    uint8_t lit = 0;            // drawn at full brightness; Unit and Research act only when lit
};

using Commands = std::array<Command, kCommandSlots>;

// The selection's commanded and inspected entities (ECS::Selection), each looked up once while a memo
// lives: the interface's drawing of a frame, in which the selection stands still. Without one, and for
// another registry or player than the first asked, each call looks anew.
struct SelectionMemo {
    SelectionMemo();
    ~SelectionMemo();
    SelectionMemo(const SelectionMemo&) = delete;
    SelectionMemo& operator=(const SelectionMemo&) = delete;
};
ECS::Entity CommandedNow(const ECS::Registry& registry, uint8_t player);
ECS::Entity InspectedNow(const ECS::Registry& registry, uint8_t player);

// The buttons of the local player's commanded entity for the layout width, written into out in slot
// order; their number, 0 .. 15.
int32_t BuildCommands(ECS::Simulation& world, int32_t layout_width, Command* out);

// The command page of the commanded entity becomes page.
void OpenBuildMenu(ECS::Simulation& world, int32_t page);

// The local player's commanded entity when it is a building, else null.
ECS::Entity SelectedBuilding(const ECS::Simulation& world);

// The entity is the local player's and its rules hold units.
bool ShowsGarrison(const ECS::Registry& registry, ECS::Entity entity);

// For a Unit or Research button the string id naming the first resource (food, wood, stone, gold) the
// local player has too little of; -1 when everything is covered, for other kinds, or without a player
// or rules.
int32_t Refusal(const ECS::Simulation& world, const Command& command);

} // namespace UIRenderer

// Whether a unit shows the Garrison button: an identity other than 700 whose local-player rules have one
// of the classes that may enter a building.
bool GarrisonButton(const ECS::Registry& registry, ECS::Entity entity);

// The hotkey group of a building's panel by the name on its card; -1 for other names or no card.
int32_t HotkeyGroupOfBuilding(const Core::ArtTables& art, int32_t unit);

// The button of the first technology (by id) that grants the spies' sight; -1 when none.
int32_t TreasonButton(const ECS::Data& data);

// The panel built and drawn in the bottom panel's logical space.
void DrawCommandPanel(ECS::Simulation& world, SDL_Renderer* sdl, int32_t logical_width, int32_t height);

} // namespace Rendering
