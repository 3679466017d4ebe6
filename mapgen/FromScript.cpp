/*
 * Runs the sections of a map script over one grid in a fixed order: lands, trees of the base
 * terrain, other terrains, roads, beaches, hills, cliffs, objects, and last a clearing round every
 * start. Each step builds on the terrain, tile flags and entities the earlier ones left, so the
 * order is part of the result. Lands, trees, terrains and objects draw from one generator in turn,
 * and an extra draw in one shifts all that follow; roads, hills and cliffs have generators of
 * their own and leave that sequence alone.
 */
#include "mapgen/MapGenerator.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "mapgen/Cliffs.h"
#include "mapgen/Connections.h"
#include "mapgen/Elevation.h"
#include "mapgen/Lands.h"
#include "mapgen/Objects.h"
#include "mapgen/Painting.h"
#include "mapgen/RMSParser.h"
#include "sim/Components.h"
#include "sim/art/Animation.h"
#include "sim/units/Resources.h"

#include <algorithm>
#include <cstdio>

namespace Core::MapGenerator {

namespace {

using ECS::Components::Transform;

// The entities of a two-component view that `take` accepts, in view order, then destroyed in that order.
template <class A, class B, class Take>
void DestroyWhere(ECS::Registry& registry, Take take) {
    // Matches are gathered first because destroying entities inside the loop would change the view
    // while it is being walked.
    std::vector<ECS::Entity> doomed;
    registry.View<A, B>().Each([&](ECS::Entity e, const A& a, const B&) {
        if (take(e, a)) doomed.push_back(e);
    });
    for (ECS::Entity e : doomed) registry.Destroy(e);
}

} // namespace

// Returns the start tiles in seat order, after they were moved onto the map. A section the script
// lacks is skipped, except that without LAND_GENERATION the map becomes plain Grass1 with the
// fallback ring of starts.
std::vector<std::pair<int32_t, int32_t>> GenerateFromScript(Physics::Grid& grid, ECS::Registry& registry,
                                                            uint32_t seed, const RMSScript& script,
                                                            const MapGenConfig& config) {
    const int32_t W = grid.width, H = grid.height;
    Random R(seed);
    SetUpLayers(grid);
    // More seats than players can exist only in a hostile config; beyond eight nobody could sit.
    const int32_t seatCount = std::clamp(config.playerCount, 0, 8);
    TileList starts;
    TerrainType baseTerrain = TerrainType::Grass1;
    int32_t baseSize = 9;
    LandGenerator::Layout layout;

    if (const RMSSection* lands = script.Find("LAND_GENERATION")) {
        std::vector<LandGenerator::Seat> seats;
        // Seats beyond the configured lists get defaults: with both lists empty, the third seat is
        // player 3 with team 0.
        for (int32_t m = 0; m < seatCount; ++m) {
            const size_t i = static_cast<size_t>(m);
            seats.push_back({i < config.players.size() ? config.players[i] : static_cast<uint8_t>(m + 1),
                             i < config.teams.size() ? config.teams[i] : uint8_t{0}});
        }
        layout = LandGenerator::Generate(grid, *lands, seats, R, PaintTile);
        starts = layout.seats;
        baseTerrain = layout.baseTerrain;
        for (const RMSCommand& command : lands->commands)
            if (command.name == "create_player_lands") baseSize = command.Attribute("base_size", baseSize);
    } else {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) PaintTile(grid, x, y, TerrainType::Grass1);
        starts = PlacePlayers(grid, seatCount, config.margin);
    }
    // A ring drawn round a small or lopsided rectangle may reach past the map; a start's town always stands on it.
    for (auto& start : starts) start = ClampStart(start, W, H);

    // One slot per tile, null at first. Planting and terrain painting share it, so both work from
    // the same record of which tree stands where.
    Trees trees(grid.tiles.size(), ECS::kNull);
    const ArtTables& tables = (*ECS::Data::Of(grid).art);
    if (tables.GetTerrainArt(baseTerrain).tree >= 0) {
        // Only a base terrain that has a tree in its art is planted. The tiles are gathered row by
        // row, a fixed order, because planting draws from the shared generator.
        TileList ground;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (grid.tiles[static_cast<size_t>(x + y * W)].terrain == baseTerrain) ground.emplace_back(x, y);
        PlantTrees(grid, registry, R, ground, trees);
    }

    if (const RMSSection* terrains = script.Find("TERRAIN_GENERATION"))
        PaintTerrains(grid, registry, *terrains, R, baseTerrain, baseSize, starts, trees);

