/*
 * Keeps what players 1 to 8 remember of places out of their sight: frozen copies of entities, held
 * as entities of their own, and the old terrain of tiles that changed unseen. Update compares who
 * sees each building now with who saw it in the last pass, has Picture copy those lost from sight,
 * has Forget drop copies seen again, and then prunes the remembered terrain. Going and SetGround
 * add to the same memory outside that pass. The terrain lists and the change log live in a Memory
 * in the registry's context, so Setup has to come first.
 */
#include "sim/sight/Fog.h"

#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/Data.h"
#include "sim/Registry.h"
#include "sim/Footprints.h"
#include "sim/ArtComponents.h"
#include "sim/UnitComponents.h"
#include "sim/map/Grid.h"
#include "sim/sight/Vision.h"

#include <algorithm>

namespace ECS::Fog {

namespace {

using Components::TileOf;

// Players 1 to 8.
constexpr uint16_t kSeats = 0x1FE;

// A number outside 0 to 15 gives an empty mask, so an odd owner or player number neither shifts
// too far nor touches another player's bit.
constexpr uint16_t Bit(int p) { return p >= 0 && p < 16 ? static_cast<uint16_t>(1u << p) : 0; }

Memory* Find(Registry& registry) { return registry.Ctx().Find<Memory>(); }

// Players 1 to 8 who see the tile: every one without a vision map, none off the map.
uint16_t SeersOf(const Vision::Map* map, int x, int y) {
    if (!map) return kSeats;
    if (x < 0 || y < 0 || x >= map->width || y >= map->height) return 0;
    // Vision::Visible of players 1 to 8 at once.
    uint16_t seen = map->visibleEverywhere;
    // Tiles are numbered row by row; the size test keeps a visibility table shorter than the map
    // from being read past its end, leaving just the players who see everywhere.
    const size_t t = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(map->width);
    if (t < map->visible.size()) seen |= map->visible[t];
    return static_cast<uint16_t>(seen & kSeats);
}

// Existing players 1 to 8 who explored the tile and do not see it now.
uint16_t MissingOf(const Registry& registry, const Vision::Map* map, int x, int y) {
    uint16_t missing = 0;
    // Seats without a player are passed over, so no memory is built up for them.
    for (uint8_t p = 1; p <= 8; ++p)
        if (Players::Find(registry, p) && Vision::Explored(map, p, x, y) && !Vision::Visible(map, p, x, y))
            missing |= Bit(p);
    return missing;
}

// Makes one frozen copy of `of` for the player.
void Copy(Registry& registry, Entity of, const Components::Doppelganger& doppelganger) {
    // The components are copied out before Create and Emplace, which may move component storage.
    // After that, found and marked serve as flags and are not read through.
    const Components::Vector2D position = registry.Get<Components::Transform>(of).position;
    Components::Sprite sprite = registry.Get<Components::Sprite>(of);
    sprite.stopped = 1;
    const Components::SpritePieces* found = registry.TryGet<Components::SpritePieces>(of);
    const Components::SpritePieces pieces = found ? *found : Components::SpritePieces{};
    const Components::MinimapMarker* marked = registry.TryGet<Components::MinimapMarker>(of);
    const Components::MinimapMarker marker = marked ? *marked : Components::MinimapMarker{};
    const Entity copy = registry.Create();
    if (copy == kNull) return;  // every entity index is taken; the picture is lost, nothing breaks
    registry.Emplace<Components::Transform>(copy, Components::Transform{position, position});
    registry.Emplace<Components::Sprite>(copy, sprite);
    if (found) registry.Emplace<Components::SpritePieces>(copy, pieces);
    if (marked) registry.Emplace<Components::MinimapMarker>(copy, marker);
    registry.Emplace<Components::Doppelganger>(copy, doppelganger);
}

} // namespace

// Until this has run, Update and RememberGround return at once and GroundSeen answers with the
// current terrain.
void Setup(Registry& registry) { registry.Ctx().Emplace<Memory>(); }

const Memory* Read(const Registry& registry) { return registry.Ctx().Find<Memory>(); }

int32_t Width(const Registry& registry) {
    const Vision::Map* map = Vision::MapOf(registry);
    return map ? map->width : 0;
}

void Logged(Memory& memory, int x, int y) {
    // Adding as unsigned makes the number wrap from the largest int32 to the smallest, where a
    // signed increment would overflow.
    memory.changeNumber = static_cast<int32_t>(static_cast<uint32_t>(memory.changeNumber) + 1u);
    memory.changes.push_back(Change{memory.changeNumber, x, y});
    // The oldest entries go first, so the log holds the latest kChangeLogLimit changes with their
    // numbers still in sequence.
    if (memory.changes.size() > kChangeLogLimit)
        memory.changes.erase(memory.changes.begin(),
                             memory.changes.begin() + static_cast<std::ptrdiff_t>(memory.changes.size() - kChangeLogLimit));
}

void Forget(Registry& registry, uint8_t player, Entity source) {
    // Copies are gathered first and destroyed afterwards, so the view is not changed while it is
    // being walked.
    std::vector<Entity> copies;
    registry.View<Components::Doppelganger>().Each([&](Entity e, const Components::Doppelganger& d) {
        if (d.player == player && d.source == source) copies.push_back(e);
    });
    for (Entity e : copies) registry.Destroy(e);
    if (Components::Remembered* remembered = registry.TryGet<Components::Remembered>(source)) {
        remembered->players = static_cast<uint16_t>(remembered->players & ~Bit(player));
        // An empty mask is not kept: the component's presence means at least one player holds a
        // picture.
        if (remembered->players == 0) registry.Remove<Components::Remembered>(source);
    }
}

// Copies the entity and the parts that name it as their whole, one full set for each player in the
// mask. An earlier picture held by the same player is replaced, not added to.
void Picture(Registry& registry, Entity entity, uint16_t players) {
    std::vector<Entity> gathered;
    if (registry.Has<Components::Sprite, Components::Transform>(entity)) gathered.push_back(entity);
    registry.View<Components::PartOf, Components::Sprite, Components::Transform>().Each(
        [&](Entity e, const Components::PartOf& part, const Components::Sprite&, const Components::Transform&) {
            if (part.whole == entity) gathered.push_back(e);
        });
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    // Parts alone are not enough: the whole's own position is stored in each copy, and Update
    // later tests the footprint around it.
    if (gathered.empty() || !transform) return;

    Components::Doppelganger d;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    d.owner = owner ? owner->player : 0;
    d.source = entity;
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    d.unit = identity ? identity->unit : -1;
    d.position = transform->position;

    for (uint8_t p = 1; p <= 8; ++p) {
        if (!(players & Bit(p))) continue;
        // Dropping the old set first avoids doubled copies. It may also remove Remembered from the
        // entity, which is why that component is looked up again after the copying.
        Forget(registry, p, entity);
        d.player = p;
        for (size_t k = 0; k < gathered.size(); ++k) {
            // One copy of each set is the main one: the entity itself if it has a sprite,
            // otherwise its first part. Update tests that copy on behalf of the set.
            d.main = k == 0 ? 1 : 0;
            Copy(registry, gathered[k], d);
        }
        Components::Remembered* remembered = registry.TryGet<Components::Remembered>(entity);
        if (!remembered) remembered = &registry.Emplace<Components::Remembered>(entity);
        remembered->players |= Bit(p);
    }
}

// Pictures the entity for players who explored its tile, do not see it now and hold no picture
// yet. If players 1 and 2 miss it (mask 0x06) and player 1 already remembers it (0x02), 0x04 is
// left and just player 2 gets a new one.
void Going(Registry& registry, Entity entity) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    if (!transform) return;
    const Vision::Map* map = Vision::MapOf(registry);
    uint16_t players = MissingOf(registry, map, TileOf(transform->position.x), TileOf(transform->position.y));
    if (const Components::Remembered* remembered = registry.TryGet<Components::Remembered>(entity))
        players = static_cast<uint16_t>(players & ~remembered->players);
    if (players) Picture(registry, entity, players);
}

