// Idle fighters looking for targets: the bucket grid, the classes each attacker takes on by itself, the
// search of ordinary fighters and the prey of hunters.
#include "sim/combat/Combat.h"

#include "core/GameSetup.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/Fighting.h"
#include "sim/Footprints.h"
#include "sim/combat/Nearby.h"
#include "sim/combat/Reach.h"
#include "sim/map/Grid.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <initializer_list>

namespace ECS::Nearby {

namespace {

// Always returns an index from 0 to count - 1, so a position off the map is filed in the nearest
// edge bucket instead of outside the arrays. Integer division rounds toward zero, so the tiles
// just below 0 already divide to 0; the early return takes those further out, which would give a
// negative index.
int32_t Cell(Core::Fixed32 c, int32_t count) {
    const int32_t tile = Components::TileOf(c);
    if (tile < -(kBucketTiles - 1)) return 0;
    return std::min(tile / kBucketTiles, count - 1);
}

// Rounds up so that a partly filled last bucket still exists: with buckets of 8 tiles, a side of
// 17 would need 3. The result is at least 1 even for an empty grid, which keeps count - 1 in Cell
// from going negative.
int32_t Count(int size) { return size <= kBucketTiles ? 1 : (size + kBucketTiles - 1) / kBucketTiles; }

} // namespace

int32_t Column(const Buckets& buckets, Core::Fixed32 x) { return Cell(x, buckets.columns); }
int32_t Row(const Buckets& buckets, Core::Fixed32 y) { return Cell(y, buckets.rows); }

// A counting sort of everything that has a place, health and an owner. The registry is walked
// once, noting each entity with its bucket; the counts then become start offsets and the entities
// are dealt into place. Positions are those of the moment of building, so searches read the
// transform again.
void Build(Buckets& buckets, const Registry& registry, const Physics::Grid& grid) {
    buckets.columns = Count(grid.width);
    buckets.rows = Count(grid.height);
    const size_t cells = static_cast<size_t>(buckets.columns) * static_cast<size_t>(buckets.rows);
    buckets.offsets.assign(cells + 1, 0);
    buckets.visited.clear();
    buckets.bucketOf.clear();
    registry.View<const Components::Transform, const Components::Health, const Components::Owner>().Each(
        [&](Entity e, const Components::Transform& t, const Components::Health&, const Components::Owner&) {
            const uint32_t k = static_cast<uint32_t>(Row(buckets, t.position.y) * buckets.columns +
                                                     Column(buckets, t.position.x));
            buckets.visited.push_back(e);
            buckets.bucketOf.push_back(k);
            // Counted one slot up, so that after the running sum offsets[k] is where bucket k
            // starts and offsets[k + 1] where it ends. Entities in buckets 0, 2, 0 of three give 0
            // 2 0 1, then 0 2 2 3: bucket 1 is empty and bucket 2 holds the last entry.
            ++buckets.offsets[k + 1];
        });
    for (size_t k = 1; k <= cells; ++k) buckets.offsets[k] += buckets.offsets[k - 1];
    // A copy, because filling moves each cursor forward while the offsets must keep the bucket
    // starts. Within a bucket the entities keep the order in which the view gave them.
    buckets.cursor.assign(buckets.offsets.begin(), buckets.offsets.end() - 1);
    buckets.sorted.resize(buckets.visited.size());
    for (size_t i = 0; i < buckets.visited.size(); ++i) buckets.sorted[buckets.cursor[buckets.bucketOf[i]]++] = buckets.visited[i];
}

// One set of buckets lives in the registry's context, made empty on first use. Build must run
// before it describes any fighters.
Buckets& Of(Registry& registry) {
    if (Buckets* buckets = registry.Ctx().Find<Buckets>()) return *buckets;
    return registry.Ctx().Emplace<Buckets>();
}

} // namespace ECS::Nearby

