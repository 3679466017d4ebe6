/*
 * Takes units out of play and lays out what remains of them. Kill strips a living unit, posts Died
 * and leaves it with a Dying timer; LayDown makes the remains from a unit's Identity and
 * Transform, which Kill leaves on it. Remains come in two forms: a carcass that holds food and can
 * be gathered, and a plain body with a lifetime. A unit without food goes straight to a body,
 * while a carcass is turned into one by Spent. PlayOnce uses the same Dying timer for a passing
 * effect.
 */
#include "sim/units/Mortality.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/BuildingService.h"
#include "sim/Footprints.h"
#include "sim/CombatComponents.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatService.h"
#include "sim/Registry.h"
#include "sim/art/Animation.h"
#include "sim/movement/Formations.h"
#include "sim/units/Sight.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Resources.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace ECS::Mortality {

void Kill(Registry& registry, Physics::Grid& grid, Entity e) {
    // Dying marks a unit that has been through here, so a second call neither posts Died nor takes
    // its share again.
    if (!registry.Valid(e) || registry.Has<Components::Dying>(e)) return;
    if (registry.Has<Components::Building>(e)) {
        // Buildings take their own way out: nothing below, including the Dying timer, is applied
        // to them here.
        Buildings::Destroy(registry, grid, e, true);
        return;
    }
    // Runs while the unit still has all its components and its place in a formation.
    Score::Removed(registry, e);
    Formations::Leave(registry, e);
    if (Components::Health* h = registry.TryGet<Components::Health>(e)) h->hitPoints = 0;
    if (const Components::Garrison* g = registry.TryGet<Components::Garrison>(e)) {
        const std::vector<Entity> inside = g->inside;  // the kills below change the holder's storages
        const Components::Transform* where = registry.TryGet<Components::Transform>(e);
        const Components::Vector2D holderAt = where ? where->position : Components::Vector2D{};
        // Passengers die with their holder and before it, so their Died events come first. What
        // they drop lands at the holder's position, or at the default one when the holder has no
        // Transform.
        for (Entity unit : inside) {
            if (!registry.Valid(unit)) continue;
            // Off the map inside, so the relic stage never sees this carrier fall.
            Relics::Drop(registry, unit, holderAt);
            Kill(registry, grid, unit);
        }
        registry.Remove<Components::Garrison>(e);
    }
    // These pointers are taken after the nested kills, which remove and add components and could
    // leave earlier ones stale.
    const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* at = registry.TryGet<Components::Transform>(e);
    Events::Event died;
    died.kind = Events::Kind::Died;
    died.entity = e;
    // Without an Owner the death is booked to player 0, without an Identity the unit is -1 and no
    // share is taken.
    died.player = owner ? owner->player : 0;
    died.value = id ? id->unit : -1;
    if (at) died.position = at->position;
    Events::Emit(registry, died);
    // The 2 matches the share that Allegiance::Change moves for a unit, so the books balance after
    // a conversion.
    if (id) Players::Contribute(registry, died.player, id->unit, 2, -1);
    // From here on the unit no longer turns up where these components are looked for; with Combat
    // gone, for example, it is no threat to a guarded charge. Owner, Identity, Transform and
    // Resource stay for the remains.
    registry.Remove<Components::Path>(e);
    registry.Remove<Components::Combat>(e);
    registry.Remove<Components::Worker>(e);
    registry.Remove<Components::Selectable>(e);
    registry.Remove<Components::Sight>(e);
    int32_t ms = kPlainDeathMs;
    if (const Components::Animation* a = registry.TryGet<Components::Animation>(e)) {
        constexpr size_t kDying = 3;
        // The timer lasts one pass of the dying animation in slot 3: 10 frames of 80 ms give 800
        // ms. Without a graphic or frames there the plain duration holds.
        if (a->graphics[kDying] >= 0 && a->frames[kDying] > 0)
            ms = static_cast<int32_t>(std::clamp<int64_t>(int64_t{a->frames[kDying]} * a->frameMs[kDying], INT32_MIN, INT32_MAX));
    }
    registry.Emplace<Components::Dying>(e, Components::Dying{ms});
}

