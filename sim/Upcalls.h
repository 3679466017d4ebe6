// ECS::Upcalls — the few calls a stage makes into rules that stand above it: research and the Wonder
// (the match rules), what players select and the signals of the computer players (the scenario
// runtime, whose triggers ask them). The kernel declares them and the world's assembly defines each as
// the one call it stands for (sim/world/Upcalls.cpp), so no folder includes one above it and every call
// is made where and when the stage makes it.
#pragma once

#include "sim/Registry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ECS::Upcalls {

// ECS::Techs::Available: whether the player may research the tech now.
bool TechAvailable(const Registry& registry, uint8_t player, int32_t tech);
// ECS::Techs::Complete: the player has researched the tech (at the building `where`, or none).
void TechComplete(Registry& registry, uint8_t player, int32_t tech, Entity where);
// ECS::Techs::BuildingFinished: a building of that unit id was completed.
void BuildingFinished(Registry& registry, uint8_t player, int32_t unit);
// ECS::Victory::Begun: the construction of the building began.
void ConstructionBegun(Registry& registry, Entity building);
// ECS::Triggers::Select: the player's selection command named these live entities, in its order.
void Selected(Registry& registry, uint8_t player, std::vector<Entity> entities);
// ECS::Triggers::Signal: a computer player's script raised the signal.
void AiSignal(Registry& registry, int32_t signal);
// ECS::Triggers::TakeGoals: the goals the triggers set for the player since last asked, cleared there.
std::array<uint32_t, 8> TakeAiGoals(Registry& registry, uint8_t player);

} // namespace ECS::Upcalls
