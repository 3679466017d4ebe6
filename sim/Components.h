// The records nearly every entity carries or that every subsystem reads: what it is (Identity), whose it
// is (Owner), how hurt it is (Health), the minimap dot of map objects (MinimapMarker), where it stands
// (Transform) and walks (Path), the formation it marches in (InFormation), and the fog of war's copies
// (Doppelganger, on each copy; Remembered, on a source while copies of it are held). Fog copies carry
// no Identity, Owner or Health; the simulation's own passes take an entity without an Owner as nature's
// (player 0).
#pragma once

#include "core/Commands.h"
#include "core/Fixed32.h"
#include "core/Padding.h"
#include "core/Types.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace ECS::Components {

// The unit id: key of the entity's unit rules, art and interface records.
struct Identity {
    int32_t unit = -1;
};

// The owning player 0 to 8; 0 is nature (trees, mines, wild animals, relics, neutral objects).
struct Owner {
    uint8_t player = 0;
};

// Current and maximum hit points, and damage below one whole point carried to the next blow.
struct Health {
    int32_t hitPoints = 0;
    int32_t maximum = 0;
    Core::Fixed32 carried;
};

// The palette index of a map object's dot on the minimap; objects without a mark have none.
struct MinimapMarker {
    uint8_t colour = 0;
};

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
    Core::Fixed32 range;           // how near the target's grown box counts as arrived
    uint8_t reroutes = 0;          // new routes after being blocked on this walk, at most 4
    uint8_t detours = 0;           // destinations moved aside, at most 4 (kept across walks)
    uint8_t sent = 0;              // ordered through a player command
};

// A walk ordered but put off to a later step's search: it stands, its order kept, until it is sent again.
inline bool PutOff(const Path& path) { return path.waypoints.empty() && path.destinationSet && path.sent; }

// The formation group a unit marches in, and the formation's kind.
struct InFormation {
    int32_t group = 0;
    Core::Formation formation = Core::Formation::Line;
    Core::Pad<3> pad0 = {};
};

// On each fog copy.
struct Doppelganger {
    uint8_t player = 0;       // who sees this copy
    uint8_t owner = 0;        // of the source; 0 when it had none
    Core::Pad<2> pad0 = {};
    Entity source = kNull;    // the entity this is a picture of (it may be gone)
    int32_t unit = -1;        // of the source; -1 when it had none
    Core::Pad<4> pad1 = {};
    Vector2D position;        // of the source when the copy was made
    uint8_t main = 0;         // 1: the copy of the source itself, 0: of one of its pieces
    Core::Pad<7> pad2 = {};
};

// On a source entity while players hold copies of it: their mask (never 0 while present).
struct Remembered {
    uint16_t players = 0;
};

} // namespace ECS::Components
