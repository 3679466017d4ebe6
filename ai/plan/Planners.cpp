#include "ai/plan/Planners.h"

#include "ai/script/Strategic.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Monks.h"
#include "sim/units/Workers.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <array>

namespace AI {

namespace {

// round(1024 cos, 1024 sin) of the 16 steps of 22.5 degrees.
constexpr std::array<std::array<std::int32_t, 2>, 16> kRing{{
    {1024, 0}, {946, 392}, {724, 724}, {392, 946}, {0, 1024}, {-392, 946}, {-724, 724}, {-946, 392},
    {-1024, 0}, {-946, -392}, {-724, -724}, {-392, -946}, {0, -1024}, {392, -946}, {724, -724}, {946, -392},
}};

bool Contains(const std::vector<ECS::Entity>& list, ECS::Entity e) { return std::find(list.begin(), list.end(), e) != list.end(); }

bool InGroup(const std::vector<Group>& groups, ECS::Entity e) {
  for (const Group& g : groups)
    if (Contains(g.members, e)) return true;
  return false;
}

bool InAny(const std::vector<std::vector<ECS::Entity>>& groups, ECS::Entity e) {
  for (const std::vector<ECS::Entity>& g : groups)
    if (Contains(g, e)) return true;
  return false;
}

std::int64_t PlannerSn(const Mind& mind, const char* name) { return mind.strategic[Lang::FindStrategic(name)]; }

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

void Keep(std::vector<ECS::Entity>& list, const std::vector<ECS::Entity>& allowed) {
  std::erase_if(list, [&](ECS::Entity e) { return !Contains(allowed, e); });
}

void Strip(std::vector<ECS::Entity>& list, const std::vector<std::vector<ECS::Entity>>& groups) {
  std::erase_if(list, [&](ECS::Entity e) { return InAny(groups, e); });
}

// Drops the last groups beyond wanted or appends empty ones up to it; the times follow, new ones never sent.
void Size(std::vector<std::vector<ECS::Entity>>& groups, std::vector<std::int64_t>& times, std::int64_t wanted) {
  groups.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 0, 1 << 16)));
  times.resize(groups.size(), kNever);
}

} // namespace

