/*
 * Gives an existing entity the components its art record calls for: unit data when the record
 * names a unit, then a sprite, an animation for art of several frames, and a minimap marker.
 * Health is settled before the animation, which checks for it to choose between a loaded set and
 * the single idle art. Draws pick the starting picture, so callers sharing one Random get the same
 * result only if they keep the order of their calls.
 */
#include "sim/Data.h"
#include "mapgen/ObjectArt.h"

#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/combat/Combat.h"
#include "sim/art/Animation.h"
#include "sim/units/Selection.h"

#include <algorithm>

namespace Core::MapGenerator {

void PlaceObjectArt(ECS::Registry& registry, ECS::Entity entity, const ArtTables::ObjectArt& art,
                    Random& random) {
    namespace C = ECS::Components;
    const ArtTables& config = (*ECS::Data::Of(registry).art);
    if (art.unit_id >= 0) {
        registry.EmplaceOrReplace<C::Identity>(entity, C::Identity{art.unit_id});
        registry.EmplaceOrReplace<C::Selectable>(entity, C::Selectable{.selected = 0, .priority = 1, .holdsGround = 0, .group = 0});
        const ArtTables::UnitInterface* card = config.GetUnitInterface(art.unit_id);
        if (card && card->unit_type == 70 && card->hp > 0)
            registry.EmplaceOrReplace<C::Health>(entity, C::Health{card->hp, card->hp, Fixed32{}});
        registry.EmplaceOrReplace<C::Owner>(entity, C::Owner{0});
        const Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(art.unit_id);
        // A unit unknown to the rules, or one without attacks or reload time, gets no Combat.
        if (rules && rules->attack_count > 0 && rules->reload.raw > 0)
            registry.EmplaceOrReplace<C::Combat>(entity, C::Combat{});
    }

    C::Sprite sprite;
    sprite.art = art.slp;
    // Art with fewer than two frames stays still, showing one of its angles by draw; the max keeps
    // the bound at 1 when no angles are given.
    if (art.frame_count < 2) {
        sprite.fixedFrame = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(std::max(art.angle_count, 1))));
    } else {
        const int32_t frameMs = art.frame_ms < 1 ? 100 : art.frame_ms;
        const int32_t angles = art.angle_count < 2 ? 1 : art.angle_count;
        sprite.frameCount = art.frame_count;
        sprite.oriented = 1;
        sprite.frameMs = frameMs;
        sprite.frame = static_cast<int32_t>(random.NextInt(static_cast<uint32_t>(art.frame_count)));
        // Drawn even for art with one angle, so both cases use the same number of draws. An eighth
        // of 3 becomes facing 96, and the highest, 7, becomes 224, which fits the byte.
        const uint32_t eighth = random.NextInt(8);
        sprite.facing = art.angle_count < 2 ? 0 : static_cast<uint8_t>(eighth * 32);
        sprite.angleCount = angles;

        C::Animation animation;
        const auto idle = ECS::Systems::AnimationSystem::kIdle;
        if (!registry.Has<C::Health>(entity)) {
            animation.arts[idle] = art.slp;
            animation.frames[idle] = art.frame_count;
            animation.angles[idle] = angles;
            animation.frameMs[idle] = frameMs;
        } else {
            ECS::Systems::AnimationSystem::LoadSet(ECS::Data::Of(registry), animation, config.GetUnitDatName(art.unit_id));
            // When the loaded set has no idle art, the record's own art fills in.
            if (animation.arts[idle] < 0) {
                animation.arts[idle] = art.slp;
                animation.frames[idle] = art.frame_count;
                animation.angles[idle] = angles;
            }
        }
        // The idle art is in place already: a restart would throw away the drawn frame and facing.
        animation.restart = 0;
        registry.EmplaceOrReplace<C::Animation>(entity, animation);
    }
    registry.EmplaceOrReplace<C::Sprite>(entity, sprite);
    if (art.minimap >= 1)
        registry.EmplaceOrReplace<C::MinimapMarker>(entity, C::MinimapMarker{static_cast<uint8_t>(art.minimap)});
}

} // namespace Core::MapGenerator
