#include "sim/units/Mortality.h"

#include "core/ConfigManager.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Score.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Relics.h"
#include "sim/terrain/Animation.h"
#include "sim/terrain/Formations.h"
#include "sim/units/Sight.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace ECS::Mortality {

void Kill(Registry& registry, Physics::Grid& grid, Entity e) {
    if (!registry.Valid(e) || registry.Has<Components::Dying>(e)) return;
    if (registry.Has<Components::Building>(e)) {
        Buildings::Destroy(registry, grid, e, true);
        return;
    }
    Score::Removed(registry, e);
    Formations::Leave(registry, e);
    if (Components::Health* h = registry.TryGet<Components::Health>(e)) h->hitPoints = 0;
    if (const Components::Garrison* g = registry.TryGet<Components::Garrison>(e)) {
        const std::vector<Entity> inside = g->inside;  // the kills below change the holder's storages
        const Components::Transform* where = registry.TryGet<Components::Transform>(e);
        const Components::Vector2D holderAt = where ? where->position : Components::Vector2D{};
        for (Entity unit : inside) {
            if (!registry.Valid(unit)) continue;
            // Off the map inside, so the relic stage never sees this carrier fall.
            Relics::Drop(registry, unit, holderAt);
            Kill(registry, grid, unit);
        }
        registry.Remove<Components::Garrison>(e);
    }
    const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* at = registry.TryGet<Components::Transform>(e);
    Events::Event died;
    died.kind = Events::Kind::Died;
    died.entity = e;
    died.player = owner ? owner->player : 0;
    died.value = id ? id->unit : -1;
    if (at) died.position = at->position;
    Events::Emit(registry, died);
    if (id) Players::Contribute(registry, died.player, id->unit, 2, -1);
    registry.Remove<Components::Path>(e);
    registry.Remove<Components::Combat>(e);
    registry.Remove<Components::Worker>(e);
    registry.Remove<Components::Selectable>(e);
    registry.Remove<Components::Sight>(e);
    int32_t ms = kPlainDeathMs;
    if (const Components::Animation* a = registry.TryGet<Components::Animation>(e)) {
        constexpr size_t kDying = 3;
        if (a->graphics[kDying] >= 0 && a->frames[kDying] > 0)
            ms = static_cast<int32_t>(std::clamp<int64_t>(int64_t{a->frames[kDying]} * a->frameMs[kDying], INT32_MIN, INT32_MAX));
    }
    registry.Emplace<Components::Dying>(e, Components::Dying{ms});
}

void PlayOnce(Registry& registry, int32_t graphic, Components::Vector2D position) {
    const Core::ConfigManager& config = Core::ConfigManager::Get();
    if (graphic < 0 || static_cast<size_t>(graphic) >= config.graphic_table.size()) return;
    const Core::ConfigManager::UnitGraphic& g = config.graphic_table[static_cast<size_t>(graphic)];
    if (g.slp < 0 || g.frame_count <= 0) return;
    const int32_t ms = config.GetFrameMs(graphic, 100);
    const Entity e = registry.Create();
    registry.Emplace<Components::Transform>(e, Components::Transform{position, position});
    Components::Animation animation;
    animation.graphics.fill(-1);
    animation.arts.fill(-1);
    animation.frames.fill(0);
    animation.angles.fill(8);
    animation.frameMs.fill(80);
    animation.graphics[0] = graphic;
    animation.arts[0] = g.slp;
    animation.frames[0] = g.frame_count;
    animation.angles[0] = std::max(g.angle_count, 1);
    animation.frameMs[0] = ms;
    animation.requested = 0;
    animation.shown = 0;
    // The slots are loaded: the animation stage shows slot 0 from its next update.
    animation.restart = 1;
    registry.Emplace<Components::Animation>(e, animation);
    Components::Sprite sprite;
    sprite.placeholderWidth = 0;
    sprite.placeholderHeight = 0;
    registry.Emplace<Components::Sprite>(e, sprite);
    const int64_t total = int64_t{g.frame_count} * ms;
    registry.Emplace<Components::Dying>(e, Components::Dying{static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))});
}

void LayDown(Registry&, Entity) {}
void Spent(Registry&, Entity) {}

} // namespace ECS::Mortality
