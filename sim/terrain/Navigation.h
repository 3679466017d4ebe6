// ECS::Navigation — between the units of the world and the route search. The two components every
// walking entity carries are here with the step's call; the queries and routing come with the terrain
// subsystem's navigation, and the call does nothing until then.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Components {

// Where an entity stands (tiles; tile centres on whole numbers).
struct Transform {
    Vector2D position;
    Vector2D previous;  // position when this step's movement began; drawing blends the two
};

// Where an entity walks; a value that copies deeply.
struct Path {
    std::vector<Vector2D> waypoints;
    uint64_t next = 0;             // waypoint walked to; finished when not below the count
    Vector2D destination;
    uint8_t destinationSet = 0;
    Core::Fixed32 speedCap;        // tiles per second; 0 or less none
    Entity target = kNull;         // the entity whose box ends the walk
    Core::Fixed32 range;
    uint8_t reroutes = 0;
    uint8_t detours = 0;
    uint8_t sent = 0;              // ordered through a player command
};

} // namespace ECS::Components

namespace ECS::Navigation {

// Stage 3, after the landmark tables: the step's traffic index of unit bodies rebuilt. Not built yet:
// does nothing.
void Survey(Registry& registry, const Physics::Grid& grid);

} // namespace ECS::Navigation
