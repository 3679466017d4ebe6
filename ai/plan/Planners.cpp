#include "ai/plan/Planners.h"

#include "ai/script/Strategic.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Monks.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <array>

namespace AI {

namespace Scouting {

void Claim(Turn&) {}

bool Busy(const ECS::Registry& registry, ECS::Entity e) {
  const ECS::Components::Path* p = registry.TryGet<ECS::Components::Path>(e);
  const ECS::Components::Combat* c = registry.TryGet<ECS::Components::Combat>(e);
  return (p && p->next < p->waypoints.size()) || (c && c->state != 0);
}

bool NextPoint(Turn& turn, std::int32_t& x, std::int32_t& y) {
  // round(1024 cos, 1024 sin) of the 16 steps of 22.5 degrees.
  static constexpr std::array<std::array<std::int32_t, 2>, 16> kRing{{
      {1024, 0}, {946, 392}, {724, 724}, {392, 946}, {0, 1024}, {-392, 946}, {-724, 724}, {-946, 392},
      {-1024, 0}, {-946, -392}, {-724, -724}, {-392, -946}, {0, -1024}, {392, -946}, {724, -724}, {946, -392},
  }};
  Brain& b = turn.brain;
  const std::int32_t cx = ECS::Components::TileOf(turn.census.home.x), cy = ECS::Components::TileOf(turn.census.home.y);
  const std::int32_t widest = std::max(turn.grid.width, turn.grid.height);
  for (int step = 0; step < 64; ++step) {
    const std::int32_t c = ((b.scoutDirection % 16) + 16) % 16;
    b.scoutDirection = (c + 3) % 16;
    if (b.scoutDirection <= 2) b.scoutRadius += 8;
    if (b.scoutRadius > widest) b.scoutRadius = 12;
    const std::int64_t r = b.scoutRadius;
    const std::int64_t tx = cx + r * kRing[static_cast<std::size_t>(c)][0] / 1024;
    const std::int64_t ty = cy + r * kRing[static_cast<std::size_t>(c)][1] / 1024;
    if (tx < 0 || ty < 0 || tx >= turn.grid.width || ty >= turn.grid.height) continue;
    const int ix = static_cast<int>(tx), iy = static_cast<int>(ty);
    if (turn.grid.GetTile(ix, iy).landPassable != 1 || ECS::Vision::Explored(turn.registry, turn.seat, ix, iy)) continue;
    x = ix;
    y = iy;
    return true;
  }
  return false;
}
bool NearestUnexploredWater(Turn&, ECS::Entity, std::int32_t&, std::int32_t&) { return false; }

} // namespace Scouting

namespace Military {

void Run(Turn&) {}

namespace {
bool InGroup(const std::vector<Group>& groups, ECS::Entity e) {
  for (const Group& g : groups)
    if (std::find(g.members.begin(), g.members.end(), e) != g.members.end()) return true;
  return false;
}
} // namespace

std::vector<ECS::Entity> Free(const Turn& turn, bool boats) {
  std::vector<ECS::Entity> out;
  const bool noMonks = turn.setup && turn.setup->difficulty > 2;
  for (ECS::Entity e : turn.census.military) {
    const bool boat = std::find(turn.census.warBoats.begin(), turn.census.warBoats.end(), e) != turn.census.warBoats.end();
    if (boat != boats || InGroup(turn.brain.groups, e) || InGroup(turn.brain.boatGroups, e)) continue;
    if (!turn.registry.Valid(e) || !turn.registry.Has<ECS::Components::Transform>(e)) continue;
    if (noMonks && turn.registry.Has<ECS::Components::Monk>(e)) continue;
    out.push_back(e);
  }
  return out;
}

std::vector<ECS::Entity> Cluster(const Turn& turn, std::vector<ECS::Entity>& free, std::size_t n) {
  const ECS::Registry& r = turn.registry;
  const std::size_t count = std::min<std::size_t>(free.size(), 40);
  const Core::Fixed32 d = Core::Fixed32::FromInt(std::max<std::int32_t>(0, turn.mind.strategic[Lang::FindStrategic("sn-group-form-distance")]));
  std::vector<int> regions(count);
  std::vector<ECS::Components::Vector2D> at(count);
  for (std::size_t i = 0; i < count; ++i) {
    regions[i] = ECS::Navigation::RegionOf(r, turn.grid, free[i]);
    const ECS::Components::Transform* t = r.TryGet<ECS::Components::Transform>(free[i]);
    at[i] = t ? t->position : ECS::Components::Vector2D{};
  }
  const auto near = [&](std::size_t i, std::size_t j) { return regions[i] == regions[j] && Economy::Distance(at[i], at[j]) <= d; };
  std::size_t seed = 0, most = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t c = 0;
    for (std::size_t j = 0; j < count; ++j) c += j != i && near(i, j) ? 1 : 0;
    if (i == 0 || c > most) { seed = i; most = c; }
  }
  std::vector<ECS::Entity> out;
  if (n == 0 || count == 0) return out;
  std::vector<bool> taken(free.size(), false);
  out.push_back(free[seed]);
  taken[seed] = true;
  for (std::size_t j = 0; j < count && out.size() < n; ++j)
    if (j != seed && near(seed, j)) { out.push_back(free[j]); taken[j] = true; }
  std::vector<ECS::Entity> rest;
  for (std::size_t i = 0; i < free.size(); ++i)
    if (!taken[i]) rest.push_back(free[i]);
  free = std::move(rest);
  return out;
}

} // namespace Military

namespace Navy {
void Run(Turn&) {}
} // namespace Navy

} // namespace AI
