// The components of units: orders, duties, workers, villagers, resources, remains, trade and sight: plain records, kept in the kernel so that every stage may read them
// without the rules of the subsystem that owns them.
#pragma once

#include "core/Fixed32.h"
#include "core/Padding.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ECS::Components {

// On a nature-owned object that the first player who sees it takes (scenario placement gives it).
struct Capturable {};

// A unit's patrol, guard or follow order: a plain record, stored by saved games as its 56 raw bytes.
struct Duty {
    uint8_t kind = 0;          // 0 patrol, 1 guard, 2 follow
    Core::Pad<7> pad0 = {};
    Vector2D from;             // the patrol's first point (where the unit stood when ordered)
    Vector2D to;               // the patrol's second point (the ordered point)
    uint8_t outbound = 1;      // 1 while a patrol heads for `to`, 0 while it heads back
    Core::Pad<3> pad1 = {};
    Entity target = kNull;     // guarded or followed; null for a patrol
    int32_t countdown = 0;     // ms until a guard or follower may plan a new route
    Core::Pad<4> pad2 = {};
};
static_assert(sizeof(Duty) == 56 && offsetof(Duty, from) == 8 && offsetof(Duty, to) == 24 &&
                  offsetof(Duty, outbound) == 40 && offsetof(Duty, target) == 44 && offsetof(Duty, countdown) == 48,
              "the duty keeps its saved-game layout");

// On a unit while its death plays.
struct Dying {
    int32_t msLeft = 0;  // of the death animation; the mortality pass takes 16 off per step
};

// Remains: plain remains (bodies, bones, a felled farm's field) that fade and vanish, or a carcass when
// the entity also has a Resource of food, which decays instead. Not population.
struct Corpse {
    int32_t msLeft = 0;             // until plain remains vanish
    int32_t msTotal = 0;            // their whole lifetime, for the fading frames
    Core::Fixed32 decay;            // food a carcass loses per second
    Core::Fixed32 decayCarry;       // food lost that has not yet made a whole unit
    int32_t sourceUnit = -1;        // unit id whose carcass this is; -1 plain remains
    int32_t remainsUnit = -1;       // unit id of the remains (the dead unit of the dead unit's rules)
};
// Saved games store it as its 32 raw bytes.
static_assert(sizeof(Corpse) == 32 && offsetof(Corpse, msTotal) == 4 && offsetof(Corpse, decay) == 8 &&
                  offsetof(Corpse, decayCarry) == 16 && offsetof(Corpse, sourceUnit) == 24 &&
                  offsetof(Corpse, remainsUnit) == 28,
              "the corpse keeps its saved-game layout");

// The memory of a worker that a fight pulled off its work; made only by Interrupt, removed by any
// DropCurrentJob and by the combat stage when it sends the worker back.
struct Interrupted {
    Entity target = kNull;  // the resource it gathered from; null when it built or repaired
    Entity site = kNull;    // the site it built or repaired; null when it gathered or carried
};

// The points a unit walks to after its current walk, the next one first.
struct Waypoints {
    static constexpr uint8_t kMax = 10;
    std::array<Vector2D, kMax> points{};
    uint8_t count = 0;         // points in use, 0 to 10
    Core::Pad<7> pad0 = {};
    Core::Fixed32 speed_cap;   // tiles per second given to each walk taken from the queue; 0 none
};
// Saved games store both as their raw bytes.
static_assert(sizeof(Waypoints) == 176 && offsetof(Waypoints, count) == 160 && offsetof(Waypoints, speed_cap) == 168,
              "the waypoints keep their saved-game layout");

// On a building: where the units it trains go, or what they work on.
struct RallyPoint {
    Vector2D point;
    Entity target = kNull;     // a resource or trade partner to work on instead; null none
    Core::Pad<4> pad0 = {};
};
static_assert(sizeof(RallyPoint) == 24 && offsetof(RallyPoint, target) == 16, "the rally point keeps its saved-game layout");

struct Resource {
    uint8_t kind = 0;     // Core::ResourceType
    Core::Pad<3> pad0 = {};
    int32_t amount = 0;   // whole units left
};

// On a felled tree that still holds wood: the frame of its felled graphic shown.
struct Felled {
    int32_t frame = 0;
};

// Saved games store both as their raw bytes.
static_assert(sizeof(Resource) == 8 && offsetof(Resource, amount) == 4, "the resource keeps its saved-game layout");
static_assert(sizeof(Felled) == 4, "the felled tree keeps its saved-game layout");

