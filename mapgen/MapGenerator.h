// Core::MapGenerator — what every new map needs before its first step: the settings a generated map is
// made with, and the movement layers the rules give the grid.
//
//   MapGenConfig   the settings of one generated map (size, seats, the built-in generator's figures)
//   SetUpLayers    the grid's terrain set per movement layer and layer per terrain restriction
//   ClampStart, StartsApart, SeatProblem  where a start may stand, and which sizes hold their seats
//   GenerateProcedural  the built-in map: noise terrain, shores, a ring of starts, piles, animals, relics, trees
//   GenerateFromScript  the map a parsed map script describes: lands and seats, terrain clumps and trees,
//                       connections, beaches, elevation, cliffs, objects, cleared starts
//   MapDigest      one number for a map's tiles and scenery, the same from every compiler
#pragma once

#include "mapgen/RMSScript.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ECS { struct Data; }

namespace Core {

// Built by the caller and only read by the generators. Counts of objects are per player, relics per map.
struct MapGenConfig {
    int32_t width = 256;            // tiles
    int32_t height = 256;
    int32_t playerCount = 2;        // seats
    std::vector<uint8_t> players;   // player numbers 1-8 of the seats, ascending
    std::vector<uint8_t> teams;     // team per seat, same order; 0 none
    int32_t margin = 20;            // tiles the fallback start ring keeps off the edge
    float forest = 0.35f;           // built-in generator's thresholds
    float water = 0.15f;
    int32_t goldPiles = 3;
    int32_t stonePiles = 2;
    int32_t forage = 1;
    int32_t sheep = 2;
    int32_t deer = 1;
    int32_t boar = 2;
    int32_t relics = 5;
};

namespace MapGenerator {

// The restriction villagers ("VMBAS") move with when the rules have no such unit.
inline constexpr int32_t kFallbackLandRestriction = 7;

// The 23 flags (one per terrain type) of the terrains restriction r lets a unit onto: a terrain is in it
// when its map-script number indexes an entry above 0 of row r; a terrain without a number is in every
// set. Reads the process-wide rules and terrain tables.
std::vector<bool> TerrainSetOf(const ECS::Data& data, int32_t restriction);

// Fills the grid's land set, layer sets (entry 0 repeats the land set), layer count (1-8) and
// restriction-to-layer table from the rules: layer 0 is the villagers' restriction, and each further
// distinct set among the restrictions of present moving units (type 50 or 70, speed above 0) gets the
// next layer while fewer than 8 exist; the rest get -1. Tiles are left alone: run
// Physics::Grid::WalkabilityChanged afterwards.
void SetUpLayers(Physics::Grid& grid);

// Starts keep kStartEdge tiles off every edge and kStartSpacing tiles apart on one axis at least: a
// town centre of up to 5 x 5 tiles, its villagers and its scout then stand on the map, and no two town
// centres overlap.
inline constexpr int32_t kStartEdge = 5;
inline constexpr int32_t kStartSpacing = 5;
// The built-in ring's least radius.
inline constexpr int32_t kLeastRing = 8;

// The tile moved kStartEdge tiles in from each side of a w x h map (onto the middle of a side too short).
std::pair<int32_t, int32_t> ClampStart(std::pair<int32_t, int32_t> start, int32_t w, int32_t h);

// True when every two starts lie kStartSpacing tiles apart or more on the x or the y axis.
bool StartsApart(const std::vector<std::pair<int32_t, int32_t>>& starts);

// Why the config's seats cannot start on its map, or nullptr: Physics::SizeProblem's reason, a seat count
// outside 0-8, or a map too small for its seats: one of the 360 turns the built-in ring may take puts
// two of its clamped starts closer than StartsApart allows (a map of any size holds no seats).
const char* SeatProblem(const MapGenConfig& config);

// The built-in map, made without a script: terrain from single-precision lattice value noise, sand on
// the shores, the seats on a ring with cleared 17 x 17 start squares, gold, stone and forage piles,
// sheep, boar and deer near each start, relics anywhere and a tree on every forest tile, each object a
// scenery entity (Transform and Sprite only). The ring's radius is min(w/2, h/2) - margin, at least
// kLeastRing, its starts put through ClampStart. Every draw comes from one twister seeded with `seed`, so
// the same seed and config make the same map on every compiler. Tiles with objects end blocked, and
// the movement layers are set up from the rules. Answers the start tile of each seat in seat order;
// a config SeatProblem refuses answers nothing, leaves grid and registry alone and says why in the log.
std::vector<std::pair<int32_t, int32_t>> GenerateProcedural(Physics::Grid& grid, ECS::Registry& registry,
                                                            uint32_t seed, const MapGenConfig& config);

// The map of a parsed script on the grid as the caller sized it, in fixed stages, each run only when the
// script has its section: LAND_GENERATION (without it Grass1 and the fallback ring of PlacePlayers),
// trees on the lands' base terrain, TERRAIN_GENERATION, CONNECTION_GENERATION (resource objects on the
// roads taken away), beaches, ELEVATION_GENERATION, CLIFF_GENERATION, OBJECTS_GENERATION; then every
// nature object within 6 tiles of a start is taken away and those discs are cleared, and the layers and
// every tile are refreshed. Draws come from generators seeded from `seed` only, so the same seed,
// script, size and seats make the same map entity for entity. Reads playerCount (0 to 8 counted),
// players, teams and margin of the config. Answers the start tile of each seat in seat order, each put
// through ClampStart (a ring whose seats would stand too close grows first), and says
// "[MapGenerator] Generated "<name>" for <n> players." on stdout.
std::vector<std::pair<int32_t, int32_t>> GenerateFromScript(Physics::Grid& grid, ECS::Registry& registry,
                                                            uint32_t seed, const RMSScript& script,
                                                            const MapGenConfig& config);

// The map of a script text: parsed as RMSParser::Parse does (includes read through `fetch`, `defines`
// set before its first line, named `name`), then laid out by GenerateFromScript. The one call the
// world's start makes, so the simulation sees the generator through this header alone.
std::vector<std::pair<int32_t, int32_t>> GenerateFromText(Physics::Grid& grid, ECS::Registry& registry,
                                                          uint32_t seed, std::string_view text,
                                                          const std::function<bool(uint32_t id, std::string& text)>& fetch, std::string_view name,
                                                          const std::vector<std::string>& defines,
                                                          const MapGenConfig& config);

// Seed mixes of the connections' and the cliffs' own generators.
inline constexpr uint32_t kConnectionSeedMix = 0xC0EC7105u;
inline constexpr uint64_t kCliffSeedMix = 0xC11FF5EEEull;
// Start tiles are cleared within this distance (squared: 36).
inline constexpr int32_t kStartClearing = 6;

// FNV-1a (64-bit) of the grid's size and every tile's terrain, elevation, passability, occupancy,
// tree flag, layers and gate, then of each entity with a Transform and Sprite in view order: its
// position and its sprite's art, picture, frame and facing.
uint64_t MapDigest(const Physics::Grid& grid, const ECS::Registry& registry);

} // namespace MapGenerator
} // namespace Core
