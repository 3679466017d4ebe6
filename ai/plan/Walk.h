// AI::Walk — a registry view's walk whose owner test comes before its other look-ups.
//   EachOwned   as View<Owner, Rest...>().Each, in the same order, asking wanted(owner) first
#pragma once

#include "sim/Components.h"
#include "sim/Registry.h"

#include <cstdint>
#include <span>
#include <tuple>

namespace AI::Walk {

// fn(entity, owner, rest...) for what View<Owner, Rest...> walks, in its order (driven by the smallest
// storage, the first named on equal sizes, last element first), passing over those whose owner
// wanted(owner) turns away before the rest are read: most entities of a game are nature's or another
// seat's. fn must not add or remove components or entities.
template <class... Rest, class Wanted, class Fn>
void EachOwned(const ECS::Registry& registry, Wanted&& wanted, Fn&& fn) {
  namespace C = ECS::Components;
  const ECS::Storage<C::Owner>* owners = registry.FindStorage<C::Owner>();
  const std::tuple<const ECS::Storage<Rest>*...> rest{registry.FindStorage<Rest>()...};
  if (!owners || ((!std::get<const ECS::Storage<Rest>*>(rest)) || ...)) return;
  std::span<const ECS::Entity> driver = owners->Entities();
  bool byOwners = true;
  ((std::get<const ECS::Storage<Rest>*>(rest)->Size() < driver.size()
        ? (driver = std::get<const ECS::Storage<Rest>*>(rest)->Entities(), byOwners = false)
        : false),
   ...);
  const std::span<const C::Owner> ownerValues = owners->Values();
  for (std::size_t i = driver.size(); i > 0; --i) {
    const ECS::Entity e = driver[i - 1];
    const C::Owner* o = byOwners ? &ownerValues[i - 1] : owners->TryGet(e);
    if (!o || !wanted(*o)) continue;
    const std::tuple<const Rest*...> got{std::get<const ECS::Storage<Rest>*>(rest)->TryGet(e)...};
    if (((!std::get<const Rest*>(got)) || ...)) continue;
    fn(e, *o, *std::get<const Rest*>(got)...);
  }
}

} // namespace AI::Walk
