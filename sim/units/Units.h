// ECS::Units — making units and giving them a new shape. Spawn is the one way a unit comes into the
// world; it makes the parts of a unit the match rules rely on, and the units subsystem adds the rest.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Components {

// A unit whose rules are not its owner's (a converted unit keeps its former player's).
struct RulesOf {
    uint8_t player = 0;
};

} // namespace ECS::Components

namespace ECS::Units {

// A unit of that id for the player at the position (tiles): Transform, Sprite (facing 224), Animation
// (its art set; a villager's job and sex), Identity, Selectable {0, 1, 1, 0}, Health (the rules' hp,
// 25 below 1), Sight (the rules' whole los, 5 below 1) and Owner, its storage shares given to the player
// and its value booked in the score. The null entity, changing nothing, when the player has no rules
// for the unit or the unit has no art name. The worker, fighter and monk parts come with the
// subsystems that own them.
Entity Spawn(Registry& registry, int32_t unit, uint8_t player, Components::Vector2D position);

} // namespace ECS::Units
