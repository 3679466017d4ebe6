/*
 * Works out how hard an attack lands, how far a fighter reaches, whether it can get at its target
 * and whether it walks under an order. Damage gives whole points, which HeightAdjusted turns into
 * a fixed-point amount. TaskReach feeds both Reach and InReach, so those two must agree on who
 * counts as a shooter. Nothing here changes the world except Face, which writes a sprite's
 * heading.
 */
#include "sim/combat/Combat.h"

#include "core/FixedMath.h"
#include "core/GameSetup.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/WorldSetup.h"
#include "sim/combat/Reach.h"
#include "sim/art/Animation.h"
#include "sim/map/Grid.h"
#include "sim/movement/Navigation.h"
#include "sim/UnitComponents.h"
#include "sim/Villagers.h"

#include <algorithm>
#include <climits>

namespace ECS::Combat {

int32_t LevelOf(const Registry& registry, const Physics::Grid& grid, Entity entity) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    if (!transform) return 0;
    const int x = Components::TileOf(transform->position.x), y = Components::TileOf(transform->position.y);
    return grid.OnMap(x, y) ? grid.GetTile(x, y).elevation : 0;
}

int32_t Damage(const Core::Rules::ClassAmount* attacks, int32_t count, const Core::Rules::UnitRules& defender) {
    if (count <= 0 || !attacks) return 1;
    // The count comes from the rules and is held to the array's size, so the loop cannot read past
    // its end.
    const int32_t armours = std::clamp(defender.armour_count, 0, static_cast<int32_t>(defender.armours.size()));
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        // An attack of 5 against an armour of 2 in the same class adds 3. An attack of 3 in a
        // class the defender does not list meets the base armour, and if that is 10 it adds
        // nothing.
        int32_t armour = defender.base_armour;
        for (int32_t k = 0; k < armours; ++k) {
            if (defender.armours[static_cast<size_t>(k)].unit_class == attacks[i].unit_class) {
                armour = defender.armours[static_cast<size_t>(k)].amount;
                break;
            }
        }
        // Amounts are 16-bit, a hostile base armour is not: the difference is taken in 64 bits.
        const int64_t part = static_cast<int64_t>(attacks[i].amount) - armour;
        if (part > 0) sum = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, sum + part));
    }
    return sum == 0 ? 1 : sum;
}

Core::Fixed32 HeightAdjusted(int32_t damage, int32_t attackerLevel, int32_t victimLevel) {
    Core::Fixed32 d = Core::Fixed32::FromInt(damage);
    // 10 becomes 12.5 from above and 7.5 from below; 1 from below would be 0.75 and is raised to
    // 1.
    if (attackerLevel > victimLevel) d = d + Core::Fixed32::FromRaw(d.raw / 4);
    else if (attackerLevel < victimLevel) d = d - Core::Fixed32::FromRaw(d.raw / 4);
    return std::max(d, Core::Fixed32::FromInt(1));
}

void Face(Registry& registry, Entity a, Entity b) {
    Components::Sprite* sprite = registry.TryGet<Components::Sprite>(a);
    if (!sprite || registry.Has<Components::Building>(a)) return;
    const Components::Transform* ta = registry.TryGet<Components::Transform>(a);
    const Components::Transform* tb = registry.TryGet<Components::Transform>(b);
    if (!ta || !tb) return;
    const Core::Fixed32 dx = tb->position.x - ta->position.x, dy = tb->position.y - ta->position.y;
    // Two entities on one spot give no direction, so the old facing stays.
    if (dx.raw == 0 && dy.raw == 0) return;
    sprite->facing = static_cast<uint8_t>(Core::FixedMath::WorldVectorToHeading(dx, dy));
}

bool Shooter(const Core::Rules::UnitRules& rules) {
    return rules.projectile >= 0 || rules.secondary_projectile >= 0;
}

