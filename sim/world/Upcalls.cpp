/*
 * Hands each upcall straight on to the match and scenario code: technologies and finished
 * buildings to Techs, begun construction to Victory, and selections, signals and computer player
 * goals to Triggers, with no check or state of its own.
 */
#include "sim/Upcalls.h"

#include "scenario/world/Triggers.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"

#include <utility>

namespace ECS::Upcalls {

bool TechAvailable(const Registry& registry, uint8_t player, int32_t tech) {
    return Techs::Available(registry, player, tech);
}

void TechComplete(Registry& registry, uint8_t player, int32_t tech, Entity where) {
    Techs::Complete(registry, player, tech, where);
}

void BuildingFinished(Registry& registry, uint8_t player, int32_t unit) {
    Techs::BuildingFinished(registry, player, unit);
}

void ConstructionBegun(Registry& registry, Entity building) { Victory::Begun(registry, building); }

// The list comes by value and is moved on, so this hop adds no second copy.
void Selected(Registry& registry, uint8_t player, std::vector<Entity> entities) {
    Triggers::Select(registry, player, std::move(entities));
}

void AiSignal(Registry& registry, int32_t signal) { Triggers::Signal(registry, signal); }

std::array<uint32_t, 8> TakeAiGoals(Registry& registry, uint8_t player) { return Triggers::TakeGoals(registry, player); }

} // namespace ECS::Upcalls
