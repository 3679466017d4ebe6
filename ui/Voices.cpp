/*
 * Speaks for units when they are selected or ordered, and sounds a unit's placement. Selected and
 * Acknowledge look up a sound row in the player's unit rules and hand it to Say with that player's
 * civilisation. Say picks one id from the row, and drops the request while the previous voice
 * still plays. Placed goes straight to PlayNow, so it neither waits for a voice nor becomes the
 * last one.
 */
#include "ui/GameSounds.h"

#include "platform/Audio.h"
#include "sim/Data.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/units/Selection.h"
#include "sim/Villagers.h"

namespace Audio {

namespace {

int32_t CivOf(const ECS::Registry& registry, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(registry, player);
    return p ? p->civilisation : -1;
}

// Notes the sound in g_started only after Play accepted it, so a sound that failed to start leaves
// no entry.
bool PlayNow(int32_t id) {
    if (!HAL::Audio::Play(id, 1.0f, 0.0f)) return false;
    g_started().push_back({id, 1.0f, 0.0f});
    return true;
}

} // namespace

namespace Voices {

// -1 until a first line has started, which Say takes as nothing to wait for.
int32_t& g_last_voice() {
    static int32_t id = -1;
    return id;
}

void Say(int32_t row, int32_t civ) {
    if (row < 0) return;
    // The voice may have ended since; only a line still on a voice keeps the next one back.
    if (g_last_voice() >= 0 && HAL::Audio::g_device.id && HAL::Audio::IsPlaying(g_last_voice())) return;
    const int32_t id = SoundTable::Pick(row, civ);
    if (id >= 0 && PlayNow(id)) g_last_voice() = id;
}

// One voice answers for the whole selection: the first selected entity with a display unit and
// rules speaks, and the loop ends there. Entities of owner 0 may speak too; those of other players
// are passed over.
void Selected(const ECS::Registry& registry, uint8_t player) {
    for (ECS::Entity e : registry.View<ECS::Components::Identity, ECS::Components::Selectable>()) {
        if (!registry.Get<ECS::Components::Selectable>(e).selected) continue;
        const uint8_t owner = ECS::OwnerOf(registry, e);
        if (owner != player && owner != 0) continue;
        const int32_t unit = ECS::Villagers::DisplayUnit(registry, e);
        if (unit < 0) continue;
        const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(registry, owner, unit);
        if (!rules) continue;
        Say(rules->sounds.select, CivOf(registry, owner));
        return;
    }
}

void Placed(const ECS::Registry& registry, int32_t unit, uint8_t player) {
    if (unit < 0) return;
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(registry, player, unit);
    if (!rules || rules->sounds.construction < 0) return;
    const int32_t id = SoundTable::Pick(rules->sounds.construction, CivOf(registry, player));
    if (id >= 0) PlayNow(id);
}

void Acknowledge(const ECS::Registry& registry, ECS::Entity unit, Order order, ECS::Entity target, uint8_t player) {
    if (!registry.Valid(unit) || ECS::OwnerOf(registry, unit) != player) return;
    const int32_t civ = CivOf(registry, player);
    const int32_t id = ECS::UnitOf(registry, unit);
    if (id < 0) return;
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(registry, player, id);
    if (!rules) return;
    switch (order) {
    case Order::Move: Say(rules->sounds.move, civ); return;
    case Order::Attack: Say(rules->sounds.attack, civ); return;
    case Order::Work: break;
    default: return;
    }
    // Builder stands for a building or a target that is gone; any other target decides the job
    // itself.
    ECS::Components::VillagerJob job = ECS::Components::VillagerJob::Builder;
    if (registry.Valid(target) && !registry.TryGet<ECS::Components::Building>(target)) {
        bool hunted = false;
        job = ECS::Villagers::JobForTarget(registry, target, hunted);
    }
    const ECS::Components::Animation* animation = registry.TryGet<ECS::Components::Animation>(unit);
    const bool female = animation && animation->female;
    const int32_t villager = ECS::Villagers::UnitId(ECS::Data::Of(registry), job, female);
    const Core::Rules::UnitRules* worker = villager >= 0 ? ECS::Players::UnitOf(registry, player, villager) : nullptr;
    // A work order is answered with the attack row of the villager unit for that job, not with the
    // ordered unit's own. Without such a unit or its rules, the unit's own move row answers.
    if (worker) Say(worker->sounds.attack, civ);
    else Say(rules->sounds.move, civ);
}

} // namespace Voices

} // namespace Audio
