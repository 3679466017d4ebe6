#include "sim/units/Units.h"

#include "core/ConfigManager.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/Score.h"
#include "sim/terrain/Animation.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Selection.h"
#include "sim/units/Sight.h"
#include "sim/units/Villagers.h"

#include <string>

namespace ECS::Units {

namespace {
constexpr uint8_t kSpawnFacing = 224;
constexpr int32_t kFallbackHitPoints = 25;
constexpr int32_t kFallbackSight = 5;
constexpr int32_t kVillagerClass = 4;
} // namespace

Entity Spawn(Registry& registry, int32_t unit, uint8_t player, Components::Vector2D position) {
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    if (!rules) return kNull;
    const int32_t art = Players::ArtOf(registry, player, unit);
    const std::string name = Core::ConfigManager::Get().GetUnitDatName(art);
    if (name.empty()) return kNull;

    const Entity e = registry.Create();
    if (e == kNull) return kNull;
    registry.Emplace<Components::Transform>(e, Components::Transform{position, position});
    Components::Sprite sprite;
    sprite.facing = kSpawnFacing;
    sprite.placeholderWidth = 0;
    sprite.placeholderHeight = 0;
    sprite.oriented = 1;
    registry.Emplace<Components::Sprite>(e, sprite);
    Components::Animation animation;
    if (rules->unit_class == kVillagerClass) {
        animation.villagerJob = Components::VillagerJob::Plain;
        animation.female = name.size() > 1 && name[1] == 'F' ? 1 : 0;
    }
    Systems::AnimationSystem::LoadSet(animation, name);
    registry.Emplace<Components::Animation>(e, animation);
    registry.Emplace<Components::Identity>(e, Components::Identity{unit});
    registry.Emplace<Components::Selectable>(e, Components::Selectable{0, 1, 1, 0});
    const int32_t hp = rules->hp < 1 ? kFallbackHitPoints : rules->hp;
    registry.Emplace<Components::Health>(e, Components::Health{hp, hp, Core::Fixed32{}});
    const int64_t sight = rules->los.Whole();
    registry.Emplace<Components::Sight>(e, Components::Sight{sight < 1 ? kFallbackSight : static_cast<int32_t>(sight), 0});
    registry.Emplace<Components::Owner>(e, Components::Owner{player});
    Players::Contribute(registry, player, unit, 3, 1);
    Score::UnitCreated(registry, player, unit);
    return e;
}

} // namespace ECS::Units
