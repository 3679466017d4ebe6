// The town's own hands: its villagers against raiders its soldiers cannot meet (the bell), and against
// an enemy's buildings laid inside it, where a site still going up is the one moment a tower or a
// forward barracks can be stopped by hands alone, before it stands and shoots.
#include "ai/plan/Planners.h"

#include "ai/plan/Actions.h"
#include "ai/script/Signatures.h"
#include "ai/script/Things.h"

#include "ai/script/Strategic.h"
#include "sim/BuildingComponents.h"
#include "sim/Components.h"
#include "sim/Fighting.h"
#include "sim/UnitComponents.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace AI::Military {

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr std::int64_t kTownNear = 14;        // tiles round home at least (the script's town size + 4 beyond)
constexpr std::size_t kUprootTown = 8;        // villagers a town keeps before it sends any
constexpr std::size_t kHandsPerBuilder = 3;   // villagers who overpower one builder
constexpr std::size_t kHandsPerSite = 8;      // villagers at one site at most
constexpr std::int64_t kBuilderReach = 4;     // tiles from a site within which a villager is its builder
constexpr std::int64_t kShotMarginTiles = 2;  // tiles past a standing shooter's reach a site must lie
constexpr int kTrainAct = Lang::FindAction("train");
constexpr int kMilitia = Lang::FindThing("militiaman-line");
constexpr int kRiders = Lang::FindThing("scout-cavalry-line");

struct RaisedSite {
  ECS::Entity site = ECS::kNull;
  C::Vector2D at{};
  std::vector<ECS::Entity> builders;
};

Fixed32 TownTiles(std::int64_t n) { return Fixed32::FromInt(static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, 1 << 20))); }

const C::Transform* TownPlaced(const ECS::Registry& r, ECS::Entity e) {
  return r.Valid(e) ? r.TryGet<C::Transform>(e) : nullptr;
}

// The enemy sites going up within reach of home that the seat sees, each with the enemy villagers
// building by it, and the standing enemy buildings that shoot.
void EnemyWorks(const Turn& turn, Fixed32 reach, std::vector<RaisedSite>& sites,
                std::vector<std::pair<C::Vector2D, Fixed32>>& shooters) {
  const ECS::Registry& r = turn.registry;
  const C::Vector2D home = turn.census.home;
  // The sites first: there mostly are none, and then the shooting buildings of every enemy go unread.
  r.View<C::Building, C::Owner, C::Transform>().Each(
      [&](ECS::Entity e, const C::Building& b, const C::Owner& o, const C::Transform& t) {
        if (b.complete || o.player == 0 || o.player == turn.seat || !Military::Hostile(turn, e)) return;
        if (Economy::Distance(t.position, home) <= reach && Knowledge::Sees(turn, e)) sites.push_back({e, t.position, {}});
      });
  if (sites.empty()) return;
  r.View<C::Building, C::Owner, C::Transform>().Each(
      [&](ECS::Entity e, const C::Building& b, const C::Owner& o, const C::Transform& t) {
        if (!b.complete || o.player == 0 || o.player == turn.seat || !Military::Hostile(turn, e)) return;
        const Core::Rules::UnitRules* rules = ECS::Combat::FightingRules(r, e);
        if (rules && rules->attack_count > 0 && rules->max_range.raw > 0) shooters.emplace_back(t.position, rules->max_range);
      });
  r.View<C::Worker, C::Owner, C::Transform>().Each([&](ECS::Entity e, const C::Worker& w, const C::Owner& o, const C::Transform& t) {
    if (o.player == 0 || o.player == turn.seat || w.state != 4 || !Military::Hostile(turn, e) || !Knowledge::Sees(turn, e)) return;
    for (RaisedSite& s : sites)
      if (Economy::Distance(t.position, s.at) <= TownTiles(kBuilderReach)) {
        s.builders.push_back(e);
        return;
      }
  });
}

bool UnderFire(const C::Vector2D& at, const std::vector<std::pair<C::Vector2D, Fixed32>>& shooters) {
  return std::any_of(shooters.begin(), shooters.end(), [&](const auto& s) {
    return Economy::Distance(at, s.first) <= s.second + TownTiles(kShotMarginTiles);
  });
}

