// ECS::Systems::WorkerSystem — the villager work loop: every worker with a Transform walks to its work,
// gathers (felling trees, hunting through its combat, walking its farm field), carries the load to the
// nearest drop site that takes it, builds foundations and repairs.
//
//   Worker    the whole state of one worker's work (saved)
//   Scratch   the pass's lists, kept in the world's context only for their memory (never saved)
//   Update    stage 10, one pass over the workers in view order (Worker and Transform)
//
// Workers that work on one entity form a crew (the key: drop site while carrying, site while building or
// repairing, else the target); crew mates keep apart when they choose where to stand.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Components {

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
    Core::Fixed32 skip_distance = Core::Fixed32::FromInt(-1);  // drop sites this near are passed over
    Entity site = kNull;               // building or unit being built or repaired
    Entity field = kNull;              // farm field field_spot was chosen for
    Vector2D field_spot{};             // spot on that field
    Core::Fixed32 field_walk;          // gathering done since the farmer last stepped
    uint32_t field_spots = 0;          // spots chosen so far on the field
    uint8_t on_field = 0;              // reached its spot
    int32_t approach_failures = 0;     // failed approaches to a build or repair site
};
static_assert(sizeof(Worker) == 144 && offsetof(Worker, gather_progress) == 32 && offsetof(Worker, target) == 48 &&
                  offsetof(Worker, target_position) == 64 && offsetof(Worker, skip_distance) == 88 &&
                  offsetof(Worker, field_spot) == 104 && offsetof(Worker, approach_failures) == 136,
              "the worker keeps its saved-game layout");

} // namespace ECS::Components

namespace ECS::Systems::WorkerSystem {

// The lists of one pass; each pass empties what it uses first, so nothing here outlives the pass in meaning.
struct Scratch {
    struct Record {
        Entity entity = kNull;
        uint32_t key = 0xFFFFFFFFu;   // crew key when the pass began
        uint32_t pass = 0;
    };
    std::vector<Entity> order;                        // the workers in pass order
    std::vector<std::pair<uint32_t, Entity>> crews;   // (crew key, worker), stably sorted by key
    std::vector<Record> records;                      // by entity index; only grows
    std::vector<std::pair<uint32_t, Entity>> changes; // workers whose key changed during the pass
    uint32_t pass = 0;
    bool crewsNow = false;
    std::vector<Components::Vector2D> taken;                   // spots of others round a work (approach)
    std::vector<Core::Fixed32> room;                  // the distance kept from each
    std::vector<uint32_t> worked;                     // the other workers' targets, sorted (next resource)
    std::vector<std::pair<uint32_t, int32_t>> builders, repairers;  // (site, workers at it), by site
};

// Stage 10: one tick of every worker's work (ms is the step length, 16).
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Systems::WorkerSystem
