// AI::Economy, the economy planner of a think: what the seat's villagers do. Distance is the one
// measure of every distance the computer players compare.
//
//   Distance           the exact Euclidean distance of two points
//   Run                herding, forward builders, explorers, the boar hunt, builders, gatherers
//   Source, Survey     the candidate resources of this think by kind, with their drop walk and crowding
//   Best, PickWorker   the cheapest source for a villager; the villager for a spot
#pragma once

#include "ai/brain/Think.h"
#include "core/Fixed32.h"

#include <array>
#include <vector>

namespace AI::Economy {

// The squared axis differences as 32.32 products, summed, then the fixed-point square root (its whole
// root exact, capped at 0xB504F333 and shifted left 16).
Core::Fixed32 Distance(ECS::Components::Vector2D a, ECS::Components::Vector2D b);

void Run(Turn& turn);

struct Source {
  ECS::Entity entity = ECS::kNull;
  ECS::Components::Vector2D position{};
  Core::Fixed32 drop;    // to the nearest finished drop site that takes its kind
  Core::Fixed32 load;    // crowding: a base and `weight` for every villager on it or sent there
  Core::Fixed32 weight;
  bool farm = false;     // one villager, then it leaves the list
};
// Food, wood, gold, stone, each in the order the survey met the sources.
using Sources = std::array<std::vector<Source>, 4>;

// Valid, placed, alive and a worker, not fighting an enemy it was sent at.
bool Working(const ECS::Registry& registry, ECS::Entity e);
// Fills the four lists afresh (their memory is kept).
void Survey(Turn& turn, Sources& out);
// The index of the cheapest reachable source of the kind for the villager (walk + 3 x drop + load, ties
// to the smaller entity value), or -1.
int Best(const Turn& turn, const Sources& sources, int kind, ECS::Entity villager);
// The villager to send to the spot: far, a forward builder first; then the nearest idle one; then the
// nearest that is not building; none of the reserved ones. Null when nobody qualifies.
ECS::Entity PickWorker(Turn& turn, ECS::Components::Vector2D spot, bool far);

} // namespace AI::Economy
