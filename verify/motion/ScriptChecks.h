// The pieces of the "script" check that its tests judge on their own: the binding of script words to
// the data's entries, the Town Center sub-check on a script of the caller's, and the three ways of
// setting a staged game's pieces down. Only the suite's own files and its tests include it.
#pragma once

#include "ai/script/Things.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/world/Simulation.h"

#include <cstdint>
#include <span>
#include <string>

namespace Verify {

// Null when every row with a display name binds to a unit (its label) or technology (its name) of
// those texts bearing exactly that name; else the first fault, and a "[script] " line for a wrong name.
const char* CheckWords(std::span<const AI::Lang::ThingRow> rows, const Core::Rules::Tables& tables);

// The Town Center sub-check with `main` as the computer's script: null, or why the town fell short.
const char* TownCenterWith(const std::string& main);

namespace ScriptSteps {
// The mining-camp sub-check: null, or where the camp went against the stone's walk.
const char* CheckCamps();
} // namespace ScriptSteps

// A finished Monastery for the player on the first tile of the rows 5 to 13 tiles north of its newest
// building (row r from x - (r - 1) to x + (r - 1)) where one may stand; the null entity when none.
ECS::Entity RaiseMonastery(ECS::Simulation& world, uint8_t player);
// One unit for the player on the first open tile of ten widening rows below (x, y) that no entity
// stands within a tile of; the null entity when none takes it.
ECS::Entity PlaceNear(ECS::Simulation& world, int32_t unit, uint8_t player, int x, int y);
// The resource of that kind nearest the point, the first met on a tie; the null entity when none.
ECS::Entity NearestResource(const ECS::Registry& registry, uint8_t kind, ECS::Components::Vector2D point);

} // namespace Verify