namespace ECS::Search {

namespace {

// Bit k stands for unit class k. Classes must lie in 0 to 63, and the 64-bit one is needed because
// shifting a plain int would fail for the higher classes.
constexpr uint64_t Set(std::initializer_list<int> classes) {
    uint64_t mask = 0;
    for (int k : classes) mask |= uint64_t{1} << k;
    return mask;
}

// Both ends are included: Range(17, 19) sets bits 17, 18 and 19.
constexpr uint64_t Range(int from, int to) {
    uint64_t mask = 0;
    for (int k = from; k <= to; ++k) mask |= uint64_t{1} << k;
    return mask;
}

// Class 10 is kept out of kBase so that it can be granted separately: to some classes only when
// they shoot, to class 52 outright, and to the default classes only under a computer player.
constexpr uint64_t kTen = uint64_t{1} << 10;
constexpr uint64_t kBase = Set({0, 2, 3, 4, 6, 12, 13, 35, 36, 39, 59}) | Range(17, 28) | Range(42, 47) | Range(49, 57);

// The classes an attacker of this class takes on unprompted; 0 means it picks no target by itself.
// Of the other arguments, shoots matters only to classes 3, 27, 39 and 49, unit only to class 10,
// and computer only to the default case.
uint64_t ByClass(int32_t unitClass, bool shoots, int32_t unit, bool computer) {
    switch (unitClass) {
    case 1: return Set({0, 2, 4, 6, 12, 13, 28, 35, 36, 50, 51, 59}) | Range(17, 26) | Range(43, 47) | Range(53, 57);
    case 2: return Set({2, 3, 20, 21, 22, 52, 53});
    case 3: case 27: case 39: case 49: return shoots ? kBase | kTen : kBase;
    case 4:
        return Set({0, 3, 4, 6, 7, 8, 9, 10, 12, 15, 17, 18, 19, 32, 33, 35, 36, 39, 49, 50, 52, 55, 56, 57, 58}) |
               Range(22, 28) | Range(44, 47);
    case 5: case 7: case 8: case 11: case 14: case 15: case 16: case 58: return 0;
    case 9: case 59:
        return Set({0, 4, 6, 10, 12, 13, 17, 18, 19, 28, 35, 36, 50, 51, 59}) | Range(23, 26) | Range(43, 47) |
               Range(54, 57);
    case 10: return unit == 48 ? 0 : Set({0, 4, 6, 9, 12, 28, 35, 36, 44, 45, 46, 50, 56, 57}) | Range(23, 26);
    case 18: case 43: case 53:
        return Set({0, 3, 4, 6, 10, 12, 13, 17, 18, 19, 28, 35, 36, 50, 51, 52}) | Range(23, 26) | Range(42, 47) |
               Range(54, 57);
    case 19: return Set({3, 17, 18, 19, 52});
    case 20: return Set({2, 3, 20, 21, 22, 27, 39, 49, 52, 53});
    case 21: return Set({2, 3, 5, 20, 21, 22, 27, 31, 33, 39, 49, 52, 53});
    case 52: return kBase | kTen;
    default:
        if (unitClass >= 29 && unitClass <= 34) return 0;
        return computer ? kBase | kTen : kBase;
    }
}

} // namespace

uint64_t Sought(const Registry& registry, Entity entity) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    const Core::Rules::UnitRules* rules = Combat::DefendingRules(registry, entity);
    if (!identity || !rules) return 0;
    const int32_t unit = identity->unit;
    // These two classes and the units listed below are settled before ByClass, so neither shooting
    // nor a computer owner can add class 10 to what they seek.
    if (rules->unit_class == 51 || rules->unit_class == 54) return kBase;
    for (int32_t listed : {35, 36, 279, 280, 422, 542, 548, 550, 588})
        if (unit == listed) return kBase;
    const uint8_t owner = OwnerOf(registry, entity);
    // The owner is checked against 8 first, so ComputerSeat is asked only about numbers up to 8;
    // any other owner counts as not a computer.
    return ByClass(rules->unit_class, rules->projectile >= 0, unit, owner <= 8 && Combat::ComputerSeat(registry, owner));
}

} // namespace ECS::Search

