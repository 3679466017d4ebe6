#include "sim/combat/Combat.h"

#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Score.h"
#include "sim/Timeline.h"
#include "sim/buildings/Buildings.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Mortality.h"

#include <algorithm>
#include <array>

namespace ECS::Combat {

namespace {

constexpr std::array<int32_t, 3> kWalls{72, 117, 155};
constexpr std::array<int32_t, 6> kSiegeBuildings{42, 331, 682, 730, 683, 729};

bool Among(const auto& list, int32_t unit) { return std::find(list.begin(), list.end(), unit) != list.end(); }

uint8_t OwnerOf(const Registry& registry, Entity entity) {
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    return owner ? owner->player : 0;
}

// The kill of a's unit u, owned by o (1..8), by player d: counts and values for both records.
void BookKill(Registry& registry, Entity a, int32_t u, uint8_t o, int32_t d) {
    const bool building = registry.Has<Components::Building>(a);
    if (building && Among(kWalls, u)) return;
    const int32_t f = Score::Value(registry, o, u);
    const Core::Fixed32 one = Core::Fixed32::FromInt(1), value = Core::Fixed32::FromInt(f);
    const bool counted = !building || Among(kSiegeBuildings, u);
    Players::Player* victim = Players::Find(registry, o);
    Players::Player* killer = d >= 0 && d <= 8 ? Players::Find(registry, static_cast<uint8_t>(d)) : nullptr;
    if (killer) {
        if (!counted && (u == 82 || u == 276)) {
            if (const Score::Table* table = registry.Ctx().Find<Score::Table>())
                Timeline::Note(registry, static_cast<uint8_t>(d), u == 82 ? Timeline::Kind{7} : Timeline::Kind{5},
                               table->gameMs, o, Core::Fixed32{}, 0);
        }
        Score::Add(*killer, counted ? 20 : 43, 1);
        Players::AddResource(*killer, (counted ? 68 : 117) + o, one);
        Score::Add(*killer, 170, f);
        if (building) Score::Add(*killer, 172, f);
        Players::AddResource(*killer, (counted ? 109 : 125) + o, value);
    }
    if (victim) {
        Score::Add(*victim, counted ? 154 : 155, 1);
        if (d >= 1 && d <= 8) Players::AddResource(*victim, (counted ? 135 : 143) + d, one);
        Score::Add(*victim, 152, f);
        if (building) Score::Add(*victim, 153, f);
    }
}

} // namespace

void Hurt(Registry& registry, Physics::Grid& grid, Entity victim, Core::Fixed32 damage, Entity attacker,
          int32_t killer) {
    if (!Alive(registry, victim)) return;
    Components::Health& health = registry.Get<Components::Health>(victim);
    // The sum is taken in 128 bits: a hostile blow near the top of the range must not wrap the carry.
    const __int128 total = static_cast<__int128>(health.carried.raw) + damage.raw;
    const __int128 whole = total >> 32;
    health.hitPoints = static_cast<int32_t>(std::max<__int128>(INT32_MIN, health.hitPoints - whole));
    health.carried = Core::Fixed32::FromRaw(static_cast<int64_t>(total & 0xFFFFFFFF));
    const bool attackerValid = registry.Valid(attacker);
    if (attackerValid) {
        Events::Event notice;
        notice.kind = Events::Kind::Attacked;
        notice.entity = victim;
        notice.other = attacker;
        notice.player = OwnerOf(registry, victim);
        notice.value = -1;
        notice.position = registry.Get<Components::Transform>(victim).position;
        Events::Emit(registry, notice);
    }
    if (health.hitPoints > 0) return;
    if (killer == -1 && attackerValid) killer = OwnerOf(registry, attacker);
    const Components::Identity* identity = registry.TryGet<Components::Identity>(victim);
    const Components::Owner* owner = registry.TryGet<Components::Owner>(victim);
    if (identity && !registry.Has<Components::PartOf>(victim) && owner && owner->player != 0 && owner->player <= 8)
        BookKill(registry, victim, identity->unit, owner->player, killer);
    Mortality::Kill(registry, grid, victim);
}

} // namespace ECS::Combat
