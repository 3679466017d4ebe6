// ECS::Vision — what every player sees now and has ever seen. Per tile a mask of the players who see it
// and one of those who explored it, kept up to date once per step from every owned entity with a Sight,
// from live flares with a radius, and from allies' and spied sight as the players' resource slots say.
// The fog of war, drawing, the minimap, input, sound, the computer players and the triggers ask here.
//
//   Map, Map::Seer    the registry-context object: lasting masks plus the derived cover counts, seer
//                     slots and flare lists that the first update after Setup or a restore rebuilds
//   Setup, Update     make the map; bring it up to date (vision stage, and once at the end of a start)
//   MapOf             the map or null
//   Visible, Explored, Shows           the three questions (true everywhere without a map)
//   Looks, LooksFor                    Shows for one player over many entities, its look-ups done once
//   Explore, ToggleSeeAll              start areas of team mates; the see-everything cheat
//   EachTile, Add, Remove              a seer's tiles, putting its sight on and off the tables
//   ShareSets                          whose sight and exploration each player receives this step
//
// Masks are u16 with bit p for player p; the map holds players 0 to 15, the game uses 1 to 8. A player
// number above 15 has no bit: once a map exists it sees and has explored nothing. Tile (x, y) has the
// index x + y x width. Sight is incremental: a seer is added to per-player cover counts once and removed
// once, and a tile's bit changes only when a count passes between 0 and 1; an unchanged seer costs one
// comparison per step.
#pragma once

#include "sim/Data.h"
#include "core/GameSetup.h"
#include "sim/Footprints.h"
#include "sim/BuildingComponents.h"
#include "sim/Components.h"
#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ECS::Vision {

// Players the map can hold.
inline constexpr int kPlayers = 16;

// Per player 0 to 15 the players whose sight (sight) and whose exploration (exploration) it receives.
struct ShareSets {
    std::array<uint16_t, kPlayers> sight{};
    std::array<uint16_t, kPlayers> exploration{};
    friend bool operator==(const ShareSets&, const ShareSets&) = default;
};

struct Map {
    // One source of sight. Tile x and y are the rounded position (Components::TileOf).
    struct Seer {
        Entity entity = EntityFromRaw(0);  // the sighted entity; 0 for a flare
        int32_t x = 0, y = 0;              // tile
        int32_t radius = 0;                // tiles; negative covers nothing
        uint16_t players = 0;              // whose sight it is
        int32_t unit = -1;                 // unit id; -1 when none
        uint8_t footprintOnly = 0;         // an unfinished building: its own footprint, not its disc
        friend bool operator==(const Seer&, const Seer&) = default;
    };
    // A seer slot, indexed by entity index; generation 0 is a slot not in use.
    struct Slot {
        Seer seer{EntityFromRaw(0), 0, 0, 0, 0, -1, 0};
        int32_t generation = 0;
    };

    // Lasting state (what saved games keep).
    int32_t width = 0, height = 0;               // tiles
    Core::Reveal reveal = Core::Reveal::Normal;
    std::vector<uint16_t> explored;              // per tile: players who ever saw it
    std::vector<uint16_t> visible;               // per tile: players who see it now
    uint16_t exploredEverywhere = 0;             // players for whom every tile counts as explored
    uint16_t visibleEverywhere = 0;              // ... as visible (and so explored)

    // Derived state, rebuilt by the first update after Setup or a restore.
    std::array<std::vector<uint16_t>, kPlayers> cover;  // per player: sources covering each tile; empty
                                                        // until the player's first source
    std::vector<uint16_t> ownSight;              // per tile: players whose own sources cover it
    std::vector<Slot> slots;                     // by entity index, grown on demand
    std::vector<uint32_t> active;                // indices of the slots in use, in no order
    std::vector<Seer> previousFlares;            // the flare seers on the tables
    std::vector<Seer> currentFlares;             // gathered by this update
    int32_t generation = 0;                      // this update's number; never 0 after an update
    uint8_t sharingApplied = 0;                  // the last update spread allied or spied sight
    // The sharing's look-up tables and the sets they were made for (made when the sets change).
    uint8_t shareTablesMade = 0;
    ShareSets shareTablesOf;
    std::array<uint16_t, 4 * 256> shareTables{};  // sight by low and high byte, then exploration
};

// A new map of width x height tiles (negative sizes count as 0) in the context, replacing any: explored
// all ones for reveal Explored and All, visible all ones for All, everything else zero and empty.
void Setup(Registry& registry, int width, int height, Core::Reveal reveal);
// The step's update; nothing without a map or with reveal All.
void Update(Registry& registry);
// The map, or null.
const Map* MapOf(const Registry& registry);
Map* MapOf(Registry& registry);

