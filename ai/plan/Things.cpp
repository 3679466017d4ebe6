/*
 * Resolves a script's thing to a unit slot or technology id for one seat, and tells from the
 * census whether its cost can be paid and which building can take the work. Slot and Tech share
 * Unique for the units a civilisation trains at its castle, and IdleAt is FreeSite with the index
 * turned into an entity. Nothing is kept between calls: answers come from the world's tables, the
 * seat's own unit rules, the census and the mind's escrow. A result of -1 or a null entity means
 * no match.
 */
#include "ai/plan/Things.h"

#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/match/Spies.h"
#include "sim/match/Techs.h"
#include "sim/Villagers.h"

#include <algorithm>
#include <string>

namespace AI::Things {

namespace {

constexpr std::int32_t kCastle = 82;
constexpr std::int32_t kUnitUpgrade = 3;
constexpr std::int32_t kBuildingType = 80;

// Slots of the rules' cost entries (food, wood, stone, gold) as census resources (food, wood, gold, stone).
constexpr std::array<int, 4> kSlotToType{0, 1, 3, 2};

// Gives the base unit, the unit it upgrades to and the technology's id, from the lowest technology
// id that fits. Being researched at the castle is not enough: the upgraded unit must itself train
// there, so a castle technology that upgrades some other building's unit is passed over.
std::array<std::int32_t, 3> ThingsWalk(const ECS::Data& data, std::int32_t civ) {
  const auto& techs = data.rules->techs;
  for (std::size_t id = 0; id < techs.size(); ++id) {
    const Core::Rules::TechRules& t = techs[id];
    if (!t.present || t.civ != civ || t.location != kCastle) continue;
    const Core::Rules::Effect* effect = data.Effect(t.effect);
    if (!effect || !effect->present) continue;
    for (const Core::Rules::EffectCommand& c : effect->commands) {
      if (c.type != kUnitUpgrade) continue;
      const Core::Rules::UnitRules* from = data.Unit(c.a);
      if (from && from->present && from->train_loc == kCastle)
        return {c.a, c.b, static_cast<std::int32_t>(id)};
    }
  }
  return {-1, -1, -1};
}

const Core::Rules::UnitRules* Own(const ECS::Registry& registry, std::uint8_t seat, std::int32_t unit) {
  const Core::Rules::UnitRules* u = ECS::Players::UnitOf(registry, seat, unit);
  return u && u->present ? u : nullptr;
}

bool BuiltByVillagers(const Core::Rules::UnitRules* u, std::int32_t builder) {
  return u && u->enabled && u->type == kBuildingType && u->train_loc == builder;
}

} // namespace

std::array<std::int32_t, 3> Unique(const ECS::Registry& registry, std::int32_t civ) {
  // Worked out on every call: a walk of the castle's technologies is cheap, and a cache shared between
  // worlds would have to know which tables each world runs on.
  return ThingsWalk(ECS::Data::Of(registry), civ);
}

// The line's first unit is the slot returned for units, whatever stage was asked for; later
// candidates serve only to check the stage.
std::int32_t Slot(const ECS::Registry& registry, const World& world, std::uint8_t seat, const Lang::Thing& thing,
                  std::int32_t civ) {
  std::array<std::int32_t, Lang::kThingUnitSlots> candidates{-1, -1, -1, -1, -1};
  int count = 0;
  int stage = -1;
  switch (thing.kind) {
    case Lang::ThingKind::Unit:
    case Lang::ThingKind::Building:
      count = std::clamp(thing.unit_count, 0, Lang::kThingUnitSlots);
      if (count == 0) return -1;
      candidates = thing.units;
      stage = thing.whole_line ? -1 : thing.stage;
      break;
    case Lang::ThingKind::MyUniqueUnit:
    case Lang::ThingKind::MyEliteUniqueUnit:
    case Lang::ThingKind::MyUniqueUnitLine: {
      const std::array<std::int32_t, 3> u = Unique(registry, civ);
      if (u[0] < 0) return -1;
      candidates[0] = u[0];
      candidates[1] = u[1];
      count = 2;
      stage = thing.kind == Lang::ThingKind::MyUniqueUnit ? 0 : thing.kind == Lang::ThingKind::MyEliteUniqueUnit ? 1 : -1;
      break;
    }
    default:
      return -1;
  }
  const std::int32_t id = candidates[0];
  const Core::Rules::UnitRules* rules = Own(registry, seat, id);
  if (!rules) return -1;
  // A stage of 0 or more must be the one the seat's slot shows now. With candidates 10 and 11 and
  // stage 1, the test passes once shown[10] is 11, and the answer is still 10. Without a table
  // entry the slot shows itself. Stage -1 takes the line at whatever stage it stands.
  if (stage >= 0) {
    if (stage >= count) return -1;
    std::int32_t shown = id;
    if (seat < world.shown.size()) {
      const std::vector<std::int16_t>& table = world.shown[seat];
      if (id >= 0 && static_cast<std::size_t>(id) < table.size()) shown = table[static_cast<std::size_t>(id)];
    }
    if (shown != candidates[static_cast<std::size_t>(stage)]) return -1;
  }
  if (thing.kind == Lang::ThingKind::Building) {
    const ECS::Data& data = ECS::Data::Of(registry);
    const std::int32_t builder = ECS::Villagers::UnitId(data, ECS::Components::VillagerJob::Builder, false);
    if (BuiltByVillagers(rules, builder)) return id;
    const std::size_t slots = data.rules->units.size();
    // When villagers cannot build the slot itself, the lowest slot that names it as stack_unit and
    // that they can build stands in for it.
    for (std::size_t k = 0; k < slots; ++k) {
      if (data.rules->units[k].stack_unit != id) continue;
      if (BuiltByVillagers(ECS::Players::UnitOf(registry, seat, static_cast<std::int32_t>(k)), builder))
        return static_cast<std::int32_t>(k);
    }
    return -1;
  }
  return rules->enabled && rules->train_loc >= 0 ? id : -1;
}

std::int32_t Tech(const ECS::Registry& registry, std::uint8_t seat, const Lang::Thing& thing, std::int32_t civ) {
  switch (thing.kind) {
    case Lang::ThingKind::Age: return ECS::Techs::AgeTech(registry, seat, thing.tech);
    case Lang::ThingKind::MyUniqueUnitUpgrade: return Unique(registry, civ)[2];
    case Lang::ThingKind::Research: return thing.tech;
    default: return -1;
  }
}

// No cost list counts as affordable, and entries that are unpaid, not positive or outside
// resources 0 to 3 are skipped rather than refused.
bool Affords(const Census& census, const Mind& mind, const Core::Rules::Cost* costs, int count, bool withEscrow) {
  if (count <= 0 || !costs) return true;
  count = std::min(count, Core::Rules::kMaxCosts);
  for (int i = 0; i < count; ++i) {
    const Core::Rules::Cost& c = costs[i];
    if (!c.paid || c.amount <= 0 || c.resource < 0 || c.resource > 3) continue;
    const std::size_t r = static_cast<std::size_t>(kSlotToType[static_cast<std::size_t>(c.resource)]);
    // Stock and escrow both use the census order, so the mapped index serves for both. With 500 in
    // stock and 200 in escrow, a cost of 400 fails without escrow and passes with it.
    const std::int64_t have = withEscrow ? std::int64_t{census.stock[r]} : std::int64_t{census.stock[r]} - mind.escrow[r];
    if (have < c.amount) return false;
  }
  return true;
}

ECS::Entity IdleAt(const Census& census, std::int32_t unit) {
  const std::ptrdiff_t i = FreeSite(census, unit);
  return i < 0 ? ECS::kNull : census.sites[static_cast<std::size_t>(i)].entity;
}

// Returns an index into census.sites, good only while that list is unchanged. The ready pass
// covers the whole list before the due pass starts, so a ready building beats a due one listed
// earlier.
std::ptrdiff_t FreeSite(const Census& census, std::int32_t unit) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(census.sites.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const Census::Site& s = census.sites[static_cast<std::size_t>(i)];
    if (s.unit == unit && s.complete && s.ready) return i;
  }
  for (std::ptrdiff_t i = 0; census.queuesAhead && i < n; ++i) {
    const Census::Site& s = census.sites[static_cast<std::size_t>(i)];
    if (s.unit == unit && s.complete && s.due) return i;
  }
  return -1;
}

ECS::Entity SpyAt(const ECS::Registry& registry, const Census& census, const Mind& mind, std::uint8_t seat,
                  const char* castleName, bool withEscrow) {
  if (!ECS::Spies::CanTreason(registry, seat)) return ECS::kNull;
  // Index 2 is gold in census order; 450 in stock with 100 in escrow leaves 350, too little unless
  // escrow may be spent.
  const std::int64_t gold = std::int64_t{census.stock[2]} - (withEscrow ? 0 : mind.escrow[2]);
  if (gold < 400) return ECS::kNull;
  const ECS::Data& data = ECS::Data::Of(registry);
  const std::int32_t castle = data.art->GetUnitIdByName(castleName ? castleName : "CSTL");
  if (castle < 0) return ECS::kNull;
  // Completion is enough here: ready and due are not looked at, so a busy castle can be returned.
  for (const Census::Site& s : census.sites)
    if (s.unit == castle && s.complete) return s.entity;
  return ECS::kNull;
}

} // namespace AI::Things
