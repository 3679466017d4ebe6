/*
 * Works out who holds the relics by counting components afresh on each call, keeping no state
 * between calls.
 */
#include "ai/plan/Relics.h"

#include "sim/Data.h"
#include "sim/combat/Relics.h"

namespace AI::Relics {

namespace C = ECS::Components;

std::int32_t RelicUnit(const ECS::Registry& registry) {
  return ECS::Data::Of(registry).art->GetUnitIdByName("RELIC");
}

bool EnemyCaptured(const Turn& turn) {
  const ECS::Registry& r = turn.registry;
  const std::int32_t relic = RelicUnit(r);
  if (relic < 0) return false;
  std::int64_t relics = 0;
  r.View<C::Identity>().Each([&](ECS::Entity, const C::Identity& id) { relics += id.unit == relic ? 1 : 0; });
  if (relics == 0) return false;
  std::int64_t kept = 0;
  r.View<C::RelicShrine, C::Owner>().Each([&](ECS::Entity, const C::RelicShrine& shrine, const C::Owner& owner) {
    if (owner.player == turn.seat) return;
    // The test on 8 comes first, so a larger player number counts as hostile without ever indexing
    // the stances.
    if (owner.player > 8 || turn.mind.stances[owner.player] == 2) kept += static_cast<std::int64_t>(shrine.relics.size());
  });
  // Four of five relics in enemy shrines gives 4 against 5, so false.
  return kept == relics;
}

} // namespace AI::Relics