// Each villager not yet fighting takes on the raider nearest it that fewer than its share already face:
// five at most, so one escort soldier does not draw the whole town off its work.
void FightBack(Turn& turn, const std::vector<ECS::Entity>& foes, const std::vector<ECS::Entity>& hands) {
  const ECS::Registry& r = turn.registry;
  const std::size_t share = std::clamp<std::size_t>((hands.size() + foes.size() - 1) / foes.size() + 1, 3, 5);
  std::vector<std::size_t> facing(foes.size(), 0);
  std::vector<ECS::Entity> free;
  for (ECS::Entity v : hands) {
    const C::Combat* combat = r.TryGet<C::Combat>(v);
    const ECS::Entity on = combat && combat->state != 0 ? combat->target : ECS::kNull;
    const auto at = std::find(foes.begin(), foes.end(), on);
    if (at != foes.end()) ++facing[static_cast<std::size_t>(at - foes.begin())];
    else free.push_back(v);
  }
  for (ECS::Entity v : free) {
    const C::Vector2D p = r.Get<C::Transform>(v).position;
    std::size_t best = foes.size();
    Fixed32 nearest{};
    for (std::size_t i = 0; i < foes.size(); ++i) {
      if (facing[i] >= share) continue;
      const Fixed32 d = Economy::Distance(r.Get<C::Transform>(foes[i]).position, p);
      if (best == foes.size() || d < nearest) {
        best = i;
        nearest = d;
      }
    }
    if (best == foes.size()) break;
    ++facing[best];
    Issue(turn, Core::AttackCommand{ECS::RawOf(v), ECS::RawOf(foes[best]), turn.seat});
  }
}
} // namespace

std::int64_t TownReach(const Turn& turn) {
  const std::int64_t town = turn.mind.strategic[static_cast<std::size_t>(Lang::FindStrategic("sn-maximum-town-size"))];
  return std::max<std::int64_t>(kTownNear, town + 4);
}

bool OurVillager(const Turn& turn, ECS::Entity e) {
  const ECS::Registry& r = turn.registry;
  const C::Owner* o = r.Valid(e) ? r.TryGet<C::Owner>(e) : nullptr;
  return o && o->player == turn.seat && r.Has<C::Worker>(e);
}

// Shooters standing over the town in the second age, more than its soldiers there can meet, pick off
// its villagers while the savings for the next age lie in store: once they have stayed, those savings
// pay for soldiers who drive them off. A strike at the town (a blow at its buildings, or an army of all
// arms) is its army's to answer, and one that passes in seconds is not worth the age.
void Answer(Turn& turn, const ECS::Registry& r, const C::Vector2D& home, std::int64_t reach, int guards) {
  constexpr int kVolley = 3;                 // unmet shooters that make a volley
  constexpr std::int64_t kShooterRange = 2;  // tiles a foe reaches to count as a shooter
  constexpr std::int64_t kVolleyGapMs = 30000;    // a volley gone longer than this begins again
  constexpr std::int64_t kVolleyLastsMs = 20000;  // a raid's shooters fall back and come again; a strike passes
  if (turn.census.age != 1) return;
  int shooters = 0, others = 0, atBuildings = 0;
  r.View<C::Combat, C::Owner, C::Transform>().Each([&](ECS::Entity e, const C::Combat& combat, const C::Owner& o, const C::Transform& t) {
    if (o.player == 0 || o.player == turn.seat || r.Has<C::Worker>(e) || r.Has<C::Building>(e) || !Military::Hostile(turn, e)) return;
    const Core::Rules::UnitRules* rules = ECS::Combat::FightingRules(r, e);
    const Fixed32 away = Economy::Distance(t.position, home);
    const C::Owner* struck = combat.state != 0 && r.Valid(combat.target) ? r.TryGet<C::Owner>(combat.target) : nullptr;
    if (struck && struck->player == turn.seat && r.Has<C::Building>(combat.target) && away <= TownTiles(reach + 6)) ++atBuildings;
    // A shooter counts while it hunts the villagers.
    const bool shoots = rules && rules->max_range >= TownTiles(kShooterRange) && struck && OurVillager(turn, combat.target);
    // Shooters strike the town's edge from as far beyond it as they reach.
    if (away <= TownTiles(reach) + (shoots ? rules->max_range : Fixed32{})) ++(shoots ? shooters : others);
  });
  if (shooters - guards < kVolley || others * 4 > shooters) return;
  Brain& b = turn.brain;
  if (b.volleyLast < 0 || turn.clock - b.volleyLast > kVolleyGapMs) b.volleySince = turn.clock;
  b.volleyLast = turn.clock;
  if (turn.clock - b.volleySince < kVolleyLastsMs || atBuildings > 0) return;
  turn.mind.escrow[static_cast<std::size_t>(Core::ResourceType::Food)] = 0;
  turn.mind.escrow[static_cast<std::size_t>(Core::ResourceType::Gold)] = 0;
  bool disable = false;
  for (int row : {kMilitia, kRiders}) Actions::Run(turn, Script::Act{kTrainAct, {row, 0, 0, 0}}, disable);
}

