// ECS::Mortality — death and remains. The components the step's mortality pass counts down and the two
// calls it makes are here; the units subsystem fills the calls in.
#pragma once

#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Mortality {

// Milliseconds a death plays when the unit shows no dying animation.
inline constexpr int32_t kPlainDeathMs = 1000;


// For an entity whose death has played out, before the pass destroys it: a carcass holding its food
// (the workers that aimed at it now aim at the carcass) when it had food and shows a dying graphic, else
// the plain remains of its rules' dead unit. Never destroys the entity; nothing without a dead unit.
void LayDown(Registry& registry, Entity entity);
// For remains that end, before the pass destroys them: an eaten carcass lays its bones (plain remains of
// its remains unit) with its facing and owner; plain remains leave nothing.
void Spent(Registry& registry, Entity corpse);


} // namespace ECS::Mortality
