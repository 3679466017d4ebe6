// ECS — small facts about one entity that nearly every stage asks, each with the plain answer an
// entity without the component gets, so callers need no check of their own; and the distance of two
// points, which most of those stages measure with.
//
//   OwnerOf     the owning player
//   UnitOf      the unit id it is
//   PositionOf  where it stands
//   Walking     whether it is under way
//   Distance    the straight-line distance of two points
#pragma once

#include "core/Fixed32.h"
#include "core/FixedMath.h"
#include "sim/Components.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS {

// The player of its Owner, 1..8 for players; 0 (nature) without an Owner.
inline uint8_t OwnerOf(const Registry& registry, Entity e) {
    const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
    return owner ? owner->player : 0;
}

// The unit id of its Identity; -1 without one.
inline int32_t UnitOf(const Registry& registry, Entity e) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(e);
    return identity ? identity->unit : -1;
}

// The position of its Transform (tiles); (0, 0) without one.
inline Components::Vector2D PositionOf(const Registry& registry, Entity e) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(e);
    return transform ? transform->position : Components::Vector2D{};
}

// It has a Path with waypoints left to walk.
inline bool Walking(const Registry& registry, Entity e) {
    const Components::Path* path = registry.TryGet<Components::Path>(e);
    return path && path->next < path->waypoints.size();
}

// The straight-line distance between two points (tiles): the fixed-point root of the squared sum.
inline Core::Fixed32 Distance(Components::Vector2D a, Components::Vector2D b) {
    const Core::Fixed32 dx = a.x - b.x, dy = a.y - b.y;
    return Core::FixedMath::Sqrt(dx * dx + dy * dy);
}

} // namespace ECS
