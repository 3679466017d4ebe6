// Core::InputManager's shared pieces: what the left-press chain (ui/InputManager.cpp) and the right-click
// intent (ui/Intent.cpp) both need. Not for other callers.
//
//   Own, OwnSelected       whose the entity is; the selection in registry order
//   TileOf, Raw            a position as float tiles; a float tile as a 32.32 command value
//   GroundAt               the ground point under a game-frame pixel
//   ClickSpot, RightClick  where a right click lands; what it means (cursor, hint, commands)
//   SpotAt, DecideRightClick  the spot under a pixel; the one decision the cursor and the press share
//   RightPress             the right button's chain
#pragma once

#include "core/Commands.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"
#include "ui/InputManager.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace Rendering::Ground { struct Spot; }

namespace Core::InputManager::Parts {

inline constexpr uint16_t kShift = 0x0003;
inline constexpr uint16_t kCtrl = 0x00C0;
inline constexpr uint16_t kAlt = 0x0300;
inline constexpr uint16_t kGui = 0x0C00;
inline constexpr uint16_t kAdding = 0x0CC3;

// Owned by the local player.
bool Own(const ECS::Registry& registry, ECS::Entity entity);

// The Selectable storage from its first packed entity to its last: the one order every list of the
// input manager is taken in, so the same events always pick the same entities.
std::vector<ECS::Entity> InRegistryOrder(const ECS::Registry& registry);

// Every selected entity of the local player in registry order.
std::vector<ECS::Entity> OwnSelected(const ECS::Registry& registry);

// The position of the entity's Transform in float tiles; false without one.
bool TileOf(const ECS::Registry& registry, ECS::Entity entity, float& x, float& y);

// A float tile coordinate as a command point: times 2^32, truncated.
Core::Fixed32 Raw(float v);

// The zoom to divide by: the renderer's, or 1 when it is not above 0.
float ZoomOf(const Rendering::Renderer& renderer);

// The ground point seen under game-frame pixel (x, y).
void GroundAt(const ECS::Simulation& world, const Rendering::Renderer& renderer, int32_t x, int32_t y, float& gx,
              float& gy);

// Where a right click lands: the ground point under it, the entity whose art covers it when the player
// sees it, and whether it is a point of the minimap (no entity is looked for there).
struct ClickSpot {
    float gx = 0, gy = 0;
    ECS::Entity art = ECS::kNull;
    bool minimap = false;
};

// What a right click means now: the cursor and hint the frame shows for it and what a press does. An
// armed order is given by GivePendingOrder instead; otherwise the commands in the order they are pushed,
// then what answers them.
struct RightClick {
    uint8_t cursor = 0;
    int32_t hint = -1;  // -1: the hint is left as it is
    bool armed = false;
    std::vector<Core::Command> commands;
    ECS::Entity answered = ECS::kNull;  // acknowledges with answer_kind; answer_target flashes
    uint8_t answer_kind = 0;
    ECS::Entity answer_target = ECS::kNull;
    std::vector<ECS::Entity> flashed;  // the targets of the buildings that shoot
    int32_t message = 0;               // a string id for the message lines
    int32_t sown = -1;                 // the farm type sown again, for its placing voice
    bool marker = false;               // a move marker at the ground point
    bool placement_ends = false;
};

// The spot under game-frame pixel (x, y) of the world.
ClickSpot SpotAt(const ECS::Simulation& world, const Rendering::Renderer& renderer, int32_t x, int32_t y);

// The one answer for the cursor pass and the press alike, from the selection, the input manager's armed
// order and placement, and the spot. Changes nothing.
RightClick DecideRightClick(const ECS::Simulation& world, const ClickSpot& spot, uint16_t mods);

// A right press at game-frame pixel (x, y), on the minimap or the world.
void RightPress(ECS::Simulation& world, Rendering::Renderer& renderer, int32_t x, int32_t y, uint16_t mods);

} // namespace Core::InputManager::Parts
