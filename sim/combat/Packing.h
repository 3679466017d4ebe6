// ECS::Packing — siege units packing and unpacking. The two state components, the tests the orders ask
// and the re-arming the Stop order uses are here; the step's call does nothing until packing is built.
#pragma once

#include "sim/Registry.h"

#include <cstdint>

namespace Physics { struct Grid; }

namespace ECS::Components {

// On a unit changing form; it cannot move or fight meanwhile.
struct Transforming {
    int32_t counterpart = -1;     // unit id it becomes
    int32_t msLeft = 4000;        // drops 16 a step
    int32_t msTotal = 4000;       // length of the change, for progress display
    uint8_t toPacked = 0;         // 1 packing, 0 unpacking
    Entity thenAttack = kNull;    // attacked once unpacked; null none
};

// On a packed unit ordered to attack: it walks into range, unpacks and attacks.
struct Assaulting {
    Entity target = kNull;
    int32_t replanMs = 0;         // until the route is looked at again
    int32_t failures = 0;         // routes that came back empty in a row
};

} // namespace ECS::Components

namespace ECS::Packing {

// The entity is valid and changing form (has Transforming).
bool Busy(const Registry& registry, Entity entity);
// An entity whose Identity rules (under its rules player) give an attack and a reload above 0 keeps its
// Combat or gets a fresh one; any other entity loses its Combat.
void ArmFor(Registry& registry, Entity entity);

// Stage 8: packing and unpacking timers. Not built yet: does nothing.
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Packing
