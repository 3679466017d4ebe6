#include "sim/units/Orders.h"

#include "sim/Chat.h"
#include "sim/Cheats.h"
#include "sim/Victory.h"

namespace ECS::Orders {

void Execute(Registry& registry, Physics::Grid& grid, const Core::Command& command) {
    if (const auto* chat = std::get_if<Core::ChatCommand>(&command)) {
        Chat::Say(registry, *chat);
    } else if (const auto* cheat = std::get_if<Core::CheatCommand>(&command)) {
        Cheats::Apply(registry, grid, cheat->player, cheat->code);
    } else if (const auto* resign = std::get_if<Core::ResignCommand>(&command)) {
        Victory::Resign(registry, grid, resign->player);
    }
}

void WalkOnToWaypoints(Registry&, Physics::Grid&) {}

} // namespace ECS::Orders
