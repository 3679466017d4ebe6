// AI::Things, what a script's thing words stand for for one player now: the unit to order, the
// technology to research, whether the stock pays for it (with or without the escrowed part), and which
// building takes the order. Pure functions of the world, the census and the mind; the unique-unit
// look-up is remembered per thread and per set of tables.
//
//   Slot, Tech          the unit id or technology id a thing resolves to, or -1
//   Affords             a cost list against the census stock, keeping the escrow apart or not
//   IdleAt, SpyAt       the site that can take a train order; the castle that can buy a spy
//   FreeSite            that site's place in the census
#pragma once

#include "ai/brain/Brain.h"
#include "ai/brain/Census.h"
#include "ai/script/Things.h"
#include "core/RuleTables.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace AI::Things {

// The unit id the player would order for the thing, or -1 when it cannot make it now. civ is the
// seat's civilisation (world view, else setup, else 0).
std::int32_t Slot(const ECS::Registry& registry, const World& world, std::uint8_t seat, const Lang::Thing& thing,
                  std::int32_t civ);
// The technology an age, research or unique-upgrade thing stands for, or -1.
std::int32_t Tech(const ECS::Registry& registry, std::uint8_t seat, const Lang::Thing& thing, std::int32_t civ);
// The civilisation's unique unit, its elite form and the technology between them; all -1 without one.
std::array<std::int32_t, 3> Unique(const ECS::Registry& registry, std::int32_t civ);

// Every flagged cost above 0 of a food, wood, stone or gold slot is in the stock (withEscrow), or in the
// stock less the escrow (without). count 0 or less affords; count is held to the list's size.
bool Affords(const Census& census, const Mind& mind, const Core::Rules::Cost* costs, int count, bool withEscrow);

// The first complete, ready site of the unit id in census order; null when none.
ECS::Entity IdleAt(const Census& census, std::int32_t unit);
// The index of an idle site of the unit, or for a seat that queues ahead one whose last unit is due; -1
// none.
std::ptrdiff_t FreeSite(const Census& census, std::int32_t unit);
// The first complete castle in census order when the player may buy a spy and holds 400 gold (less the
// escrow without withEscrow); null otherwise.
ECS::Entity SpyAt(const ECS::Registry& registry, const Census& census, const Mind& mind, std::uint8_t seat,
                  const char* castleName, bool withEscrow);

} // namespace AI::Things
