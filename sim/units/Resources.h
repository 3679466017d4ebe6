// ECS::Resources — resource objects: trees, mines, forage, farms and carcasses.
#pragma once

#include "sim/Registry.h"

#include <cstddef>
#include <cstdint>

namespace ECS::Components {

struct Resource {
    uint8_t kind = 0;     // Core::ResourceType
    int32_t amount = 0;   // whole units left
};

// On a felled tree that still holds wood: the frame of its felled graphic shown.
struct Felled {
    int32_t frame = 0;
};

// Saved games store both as their raw bytes.
static_assert(sizeof(Resource) == 8 && offsetof(Resource, amount) == 4, "the resource keeps its saved-game layout");
static_assert(sizeof(Felled) == 4, "the felled tree keeps its saved-game layout");

} // namespace ECS::Components

namespace Physics { struct Grid; }

namespace ECS::Resources {

// A resource object ran out and leaves the map: a farm or fish trap (a Building) emits event 20 and is
// destroyed as a building; a carcass is spent; any other frees its tile and leaves its dead unit's remains
// (a stump) when that unit has object art, then is destroyed. Nothing for an invalid entity.
void Exhaust(Registry& registry, Physics::Grid& grid, Entity entity);

} // namespace ECS::Resources
