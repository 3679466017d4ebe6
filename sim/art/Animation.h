// ECS::Systems::AnimationSystem — which of its six animations every unit shows, and the frame clock of
// every sprite in the world.
//
//   Sprite          what is drawn for any entity, and its frame clock
//   Animation       a unit's art per animation kind and the kind it asked for / shows
//   SpritePieces    up to 8 overlay pieces drawn with an entity's art
//   LoadSet         fills the six kinds from a unit's art name
//   ResolvePieces   sets or removes an entity's overlay pieces from a graphic's deltas
//   Update          one step of every animation: villager art, choice, construction frames, pieces
//                   following their parent, frame clocks
//
// Kinds, also the slot order of every per-kind array: 0 idle, 1 walking, 2 attack, 3 dying, 4 work,
// 5 carry. A kind is usable when its art is 0 or more and its frame count above 0. Times in ms.
#pragma once

#include "sim/ArtComponents.h"
#include "sim/Registry.h"
#include "sim/UnitComponents.h"
#include "sim/Villagers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ECS::Systems::AnimationSystem {

inline constexpr uint8_t kIdle = 0, kWalking = 1, kAttack = 2, kDying = 3, kWork = 4, kCarry = 5;
inline constexpr int kKinds = 6;
// The unit graphics' action keys of the six kinds, in kind order.
inline constexpr std::array<const char*, kKinds> kFields = {"idle_graphic0", "walking_graphic0", "attack_graphic",
                                                            "dying_graphic", "work_graphic", "carry_graphic"};

// Stage 24 (and the editor's frame): every animation advanced by dt ms.
void Update(Registry& registry, int dt);
// Fills graphics, arts, frames, angles (at least 1) and frameMs (80 without a duration) of the six kinds
// from the unit art name; a missing graphic gives art -1, frames 0. Nothing else changes.
void LoadSet(const ECS::Data& data, Components::Animation& animation, const std::string& artName);
// Gives the entity a SpritePieces from graphic g's deltas (replacing one in place, so listeners see an
// update), or removes it when g has no deltas. Deltas whose graphic has no art give no piece.
void ResolvePieces(Registry& registry, Entity entity, int32_t graphic);

} // namespace ECS::Systems::AnimationSystem
