/*
 * Answers what a fight needs to know of an entity: which rules count for it, whether it lives,
 * what box it fills, who is its friend or foe and how far off another is. Rules are found by unit
 * id under the entity's rules player; the defending ones size a unit's box, and the distances are
 * measured between boxes. Look repeats the rules and box questions through storages fetched once,
 * so a change to one of those free functions belongs in its Look twin too, or the two would
 * disagree.
 */
#include "sim/Fighting.h"

#include "core/FixedMath.h"
#include "sim/ArtComponents.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/UnitComponents.h"
#include "sim/Villagers.h"

#include <algorithm>
#include <utility>

namespace ECS::Combat {

const Core::Rules::UnitRules* FightingRules(const Registry& registry, Entity entity) {
    const int32_t unit = Villagers::DisplayUnit(registry, entity);
    if (unit < 0) return nullptr;
    return Players::UnitOf(registry, Players::RulesPlayer(registry, entity), unit);
}

const Core::Rules::UnitRules* DefendingRules(const Registry& registry, Entity entity) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    if (!identity) return nullptr;
    // Takes the Identity unit and not the one shown, so a villager's job can change how it attacks
    // but not its size or what it is damaged as.
    return Players::UnitOf(registry, Players::RulesPlayer(registry, entity), identity->unit);
}

bool Alive(const Registry& registry, Entity entity) {
    // Validity is tested first, so the component look-ups run only on an entity that still exists.
    if (!registry.Valid(entity) || registry.Has<Components::Dying>(entity) ||
        !registry.Has<Components::Transform>(entity))
        return false;
    const Components::Health* health = registry.TryGet<Components::Health>(entity);
    return health && health->hitPoints > 0;
}

Buildings::Bounds BoxOf(const Registry& registry, Entity entity) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    const Components::Vector2D p = transform ? transform->position : Components::Vector2D{};
    // A Building without Identity falls through to UnitBox with null rules, so its box is the
    // single point p.
    if (registry.Has<Components::Building>(entity)) {
        if (const Components::Identity* identity = registry.TryGet<Components::Identity>(entity))
            return Buildings::FootprintBounds(ECS::Data::Of(registry), p, identity->unit);
    }
    return UnitBox(p, DefendingRules(registry, entity));
}

Buildings::Bounds UnitBox(Components::Vector2D p, const Core::Rules::UnitRules* rules) {
    if (!rules) return Buildings::Bounds{p.x, p.y, p.x, p.y};
    // The sizes are half extents, and size_y runs along x: at x = 10 a size_y of 0.5 spans 9.5 to
    // 10.5.
    return Buildings::Bounds{p.x - rules->size_y, p.y - rules->size_x, p.x + rules->size_y, p.y + rules->size_x};
}

// Registry, storages and table are held as plain pointers, so a Look must not outlive them; it
// suits one pass, not keeping between steps.
Look::Look(const Registry& r)
    : registry(&r), transforms(r.FindStorage<Components::Transform>()), buildings(r.FindStorage<Components::Building>()),
      identities(r.FindStorage<Components::Identity>()), animations(r.FindStorage<Components::Animation>()),
      rulesOf(r.FindStorage<Components::RulesOf>()), owners(r.FindStorage<Components::Owner>()),
      table(r.Ctx().Find<Players::Table>()) {}

// Players::RulesPlayer and UnitOf, read through the storages found.
const Core::Rules::UnitRules* Look::Rules(Entity entity, int32_t unit) const {
    uint8_t player = 0;
    // RulesOf wins over Owner, and an entity with neither is looked up as player 0.
    if (const Components::RulesOf* r = TryGetThrough(*registry, rulesOf, entity)) player = r->player;
    else if (const Components::Owner* o = TryGetThrough(*registry, owners, entity)) player = o->player;
    return table ? Players::UnitOf(*table, player, unit) : Players::UnitOf(*registry, player, unit);
}

const Core::Rules::UnitRules* Look::Defending(Entity entity) const {
    const Components::Identity* identity = TryGetThrough(*registry, identities, entity);
    return identity ? Rules(entity, identity->unit) : nullptr;
}

const Core::Rules::UnitRules* Look::Fighting(Entity entity) const {
    const Components::Identity* identity = TryGetThrough(*registry, identities, entity);
    int32_t unit = identity ? identity->unit : -1;
    // A villager at work shows the unit of its job: Villagers::DisplayUnit works that out.
    const Components::Animation* animation = TryGetThrough(*registry, animations, entity);
    // Jobs 0 and 1 keep the Identity unit without asking DisplayUnit; this shortcut holds only
    // while DisplayUnit answers the same for them.
    if (animation && static_cast<uint8_t>(animation->villagerJob) > 1) unit = Villagers::DisplayUnit(*registry, entity);
    return unit < 0 ? nullptr : Rules(entity, unit);
}

