// The economic orders; each handler is built with the economy, walls and buildings.
#include "sim/units/OrderHandlers.h"

namespace ECS::Orders::Handlers {

void OnGather(Registry&, Physics::Grid&, const Core::GatherCommand&) {}
void OnBuild(Registry&, Physics::Grid&, const Core::BuildCommand&) {}
void OnWall(Registry&, Physics::Grid&, const Core::WallCommand&) {}
void OnGate(Registry&, Physics::Grid&, const Core::GateCommand&) {}
void OnRepair(Registry&, Physics::Grid&, const Core::RepairCommand&) {}
void OnDropOff(Registry&, Physics::Grid&, const Core::DropOffCommand&) {}
void OnBackToWork(Registry&, Physics::Grid&, const Core::BackToWorkCommand&) {}

} // namespace ECS::Orders::Handlers