// A strike on the town that its soldiers cannot meet. In the first two ages a few raiders are met by the
// villagers together, three or so to each; in the first age (or the second's first three minutes, reached
// under the strike with no soldier yet) a strike too large for that sends the villagers inside, to add the
// town centre's arrows, until no more enemy soldiers are left in the town than they and the guards can meet.
// A town that grew from the first age watches the whole town the script sets, where raiders at its edge
// kill the far villagers; one given a later age at the start (a scenario's, its army placed) watches near
// home: an army passing its edge is no raid on its wood lines. Later the army answers alone: a town shut
// at every raid would never build one, and villagers thrown at the third age's soldiers draw out a lost game.
void Bell(Turn& turn) {
  constexpr std::int64_t kBellStruckMs = 6000, kBellQuietMs = 20000, kJustReachedMs = 180000, kFirstStepMs = 16;
  constexpr int kPerFoe = 3;  // villagers who can take on a first-age foot soldier together
  const ECS::Registry& r = turn.registry;
  const ECS::Entity centre = turn.census.townCentre;
  // Only blows struck in the town count: soldiers standing about must not keep the town shut.
  const std::int64_t quiet = turn.brain.threatTime < 0 ? std::int64_t{1} << 40 : turn.clock - turn.brain.threatTime;
  const int inside = ECS::Garrisons::Count(r, centre);
  const bool struck = quiet <= kBellStruckMs;
  if (inside == 0 && !struck) return;  // the usual think: no look round the town
  const auto& army = turn.census.landMilitary;
  const bool soldiers = std::any_of(army.begin(), army.end(), [&](ECS::Entity e) { return e != turn.census.scout; });
  // An age given at the start (a scenario's, a late start) came with the first step, not in a race to it.
  const bool reached = turn.brains.ageTimes[turn.seat] > kFirstStepMs;
  const bool shuts = turn.census.age == 0 || (turn.census.age == 1 && !soldiers && reached && turn.clock - turn.brain.mind.ageTime <= kJustReachedMs);
  const std::int64_t reach = turn.census.age == 0 || reached ? TownReach(turn) : kTownNear;
  const C::Vector2D home = turn.census.home;
  std::vector<ECS::Entity> foes;
  r.View<C::Combat, C::Owner, C::Transform>().Each([&](ECS::Entity e, const C::Combat&, const C::Owner& o, const C::Transform& t) {
    if (o.player == 0 || o.player == turn.seat || r.Has<C::Worker>(e) || r.Has<C::Building>(e)) return;
    if (Economy::Distance(t.position, home) <= TownTiles(reach) && Military::Hostile(turn, e)) foes.push_back(e);
  });
  const int n = static_cast<int>(foes.size());
  int guards = 0;
  for (ECS::Entity e : Military::Defenders(turn))
    if (const C::Transform* t = TownPlaced(r, e); t && Economy::Distance(t->position, home) <= TownTiles(reach + 6)) ++guards;
  std::vector<ECS::Entity> hands;
  for (ECS::Entity v : turn.census.villagers)
    if (const C::Transform* t = TownPlaced(r, v); t && Economy::Distance(t->position, home) <= TownTiles(reach + 4)) hands.push_back(v);
  const int unmet = std::max(0, n - guards);
  Answer(turn, r, home, reach, guards);
  if (inside == 0 && struck && turn.census.age <= 1 && unmet > 0 && static_cast<int>(hands.size()) >= kPerFoe * unmet) {
    FightBack(turn, foes, hands);
    return;
  }
  if (inside == 0 && struck && shuts && n >= 3 && n > guards)
    Issue(turn, Core::TownBellCommand{ECS::RawOf(centre), turn.seat});
  else if (inside > 0 && (n == 0 || n <= guards || kPerFoe * unmet <= inside + static_cast<int>(hands.size()) ||
                          quiet > kBellQuietMs))
    Issue(turn, Core::BackToWorkCommand{ECS::RawOf(centre), turn.seat});
}