Buildings::Bounds Look::Box(Entity entity) const {
    const Components::Transform* transform = TryGetThrough(*registry, transforms, entity);
    const Components::Vector2D p = transform ? transform->position : Components::Vector2D{};
    const Components::Identity* identity = TryGetThrough(*registry, identities, entity);
    if (identity && TryGetThrough(*registry, buildings, entity))
        return Buildings::FootprintBounds(ECS::Data::Of(*registry), p, identity->unit);
    return UnitBox(p, identity ? Rules(entity, identity->unit) : nullptr);
}


namespace {

// The owner number, or -1 without an Owner.
int OwnerOrNone(const Registry& registry, Entity entity) {
    const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
    return owner ? owner->player : -1;
}

bool ArmedNature(const Registry& registry, Entity entity) {
    const Core::Rules::UnitRules* rules = DefendingRules(registry, entity);
    return rules && rules->attack_count > 0 && rules->combat_level == 4 &&
           registry.Has<Components::Combat>(entity);
}

} // namespace

bool Friendly(const Registry& registry, Entity a, Entity b) {
    const int oa = OwnerOrNone(registry, a), ob = OwnerOrNone(registry, b);
    if (oa < 0 && ob < 0) return true;
    const uint8_t pa = static_cast<uint8_t>(oa < 0 ? 0 : oa), pb = static_cast<uint8_t>(ob < 0 ? 0 : ob);
    if (pa == pb) return true;
    // Only a's view counts, so swapping the arguments can change the answer. Nature against a
    // player gets stance 3 and is not friendly.
    return Diplomacy::StanceOf(registry, pa, pb) == 0;
}

// Not the opposite of Friendly: with a neutral stance of 1 both answer false. A missing Owner and
// owner 0 both count as nature, and the branches sort out which side that is.
bool Hostile(const Registry& registry, Entity a, Entity b) {
    const int oa = OwnerOrNone(registry, a), ob = OwnerOrNone(registry, b);
    Entity nature = kNull;
    if (oa >= 0 && ob >= 0) {
        if (oa == ob) return false;
        if (oa != 0 && ob != 0)
            return Diplomacy::StanceOf(registry, static_cast<uint8_t>(oa), static_cast<uint8_t>(ob)) == 3;
        // The owners differ and one of them is 0, so the other is a player.
        nature = oa == 0 ? a : b;
    } else if (oa >= 0) {
        if (oa == 0) return false;
        nature = b;
    } else {
        // Here a has no Owner; b without one, or owned by 0, makes it nature against nature.
        if (ob <= 0) return false;
        nature = a;
    }
    // Nature's side is judged whichever argument it came in, so a player's unit and an armed
    // entity of nature are hostile both ways round.
    return ArmedNature(registry, nature);
}

Core::Fixed32 Gap(const Registry& registry, Entity a, Entity b) { return Gap(BoxOf(registry, a), registry, b); }

Core::Fixed32 Gap(const Buildings::Bounds& A, const Registry& registry, Entity b) { return Gap(A, BoxOf(registry, b)); }

namespace {

// The boxes' distances apart along x and y, 0 where they overlap.
std::pair<Core::Fixed32, Core::Fixed32> Apart(const Buildings::Bounds& A, const Buildings::Bounds& B) {
    // At most one of the two differences is above 0: for A from 0 to 2 and B from 5 to 6 they are
    // -6 and 3, so dx is 3.
    Core::Fixed32 dx = std::max(A.minX - B.maxX, B.minX - A.maxX);
    Core::Fixed32 dy = std::max(A.minY - B.maxY, B.minY - A.maxY);
    // An overlap comes out negative and has to become 0 before squaring, or an overlap of 1 along
    // one axis would lengthen the distance like a gap of 1.
    if (dx.raw < 0) dx = {};
    if (dy.raw < 0) dy = {};
    return {dx, dy};
}

} // namespace

Core::Fixed32 Gap(const Buildings::Bounds& A, const Buildings::Bounds& B) {
    const auto [dx, dy] = Apart(A, B);
    // Boxes 3 apart along x and 4 along y are 5 apart, corner to corner; with dy 0 the distance is
    // dx alone.
    return Core::FixedMath::Sqrt(dx * dx + dy * dy);
}

bool GapAtMost(const Buildings::Bounds& A, const Buildings::Bounds& B, Core::Fixed32 t) {
    const auto [dx, dy] = Apart(A, B);
    return Core::FixedMath::LengthAtMost(dx, dy, t);
}

} // namespace ECS::Combat
