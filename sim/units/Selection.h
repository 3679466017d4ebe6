// ECS::Selection — which entities a player has selected, as the world holds it: every selectable entity
// carries a Selectable, and the three questions the interface, the input and the commands ask are
// answered here by reading the registry only.
//
//   Selectable   selected flag, priority, ground holding, control group
//   Commanded    the selected entity the player's orders go to
//   Alike        the other selected buildings of the same kind as one (Train and Research spread over them)
//   Inspected    whose details the interface shows
#pragma once

#include "sim/UnitComponents.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace ECS::Selection {

// The player's selected entity that orders go to: walking the entities with Owner and Selectable (the
// smaller storage driving, Selectable on a tie, last to first), the first selected one the player owns
// that is no unfinished building; but once a selected unfinished building came first, only a later one
// of its unit id that is finished beats it, else that building. Null when nothing is selected.
Entity Commanded(const Registry& registry, uint8_t player);
// Into `out` (emptied first): every other selected building of the player with e's unit id (-1 without
// Identity), finished or not, in the order of the driving storage from its first entity to its last.
// Empty when e is no building.
void Alike(const Registry& registry, uint8_t player, Entity entity, std::vector<Entity>& out);
// Commanded when there is one; else the first selected entity of the Selectable storage walked last to
// first, whoever owns it; else null.
Entity Inspected(const Registry& registry, uint8_t player);

} // namespace ECS::Selection
