// ECS::Villagers — the jobs a villager can show: their codes, the job units named after them, which job
// a worker shows now and which unit an entity is displayed (and fights) as.
//
//   VillagerJob   0 none, 1 BAS ... 11 REP; the last three letters of the job unit's internal name
//   DatName       "VM" / "VF" + code
//   UnitId        the job unit's id, from the world's tables (ECS::Data::jobUnits)
//   JobOf         the job a worker shows from its state, its own job and the kind it works
//   DisplayUnit   the unit id whose rules, art and card apply to an entity now
//   JobForTarget  the job a gather target asks for, and whether it is hunted
//
// The caches hold data-table answers only, one per thread, keyed by the tables' load generation
// (Core::Tables): a load makes them fill again.
#pragma once

#include "sim/UnitComponents.h"
#include "sim/Data.h"

#include "sim/Registry.h"

#include <cstdint>
#include <string>

namespace ECS::Villagers {

using Components::VillagerJob;

// "VM" (male) or "VF" (female) and the job's code; every value outside 2 to 11 gives the code "BAS".
std::string DatName(VillagerJob job, bool female);
// The job unit's id by DatName; -1 when the data has no such unit (cached like any other answer; jobs
// above 11 are looked up each call under "BAS").
int32_t UnitId(const Data& data, VillagerJob job, bool female);
// Fills data.jobUnits and data.jobShown from its art tables. Called once as the world's Data is made.
void Derive(Data& data);
// The job a worker in `state` shows: 4 builder, 5 repairer; 1 to 3 its own `job` when not 0, else by
// the resource `kind` (wood lumberjack, gold gold miner, stone stone miner, anything else forager);
// every other state the plain villager.
VillagerJob JobOf(uint8_t state, uint8_t kind, uint8_t job);
// The entity's Identity unit id (-1 without one), or for an Animation recording a job 2 to 11 (or
// above) the job unit when that unit exists and has an interface card.
int32_t DisplayUnit(const Registry& registry, Entity entity);
// The job a gather target asks for: the first job of forager, farmer, hunter, lumberjack, stone miner,
// gold miner, shepherd, fisher whose male job unit has a gather (5) or hunt (110) task naming the
// target's unit id (or, for a task without a unit, the class of its global rules); `hunted` tells
// whether that task hunts. Without a match, the job of the target's Resource kind; else the plain
// villager. `hunted` is false unless a hunt task matched.
VillagerJob JobForTarget(const Registry& registry, Entity target, bool& hunted);

} // namespace ECS::Villagers