Core::Fixed32 TaskReach(const Core::Rules::UnitRules& rules) {
    Core::Fixed32 best{};
    for (const Core::Rules::UnitTask& task : rules.tasks)
        if ((task.ActionType == 7 || task.ActionType == 110) && task.WorkRange > best) best = task.WorkRange;
    return best;
}

Core::Fixed32 Reach(const Core::Rules::UnitRules& rules) {
    // A shooter with a range above 0 gets nothing from its tasks; any other unit adds its longest
    // task range.
    if (Shooter(rules) && rules.max_range.raw > 0) return rules.max_range;
    return rules.max_range + TaskReach(rules);
}

// The minimum range binds only shooters with a range above 0. With range 5, minimum 1 and slack
// 0.25, a gap of 5.25 is in reach and one of 0.5 is not: slack stretches the far limit alone.
bool InReach(const Core::Rules::UnitRules& rules, Core::Fixed32 gap, Core::Fixed32 slack) {
    if (Shooter(rules) && rules.max_range.raw > 0) return gap <= slack + rules.max_range && gap >= rules.min_range;
    return gap <= slack + rules.max_range + TaskReach(rules);
}

bool CanReach(const Registry& registry, const Physics::Grid& grid, Entity fighter, Entity target,
              const Core::Rules::UnitRules& rules) {
    // For anyone but a shooter, one passable tile on its layer is enough, among the target's tiles
    // or in the ring round them: tiles 4 to 6 are searched as 3 to 7. No route is sought, so true
    // does not promise a way there.
    if (Shooter(rules)) return true;
    const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOf(registry, grid, fighter));
    const Components::Transform* transform = registry.TryGet<Components::Transform>(target);
    const Components::Vector2D p = transform ? transform->position : Components::Vector2D{};
    int x0 = Components::TileOf(p.x), y0 = Components::TileOf(p.y), x1 = x0, y1 = y0;
    if (registry.Has<Components::Building>(target) && registry.Has<Components::Identity>(target)) {
        const Buildings::Bounds box = BoxOf(registry, target);
        x0 = Components::TileOf(box.minX); y0 = Components::TileOf(box.minY);
        x1 = Components::TileOf(box.maxX); y1 = Components::TileOf(box.maxY);
    }
    // Only the part of the grown box on the map is walked, so a huge footprint costs no more than the map.
    x0 = std::max(x0 - 1, 0); y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 1, grid.width - 1); y1 = std::min(y1 + 1, grid.height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (grid.Passable(layer, x, y)) return true;
    return false;
}

bool Sent(const Registry& registry, Entity entity) {
    return SentWith(registry.TryGet<Components::Path>(entity), OwnerOf(registry, entity), SetupIn(registry));
}

// A computer seat's sent units do not count as sent, which leaves them free to answer an attacker.
// Without a setup, or with an owner above 8, the order counts.
bool SentWith(const Components::Path* path, uint8_t player, const Core::GameSetup* setup) {
    // A walk put off is under its order as much as one under way.
    if (!path || !path->sent || (path->next >= path->waypoints.size() && !Components::PutOff(*path))) return false;
    if (player > 8 || !setup) return true;
    return setup->players[player].computer == 0;
}

const Core::GameSetup* SetupIn(const Registry& registry) {
    return Standing::SetupOf(registry);
}

// Owner 0 and a world without a setup give false; the range test also guards the index into
// players.
bool ComputerSeat(const Registry& registry, uint8_t player) {
    const Core::GameSetup* setup = SetupIn(registry);
    return setup && player >= 1 && player <= 8 && setup->players[player].computer != 0;
}

} // namespace ECS::Combat

namespace ECS::Search {

bool Hunts(const Registry& registry, Entity entity) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    if (!identity || identity->unit == 48) return false;
    const Core::Rules::UnitRules* rules = Combat::DefendingRules(registry, entity);
    return rules && rules->unit_class == 10;
}

} // namespace ECS::Search
