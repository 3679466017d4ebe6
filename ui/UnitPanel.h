// Rendering — the unit panel and the selection cards of the bottom panel, in the panel's logical space,
// with the owner's name and the stat rows.
//
//   UIRenderer::BuildSelectionCards, DrawSelectionCards    two or more own units: a grid of cards
//   DrawUnitPanel, UIRenderer::PanelUnit                    otherwise: the inspected entity's rows
//   PlayerName, StatLine                                    the owner's name, one stat row
//   (the value routines and shared drawing: ui/PanelParts.h)
//
// Main thread only.
#pragma once

#include "core/RuleTables.h"
#include "sim/Registry.h"
#include "ui/InterfaceLayout.h"
#include "ui/PanelParts.h"
#include "ui/ProductionQueue.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ECS { struct Simulation; }

namespace Rendering {
namespace UIRenderer {

inline constexpr int32_t kMaxSelectionCards = 60;

struct SelectionCard {
    uint32_t entity = 0;  // the entity's 32-bit id
    int32_t x = 0, y = 0, w = 40, h = 40;
};

// The cards of the local player's selected entities for a panel of logical width w, at most capacity
// of them; 0 when fewer than two are selected.
int32_t BuildSelectionCards(const ECS::Simulation& world, int32_t w, SelectionCard* cards, int32_t capacity);

// The unit id the panel shows for an entity: a corpse's former unit, else the villager's job unit.
int32_t PanelUnit(const ECS::Registry& registry, ECS::Entity entity);

// What the unit panel shows for the local player's inspected entity, decided without drawing.
struct PanelRow {
    int32_t icon = 0;  // frame of the stat sheet
    std::string text;
};
struct PanelView {
    bool shown = false;        // false: nothing inspected, no Identity or no card
    ECS::Entity entity = ECS::kNull;
    uint8_t owner = 0;
    int32_t art = -1;          // the art id whose card is shown
    std::string name;
    int32_t icon = -1;
    bool health = false;       // the hit points and the stat rows of a living thing
    int32_t hp = 0, max = 0;
    std::string hp_text;
    std::vector<PanelRow> rows;             // from row 0 down
    Slots slots{};
    int32_t slot_count = 0;                 // production slots; the owner lines are left out with them
    std::vector<std::string> owner_lines;   // civilisation, name, diplomacy
};
PanelView DescribePanel(const ECS::Simulation& world, int32_t w);

} // namespace UIRenderer

void DrawSelectionCards(ECS::Simulation& world, SDL_Renderer* sdl, int32_t logical_width, int32_t height);
void DrawUnitPanel(ECS::Simulation& world, SDL_Renderer* sdl, int32_t logical_width, int32_t height);

// A player's display name: the set-up name, else one of the civilisation's name list picked by the
// seed, else "Player n".
std::string PlayerName(const ECS::Registry& registry, uint8_t player);

// Stat row `row`: the icon of sheet 50731 on its hotspot and the text beside it, kept inside the unit
// area; rows pitch apart (0 or less: the layout's stat row pitch).
void StatLine(SDL_Renderer* sdl, const HudLayout& layout, int32_t row, int32_t icon, std::string_view text,
              int32_t pitch = 0);
// The stat rows' pitch for that many rows: the layout's, closed up so the last row's text ends inside
// the unit area.
int32_t StatPitch(const HudLayout& layout, int32_t rows);

} // namespace Rendering
