#include "sim/combat/Animals.h"

namespace ECS::Animals {

void Update(Registry&, Physics::Grid&, int) {}

bool Prey(const Registry&, Entity) { return false; }

void WalkTo(Registry&, Physics::Grid&, Entity, Components::Vector2D) {}

} // namespace ECS::Animals
