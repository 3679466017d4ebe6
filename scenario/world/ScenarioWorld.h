// ECS::ScenarioWorld — a scenario's objects in a live world: the scenario turned into the grid's
// orientation, its terrain numbers played as terrain types, the entity of each object made and removed
// again. It keeps no state.
//
//   Turned      a copy of the scenario a quarter turn round: scenario tile (x, y) of a map W wide is
//               grid tile (y, W - 1 - x); object positions (x, y) become (y, W - x)
//   TurnTile, UnturnTile, TurnPosition, UnturnPosition   that turn for one tile or position, and back
//   TerrainOf   the terrain type a scenario terrain number is played as
//   Place       the entity of one object: a cliff piece, a finished building, a unit, or a map object
//   Remove      takes such an entity (with what it holds) out of the world again
//   Blocks      whether an object of a unit id obstructs its tile
//   Heading     a facing in radians as a sprite's heading in 256ths of a turn
#pragma once

#include "core/Fixed32.h"
#include "core/Types.h"
#include "scenario/file/Model.h"
#include "sim/Registry.h"
#include "sim/Components.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Physics { struct Grid; }
namespace ECS { struct Data; }

namespace ECS::ScenarioWorld {

// Scenario terrain numbers the terrain table may lack, with the number each is drawn as.
inline constexpr std::array<std::pair<int32_t, int32_t>, 9> kDrawsAs = {
    {{14, 13}, {15, 1}, {16, 0}, {17, 0}, {18, 10}, {19, 10}, {20, 10}, {21, 10}, {28, 4}}};
// Living units of these classes that belong to nature are map objects, not units.
inline constexpr std::array<int32_t, 7> kWildClasses = {9, 10, 11, 29, 38, 42, 58};
// Classes never taken over by the first player who sees them (every class above 58 may be).
inline constexpr std::array<int32_t, 10> kNeverCapturable = {1, 9, 10, 11, 14, 38, 40, 41, 42, 58};

Scenario::File Turned(const Scenario::File& file);

inline void TurnTile(int64_t w, int32_t& x, int32_t& y) {
    const int32_t ox = x;
    x = y;
    y = static_cast<int32_t>(w - 1 - ox);
}
inline void UnturnTile(int64_t w, int32_t& x, int32_t& y) {
    const int32_t oy = y;
    y = x;
    x = static_cast<int32_t>(w - 1 - oy);
}
inline void TurnPosition(int64_t w, Core::Fixed32& x, Core::Fixed32& y) {
    const Core::Fixed32 ox = x;
    x = y;
    y = Core::Fixed32::FromInt(w) - ox;
}
inline void UnturnPosition(int64_t w, Core::Fixed32& x, Core::Fixed32& y) {
    const Core::Fixed32 oy = y;
    y = x;
    x = Core::Fixed32::FromInt(w) - oy;
}

// Through the world's terrain table; Grass1 when nothing matches.
Core::TerrainType TerrainOf(const Data& data, int32_t number);

// position in grid coordinates (tile centres on whole numbers); facing in radians; variant not negative.
// The null entity when the unit's rules are missing or not present, when the position's tile is off the
// grid, for a cliff piece without an idle graphic, and when the unit or building could not be made.
Entity Place(Registry& registry, Physics::Grid& grid, int32_t unit, uint8_t player, Components::Vector2D position,
             Core::Fixed32 facing, int32_t variant);

// Nothing for an entity the registry does not hold.
void Remove(Registry& registry, Physics::Grid& grid, Entity entity);

bool Blocks(const Data& data, int32_t unit);

uint8_t Heading(Core::Fixed32 facing);

} // namespace ECS::ScenarioWorld
