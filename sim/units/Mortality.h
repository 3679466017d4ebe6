// ECS::Mortality — death and remains. The components the step's mortality pass counts down and the two
// calls it makes are here; the units subsystem fills the calls in.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Components {

// On a unit while its death plays.
struct Dying {
    int32_t msLeft = 0;  // of the death animation; the mortality pass takes 16 off per step
};

// Remains: a corpse, or a carcass when the entity also has a Resource of food. Not population.
struct Corpse {
    int32_t msLeft = 0;
    int32_t totalMs = 0;
    Core::Fixed32 lossPerSecond;  // food a carcass loses per second
    Core::Fixed32 carried;        // loss below one whole unit, kept for the next step
    int32_t remains = -1;         // id of further remains; -1 none
    int32_t remainsValue = 0;     // handed to the laying of those remains
};

} // namespace ECS::Components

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

// For an entity whose death has played out, before the pass destroys it: leaves its corpse (and a food
// carcass for animals that can be eaten). Never destroys the entity. Not built yet: does nothing.
void LayDown(Registry& registry, Entity entity);
// For a spent corpse, before the pass destroys it: lays its further remains at its place with its
// facing and owner. Not built yet: does nothing.
void Spent(Registry& registry, Entity corpse);

// Plays graphic g once at the point (rubble dust, blasts): an entity with Transform, an Animation whose
// first slot is g, a Sprite without placeholder and Dying for frames x ms per frame, after which the
// mortality pass removes it. Nothing for a graphic outside the table, without an SLP or frames.
void PlayOnce(Registry& registry, int32_t graphic, Components::Vector2D position);

} // namespace ECS::Mortality