// The effect is a bare entity with no Owner or Identity, so LayDown leaves nothing behind for it.
void PlayOnce(Registry& registry, int32_t graphic, Components::Vector2D position) {
    const Core::ArtTables& config = (*ECS::Data::Of(registry).art);
    if (graphic < 0 || static_cast<size_t>(graphic) >= config.graphic_table.size()) return;
    const Core::ArtTables::UnitGraphic& g = config.graphic_table[static_cast<size_t>(graphic)];
    // A graphic without art or frames makes no entity at all, since it would have nothing to show
    // and a duration of 0 or less.
    if (g.slp < 0 || g.frame_count <= 0) return;
    const int32_t ms = config.GetFrameMs(graphic, 100);
    const Entity e = registry.Create();
    registry.Emplace<Components::Transform>(e, Components::Transform{position, position});
    Components::Animation animation;
    // All slots are emptied first, then slot 0 alone is filled, so no other animation can be
    // picked up by mistake.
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
    // Frames times frame time, so 12 frames of 100 ms stay for 1200 ms; the 64-bit product is
    // capped to fit the timer.
    const int64_t total = int64_t{g.frame_count} * ms;
    registry.Emplace<Components::Dying>(e, Components::Dying{static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX))});
}

namespace {

constexpr int16_t kLifetimeStorage = 12;  // the storage entry whose amount is how long remains lie (s)

// The graphic's table entry when it has art (inside the table, an SLP of 0 or more); null otherwise.
const Core::ArtTables::UnitGraphic* ArtOfGraphic(const ECS::Data& data, int32_t graphic) {
    const Core::ArtTables& config = (*data.art);
    if (graphic < 0 || static_cast<size_t>(graphic) >= config.graphic_table.size()) return nullptr;
    const Core::ArtTables::UnitGraphic& g = config.graphic_table[static_cast<size_t>(graphic)];
    return g.slp >= 0 ? &g : nullptr;
}

// A still picture of the graphic for remains.
Components::Sprite StillSprite(const Core::ArtTables::UnitGraphic& g, int32_t frame, uint8_t facing) {
    Components::Sprite sprite;
    sprite.art = g.slp;
    // At least 1, which also keeps the upper bound of the clamp below from falling under 0.
    sprite.frameCount = std::max(g.frame_count, 1);
    sprite.angleCount = std::max(g.angle_count, 1);
    sprite.frame = std::clamp(frame, 0, sprite.frameCount - 1);
    sprite.facing = facing;
    sprite.placeholderWidth = 0;
    sprite.placeholderHeight = 0;
    sprite.shown = 1;
    return sprite;
}

uint8_t FacingOf(const Registry& registry, Entity e) {
    const Components::Sprite* sprite = registry.TryGet<Components::Sprite>(e);
    return sprite ? sprite->facing : 0;
}

// Plain remains of unit u at q, lying for the lifetime its rules store.
void LayBody(Registry& registry, Components::Vector2D q, uint8_t facing, uint8_t owner, uint8_t rulesPlayer, int32_t u) {
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, rulesPlayer, u);
    // The picture may come from another unit than u, as the player's art decides, whereas the
    // lifetime is read from u's own rules. Missing art means no body; missing rules just mean a
    // lifetime of 0.
    const Core::Rules::UnitRules* art = Players::UnitOf(registry, rulesPlayer, Players::ArtOf(registry, rulesPlayer, u));
    if (!art) return;
    const Core::ArtTables::UnitGraphic* standing = ArtOfGraphic(ECS::Data::Of(registry), art->standing);
    if (!standing) return;
    int32_t lifetime = 0;
    if (rules) {
        // The stored count is held within the array, so a wrong count in the data cannot lead past
        // its end.
        const int32_t count = std::clamp<int32_t>(rules->storage_count, 0, static_cast<int32_t>(rules->storage.size()));
        for (int32_t i = 0; i < count; ++i) {
            const Core::Rules::UnitStorage& entry = rules->storage[static_cast<size_t>(i)];
            if (entry.resource != kLifetimeStorage) continue;
            // Multiplied before the fraction is cut off, so 2.5 seconds become 2500 ms and not
            // 2000. The first matching entry decides, and without one the lifetime stays 0.
            const int64_t ms = (entry.amount * Core::Fixed32::FromInt(1000)).Whole();
            lifetime = static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX));
            break;
        }
    }
    const Entity e = registry.Create();
    if (e == kNull) return;
    registry.Emplace<Components::Transform>(e, Components::Transform{q, q});
    registry.Emplace<Components::Sprite>(e, StillSprite(*standing, 0, facing));
    registry.Emplace<Components::Owner>(e, Components::Owner{owner});
    Components::Corpse corpse;
    // Both start equal, so the part already elapsed can be told from msLeft against msTotal.
    corpse.msLeft = corpse.msTotal = lifetime;
    corpse.remainsUnit = u;
    registry.Emplace<Components::Corpse>(e, corpse);
}

} // namespace

