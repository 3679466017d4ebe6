// ECS::Animals — animals that graze, fly, flee and hunt. The bird's component and the step's call are
// here; the call does nothing until it is built.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// On grazing animals.
struct Grazer {
    Vector2D home;             // the point it wanders around
    int32_t wanderMs = 0;      // until the next wander step
    int32_t fleeMs = 0;        // after it was hurt; it does not wander while above 0
};

// On birds; the traffic index leaves them out.
struct Flier {
    uint8_t phase = 0;      // 0 landed, 1 or 2 flying with the first or second flight graphic
    int32_t phaseMs = 0;    // until the next change of flight graphic
};

} // namespace ECS::Components

namespace ECS::Animals {

// Registry context: 1 when new entities may need a Grazer or a Flier (a unit that changed its type, say).
struct Unsurveyed {
    uint8_t flag = 0;
};

// Stage 16: animals graze, flee and hunt. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);
// Prey: its rules attack with nothing, list a task of action type 6 and none of type 107. Not built
// yet: false.
bool Prey(const Registry& registry, Entity entity);
// Sends the animal along a route to the point when the point's tile is passable for it. Not built yet:
// does nothing.
void WalkTo(Registry& registry, Physics::Grid& grid, Entity entity, Components::Vector2D point);

} // namespace ECS::Animals