namespace ECS::Combat {

namespace {

using Components::Vector2D;
using Core::Fixed32;

bool SoughtClass(const Registry& registry, Entity e, uint64_t mask, int32_t* unitClass = nullptr,
                 int32_t* level = nullptr) {
    if (!registry.Has<Components::Identity>(e)) return false;
    const Core::Rules::UnitRules* rules = DefendingRules(registry, e);
    // The class is checked against 0 to 63 before the shift, since shifting a 64-bit value by any
    // other amount is undefined. The outputs are written only on success, so a caller's defaults
    // survive a refusal.
    if (!rules || rules->unit_class < 0 || rules->unit_class > 63 || !(mask >> rules->unit_class & 1u)) return false;
    if (unitClass) *unitClass = rules->unit_class;
    if (level) *level = rules->combat_level;
    return true;
}

// SoughtClass for a walk of candidates, the rules read through storages and table found once.
bool SoughtClassIn(const Registry& registry, const Storage<Components::Identity>* identities,
                   const Players::RulesLook& look, Entity e, uint64_t mask, int32_t& level,
                   const Core::Rules::UnitRules*& found) {
    const Components::Identity* identity = TryGetThrough(registry, identities, e);
    if (!identity) return false;
    const Core::Rules::UnitRules* rules = look.Unit(look.Player(e), identity->unit);
    if (!rules || rules->unit_class < 0 || rules->unit_class > 63 || !(mask >> rules->unit_class & 1u)) return false;
    level = rules->combat_level;
    found = rules;
    return true;
}

bool LivesHere(const Registry& registry, Entity e) {
    // Validity comes first because the buckets are a snapshot, and an entity listed there may be
    // gone by the time it is looked at.
    if (!registry.Valid(e) || registry.Has<Components::Dying>(e)) return false;
    const Components::Health* health = registry.TryGet<Components::Health>(e);
    return health && health->hitPoints > 0;
}

// A building whose every footprint tile lies on the map.
bool FootprintOnMap(const Registry& registry, const Physics::Grid& grid, Entity e) {
    const Components::Identity* identity = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!identity || !t) return true;
    const Buildings::Footprint f = Buildings::FootprintOf(ECS::Data::Of(registry), identity->unit);
    const int x = Components::TileOf(t->position.x), y = Components::TileOf(t->position.y);
    // Both the footprint and the map are rectangles, so two opposite corners on the map put every
    // tile between them on it too.
    return grid.OnMap(x + f.minX, y + f.minY) && grid.OnMap(x + f.maxX, y + f.maxY);
}

// A foundation nobody has begun holds no ground and is no one's to strike at yet.
bool PlannedSite(const Registry& registry, Entity e) {
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    return b && !b->complete && !b->footprintHeld;
}

} // namespace

// Called repeatedly for one idle fighter; each call takes 16 ms off its wait, and a search runs
// only when the wait is used up. The returns above the countdown leave the wait as it stands, so a
// passive or sent fighter does not count down. The entity must have a Transform.
void LookAround(Registry& registry, const Physics::Grid& grid, Entity t, Components::Combat& c,
            const Core::Rules::UnitRules& rules, const Nearby::Buckets& buckets) {
    if (c.stance == static_cast<uint8_t>(Components::Stance::Passive)) return;
    const bool building = registry.Has<Components::Building>(t);
    if (building ? !Shooter(rules) : rules.combat_level != 4) return;
    if (Sent(registry, t)) return;
    // Widened to 64 bits and held at INT32_MIN, so the subtraction cannot overflow.
    c.searchMs = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{c.searchMs} - 16));
    if (c.searchMs > 0) return;
    // Hunters have their own wait and choice of prey, and never fall through to the ordinary
    // search, even when they find nothing.
    if (Search::Hunts(registry, t)) {
        c.searchMs = HuntWait(registry, 6000);
        const Entity prey = FindPrey(registry, t, rules, buckets);
        if (prey != kNull) Engage(registry, t, prey, false);
        return;
    }
    // Set before searching, so a fruitless search waits as long as a successful one. The low three
    // bits of the id spread the searches over eight successive calls: a wait of 500 runs out on
    // the 32nd call, one of 612 on the 39th.
    c.searchMs = 500 + 16 * static_cast<int32_t>(RawOf(t) & 7u);
    const Fixed32 radius = c.stance == static_cast<uint8_t>(Components::Stance::Hold) ? Reach(rules)
                           : building                                                 ? rules.max_range
                                                                                      : rules.search_radius;
    const uint64_t mask = Search::Sought(registry, t);
    // The radius limits the gap between boxes, but candidates are collected by their centres, so
    // the square must be wider. With a radius of 5, a building centred 8 away that extends 3
    // towards the fighter is still in range.
    const Fixed32 margin = radius + Fixed32::FromInt(9);
    const Vector2D here = registry.Get<Components::Transform>(t).position;
    const Buildings::Bounds own = BoxOf(registry, t);
    const Players::RulesLook look(registry);  // the walk below changes nothing
    const Storage<Components::Transform>* places = registry.FindStorage<Components::Transform>();
    const Storage<Components::Identity>* identities = registry.FindStorage<Components::Identity>();
    const Storage<Components::Building>* buildings = registry.FindStorage<Components::Building>();
    Entity best = kNull;
    int32_t bestLevel = 0;
    Fixed32 bestGap{};
    Nearby::Visit(buckets, {here.x - margin, here.y - margin}, {here.x + margin, here.y + margin}, [&](Entity n) {
        const Components::Transform* at = TryGetThrough(registry, places, n);
        if (!at) return;
        const Fixed32 dx = at->position.x - here.x, dy = at->position.y - here.y;
        if ((dx.raw < 0 ? -dx : dx) > margin || (dy.raw < 0 ? -dy : dy) > margin) return;
        // Every test here only reads, so their order changes no answer: the cheap ones that turn most
        // candidates away (the class, then a unit's gap: most of the square lies beyond the radius) go first.
        if (n == t) return;
        int32_t level = 0;
        const Core::Rules::UnitRules* found = nullptr;
        if (!SoughtClassIn(registry, identities, look, n, mask, level, found)) return;
        // A lower level never displaces the best found: the tests below cannot change that.
        if (best != kNull && level < bestLevel) return;
        const bool site = TryGetThrough(registry, buildings, n) != nullptr;
        // BoxOf of a unit from the rules just read; its root taken only for those within the radius.
        const Buildings::Bounds unitBox = site ? Buildings::Bounds{} : Combat::UnitBox(at->position, found);
        if (!site && !GapAtMost(own, unitBox, radius)) return;
        if (!LivesHere(registry, n) || !Hostile(registry, t, n)) return;
        if (site && !FootprintOnMap(registry, grid, n)) return;
        if (PlannedSite(registry, n)) return;
        const Fixed32 gap = site ? Gap(own, registry, n) : Gap(own, unitBox);
        // Buildings skipped the earlier radius test, so this is where theirs is made.
        if (gap > radius || !CanReach(registry, grid, t, n, rules)) return;
        // Level outranks distance: level 4 at gap 5 beats level 2 at gap 1. Equal levels go to the
        // smaller gap, then to the lower id, so the choice does not depend on the order in which
        // the buckets are walked.
        if (best == kNull || level > bestLevel || (level == bestLevel && (gap < bestGap || (gap == bestGap && RawOf(n) < RawOf(best))))) {
            best = n;
            bestLevel = level;
            bestGap = gap;
        }
    });
    if (best != kNull) Engage(registry, t, best, false);
}