void LayDown(Registry& registry, Entity e) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(e);
    const Components::Transform* transform = registry.TryGet<Components::Transform>(e);
    if (!identity || !transform) return;
    // A converted unit keeps its former owner's rules, so this player can differ from the owner
    // given to the remains.
    const uint8_t rulesPlayer = Players::RulesPlayer(registry, e);
    const Core::Rules::UnitRules* found = Players::UnitOf(registry, rulesPlayer, identity->unit);
    if (!found || found->dead_unit < 0) return;
    const Core::Rules::UnitRules rules = *found;  // the entities made below may move the tables' users
    // Unit, position, facing and owner are copied for the same reason as the rules: new entities
    // can move the storages the pointers lead into.
    const int32_t unit = identity->unit;
    const Components::Vector2D at = transform->position;
    const uint8_t facing = FacingOf(registry, e), owner = OwnerOf(registry, e);
    const Components::Resource* food = registry.TryGet<Components::Resource>(e);
    const Core::ArtTables::UnitGraphic* dying = ArtOfGraphic(ECS::Data::Of(registry), rules.dying_graphic);
    // A carcass needs both food left and a dying graphic to show; if either is missing, the unit
    // becomes a plain body.
    if (!food || food->amount <= 0 || !dying) {
        LayBody(registry, at, facing, owner, rulesPlayer, rules.dead_unit);
        return;
    }
    // Copied because the carcass gets its Resource in the very storage food points into.
    const Components::Resource meat = *food;
    const Entity carcass = registry.Create();
    if (carcass == kNull) return;
    registry.Emplace<Components::Transform>(carcass, Components::Transform{at, at});
    // The last frame of the dying graphic, so the carcass lies as the animation ended: frame 14 of
    // 15.
    registry.Emplace<Components::Sprite>(carcass, StillSprite(*dying, std::max(dying->frame_count, 1) - 1, facing));
    registry.Emplace<Components::Owner>(carcass, Components::Owner{owner});
    registry.Emplace<Components::Resource>(carcass, meat);
    registry.Emplace<Components::Identity>(carcass, Components::Identity{rules.dead_unit});
    registry.Emplace<Components::Selectable>(carcass, Components::Selectable{.selected = 0, .priority = 1, .holdsGround = 0, .group = 0});
    Components::Corpse corpse;
    corpse.decay = rules.decay;
    // Marks this as a carcass of a former unit; Spent accepts a corpse when this is 0 or more.
    corpse.sourceUnit = unit;
    corpse.remainsUnit = rules.dead_unit;
    registry.Emplace<Components::Corpse>(carcass, corpse);
    // Workers aimed at the dead unit are turned to the carcass, so they can go on gathering. There
    // may be no Worker storage yet, hence the null check.
    if (Storage<Components::Worker>* workers = registry.FindStorage<Components::Worker>())
        workers->Each([&](Entity, Components::Worker& w) {
            if (w.target == e) w.target = carcass;
        });
}

void Spent(Registry& registry, Entity c) {
    const Components::Corpse* corpse = registry.TryGet<Components::Corpse>(c);
    const Components::Transform* transform = registry.TryGet<Components::Transform>(c);
    // A corpse with no source unit is refused, so a plain body does not leave another body.
    if (!corpse || !transform || corpse->sourceUnit < 0) return;
    const uint8_t owner = OwnerOf(registry, c);
    // LayDown puts no RulesOf on the carcass, so its owner serves as the rules player too. The
    // carcass itself is not removed here.
    LayBody(registry, transform->position, FacingOf(registry, c), owner, owner, corpse->remainsUnit);
}

} // namespace ECS::Mortality