// Written by the interface (selected, group) and by whatever makes the entity: {1, 1, 0} after the flag
// for units, {2, 1, 0} for foundations and buildings, {1, 0, 0} for carcasses and map objects.
struct Selectable {
    uint8_t selected = 0;
    Core::Pad<3> pad0 = {};
    int32_t priority = 0;      // above 0 admits box selection; the higher wins a click
    int32_t holdsGround = 0;   // above 0: a body building doorsteps keep clear of
    int32_t group = 0;         // control group 1 to 9, 0 none
};

struct Sight {
    int32_t range = 0;        // tiles; negative sees nothing
    uint8_t unfinished = 0;   // set while a building is unfinished: it sees its own footprint only
    Core::Pad<3> pad0 = {};
};

// A trade unit's trip: a plain record, stored by saved games as its 32 raw bytes.
struct Trader {
    Entity home = kNull;          // the own trade site it returns to
    Entity destination = kNull;   // the foreign trade site
    Core::Fixed32 gold;           // carried home
    uint8_t loaded = 0;           // 1 while it carries gold home
    uint8_t active = 0;           // 1 while the trip goes on
    Core::Pad<2> pad0 = {};
    int32_t baseUnit = -1;        // unit id of the empty form; -1 until the first trip
    int32_t retries = 0;          // failed attempts to find a way to the current goal
    Core::Pad<4> pad1 = {};
};
static_assert(sizeof(Trader) == 32 && offsetof(Trader, destination) == 4 && offsetof(Trader, gold) == 8 &&
                  offsetof(Trader, loaded) == 16 && offsetof(Trader, active) == 17 &&
                  offsetof(Trader, baseUnit) == 20 && offsetof(Trader, retries) == 24,
              "the trader keeps its saved-game layout");

// A unit whose rules are not its owner's (a converted unit keeps its former player's).
struct RulesOf {
    uint8_t player = 0;
};

enum class VillagerJob : uint8_t {
    None = 0,
    Plain = 1,       // BAS
    Builder = 2,     // BLD
    Farmer = 3,      // FAR
    Forager = 4,     // FOR
    GoldMiner = 5,   // GLD
    Hunter = 6,      // HUN
    Lumberjack = 7,  // LUM
    StoneMiner = 8,  // MIN
    Shepherd = 9,    // SHE
    Fisher = 10,     // FIS
    Repairer = 11,   // REP
};

// A villager's job state: a plain record, stored by saved games as its 144 raw bytes.
struct Worker {
    uint8_t working = 0;               // 1 while it stands at its work (in reach and facing it)
    uint8_t state = 0;                 // 0 idle, 1 going to its target, 2 gathering, 3 carrying, 4 building, 5 repairing
    uint8_t kind = 0;                  // Core::ResourceType last gathered or ordered
    uint8_t job = 0;                   // VillagerJob the current target asks for; 0 follows from kind
    std::array<int32_t, 4> carried{};  // whole units carried by Core::ResourceType; any above 0 is a load
    int32_t capacity = 10;             // when the gathering rules give none
    int32_t own_unit = -1;             // unit id of a gatherer that is not a villager; -1 villagers
    int32_t delivered = 0;             // whole units handed in
    Core::Fixed32 gather_progress;     // gathered, not yet taken from the resource
    Core::Fixed32 repair_progress;     // thousandths of a hit point
    Entity target = kNull;             // resource or animal gathered from
    Entity hunted = kNull;             // animal its combat was set on
    Entity felling = kNull;            // standing tree being felled
    int32_t felling_ms = 0;            // before that tree falls
    Vector2D target_position{};        // last known position of the target
    Entity drop_site = kNull;          // building the load is carried to
    uint8_t drop_ordered = 0;          // sent by a DropOff order: idle after delivering
    Core::Pad<3> pad0 = {};
    Core::Fixed32 skip_distance = Core::Fixed32::FromInt(-1);  // drop sites this near are passed over
    Entity site = kNull;               // building or unit being built or repaired
    Entity field = kNull;              // farm field field_spot was chosen for
    Vector2D field_spot{};             // spot on that field
    Core::Fixed32 field_walk;          // gathering done since the farmer last stepped
    uint32_t field_spots = 0;          // spots chosen so far on the field
    uint8_t on_field = 0;              // reached its spot
    Core::Pad<3> pad1 = {};
    int32_t approach_failures = 0;     // failed approaches to the target or site, running
    Core::Pad<4> pad2 = {};
};
static_assert(sizeof(Worker) == 144 && offsetof(Worker, gather_progress) == 32 && offsetof(Worker, target) == 48 &&
                  offsetof(Worker, target_position) == 64 && offsetof(Worker, skip_distance) == 88 &&
                  offsetof(Worker, field_spot) == 104 && offsetof(Worker, approach_failures) == 136,
              "the worker keeps its saved-game layout");

} // namespace ECS::Components
