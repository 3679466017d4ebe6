// ECS::Formations — formation groups of military units and where each member stands when the group is
// sent to a point: four kinds laid round the point, facing the way the group marches, fighters in front
// and shooters behind.
//
//   InFormation   component: the group number and its kind
//   Groups        registry context: the number the next group gets (made by the Form order, saved)
//   Layout        spots for a group sent to a point
//   Members       every member of an entity's group
//   Leave         takes an entity out of its group; a group of one is dissolved
#pragma once

#include "sim/Components.h"
#include "core/Commands.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ECS::Formations {

using Components::Vector2D;

struct Groups {
    int32_t next = 1;  // the number the next new group gets
};

// One (entity, spot) pair per accepted unit: the front group (hand-to-hand fighters and units without
// fighting rules) rank by rank, then the rear group (shooters). Left out: invalid entities, buildings,
// entities without Transform, units whose fighting rules give speed 0 or less. A kind above Split lays
// no spots and answers nothing.
std::vector<std::pair<Entity, Vector2D>> Layout(const Registry& registry, const std::vector<Entity>& units,
                                                Vector2D target, Core::Formation kind);
// Every entity with a Transform and an InFormation of the entity's group, ascending; just the entity
// itself when it has no InFormation.
std::vector<Entity> Members(const Registry& registry, Entity entity);
// Removes the entity's InFormation; when exactly one entity of that group is left, removes that one's
// too. Nothing for an entity without InFormation.
void Leave(Registry& registry, Entity entity);

} // namespace ECS::Formations
