#include "ai/plan/Planners.h"

#include "core/FixedMath.h"
#include "sim/combat/Combat.h"
#include "sim/movement/Navigation.h"

namespace AI {

namespace Economy {

Core::Fixed32 Distance(ECS::Components::Vector2D a, ECS::Components::Vector2D b) {
  const Core::Fixed32 dx = a.x - b.x, dy = a.y - b.y;
  return Core::FixedMath::Sqrt(dx * dx + dy * dy);
}

void Run(Turn&) {}

} // namespace Economy

namespace Scouting {

void Claim(Turn&) {}

bool Busy(const ECS::Registry& registry, ECS::Entity e) {
  const ECS::Components::Path* p = registry.TryGet<ECS::Components::Path>(e);
  const ECS::Components::Combat* c = registry.TryGet<ECS::Components::Combat>(e);
  return (p && p->next < p->waypoints.size()) || (c && c->state != 0);
}

bool NextPoint(Turn&, std::int32_t&, std::int32_t&) { return false; }
bool NearestUnexploredWater(Turn&, ECS::Entity, std::int32_t&, std::int32_t&) { return false; }

} // namespace Scouting

namespace Military {
void Run(Turn&) {}
} // namespace Military

namespace Navy {
void Run(Turn&) {}
} // namespace Navy

} // namespace AI
