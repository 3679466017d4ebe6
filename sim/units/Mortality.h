// ECS::Mortality — death and remains. The components the step's mortality pass counts down and the two
// calls it makes are here; the units subsystem fills the calls in.
#pragma once

#include "sim/UnitComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Mortality {

// Milliseconds a death plays when the unit shows no dying animation.
inline constexpr int32_t kPlainDeathMs = 1000;

// Starts the entity's death; nothing for an invalid or already dying entity. A building goes to
// ECS::Buildings::Destroy with its remains. A unit leaves the score, drops to 0 hit points, has the units
// inside it killed, posts Died, gives back its storage shares, leaves its formation, loses Path, Combat,
// Worker, Selectable and Sight and gets Dying for its dying animation's frames x frame time (1000 ms
// without one). Afterwards it no longer counts as alive.
void Kill(Registry& registry, Physics::Grid& grid, Entity entity);

// For an entity whose death has played out, before the pass destroys it: a carcass holding its food
// (the workers that aimed at it now aim at the carcass) when it had food and shows a dying graphic, else
// the plain remains of its rules' dead unit. Never destroys the entity; nothing without a dead unit.
void LayDown(Registry& registry, Entity entity);
// For remains that end, before the pass destroys them: an eaten carcass lays its bones (plain remains of
// its remains unit) with its facing and owner; plain remains leave nothing.
void Spent(Registry& registry, Entity corpse);

// Plays graphic g once at the point (rubble dust, blasts): an entity with Transform, an Animation whose
// first slot is g, a Sprite without placeholder and Dying for frames x ms per frame, after which the
// mortality pass removes it. Nothing for a graphic outside the table, without an SLP or frames.
void PlayOnce(Registry& registry, int32_t graphic, Components::Vector2D position);

} // namespace ECS::Mortality
