// The handlers of ECS::Orders::Execute, one per command kind, grouped by the file that carries them
// out, and the walking helpers the handlers share. Private to the orders: everything else calls
// ECS::Orders::Execute (sim/match/Execute.h).
//
//   sim/units/MovementOrders.cpp   Move, FormationMove, Waypoint, Stop, Stance, Rally; WalkTo, MarchInFormation
//   sim/units/WorkOrders.cpp       Gather, Build, Wall, Gate, Repair, DropOff, BackToWork
//   sim/units/AbilityOrders.cpp    Attack, Garrison, Ungarrison, TownBell, Patrol, Guard, Follow, Heal,
//                                  Relic, Unload, Pack, Form, Disband
//   sim/match/PlayerOrders.cpp     (declared in sim/match/PlayerOrders.h) Delete, Train, CancelTrain, Research, Resign, Market, Trade, Tribute,
//                                  Diplomacy, AlliedVictory, Chat, Flare, Cheat, ComputerResource,
//                                  Selection, Treason, Difficulty
//
// A handler whose subsystem is not built yet does nothing; its line below says so.
#pragma once

#include "core/Commands.h"
#include "sim/Registry.h"
#include "sim/units/Orders.h"

#include <cstddef>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Navigation { struct MarchShare; }

namespace ECS::Orders {

// The entity a command names; kNull for Core::kNoEntity.
inline Entity Named(Core::EntityId id) { return EntityFromRaw(id); }

// Sends one unit to a point: nothing (false) for a unit without Transform, a building or a unit changing
// form; otherwise DropCurrentJob, then a route to the reachable goal near the point (copied from a walk
// routed this step when one fits, else searched and recorded), marked as a walk order. The Path is
// replaced even when no route was found.
// marching: the members of a march being routed (ascending), whose bodies the search ignores; null none.
// march: the routes its members searched so far, which the walk may follow (Navigation::MarchJoin) and
// to which a route it searches is added; null none.
bool WalkTo(Registry& registry, Physics::Grid& grid, Entity unit, Components::Vector2D point,
            const std::vector<Entity>* marching = nullptr, std::vector<Navigation::MarchShare>* march = nullptr);
// A group sent to a point in formation: formation groups among the units bring all their members,
// villagers walk to a line of their own without a speed cap, every other unit walks to its slot capped
// at the group's slowest speed. Only units the player may command and that stand in the world walk.
void MarchInFormation(Registry& registry, Physics::Grid& grid, const std::vector<Core::EntityId>& units,
                      Components::Vector2D point, Core::Formation formation, uint8_t player);

namespace Handlers {

// Movement orders.
void OnMove(Registry& registry, Physics::Grid& grid, const Core::MoveCommand& command);
void OnRally(Registry& registry, Physics::Grid& grid, const Core::RallyCommand& command);
void OnFormationMove(Registry& registry, Physics::Grid& grid, const Core::FormationMoveCommand& command);
void OnStance(Registry& registry, Physics::Grid& grid, const Core::StanceCommand& command);
void OnStop(Registry& registry, Physics::Grid& grid, const Core::StopCommand& command);
void OnWaypoint(Registry& registry, Physics::Grid& grid, const Core::WaypointCommand& command);

// Work orders.
void OnGather(Registry& registry, Physics::Grid& grid, const Core::GatherCommand& command);
void OnBuild(Registry& registry, Physics::Grid& grid, const Core::BuildCommand& command);
// The Build command for a gate with a stacked unit, oriented to the player's walls and replacing the wall
// pieces under it once it can be placed and paid: false (nothing done) for any other unit.
bool BuildGate(Registry& registry, Physics::Grid& grid, const Core::BuildCommand& command);
void OnWall(Registry& registry, Physics::Grid& grid, const Core::WallCommand& command);
void OnGate(Registry& registry, Physics::Grid& grid, const Core::GateCommand& command);
void OnRepair(Registry& registry, Physics::Grid& grid, const Core::RepairCommand& command);
void OnDropOff(Registry& registry, Physics::Grid& grid, const Core::DropOffCommand& command);
void OnBackToWork(Registry& registry, Physics::Grid& grid, const Core::BackToWorkCommand& command);

// Unit-ability orders.
void OnAttack(Registry& registry, Physics::Grid& grid, const Core::AttackCommand& command);
void OnGarrison(Registry& registry, Physics::Grid& grid, const Core::GarrisonCommand& command);
void OnUngarrison(Registry& registry, Physics::Grid& grid, const Core::UngarrisonCommand& command);
void OnTownBell(Registry& registry, Physics::Grid& grid, const Core::TownBellCommand& command);
void OnPatrol(Registry& registry, Physics::Grid& grid, const Core::PatrolCommand& command);
void OnGuard(Registry& registry, Physics::Grid& grid, const Core::GuardCommand& command);
void OnFollow(Registry& registry, Physics::Grid& grid, const Core::FollowCommand& command);
void OnHeal(Registry& registry, Physics::Grid& grid, const Core::HealCommand& command);
void OnRelic(Registry& registry, Physics::Grid& grid, const Core::RelicCommand& command);
void OnUnload(Registry& registry, Physics::Grid& grid, const Core::UnloadCommand& command);
void OnPack(Registry& registry, Physics::Grid& grid, const Core::PackCommand& command);
void OnForm(Registry& registry, Physics::Grid& grid, const Core::FormCommand& command);
void OnDisband(Registry& registry, Physics::Grid& grid, const Core::DisbandCommand& command);

} // namespace Handlers

} // namespace ECS::Orders