void Uproot(Turn& turn) {
  const ECS::Registry& r = turn.registry;
  const Census& c = turn.census;
  if (c.townCentre == ECS::kNull || c.villagers.size() < kUprootTown) return;
  const Fixed32 reach = TownTiles(TownReach(turn));
  std::vector<RaisedSite> sites;
  std::vector<std::pair<C::Vector2D, Fixed32>> shooters;
  EnemyWorks(turn, reach, sites, shooters);
  if (sites.empty()) return;
  // Hands already at a site or its builders count towards its share.
  std::vector<ECS::Entity> free;
  std::vector<std::size_t> facing(sites.size(), 0);
  std::vector<std::vector<std::size_t>> onBuilder(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) onBuilder[i].assign(sites[i].builders.size(), 0);
  for (ECS::Entity v : c.villagers) {
    if (!TownPlaced(r, v)) continue;
    const C::Combat* combat = r.TryGet<C::Combat>(v);
    const ECS::Entity on = combat && combat->state != 0 ? combat->target : ECS::kNull;
    bool busy = false;
    for (std::size_t i = 0; i < sites.size() && on != ECS::kNull && !busy; ++i) {
      const auto at = std::find(sites[i].builders.begin(), sites[i].builders.end(), on);
      if (at != sites[i].builders.end()) ++onBuilder[i][static_cast<std::size_t>(at - sites[i].builders.begin())];
      busy = on == sites[i].site || at != sites[i].builders.end();
      if (busy) ++facing[i];
    }
    const C::Worker* w = r.TryGet<C::Worker>(v);
    if (!busy && (!combat || combat->state == 0) && (!w || w->state != 4)) free.push_back(v);
  }
  std::size_t spare = c.villagers.size() - kUprootTown;
  for (std::size_t i = 0; i < sites.size() && spare > 0; ++i) {
    const RaisedSite& s = sites[i];
    if (UnderFire(s.at, shooters)) continue;
    const std::size_t want = std::min(kHandsPerSite, std::max<std::size_t>(kHandsPerBuilder, kHandsPerBuilder * s.builders.size()));
    // The nearest free hands first, each at the builder fewest face (the nearer on a tie), else the site.
    std::stable_sort(free.begin(), free.end(), [&](ECS::Entity a, ECS::Entity b) {
      return Economy::Distance(r.Get<C::Transform>(a).position, s.at) < Economy::Distance(r.Get<C::Transform>(b).position, s.at);
    });
    while (facing[i] < want && !free.empty() && spare > 0) {
      const ECS::Entity v = free.front();
      free.erase(free.begin());
      const C::Vector2D from = r.Get<C::Transform>(v).position;
      std::size_t pick = s.builders.size();
      for (std::size_t j = 0; j < s.builders.size(); ++j) {
        if (pick == s.builders.size() || onBuilder[i][j] < onBuilder[i][pick]) {
          pick = j;
          continue;
        }
        const C::Vector2D a = r.Get<C::Transform>(s.builders[j]).position, b = r.Get<C::Transform>(s.builders[pick]).position;
        if (onBuilder[i][j] == onBuilder[i][pick] && Economy::Distance(a, from) < Economy::Distance(b, from)) pick = j;
      }
      const ECS::Entity target = pick < s.builders.size() ? s.builders[pick] : s.site;
      if (pick < s.builders.size()) ++onBuilder[i][pick];
      Issue(turn, Core::AttackCommand{ECS::RawOf(v), ECS::RawOf(target), turn.seat});
      ++facing[i];
      --spare;
    }
  }
}

} // namespace AI::Military
