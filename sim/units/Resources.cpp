/*
 * Takes a used-up resource out of the world. Exhaust sends a building through an event and
 * Buildings::Destroy; anything else is reported to the fog, handled as a corpse or as a standing
 * object, and then destroyed here. A standing object frees its tile and may leave remains, which
 * LayRemains creates as a new entity with a lifetime from RemainsMs.
 */
#include "sim/units/Resources.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/BuildingService.h"
#include "sim/BuildingComponents.h"
#include "sim/Registry.h"
#include "sim/Footprints.h"
#include "sim/art/Animation.h"
#include "sim/sight/Fog.h"
#include "sim/map/Grid.h"
#include "sim/units/Mortality.h"

#include <algorithm>

namespace ECS::Resources {

namespace {
// Storage resource 12 holds how long remains lie, in seconds.
constexpr int16_t kRemainsTime = 12;

// Milliseconds the dead unit's remains lie; 0 when its rules store none.
int64_t RemainsMs(const Core::Rules::UnitRules& rules) {
    const int count = std::clamp(rules.storage_count, 0, Core::Rules::kMaxStorage);
    for (int i = 0; i < count; ++i) {
        const Core::Rules::UnitStorage& s = rules.storage[static_cast<size_t>(i)];
        // The first slot with this resource decides; later ones are not read.
        if (s.resource != kRemainsTime) continue;
        // floor (amount x 1000), kept in i64 even for absurd data.
        const __int128 ms = static_cast<__int128>(s.amount.raw) * 1000;
        // The raw amount has 32 fraction bits, so shifting the product by 32 leaves whole
        // milliseconds: 2.5 seconds gives 2500. The negative branch rounds away from zero to stay
        // a floor: a raw amount of -1 gives -1, not 0.
        return static_cast<int64_t>(ms >= 0 ? ms >> 32 : -((-ms + 0xFFFFFFFF) >> 32));
    }
    return 0;
}

// Leaves nothing when the dead unit has no rules, or its art has no frames or a negative slp.
void LayRemains(Registry& registry, int32_t deadUnit, Components::Vector2D at) {
    const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(deadUnit);
    if (!rules) return;
    const Core::ArtTables::ObjectArt art = (*ECS::Data::Of(registry).art).GetObjectArt(deadUnit);
    if (art.frame_count <= 0 || art.slp < 0) return;
    const Entity remains = registry.Create();
    registry.Emplace<Components::Transform>(remains, Components::Transform{at, at});
    Components::Sprite sprite{};
    sprite.art = art.slp;
    sprite.shadowArt = -1;
    sprite.frameMs = 100;
    sprite.frameCount = 1;
    sprite.angleCount = 8;
    sprite.placeholderWidth = 0;
    sprite.placeholderHeight = 0;
    sprite.colour = 0;
    registry.Emplace<Components::Sprite>(remains, sprite);
    const int64_t ms = RemainsMs(*rules);
    // A time of 0 or less adds no Corpse, so such remains are given no msLeft here.
    if (ms > 0) {
        Components::Corpse corpse;
        // Held to the int32 range, about 24.8 days; a longer time would otherwise be cut to a
        // wrong value.
        corpse.msLeft = static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
        // Named, so that a building laid over remains its rules let be built on clears them.
        corpse.remainsUnit = deadUnit;
        registry.Emplace<Components::Corpse>(remains, corpse);
    }
}
} // namespace

void Exhaust(Registry& registry, Physics::Grid& grid, Entity entity) {
    // An entity already gone changes nothing, so a second call for the same one is harmless.
    if (!registry.Valid(entity)) return;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    // The event is filled and emitted while the building's components still exist, with player 0,
    // unit -1 or a default position where one is missing. The return keeps the building from the
    // steps below, which would destroy it a second time.
    if (registry.Has<Components::Building>(entity)) {
        Events::Event event;
        event.kind = Events::Kind::ResourceExhausted;
        event.entity = entity;
        event.player = owner ? owner->player : 0;
        event.value = identity ? identity->unit : -1;
        event.position = transform ? transform->position : Components::Vector2D{};
        event.amount = 0;
        Events::Emit(registry, event);
        Buildings::Destroy(registry, grid, entity, true);
        return;
    }
    // Comes before any removal, while the entity can still be read.
    Fog::Going(registry, entity);
    // A corpse opens no tile and lays no further remains.
    if (registry.Has<Components::Corpse>(entity)) {
        Mortality::Spent(registry, entity);
    } else if (transform) {
        // LayRemains adds to the Transform storage, which may move its values, so the position is
        // copied and the pointer is not used afterwards.
        const Components::Vector2D at = transform->position;
        grid.SetWalkable(Components::TileOf(at.x), Components::TileOf(at.y), true);
        if (identity)
            if (const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(identity->unit))
                LayRemains(registry, rules->dead_unit, at);
    }
    // Reached by corpses, standing objects and entities without a Transform alike; the component
    // pointers above are dead from here on.
    registry.Destroy(entity);
}

} // namespace ECS::Resources
