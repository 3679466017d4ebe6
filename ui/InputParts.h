// Core::InputManager's shared pieces: what the left-press chain (ui/InputManager.cpp) and the right-click
// intent (ui/Intent.cpp) both need. Not for other callers.
//
//   Own, OwnSelected       whose the entity is; the selection in registry order
//   TileOf, Raw            a position as float tiles; a float tile as a 32.32 command value
//   GroundAt               the ground point under a game-frame pixel
//   RightPress             the right button's chain
#pragma once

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

// A right press at game-frame pixel (x, y), on the minimap or the world.
void RightPress(ECS::Simulation& world, Rendering::Renderer& renderer, int32_t x, int32_t y, uint16_t mods);

} // namespace Core::InputManager::Parts
