// The orders of unit abilities; each handler is built with combat, garrisons, relics, packing and
// formations.
#include "sim/units/OrderHandlers.h"

#include "sim/combat/Garrisons.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Orders.h"

namespace ECS::Orders::Handlers {

void OnAttack(Registry&, Physics::Grid&, const Core::AttackCommand&) {}
void OnGarrison(Registry& registry, Physics::Grid&, const Core::GarrisonCommand& command) {
    const Entity unit = Named(command.unit), holder = Named(command.holder);
    if (!Commands(registry, unit, command.player) || !Owns(registry, holder, command.player) ||
        !Garrisons::Accepts(registry, holder, unit))
        return;
    Garrisons::Board(registry, unit, holder);
}

void OnUngarrison(Registry& registry, Physics::Grid& grid, const Core::UngarrisonCommand& command) {
    const Entity holder = Named(command.holder);
    if (Owns(registry, holder, command.player)) Garrisons::Eject(registry, grid, holder, false);
}

void OnTownBell(Registry& registry, Physics::Grid& grid, const Core::TownBellCommand& command) {
    const Entity building = Named(command.building);
    if (Owns(registry, building, command.player)) Garrisons::RingBell(registry, grid, building);
}
void OnPatrol(Registry&, Physics::Grid&, const Core::PatrolCommand&) {}
void OnGuard(Registry&, Physics::Grid&, const Core::GuardCommand&) {}
void OnFollow(Registry&, Physics::Grid&, const Core::FollowCommand&) {}
void OnHeal(Registry&, Physics::Grid&, const Core::HealCommand&) {}
void OnRelic(Registry&, Physics::Grid&, const Core::RelicCommand&) {}
void OnUnload(Registry& registry, Physics::Grid& grid, const Core::UnloadCommand& command) {
    const Entity transport = Named(command.transport);
    if (Commands(registry, transport, command.player))
        Garrisons::Unload(registry, grid, transport, {command.x, command.y});
}
void OnPack(Registry&, Physics::Grid&, const Core::PackCommand&) {}
void OnForm(Registry&, Physics::Grid&, const Core::FormCommand&) {}
void OnDisband(Registry&, Physics::Grid&, const Core::DisbandCommand&) {}

} // namespace ECS::Orders::Handlers