namespace Scouting {

void Claim(Turn& turn) {
  Brain& b = turn.brain;
  Census& c = turn.census;
  const ECS::Registry& r = turn.registry;
  const auto inAttack = [&](ECS::Entity e) { return InGroup(b.groups, e) || InGroup(b.boatGroups, e); };

  // Land: idle soldiers, never villagers, monks, attack group members or war boats (a boat in a land
  // group would be marched inland with it and never sail).
  for (std::vector<ECS::Entity>& g : b.exploreGroups) Keep(g, c.military);
  const std::int64_t asked = PlannerSn(turn.mind, "sn-number-explore-groups");
  // The group count is capped far above any real game's, so a hostile number cannot exhaust memory.
  Size(b.exploreGroups, b.exploreTimes, std::max<std::int64_t>(0, c.scout != ECS::kNull ? asked - 1 : asked));
  const std::size_t maxSize = static_cast<std::size_t>(std::max<std::int64_t>(1, PlannerSn(turn.mind, "sn-maximum-explore-group-size")));
  for (std::vector<ECS::Entity>& g : b.exploreGroups)
    for (ECS::Entity e : c.idleMilitary) {
      if (g.size() >= maxSize) break;
      if (InAny(b.exploreGroups, e) || r.Has<ECS::Components::Worker>(e) || r.Has<ECS::Components::Monk>(e) || inAttack(e) ||
          Contains(c.warBoats, e))
        continue;
      g.push_back(e);
    }
  Strip(c.military, b.exploreGroups);
  Strip(c.idleMilitary, b.exploreGroups);

  // Water: the war boats the boat attack groups can spare at their least size.
  for (std::vector<ECS::Entity>& g : b.boatExploreGroups) Keep(g, c.warBoats);
  const std::int64_t boats = static_cast<std::int64_t>(c.warBoats.size());
  const std::int64_t minAttack = std::max<std::int64_t>(1, PlannerSn(turn.mind, "sn-minimum-boat-attack-group-size"));
  const std::int64_t attackGroups = std::min(CeilDiv(boats, minAttack), PlannerSn(turn.mind, "sn-number-boat-attack-groups"));
  const std::int64_t spare = boats - attackGroups * minAttack;
  const std::int64_t wanted =
      spare > 0 ? std::min(CeilDiv(spare, std::max<std::int64_t>(1, PlannerSn(turn.mind, "sn-minimum-boat-explore-group-size"))),
                           PlannerSn(turn.mind, "sn-number-boat-explore-groups"))
                : 0;
  Size(b.boatExploreGroups, b.boatExploreTimes, wanted);
  const std::size_t maxBoats = static_cast<std::size_t>(std::max<std::int64_t>(1, PlannerSn(turn.mind, "sn-maximum-boat-explore-group-size")));
  std::int64_t free = std::max<std::int64_t>(0, spare);
  for (const std::vector<ECS::Entity>& g : b.boatExploreGroups) free -= static_cast<std::int64_t>(g.size());
  for (std::vector<ECS::Entity>& g : b.boatExploreGroups)
    for (ECS::Entity e : c.idleMilitary) {
      if (g.size() >= maxBoats || free <= 0) break;
      if (!Contains(c.warBoats, e) || InAny(b.boatExploreGroups, e) || inAttack(e)) continue;
      g.push_back(e);
      --free;
    }
  Strip(c.warBoats, b.boatExploreGroups);
  Strip(c.military, b.boatExploreGroups);
  Strip(c.idleMilitary, b.boatExploreGroups);
}

bool Busy(const ECS::Registry& registry, ECS::Entity e) {
  const ECS::Components::Path* p = registry.TryGet<ECS::Components::Path>(e);
  const ECS::Components::Combat* c = registry.TryGet<ECS::Components::Combat>(e);
  return (p && p->next < p->waypoints.size()) || (c && c->state != 0);
}

bool NextPoint(Turn& turn, std::int32_t& x, std::int32_t& y) {
  Brain& b = turn.brain;
  const std::int32_t cx = ECS::Components::TileOf(turn.census.home.x), cy = ECS::Components::TileOf(turn.census.home.y);
  const std::int32_t widest = std::max(turn.grid.width, turn.grid.height);
  // The ring's own points first; once none is left, a point off the map or in a forest or lake is
  // drawn in along its ray to the first open land: a town by the map's edge or a wood would otherwise
  // never look that way, and the forest it lacks may stand just there.
  for (int pass = 0; pass < 2; ++pass)
    for (int step = 0; step < 64; ++step) {
      const std::int32_t c = ((b.scoutDirection % 16) + 16) % 16;
      b.scoutDirection = (c + 3) % 16;
      // Grown in 64 bits: a restored brain's radius may sit at the top of its range.
      const std::int64_t grown = std::int64_t{b.scoutRadius} + (b.scoutDirection <= 2 ? 8 : 0);
      b.scoutRadius = grown > widest ? 12 : static_cast<std::int32_t>(grown);
      const std::int64_t r = b.scoutRadius;
      for (std::int64_t k = r; k >= (pass == 0 ? r : r / 2); k -= 2) {
        const std::int64_t tx = cx + k * kRing[static_cast<std::size_t>(c)][0] / 1024;
        const std::int64_t ty = cy + k * kRing[static_cast<std::size_t>(c)][1] / 1024;
        if (tx < 0 || ty < 0 || tx >= turn.grid.width || ty >= turn.grid.height) continue;
        const int ix = static_cast<int>(tx), iy = static_cast<int>(ty);
        if (turn.grid.GetTile(ix, iy).landPassable != 1) continue;
        if (ECS::Vision::Explored(turn.registry, turn.seat, ix, iy)) break;
        x = ix;
        y = iy;
        return true;
      }
    }
  return false;
}
bool NearestUnexploredWater(Turn& turn, ECS::Entity boat, std::int32_t& x, std::int32_t& y) {
  const ECS::Components::Transform* t = turn.registry.Valid(boat) ? turn.registry.TryGet<ECS::Components::Transform>(boat) : nullptr;
  if (!t) return false;
  const std::uint8_t layer = static_cast<std::uint8_t>(ECS::Navigation::LayerOf(turn.registry, turn.grid, boat));
  const int region = ECS::Navigation::RegionOf(turn.registry, turn.grid, boat);
  if (region < 0) return false;
  const std::int64_t cx = ECS::Components::TileOf(t->position.x), cy = ECS::Components::TileOf(t->position.y);
  const std::int64_t widest = std::max(turn.grid.width, turn.grid.height);
  for (std::int64_t r = 8; r <= widest; r += 8)
    for (const std::array<std::int32_t, 2>& d : kRing) {
      const std::int64_t tx = cx + r * d[0] / 1024, ty = cy + r * d[1] / 1024;
      if (tx < 0 || ty < 0 || tx >= turn.grid.width || ty >= turn.grid.height) continue;
      const int ix = static_cast<int>(tx), iy = static_cast<int>(ty);
      if (Pathfinding::RegionAt(turn.grid, ix, iy, layer) != region || ECS::Vision::Explored(turn.registry, turn.seat, ix, iy)) continue;
      x = ix;
      y = iy;
      return true;
    }
  return false;
}

} // namespace Scouting

} // namespace AI
