// ECS::Fog — what players remember of places they no longer see, kept inside the world so that it is
// deterministic, saved and the same on every peer:
//   - fog copies: pictures of buildings a player stopped seeing and of trees, mines and other objects
//     that vanished or changed unseen; each copy is an entity shown only to its player, dropped as soon
//     as that player sees the place again;
//   - remembered ground: the old terrain of tiles whose ground changed unseen (foundations, farms);
//   - a numbered log of the tiles whose remembered ground changed, for the terrain renderer.
//
//   Doppelganger, Remembered    components of a copy and of its source
//   Ground, Change, Memory      the registry-context object
//   Setup, Update               make it; the fog pass of every step (after the vision stage)
//   Going                       an entity is about to vanish or change its look
//   GroundSeen                  the terrain a player believes a tile has
//   RememberGround, SetGround   the rule every change of a tile's terrain during a game follows
//   Picture, Forget, Logged, Width    the pieces the above are made of
//
// A fog copy is a bare entity with Transform, Sprite (frozen), SpritePieces and MinimapMarker when its
// original had them, and Doppelganger. It has no Owner, Identity, Health or Sight, so the stages, sight
// and the world digest pass over it. Tile indices are x + y x Width(); Width() is the vision map's width
// and 0 without one, which switches the ground memory off.
#pragma once

#include "core/Padding.h"
#include "sim/Components.h"
#include "core/Fixed32.h"
#include "core/Types.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Fog {

// Entries the change log keeps.
inline constexpr size_t kChangeLogLimit = 1024;

// One remembered tile.
struct Ground {
    int32_t tile = 0;     // x + y x Width()
    uint8_t terrain = 0;  // Core::TerrainType as the player last saw it
    Core::Pad<3> pad0 = {};
    friend bool operator==(const Ground&, const Ground&) = default;
};

// One logged change of remembered ground.
struct Change {
    int32_t number = 0;
    int32_t x = 0, y = 0;
    friend bool operator==(const Change&, const Change&) = default;
};

// Registry context; the fog stage runs only while the world has one.
struct Memory {
    std::array<std::vector<Ground>, 9> ground;  // per player 0 to 8 (1 to 8 filled), sorted by tile, one
                                                // entry per tile
    int32_t changeNumber = 0;                   // the number of the last logged change
    std::vector<Change> changes;                // consecutive numbers, oldest first, at most 1024

    // Scratch of the fog pass, emptied at the start of each use; not lasting state.
    std::vector<std::pair<Entity, uint16_t>> lost;    // buildings and the players who lost sight of them
    std::vector<std::pair<uint8_t, Entity>> seen;     // (player, source) of copies seen again
};

// An empty memory in the context, replacing any.
void Setup(Registry& registry);
// The memory, or null.
const Memory* Read(const Registry& registry);
// The fog pass: buildings whose tile a player stopped seeing are pictured for him; copies whose footprint
// their player sees again are forgotten; remembered ground whose tile is seen again is dropped (and
// logged). Nothing without a memory.
void Update(Registry& registry);
// Before an entity vanishes or changes its look: a picture for every existing player 1 to 8 who explored
// its tile, does not see it and holds no older picture of it. Nothing without a Transform.
void Going(Registry& registry, Entity entity);
// The terrain the player believes the tile has: the remembered one when the player's list holds the tile,
// else current (also without a memory, above player 8 or off the map).
Core::TerrainType GroundSeen(const Registry& registry, uint8_t player, int x, int y, Core::TerrainType current);

// Before the terrain of (x, y) changes from `old`: every existing player 1 to 8 who explored the tile and
// does not see it, and does not remember it yet, remembers `old` there (one logged change each). Nothing
// without a memory or with Width() 0.
void RememberGround(Registry& registry, int x, int y, Core::TerrainType old);
// The one way a game changes a tile's terrain: skips tiles off the grid and tiles that already have the
// terrain, remembers the old ground (RememberGround), then sets the new terrain in the grid.
void SetGround(Registry& registry, Physics::Grid& grid, int x, int y, Core::TerrainType terrain);

// Copies of the entity and of its pieces (PartOf naming it) for each player 1 to 8 of the mask, replacing
// that player's older copies of it; its Remembered gains their bits. Nothing when nothing is drawn.
void Picture(Registry& registry, Entity entity, uint16_t players);
// Destroys the player's copies of the source and clears its bit in the source's Remembered (dropping the
// component when no bit is left).
void Forget(Registry& registry, uint8_t player, Entity source);
// Logs a change of remembered ground at (x, y): the next number; the oldest entry goes past 1024.
void Logged(Memory& memory, int x, int y);
// The vision map's width; 0 without a vision map.
int32_t Width(const Registry& registry);

} // namespace ECS::Fog