    // Stays empty when the script has no CONNECTION_GENERATION section, yet its address is still
    // passed to PlaceObjects; otherwise it holds one byte per tile, gathered over all the
    // commands.
    std::vector<uint8_t> roads;
    if (const RMSSection* connections = script.Find("CONNECTION_GENERATION")) {
        Random Rc(static_cast<uint64_t>((seed ^ kConnectionSeedMix) | 1u));
        roads.assign(grid.tiles.size(), 0);
        for (const RMSCommand& command : connections->commands) {
            const bool all = command.name == "create_connect_all_players_land";
            if (!all && command.name != "create_connect_teams_lands") continue;
            const Connections::Figures figures = Connections::Read(ECS::Data::Of(grid), command);
            // Each pair is joined once: 4 starts give 6 pairs. A route is priced on the terrain as
            // earlier roads left it, so later pairs may follow a road already laid.
            for (size_t i = 0; i < starts.size(); ++i)
                for (size_t j = i + 1; j < starts.size(); ++j) {
                    if (!all) {
                        const uint8_t a = i < config.teams.size() ? config.teams[i] : 0;
                        const uint8_t b = j < config.teams.size() ? config.teams[j] : 0;
                        // Team 0 means no team, so two players without one are not joined as
                        // allies.
                        if (a == 0 || a != b) continue;
                    }
                    Connections::Lay(grid, figures, Connections::Way(grid, figures, starts[i], starts[j]), Rc, roads);
                }
        }
        // Only tiles marked 1 lose their resources; those marked 2 keep what stands there. The
        // bounds are tested before the mark is read, because the position is used as an index.
        DestroyWhere<Transform, ECS::Components::Resource>(registry, [&](ECS::Entity, const Transform& t) {
            const int64_t x = t.position.x.Whole(), y = t.position.y.Whole();
            return x >= 0 && y >= 0 && x < W && y < H && roads[static_cast<size_t>(x + y * W)] == 1;
        });
    }

    // Comes after the roads, which can still change terrain.
    LayBeaches(grid);
    Elevation::Generate(grid, script, seed, starts);

    if (const RMSSection* cliffs = script.Find("CLIFF_GENERATION")) {
        Random Rcl((uint64_t{seed} ^ kCliffSeedMix) | 1u);
        Cliffs::Generate(grid, registry, *cliffs, starts, Rcl);
    }

    if (const RMSSection* objects = script.Find("OBJECTS_GENERATION"))
        PlaceObjects(grid, registry, *objects, R, starts, LandMap{layout.owner, layout.landIds, &roads});

    // The clearing has to follow everything that puts entities on the map, or later ones would
    // stand in it again. Objects owned by a player stay; those without an owner or with player 0
    // go.
    const int64_t reach2 = int64_t{kStartClearing} * kStartClearing;
    auto nearStart = [&](int64_t x, int64_t y) {
        for (const auto& [sx, sy] : starts)
            if ((x - sx) * (x - sx) + (y - sy) * (y - sy) <= reach2) return true;
        return false;
    };
    DestroyWhere<Transform, ECS::Components::Sprite>(registry, [&](ECS::Entity e, const Transform& t) {
        const ECS::Components::Owner* owner = registry.TryGet<ECS::Components::Owner>(e);
        return (!owner || owner->player == 0) && nearStart(t.position.x.Whole(), t.position.y.Whole());
    });
    for (const auto& [sx, sy] : starts)
        for (int32_t dy = -kStartClearing; dy <= kStartClearing; ++dy)
            for (int32_t dx = -kStartClearing; dx <= kStartClearing; ++dx) {
                // The same disc as for the entities above, with its rim included and the corners
                // of the square left out, so that no tile keeps the tree mark of a tree just
                // destroyed.
                if (dx * dx + dy * dy > reach2 || !grid.OnMap(sx + dx, sy + dy)) continue;
                Physics::Tile& tile = grid.tiles[static_cast<size_t>((sx + dx) + (sy + dy) * W)];
                tile.obstructed = 0;
                tile.walkable = 0;
                tile.tree = 0;
                grid.Refresh(sx + dx, sy + dy);
            }
    // Announced once, after the last tile has changed, rather than for every tile.
    grid.WalkabilityChanged();

    std::printf("[MapGenerator] Generated \"%s\" for %zu players.\n", script.name.c_str(), starts.size());
    return starts;
}

// Parses the text and generates from the result at once. The same seed goes to the parser and to
// the generation, so a map is repeated only with the same text, defines, fetched texts and config
// as well.
std::vector<std::pair<int32_t, int32_t>> GenerateFromText(Physics::Grid& grid, ECS::Registry& registry,
                                                          uint32_t seed, std::string_view text,
                                                          const std::function<bool(uint32_t id, std::string& text)>& fetch,
                                                          std::string_view name,
                                                          const std::vector<std::string>& defines,
                                                          const MapGenConfig& config) {
    return GenerateFromScript(grid, registry, seed, RMSParser::Parse(text, seed, fetch, name, defines), config);
}

} // namespace Core::MapGenerator
