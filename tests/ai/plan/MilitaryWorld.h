// The military planner's staged world: the sample tables, seat 1 against players 2 to 4, everything
// in sight, one attack group of at least 3 wanted, and the orders the brain gives read back from its tap.
#pragma once

#include "ai/plan/Actions.h"
#include "ai/plan/Economy.h"
#include "ai/plan/Weigh.h"
#include "core/Random.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/map/Regions.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Orders.h"
#include "sim/units/Units.h"
#include "sim/match/Execute.h"
#include "tests/ai/plan/PlanWorld.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

namespace PlanTest {

inline constexpr int32_t kTransport = 545, kGalleyUnit = 539, kScoutRider = 448, kRam = 35, kWatchTower = 79;

// One order of the tap, split into its words.
inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class Military : public World {
public:
  void SetUp() override {
    World::SetUp();
    Fresh();
  }
  // A new staged world: everything seen, no explore groups, one attack group of at least 3 wanted.
  void Fresh(int tiles = 60) {
    Start(SimTest::DataNow(), tiles);
    ECS::Vision::Setup(r, grid.width, grid.height, Core::Reveal::All);
    Sn("sn-number-explore-groups", 0);
    Sn("sn-number-attack-groups", 1);
    Sn("sn-minimum-attack-group-size", 3);
    Sn("sn-maximum-attack-group-size", 3);
    Sn("sn-attack-group-size-randomness", 0);
    Sn("sn-initial-attack-delay-type", 0);
    clock = 0;
    tap = &Listen();
  }
  void Sn(const char* name, int32_t v) { brain.mind.strategic[static_cast<size_t>(AI::Lang::FindStrategic(name))] = v; }
  ECS::Entity Soldier(int x, int y, uint8_t owner = 1, int32_t unit = kMilitia) {
    const ECS::Entity e = Body(owner, At(x, y), unit);
    r.Emplace<C::Health>(e, C::Health{40, 40, {}});
    if (owner == 1) {
      census.military.push_back(e);
      census.idleMilitary.push_back(e);
      census.landMilitary.push_back(e);
    }
    return e;
  }
  ECS::Entity Enemy(int x, int y, uint8_t owner = 2) { return Soldier(x, y, owner); }
  ECS::Entity Barracks(int x, int y, uint8_t owner = 2) {
    const ECS::Entity e = Site(kBarracks, x, y, true, true, owner);
    r.Emplace<C::Health>(e, C::Health{500, 500, {}});
    return e;
  }
  // A piece of the beaten side's wall out of everyone's way: its town is then not open to our villagers.
  void FarWall() { r.Emplace<C::Health>(Site(kPalisade, 56, 8, true, true, 2), C::Health{250, 250, {}}); }
  // A group of the soldiers in the given state, its size their count.
  AI::Group& Group(std::vector<ECS::Entity> members, int32_t state = 0) {
    AI::Group g;
    g.members = std::move(members);
    g.size = static_cast<int32_t>(g.members.size());
    g.state = state;
    g.since = clock;
    brain.groups.push_back(g);
    return brain.groups.back();
  }
  // The seat's turn with players 1 and 2 in play as its view reads them, at `used` of a limit of 75,
  // the orders so far cleared.
  AI::Turn BothInPlay(int32_t used) {
    AI::Take(r, 1, nullptr, nullptr, brains.world);
    for (int p = 1; p <= 2; ++p) brains.world.players[static_cast<size_t>(p)].present = 1;
    for (int p = 1; p <= 2; ++p) brains.world.players[static_cast<size_t>(p)].inPlay = 1;
    census.populationUsed = used;
    census.populationLimit = 75;
    Clear();
    return Turn();
  }
  void Think() {
    AI::Turn turn = Turn();
    AI::Military::Run(turn);
  }
  // The orders of one kind given since the last call, as their words after the kind's name.
  std::vector<std::vector<std::string>> Orders(const std::string& kind) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : tap->lines) {
      const std::vector<std::string> w = Words(line);
      if (w.size() > 2 && w[2] == kind) out.emplace_back(w.begin() + 3, w.end());
    }
    return out;
  }
  // The units ordered to attack the target.
  std::set<uint32_t> AttackersOf(ECS::Entity target) {
    std::set<uint32_t> out;
    for (const std::vector<std::string>& o : Orders("attack"))
      if (std::stoul(o[1]) == ECS::RawOf(target)) out.insert(static_cast<uint32_t>(std::stoul(o[0])));
    return out;
  }
  std::set<uint32_t> Movers() {
    std::set<uint32_t> out;
    for (const std::vector<std::string>& o : Orders("move")) out.insert(static_cast<uint32_t>(std::stoul(o[0])));
    return out;
  }
  void Clear() {
    tap->lines.clear();
    tap->seats.clear();
  }
  // Takes the unit off the map into the transport, as boarding leaves it.
  void PutInside(ECS::Entity unit, ECS::Entity holder) {
    r.Remove<C::Transform>(unit);
    C::Garrisoned inside;
    inside.holder = holder;
    r.Emplace<C::Garrisoned>(unit, inside);
    C::Garrison* g = r.TryGet<C::Garrison>(holder);
    if (!g) g = &r.Emplace<C::Garrison>(holder);
    g->inside.push_back(unit);
  }
  static std::set<uint32_t> Raw(std::initializer_list<ECS::Entity> list) {
    std::set<uint32_t> out;
    for (ECS::Entity e : list) out.insert(ECS::RawOf(e));
    return out;
  }

  AI::Tap* tap = nullptr;
};

} // namespace PlanTest
