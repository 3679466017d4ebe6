// Standing spots — the one planner for "where should this unit stand next to that": a villager at its
// tree, a unit leaving a building, a fighter closing in, a cart at a market, units round their town
// centre. It walks the outline of the target's box grown by `reach`, starting from the point that faces
// the unit and alternating to either side, and answers the first point that is passable, lies in the
// unit's own region and keeps its distance from spots other units already took: first the facing face
// in quarter steps, then the whole outline in whole steps.
#pragma once

#include <cstdint>

#include "core/Fixed32.h"
#include "sim/map/Grid.h"

namespace Pathfinding {

using ECS::Components::Vector2D;

struct ApproachRequest {
    Vector2D min{};                         // the target box's smaller corner
    Vector2D max{};                         // its larger corner
    Vector2D from{};                        // where the unit comes from: first face tried, region kept
    Core::Fixed32 reach{};                  // spots lie on the box grown by this on every side
    Core::Fixed32 spacing{};                // candidate step, and least distance to a taken spot when
                                            // clearances is null; <= 0 steps by 0.5 (keeps no distance)
    const Vector2D* taken = nullptr;        // spots already taken (null only with takenCount 0)
    uint64_t takenCount = 0;
    const Core::Fixed32* clearances = nullptr;  // least distance per taken spot; null: spacing for all
    uint8_t layer = 0;                      // the unit's movement layer byte
};

struct StandingSpot {
    uint8_t found = 0;    // 1 when spot holds the answer
    uint8_t crowded = 0;  // 1 when nothing was found and some candidate failed only on a taken spot
    Vector2D spot{};      // (0, 0) unless found
};

inline constexpr int64_t kMostCandidates = 65536;  // per pass; a finer step is widened to this many

// The first free spot round the request's box (see above); found 0 when every outline point is
// impassable, in another region, or too close to taken spots (then crowded 1). A grown box of zero size
// is the single point it collapses to; an inverted one collapses to its middle.
StandingSpot FindStandingSpot(const Physics::Grid& grid, const ApproachRequest& request);

} // namespace Pathfinding
