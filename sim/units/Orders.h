// ECS::Orders — every player command carried out on the world, one handler per command kind, and the
// few operations through which a unit's activity changes.
//
//   Interrupted, Waypoints, RallyPoint   the components the orders own
//   Execute                              one command through the handler of its kind (sim/match/Execute.h)
//   Admissible                           the door every command passes first: its fields in range
//   Owns, Commands                       may a player command an entity; does it also stand in the world
//   DropCurrentJob, Interrupt            the one reset of a unit's activity; a worker pulled into a fight
//   GatherFrom, PutToWork, Repair,       the work assignments handlers and other stages share
//   GoBackToWork
//   WalkOnToWaypoints, FollowRally       the waypoint pass of stage 7; a trained unit obeys a rally point
//   WalkTally                            a context object through which checks count route searches
//
// Handlers answer nothing: a command that fails a check is dropped without a notice, a log line or a
// change of state. Before any handler, Execute holds every field that is no entity to its range
// (Admissible); handlers may then rely on those ranges. Entity ids in commands are never trusted: every handler looks them up (valid, owned,
// component present) before it touches anything, and a list is read only up to its own length.
//
// The player stamped on a command is taken as it stands; a command stamped with player 0 commands
// nature's entities (the scenario triggers rely on it). Whoever receives commands from outside (a peer)
// must replace or check that stamp against the sending seat before the command gets here.
#pragma once

#include "sim/UnitService.h"
#include "sim/UnitComponents.h"
#include "core/Commands.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Orders {

using Components::Vector2D;

// The most units one command may name (the highest population limit); a longer list changes nothing.
inline constexpr size_t kMaxCommandUnits = 1000;

// Counts of WalkTo's route searches while the world's context holds one (checks and benchmarks put it
// there; a game never does).
struct WalkTally {
    uint64_t routed = 0;   // walks that asked ECS::Navigation::Route
    uint64_t shared = 0;   // walks that copied a route found earlier in the same step
    uint64_t foreseen = 0; // walks whose goal and sharing the step's searches made ahead had worked out
    uint64_t waited = 0;   // walks put off to a later step, the step's search spent
};

// The route search one step's ordered walks may spend, in tiles expanded (a few milliseconds). A walk
// that would search once it is spent keeps its order, standing, and searches in a later step, before
// that step's commands, in entity order: a Path with no waypoints whose destination (the point sent
// to) is set. The search that crosses the line runs whole, so a step spends at most this plus one
// search.
inline constexpr int kStepSearchTiles = 16000;
// Of it, the walks put off in earlier steps take this much first (and the search that crosses it): the
// steps after a large order carry its searches, a share of the frame each, and the step's own commands
// still search in what is left.
inline constexpr int kWaitingSearchTiles = 4000;
// Sends again the walks put off in an earlier step, in entity order, within kWaitingSearchTiles: each
// may join a route kept from the steps it waited through or searched in this one; once that is spent
// the rest wait on untried. A walker keeps its speed cap.
void WalkOnWaiting(Registry& registry, Physics::Grid& grid);

// Starts searching ahead, on the process's threads, the routes the list's plain Move commands will search
// when Execute carries them out in order, and leaves them running while it does (Navigation::StartAhead);
// Execute's answers stay exactly what they are without. AwaitAhead before each command's Execute waits
// for what it reads of them, or for all of them when the command is not a walk they planned;
// Navigation::ForgetAhead after the list.
void StartAhead(Registry& registry, const Physics::Grid& grid, const std::vector<Core::Command>& commands);
void AwaitAhead(Registry& registry, const Physics::Grid& grid, const Core::Command& command);
// Whether Execute lets the command through to its handler: the issuer 0 to 8; points and tiles on the
// map (a wall's second end may leave it: the line is held to the map); every list at most
// kMaxCommandUnits long (far within the encoding's 65535) and a text within the encoding's 65535
// bytes; unit and technology ids not negative; formations, stances, queue slots, market and tribute
// resources, batches, amounts, diplomatic stances, chat audiences and recipients, computer resources
// and difficulty fields within what their handlers carry out. A command held back changes nothing.
bool Admissible(const Physics::Grid& grid, const Core::Command& command);

// Whether the player may command the entity: valid, not dying, with an Owner that is the player (player 0 included);
// for a player above 0 also nature's entities with Health, without Building and Resource, while that
// player's command-nature cheat is on. False for everything else.
bool Owns(const Registry& registry, Entity entity, uint8_t player);
// Owns, and the entity stands in the world (has a Transform; units inside a holder have none).
bool Commands(const Registry& registry, Entity entity, uint8_t player);

// The common reset: removes Boarding, Interrupted, Waypoints, Landing, Duty, RelicErrand and Assaulting,
// stops a Trader's trip, clears a Monk's target and progress, idles a Worker (working, state,
// drop_ordered) and a Combat (state, target, ordered, strikeMs -1, startKept). Never touches Path; safe on
// any entity, valid or not.
void DropCurrentJob(Registry& registry, Entity entity);
// Sets the worker to gather from the target when it may (a Resource; a worker that is no villager needs
// a gather task naming the target; a farm must be finished and the worker's owner's); false and nothing
// changed otherwise.
bool GatherFrom(Registry& registry, Entity worker, Entity target);
// Sets the worker to build the site (state 4); the site is not checked here. Nothing without a Worker.
void PutToWork(Registry& registry, Entity worker, Entity site);
// Sets the worker to repair the site (state 5, progress and failures 0); callers ask
// ECS::Repairs::CanRepair first. Nothing without a Worker.
void Repair(Registry& registry, Entity worker, Entity site);

// Stage 7: every unit with Waypoints (by entity id, ascending) whose walk is over takes its next point;
// a queue found empty is removed one pass after its last point was taken.
void WalkOnToWaypoints(Registry& registry, Physics::Grid& grid);

} // namespace ECS::Orders
