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

#include "sim/UnitComponents.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"
#include "sim/units/ResourceCells.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Physics { struct Grid; }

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
    ResourceCells resources;                          // made again each pass that searches (next resource)
    std::vector<std::pair<uint32_t, int32_t>> builders, repairers;  // (site, workers at it), by site
};

// Stage 10: one tick of every worker's work (ms is the step length, 16).
void Update(Registry& registry, Physics::Grid& grid, int ms);

} // namespace ECS::Systems::WorkerSystem