void Update(Registry& registry) {
    Memory* memory = Find(registry);
    if (!memory) return;
    const Vision::Map* map = Vision::MapOf(registry);

    // Buildings whose tile a player saw in the last pass and sees no more.
    memory->lost.clear();
    registry.View<Components::Building, Components::Transform, Components::Owner>().Each(
        [&](Entity e, Components::Building& building, const Components::Transform& transform,
            const Components::Owner& owner) {
            // A building skipped here keeps its seen mask from the last pass.
            if (!building.footprintHeld) return;
            const uint16_t seen = SeersOf(map, TileOf(transform.position.x), TileOf(transform.position.y));
            // Seen before, not seen now, and not the owner. With building.seen 0x06 (players 1 and
            // 2), owner 1 and nobody seeing it now, lost is 0x04: player 2 alone gets a picture.
            const uint16_t lost = static_cast<uint16_t>(building.seen & ~seen & ~Bit(owner.player));
            building.seen = seen;
            if (lost) memory->lost.emplace_back(e, lost);
        });
    // Done after the walk because Picture creates and destroys entities and adds components.
    for (const auto& [building, lost] : memory->lost) Picture(registry, building, lost);

    // Copies whose player sees any tile of their footprint again.
    memory->seen.clear();
    registry.View<Components::Doppelganger>().Each([&](Entity, const Components::Doppelganger& d) {
        // One test per set is enough, since Forget removes the whole set of that player and
        // source. The unit and position come from the copy, so the source is not consulted.
        if (d.main != 1) return;
        bool seen = false;
        Buildings::ForEachFootprintTile(ECS::Data::Of(registry), d.unit, TileOf(d.position.x), TileOf(d.position.y), [&](int x, int y) {
            if (!seen && (!map || Vision::Visible(map, d.player, x, y))) seen = true;
        });
        if (seen) memory->seen.emplace_back(d.player, d.source);
    });
    for (const auto& [player, source] : memory->seen) Forget(registry, player, source);

    // Remembered ground seen again.
    const int32_t width = Width(registry);
    // Without a width a tile number cannot be split into x and y; the remembered ground stays as
    // it is.
    if (width <= 0) return;
    for (uint8_t p = 1; p <= 8; ++p) {
        std::vector<Ground>& list = memory->ground[p];
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            // On a map 100 wide, tile 250 is x 50, y 2.
            const int32_t x = list[i].tile % width, y = list[i].tile / width;
            if (list[i].tile >= 0 && Vision::Visible(map, p, x, y)) {
                // Once the entry is gone GroundSeen answers with the current terrain, so the tile
                // counts as changed and is logged.
                Logged(*memory, x, y);
                continue;
            }
            // Entries kept slide down in their old order, which keeps the list sorted by tile as
            // the binary searches in GroundSeen and RememberGround require.
            list[kept++] = list[i];
        }
        list.resize(kept);
    }
}

