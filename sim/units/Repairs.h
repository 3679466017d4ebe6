// ECS::Repairs — who may repair what. The orders and the work loop ask here.
#pragma once

#include "sim/Registry.h"

namespace ECS::Repairs {

// Whether the worker may repair the target: a villager (own unit -1) and a distinct, alive target below its
// maximum hit points (a building only when complete), ownerless, nature's, its own or an ally's, whose
// rules the repair task (106) of the player's male REP unit names: every building for a task without
// class or unit, else the task's unit id or class.
bool CanRepair(const Registry& registry, Entity worker, Entity target);

} // namespace ECS::Repairs