// True without a map; false off the map or for a player above 15; true with the player's
// visible-everywhere bit; else the tile's visible bit.
bool Visible(const Registry& registry, uint8_t player, int x, int y);
bool Visible(const Map* map, uint8_t player, int x, int y);
// As Visible, with both everywhere masks and the explored masks.
bool Explored(const Registry& registry, uint8_t player, int x, int y);
bool Explored(const Map* map, uint8_t player, int x, int y);
// Whether the entity is drawn for / may be picked by the player (fog copies, pieces, own entities,
// allies' foundations, sight, exploration, remembered sources, the rules' fog_visibility).
bool Shows(const Registry& registry, uint8_t player, Entity entity);

// Shows for one player over many entities in a row (the minimap asks it of every owned entity each
// frame): the map and the storages it reads found once; Shows above is one look taken and asked once.
// A look is good until a storage it reads is made or the map is set up.
struct Looks {
    const Registry* registry = nullptr;
    uint8_t player = 0;
    const Map* map = nullptr;
    const Storage<Components::Doppelganger>* copies = nullptr;
    const Storage<Components::PartOf>* parts = nullptr;
    const Storage<Components::Owner>* owners = nullptr;
    const Storage<Components::Building>* buildings = nullptr;
    const Storage<Components::Transform>* transforms = nullptr;
    const Storage<Components::Remembered>* remembered = nullptr;
    const Storage<Components::Identity>* identities = nullptr;
    const Storage<Components::Health>* healths = nullptr;
};
Looks LooksFor(const Registry& registry, uint8_t player);
bool Shows(const Looks& looks, Entity entity);
// Shows of an entity that is neither a fog copy nor a piece of another, its owner and building (either
// may be null) already read by the caller's walk.
bool ShowsWhole(const Looks& looks, Entity entity, const Components::Owner* owner, const Components::Building* building);

// Marks the disc of the radius round (x, y), clipped to the map, explored by the player; visible masks
// stay. Nothing without a map, for a player above 15 or a negative radius.
void Explore(Registry& registry, uint8_t player, int x, int y, int radius);
// Flips the player's visible-everywhere bit (players 0 to 15; nothing without a map).
void ToggleSeeAll(Registry& registry, uint8_t player);

// Calls visit(tile index) for every tile the seer covers: its unit's footprint for a footprint-only
// seer; else the disc dx x dx + dy x dy <= r x r walked row by row from dy = 0 outwards (radius 0 its
// own tile, negative nothing). Tiles off the map are skipped.
template <class Visit>
void EachTile(const ECS::Data& data, const Map& map, const Map::Seer& seer, Visit&& visit);
// Puts the seer's sight on the tables (counts 0 -> 1 set own-sight, visible and explored bits) and takes
// it off again (1 -> 0 clears own-sight and visible bits; explored bits stay).
void Add(const ECS::Data& data, Map& map, const Map::Seer& seer);
void Remove(const ECS::Data& data, Map& map, const Map::Seer& seer);

// Who receives whose sight this step: for each existing player i of 1 to 8, slot 50 above 0 gives it
// its mutual allies' sight and exploration; slot 183 above 0 gives it the sight of every other existing
// player that is not a mutual ally (and of mutual allies only together with slot 50).
ShareSets SharingOf(const Registry& registry);

// --- EachTile ----------------------------------------------------------------------------------------

namespace Detail {
// Visits columns x0..x1 of row y, clipped to the map; rows off the map are skipped.
// Coordinates are 64-bit so that no position or radius, however far off the map, overflows.
template <class Visit>
void Row(const Map& map, int64_t y, int64_t x0, int64_t x1, Visit& visit) {
    if (y < 0 || y >= map.height) return;
    if (x0 < 0) x0 = 0;
    if (x1 >= map.width) x1 = map.width - 1;
    if (x0 > x1) return;
    const int32_t base = static_cast<int32_t>(y) * map.width;
    for (int32_t x = static_cast<int32_t>(x0); x <= x1; ++x) visit(base + x);
}
} // namespace Detail

template <class Visit>
void EachTile(const ECS::Data& data, const Map& map, const Map::Seer& seer, Visit&& visit) {
    if (seer.footprintOnly) {
        const Buildings::Footprint f = Buildings::FootprintOf(data, seer.unit);
        for (int dy = f.minY; dy <= f.maxY; ++dy)
            Detail::Row(map, int64_t{seer.y} + dy, int64_t{seer.x} + f.minX, int64_t{seer.x} + f.maxX, visit);
        return;
    }
    const int r = seer.radius;
    if (r < 0) return;
    // Radii are whole tiles of a 32-bit range; squares are taken in 64 bits.
    const int64_t rr = static_cast<int64_t>(r) * r;
    int64_t w = r;
    for (int64_t dy = 0; dy <= r; ++dy) {
        while (w >= 1 && dy * dy + w * w > rr) --w;
        const int64_t up = int64_t{seer.y} + dy, down = int64_t{seer.y} - dy;
        const int64_t x0 = int64_t{seer.x} - w, x1 = int64_t{seer.x} + w;
        Detail::Row(map, up, x0, x1, visit);
        if (dy > 0) Detail::Row(map, down, x0, x1, visit);
        if (up >= map.height && down < 0) break;  // every further row lies off the map
    }
}

} // namespace ECS::Vision
