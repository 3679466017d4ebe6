// Core::MapGenerator::PlaceObjects — the OBJECTS_GENERATION section of a map script: each "create_object"
// places groups of one map object (mines, bushes, animals, relics, trees, ...) on ground its rules may
// stand on, in a player's land, near every start or anywhere, keeping the distances the command asks.
// Players' own starting units are the game start's; per-player commands not marked as nature objects
// are skipped. Every draw comes from the pipeline's map generator.
#pragma once

#include "core/Random.h"
#include "mapgen/RMSScript.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Core::MapGenerator {

// A keep-away disc a placed group leaves: no later group's first object lies at a squared distance
// below radius² from (x, y).
struct Zone {
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
};

// What the objects stage needs of the lands: the land index of every tile (-1 none) and each land's id;
// both empty for a script without lands.
struct LandMap {
    const std::vector<int16_t>& owner;
    const std::vector<int32_t>& landIds;
    const std::vector<uint8_t>* roads = nullptr;  // per tile, non-zero on a connection's road
};

// Pick attempts per group, and placement tries per further object.
inline constexpr int kPickAttempts = 200;
inline constexpr int kMemberTries = 64;

// Runs the "create_object" commands of the section in order. Each object is a new entity with a
// Transform on its tile, dressed by PlaceObjectArt; one that gets no Health blocks its tile; a nature
// resource becomes its Resource.
void PlaceObjects(Physics::Grid& grid, ECS::Registry& registry, const RMSSection& section, Random& random,
                  const std::vector<std::pair<int32_t, int32_t>>& starts, const LandMap& lands);

} // namespace Core::MapGenerator