// Answers with the terrain the player remembers for the tile, or with `current` when there is no
// entry, no memory, no map, or the player or tile is out of range.
Core::TerrainType GroundSeen(const Registry& registry, uint8_t player, int x, int y, Core::TerrainType current) {
    const Memory* memory = Read(registry);
    const Vision::Map* map = Vision::MapOf(registry);
    if (!memory || !map || player > 8 || map->width <= 0) return current;
    if (x < 0 || y < 0 || x >= map->width || y >= map->height) return current;
    const std::vector<Ground>& list = memory->ground[player];
    const int32_t tile = x + y * map->width;
    const auto it = std::lower_bound(list.begin(), list.end(), tile,
                                     [](const Ground& g, int32_t t) { return g.tile < t; });
    if (it == list.end() || it->tile != tile) return current;
    return static_cast<Core::TerrainType>(it->terrain);
}

void RememberGround(Registry& registry, int x, int y, Core::TerrainType old) {
    Memory* memory = Find(registry);
    const Vision::Map* map = Vision::MapOf(registry);
    if (!memory || !map || map->width <= 0) return;
    if (x < 0 || y < 0 || x >= map->width || y >= map->height) return;
    const int32_t tile = x + y * map->width;
    const uint16_t missing = MissingOf(registry, map, x, y);
    for (uint8_t p = 1; p <= 8; ++p) {
        if (!(missing & Bit(p))) continue;
        std::vector<Ground>& list = memory->ground[p];
        const auto it = std::lower_bound(list.begin(), list.end(), tile,
                                         [](const Ground& g, int32_t t) { return g.tile < t; });
        // If a tile goes from terrain 1 to 2 and then to 3 unseen, the entry stays 1, the last the
        // player saw.
        if (it != list.end() && it->tile == tile) continue;  // the older memory stays
        // Inserting at the lower bound keeps the list sorted: tile 7 goes between 5 and 9.
        list.insert(it, Ground{.tile = tile, .terrain = static_cast<uint8_t>(old)});
        Logged(*memory, x, y);
    }
}

void SetGround(Registry& registry, Physics::Grid& grid, int x, int y, Core::TerrainType terrain) {
    if (static_cast<int>(terrain) >= Core::kTerrainTypeCount) return;  // the grid refuses it too
    // Setting the same terrain again leaves neither a memory nor a log entry.
    if (!grid.OnMap(x, y) || grid.GetTile(x, y).terrain == terrain) return;
    // The old terrain has to be read and remembered before SetTerrain overwrites it.
    RememberGround(registry, x, y, grid.GetTile(x, y).terrain);
    grid.SetTerrain(x, y, terrain);
}

} // namespace ECS::Fog
