// Rendering — the unit panel and the selection cards of the bottom panel, in the panel's logical space,
// and the small drawing and text routines the interface and the menu widgets share.
//
//   UIRenderer::BuildSelectionCards, DrawSelectionCards    two or more own units: a grid of cards
//   DrawUnitPanel, UIRenderer::PanelUnit                    otherwise: the inspected entity's rows
//   PlayerName, StatLine, DisplayedAttack, WithBonus, StockpileCosts
//   Bevel, Fill, DrawFrame, TextScaled                      shared drawing (Mouse: ui/InterfaceLayout.h)
//
// Main thread only.
#pragma once

#include "core/RuleTables.h"
#include "sim/Registry.h"
#include "ui/InterfaceLayout.h"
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

// Stat row `row`: the icon of sheet 50731 on its hotspot and the text beside it.
void StatLine(SDL_Renderer* sdl, const HudLayout& layout, int32_t row, int32_t icon, std::string_view text);

// The attack the panel shows: the first melee entry when positive, else the first pierce entry, else 0.
int32_t DisplayedAttack(const Core::Rules::UnitRules& unit);
// "base+bonus" when current exceeds base, else the current value.
std::string WithBonus(int32_t base, int32_t current);
// The first count costs summed by Core::ResourceType (food, wood, gold, stone); other resources ignored.
void StockpileCosts(const Core::Rules::Cost* costs, int32_t count, std::array<int32_t, 4>& out);

// A 40 x 40 button bevel, raised or pressed.
void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, bool pressed);
// A raised bevel round a w x h box.
void Bevel(SDL_Renderer* sdl, int32_t x, int32_t y, int32_t w, int32_t h);

enum class Along : uint8_t { Across, Down };
// A one-pixel line of length pixels; nothing for a length below 1.
void Fill(SDL_Renderer* sdl, int32_t x, int32_t y, int32_t length, SDL_Color colour, Along along = Along::Across);

// Frame `frame` of interface sheet `sheet` with its hotspot at (x, y); nothing for a missing sheet or
// frame, or a frame of width 0.
void DrawFrame(SDL_Renderer* sdl, uint32_t sheet, int32_t frame, int32_t x, int32_t y);

// A size scaled by the profile's text size (100 .. 200 %).
int32_t TextScaled(int32_t size);

} // namespace Rendering
