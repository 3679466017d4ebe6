/*
 * Keeps value tallies in the players' resource slots: units and buildings are counted when made or
 * finished, and Removed takes value off when they leave. The amount added is not remembered; Value
 * works it out again from the player's current rules, so a cost that changed in between makes the
 * two differ, and Take stops the slot at 0.
 */
#include "sim/Tallies.h"

#include "sim/BuildingComponents.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/Timeline.h"

#include <algorithm>

namespace ECS::Score {

namespace {

// 50 in the slot less 60 gives -10, which is set back to 0.
void Take(Players::Player& p, int slot, int32_t amount) {
    Players::AddResource(p, slot, -Core::Fixed32::FromInt(amount));
    if (Players::Resource(p, slot) < Core::Fixed32{}) Players::SetResource(p, slot, Core::Fixed32{});
}

} // namespace

int32_t Value(const Registry& registry, uint8_t player, int32_t unit) {
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    if (!rules) return 0;
    // The clamp keeps the loop inside the costs array whatever count the rules carry. Paid entries
    // of 60 and 25 with an unpaid 1 give 85.
    const int n = std::clamp(rules->cost_count, 0, Core::Rules::kMaxCosts);
    int32_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const Core::Rules::Cost& c = rules->costs[i];
        if (c.resource >= 0 && c.paid) sum += c.amount;
    }
    return sum;
}

void UnitCreated(Registry& registry, uint8_t player, int32_t unit) {
    Players::Player* p = Players::Find(registry, player);
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    if (!p || !rules || rules->type == 80) return;
    const int32_t value = Value(registry, player, unit);
    Add(*p, Slots::kValueOwned, value);
    Add(*p, Slots::kUnitsValue, value);
}

void BuildingFinished(Registry& registry, uint8_t player, int32_t unit) {
    Players::Player* p = Players::Find(registry, player);
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    if (!p || !rules) return;
    const int32_t value = Value(registry, player, unit);
    if (unit == kCastleUnit || unit == kWonderUnit) {
        const bool castle = unit == kCastleUnit;
        Add(*p, castle ? Slots::kCastles : Slots::kWonders, 1);
        Add(*p, Slots::kLandmarksValue, value);
        // The note needs the game clock from the score table; without a table the slots above
        // still count and only the note is left out.
        if (const Table* t = registry.Ctx().Find<Table>())
            Timeline::Note(registry, player, castle ? Timeline::Kind::CastleFinished : Timeline::Kind::WonderFinished,
                           t->gameMs, player, Core::Fixed32{}, 0);
        return;
    }
    if (rules->stack_unit >= 0) return;
    Add(*p, Slots::kValueOwned, value);
    Add(*p, Slots::kBuildingsValue, value);
}

// Must run while the entity still has its components: unit, owner and building state are read from
// it.
void Removed(Registry& registry, Entity entity) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(entity);
    if (!id || registry.Has<Components::PartOf>(entity)) return;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    const uint8_t player = owner ? owner->player : 0;
    Players::Player* p = Players::Find(registry, player);
    if (!p) return;
    const int32_t value = Value(registry, player, id->unit);
    if (const Components::Building* b = registry.TryGet<Components::Building>(entity)) {
        // An unfinished building has not been added by BuildingFinished, so there is nothing to
        // take off.
        if (b->complete != 1) return;
        Take(*p, Slots::kValueOwned, value);
        if (id->unit != kCastleUnit && id->unit != kWonderUnit) Take(*p, Slots::kBuildingsValue, value);
        return;
    }
    Take(*p, Slots::kValueOwned, value);
    Take(*p, Slots::kUnitsValue, value);
}

void Add(Players::Player& player, int slot, int32_t amount) {
    Players::AddResource(player, slot, Core::Fixed32::FromInt(amount));
}

} // namespace ECS::Score
