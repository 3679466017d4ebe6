// Core::Elevation — the ELEVATION_GENERATION section of a map script: each "create_elevation" grows
// clumps of raised ground away from the starts and turns them into hills whose level rises by one per
// tile inwards from the edge, up to the command's height. Levels only ever rise. Integers only, with a
// generator of its own seeded from the map seed.
#pragma once

#include "mapgen/RMSScript.h"
#include "sim/map/Grid.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Core::Elevation {

// The seed mix of the elevation's own generator.
inline constexpr uint64_t kSeedMix = 0x45C3B1E7A95D2F13ull;

// Nothing without an ELEVATION_GENERATION section (the first counts). Clump tiles keep a squared
// distance of at least 100 from every start tile.
void Generate(Physics::Grid& grid, const RMSScript& script, uint32_t seed,
              const std::vector<std::pair<int32_t, int32_t>>& starts);

} // namespace Core::Elevation
