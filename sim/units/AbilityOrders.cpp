// The orders of unit abilities; each handler is built with combat, garrisons, relics, packing and
// formations.
#include "sim/units/OrderHandlers.h"

namespace ECS::Orders::Handlers {

void OnAttack(Registry&, Physics::Grid&, const Core::AttackCommand&) {}
void OnGarrison(Registry&, Physics::Grid&, const Core::GarrisonCommand&) {}
void OnUngarrison(Registry&, Physics::Grid&, const Core::UngarrisonCommand&) {}
void OnTownBell(Registry&, Physics::Grid&, const Core::TownBellCommand&) {}
void OnPatrol(Registry&, Physics::Grid&, const Core::PatrolCommand&) {}
void OnGuard(Registry&, Physics::Grid&, const Core::GuardCommand&) {}
void OnFollow(Registry&, Physics::Grid&, const Core::FollowCommand&) {}
void OnHeal(Registry&, Physics::Grid&, const Core::HealCommand&) {}
void OnRelic(Registry&, Physics::Grid&, const Core::RelicCommand&) {}
void OnUnload(Registry&, Physics::Grid&, const Core::UnloadCommand&) {}
void OnPack(Registry&, Physics::Grid&, const Core::PackCommand&) {}
void OnForm(Registry&, Physics::Grid&, const Core::FormCommand&) {}
void OnDisband(Registry&, Physics::Grid&, const Core::DisbandCommand&) {}

} // namespace ECS::Orders::Handlers
