/*
 * Turns a standing tree into a felled one in place, keeping the same entity. The rules give the
 * felled graphic, the tile gives a frame of it, and Felled records that frame before the sprite is
 * switched over. When the graphic is not in the table, the tree still becomes Felled but its
 * sprite stays as it was.
 */
#include "sim/units/Felling.h"

#include "sim/Trees.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/art/Animation.h"
#include "sim/sight/Fog.h"
#include "sim/units/Resources.h"

namespace ECS::Felling {


void Fell(Registry& registry, Entity entity) {
    if (!registry.Valid(entity)) return;
    const Core::Rules::UnitRules* rules = TreeRules(registry, entity);
    if (!rules) return;
    const int32_t g = rules->dying_graphic;
    // Called while the tree still has its standing look, before anything on it changes.
    Fog::Going(registry, entity);
    const std::vector<Core::ArtTables::UnitGraphic>& table = (*ECS::Data::Of(registry).art).graphic_table;
    // A negative id turns into a huge size_t and so counts as unknown too.
    const bool known = static_cast<size_t>(g) < table.size();
    const Core::ArtTables::UnitGraphic graphic = known ? table[static_cast<size_t>(g)] : Core::ArtTables::UnitGraphic{};
    // At least 1, because it is the divisor of the modulo below; an unknown graphic thus gives
    // frame 0.
    const int32_t frames = graphic.frame_count > 0 ? graphic.frame_count : 1;
    // The frame follows from the place, not from chance: tile (7, 5) with 5 frames gives 12 mod 5
    // = 2, and a sum of -3 gives 2 as well.
    int64_t tiles = 0;
    if (const Components::Transform* t = registry.TryGet<Components::Transform>(entity))
        tiles = int64_t{Components::TileOf(t->position.x)} + Components::TileOf(t->position.y);
    // A mathematical modulo: tiles off the map's low edge still give a frame in range.
    const int32_t frame = static_cast<int32_t>(((tiles % frames) + frames) % frames);
    registry.EmplaceOrReplace<Components::Felled>(entity, Components::Felled{frame});
    if (!known) return;
    Systems::AnimationSystem::ResolvePieces(registry, entity, g);
    // Fetched after ResolvePieces, which works on the same entity. The standing tree's shadow is
    // dropped and the frame pinned through fixedFrame.
    if (Components::Sprite* sprite = registry.TryGet<Components::Sprite>(entity)) {
        sprite->art = graphic.slp;
        sprite->fixedFrame = frame;
        sprite->shadowArt = -1;
        sprite->shadowKnown = 0;
        sprite->shown = 0;
        sprite->frame = 0;
    }
}

} // namespace ECS::Felling
