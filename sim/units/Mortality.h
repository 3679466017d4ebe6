// ECS::Mortality — death and remains. The components the step's mortality pass counts down and the two
// calls it makes are here; the units subsystem fills the calls in.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace ECS::Components {

// On a unit while its death plays.
struct Dying {
    int32_t msLeft = 0;  // of the death animation; the mortality pass takes 16 off per step
};

// Remains: plain remains (bodies, bones, a felled farm's field) that fade and vanish, or a carcass when
// the entity also has a Resource of food, which decays instead. Not population.
struct Corpse {
    int32_t msLeft = 0;             // until plain remains vanish
    int32_t msTotal = 0;            // their whole lifetime, for the fading frames
    Core::Fixed32 decay;            // food a carcass loses per second
    Core::Fixed32 decayCarry;       // food lost that has not yet made a whole unit
    int32_t sourceUnit = -1;        // unit id whose carcass this is; -1 plain remains
    int32_t remainsUnit = -1;       // unit id of the remains (the dead unit of the dead unit's rules)
};
// Saved games store it as its 32 raw bytes.
static_assert(sizeof(Corpse) == 32 && offsetof(Corpse, msTotal) == 4 && offsetof(Corpse, decay) == 8 &&
                  offsetof(Corpse, decayCarry) == 16 && offsetof(Corpse, sourceUnit) == 24 &&
                  offsetof(Corpse, remainsUnit) == 28,
              "the corpse keeps its saved-game layout");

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
