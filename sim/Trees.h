// ECS::Felling's questions of a tree, which the art state asks as well as the units that fell it.
#pragma once

#include "core/RuleTables.h"
#include "sim/Registry.h"

namespace ECS::Felling {

// The rules of a tree (unit class 15 with a dying graphic) by the entity's Identity; null otherwise.
const Core::Rules::UnitRules* TreeRules(const Registry& registry, Entity entity);
// True for a valid entity without Felled that has a Resource and an Identity whose global rules are of
// class 15 (trees) with a dying graphic of 0 or more; false for anything else (kNull included).
bool Standing(const Registry& registry, Entity entity);

} // namespace ECS::Felling