// Keeps the nearest sought enemy of class 4 and the nearest of any other class apart, measured
// between centres and no farther than sight. The limits at the end use the gap between boxes
// instead.
Entity FindPrey(const Registry& registry, Entity a, const Core::Rules::UnitRules& rules,
                const Nearby::Buckets& buckets) {
    const uint64_t mask = Search::Sought(registry, a);
    const Fixed32 sight = rules.los;
    const Vector2D here = registry.Get<Components::Transform>(a).position;
    Entity villager = kNull, other = kNull;
    Fixed32 villagerAt{}, otherAt{};
    // Equal distances go to the lower id, which keeps the result independent of the visiting
    // order.
    auto better = [](Entity n, Fixed32 d, Entity best, Fixed32 bestAt) {
        return best == kNull || d < bestAt || (d == bestAt && RawOf(n) < RawOf(best));
    };
    Nearby::Visit(buckets, {here.x - sight, here.y - sight}, {here.x + sight, here.y + sight}, [&](Entity n) {
        if (n == a || !LivesHere(registry, n)) return;
        const Components::Transform* at = registry.TryGet<Components::Transform>(n);
        if (!at || !Hostile(registry, a, n)) return;
        int32_t unitClass = -1;
        if (!SoughtClass(registry, n, mask, &unitClass)) return;
        const Fixed32 d = Distance(here, at->position);
        if (d > sight) return;
        if (unitClass == 4) {
            if (better(n, d, villager, villagerAt)) villager = n, villagerAt = d;
        } else if (better(n, d, other, otherAt)) {
            other = n, otherAt = d;
        }
    });
    // Class 4 comes first however near the other prey is. If the difficulty's limit rules it out,
    // the hunt ends with nothing rather than turning to the other. With a sight of 12, the gap may
    // be up to 6 at difficulty 3 and 4 at difficulty 4; otherwise, or without a setup, there is no
    // further limit.
    if (villager != kNull) {
        const Core::GameSetup* setup = SetupIn(registry);
        if (!setup) return villager;
        if (setup->difficulty == 3) return Gap(registry, a, villager) <= sight / Fixed32::FromInt(2) ? villager : kNull;
        if (setup->difficulty == 4) return Gap(registry, a, villager) <= sight / Fixed32::FromInt(3) ? villager : kNull;
        return villager;
    }
    // Other prey is taken only within a third of sight at every difficulty, so a sight of 12
    // allows a gap of 4.
    if (other != kNull && Gap(registry, a, other) <= sight / Fixed32::FromInt(3)) return other;
    return kNull;
}

} // namespace ECS::Combat
