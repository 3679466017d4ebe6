/*
 * Carries out effect commands on one player's own copy of the unit and technology rules and on the
 * player's resources. Apply runs the commands of an effect in order through ApplyOne, which sends
 * each by its type to the unit, upgrade, technology or resource code. Changes to hit points and
 * sight, and whole upgrades, are also carried to the entities already in the world. Building art
 * waits until all commands of the effect are done. Whole-number attributes are computed in 128
 * bits and rounded once at the end.
 */
#include "sim/match/Effects.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/art/Art.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/units/Sight.h"

#include <algorithm>
#include <climits>
#include <string>

namespace ECS::Effects {

namespace {

using Core::Fixed32;
using Core::Rules::EffectCommand;
using Core::Rules::UnitRules;
using Wide = __int128;

// 1.0 in 32.32 form; multiplying a whole number by it puts that number on the same scale as a raw
// operand.
constexpr Wide kOne = static_cast<Wide>(1) << 32;

// The whole part of a 32.32 value held in 128 bits, truncated towards zero.
Wide TruncatedWhole(Wide x) { return x < 0 ? -((-x) >> 32) : x >> 32; }
// The whole part rounding down, for the rules that take the whole part of a value known not negative.
Wide FloorWhole(Wide x) { return x >> 32; }

Wide Clamp(Wide v, Wide lo, Wide hi) { return v < lo ? lo : v > hi ? hi : v; }

// x of an integer attribute n: d, n + d, or n x d, kept exact.
Wide IntegerX(int64_t n, Op op, Fixed32 d) {
    const Wide scaled = static_cast<Wide>(n) * kOne;
    switch (op) {
    case Op::Set: return d.raw;
    case Op::Add: return scaled + d.raw;
    // The product carries 64 fraction bits, so 32 are shifted off. The 128 bits are needed because
    // a 32-bit n, scaled and multiplied by a 64-bit raw value, does not fit in 64.
    case Op::Multiply: return (scaled * d.raw) >> 32;
    }
    return scaled;
}

int32_t Integer(int32_t n, Op op, Fixed32 d) {
    return static_cast<int32_t>(Clamp(TruncatedWhole(IntegerX(n, op, d)), INT32_MIN, INT32_MAX));
}

// A value that is 0 when negative, else its whole part.
Wide NotNegative(Wide x) { return x < 0 ? 0 : FloorWhole(x); }

// Unlike Integer, this keeps the fraction, so repeated small changes add up instead of being
// rounded away.
void Fixed(Fixed32& v, Op op, Fixed32 d) {
    switch (op) {
    case Op::Set: v = d; break;
    case Op::Add: v = v + d; break;
    case Op::Multiply: v = v * d; break;
    }
}

// Hit points h of m follow a maximum that went from o to f.
void FollowHitPoints(Registry& registry, Entity e, int32_t o, int32_t f) {
    Components::Health* health = registry.TryGet<Components::Health>(e);
    if (!health || f == o) return;
    const int64_t h = health->hitPoints;
    const int64_t moved = h + static_cast<int64_t>(f) - o;
    // The current value moves by the same amount as the maximum: 30 of 40 becomes 50 of 60. A loss
    // does not use up the last hit point: 5 of 40 with a new maximum of 20 would be -15 and is
    // held at 1.
    health->hitPoints = static_cast<int32_t>(std::min<int64_t>(f, std::max<int64_t>(moved, h > 0 ? 1 : 0)));
    health->maximum = f;
}

// The range is a whole number of at least 1, however small the line of sight in the rules becomes.
void FollowSight(Registry& registry, Entity e, Fixed32 los) {
    if (Components::Sight* sight = registry.TryGet<Components::Sight>(e))
        sight->range = static_cast<int32_t>(std::clamp<int64_t>(los.Whole(), 1, INT32_MAX));
}

// Changes one attribute of one unit record, where c.c chooses the attribute and c.d is the
// operand. An unknown attribute returns from the switch and touches no entity.
void ModifyUnitSlot(Registry& registry, Players::Player& p, int32_t unit, Op op, const EffectCommand& c) {
    UnitRules& u = p.units.Edit(static_cast<size_t>(unit));
    const int32_t before = u.hp;
    const Fixed32 d = c.d;
    switch (c.c) {
    case 0: {
        const Wide x = IntegerX(u.hp, op, d);
        // The maximum stays at least 1: 40 x 0.01 has the whole part 0 and becomes 1.
        u.hp = x < 0 ? 1 : static_cast<int32_t>(Clamp(FloorWhole(x), 1, INT32_MAX));
        break;
    }
    case 1: Fixed(u.los, op, d); break;
    case 2: u.garrison = Integer(u.garrison, op, d); break;
    case 3: Fixed(u.size_x, op, d); break;
    case 4: Fixed(u.size_y, op, d); break;
    case 5: Fixed(u.speed, op, d); break;
    case 6: Fixed(u.rotation, op, d); break;
    case 8: ModifyClassList(u.armours, u.armour_count, op, c); break;
    case 9: ModifyClassList(u.attacks, u.attack_count, op, c); break;
    case 10: Fixed(u.reload, op, d); break;
    case 11: u.accuracy = Integer(u.accuracy, op, d); break;
    case 12: Fixed(u.max_range, op, d); break;
    case 13: Fixed(u.work_rate, op, d); break;
    case 14: u.carry = Integer(u.carry, op, d); break;
    case 15: u.base_armour = Integer(u.base_armour, op, d); break;
    case 16: u.projectile = Integer(u.projectile, op, d); break;
    // Attributes 18 and 19 ignore op: the whole operand replaces the old value for Add and
    // Multiply too.
    case 18: u.terrain_defense = c.d_whole; break;
    case 19: u.missile.smart = static_cast<uint8_t>(c.d_whole); break;
    case 20: Fixed(u.min_range, op, d); break;
    case 21:
        // Only the first storage entry is changed, and a unit without one is left alone.
        if (u.storage_count > 0) Fixed(u.storage[0].amount, op, d);
        break;
    case 22: Fixed(u.blast_width, op, d); break;
    case 23: Fixed(u.search_radius, op, d); break;
    case 100: ModifyCosts(u, -1, op, d); break;
    case 101: {
        const Wide x = IntegerX(u.train_time, op, d);
        u.train_time = x < 0 ? 0 : static_cast<int32_t>(Clamp(FloorWhole(x), 0, INT32_MAX));
        break;
    }
    case 102: Fixed(u.missiles, op, d); break;
    case 103: ModifyCosts(u, 0, op, d); break;
    case 104: ModifyCosts(u, 1, op, d); break;
    // 105 means resource 3 and 106 resource 2, so these two do not follow the order of the
    // resource numbers.
    case 105: ModifyCosts(u, 3, op, d); break;
    case 106: ModifyCosts(u, 2, op, d); break;
    case 107: u.max_missiles = Integer(u.max_missiles, op, d); break;
    case 108: Fixed(u.garrison_heal, op, d); break;
    default: return;
    }
    // The other attributes change the record alone; hit points and sight are copied in entity
    // components and must be brought up to date.
    if (c.c != 0 && c.c != 1) return;
    const int32_t after = u.hp;
    const Fixed32 los = u.los;
    for (Entity e : EntitiesOf(registry, p.player, unit)) {
        FollowHitPoints(registry, e, before, after);
        FollowSight(registry, e, los);
    }
}

void ModifyUnits(Registry& registry, Players::Player& p, Op op, const EffectCommand& c) {
    const int32_t count = static_cast<int32_t>(p.units.size());
    // A unit number in c.a takes precedence over the class in c.b. When that unit is beyond the
    // table or not present, nothing happens and the class is not tried.
    if (c.a >= 0) {
        if (c.a < count && p.units[c.a].present) ModifyUnitSlot(registry, p, c.a, op, c);
        return;
    }
    if (c.b < 0) return;
    for (int32_t id = 0; id < count; ++id)
        if (p.units[id].present && p.units[id].unit_class == c.b) ModifyUnitSlot(registry, p, id, op, c);
}

// Overwrites slot a with the player's present record of b. Existing entities keep the unit number
// a and slot b is unchanged, so later commands for these entities must still name a. The old hit
// points are read before the copy, since the entities' new values depend on the difference.
void Upgrade(Registry& registry, Players::Player& p, const EffectCommand& c, std::vector<int32_t>* upgraded) {
    const int32_t count = static_cast<int32_t>(p.units.size());
    const int32_t a = c.a, b = c.b;
    if (a < 0 || b < 0 || a >= count || b >= count || !p.units[b].present) return;
    const int32_t before = p.units[a].hp;
    const uint8_t enabled = p.units[a].enabled;
    p.units.Edit(a) = p.units[b];
    // Whether a is enabled is the player's own state and must survive the copy of b's record.
    p.units.Edit(a).enabled = enabled;
    if (static_cast<size_t>(a) < p.art.size()) p.art[a] = Players::ArtOf(registry, p.player, b);

    const int32_t after = p.units[a].hp;
    const Fixed32 los = p.units[a].los;
    const std::string artName = (*ECS::Data::Of(registry).art).GetUnitDatName(Players::ArtOf(registry, p.player, a));
    for (Entity e : EntitiesOf(registry, p.player, a)) {
        FollowHitPoints(registry, e, before, after);
        FollowSight(registry, e, los);
        if (registry.Has<Components::Building>(e)) {
            // With a list to fill, the refresh is left to Apply, which does it after the effect's
            // last command; without one it has to happen here.
            if (!upgraded) Buildings::RefreshArt(registry, e);
        } else if (Components::Animation* animation = registry.TryGet<Components::Animation>(e)) {
            Systems::AnimationSystem::LoadSet(ECS::Data::Of(registry), *animation, artName);
        }
    }
    if (upgraded) upgraded->push_back(a);
}

// A price or time: d (c 0) or the old value + d; 0 when negative, else the whole part, saturated.
Wide SetOrAdd(int64_t old, int32_t mode, Fixed32 d) {
    return NotNegative(mode == 0 ? static_cast<Wide>(d.raw) : static_cast<Wide>(old) * kOne + d.raw);
}

// The fields differ by type: 101 and 103 name the technology in c.a and take c.c as the mode,
// while 102 names it in the whole part of c.d.
void TechCommand(Players::Player& p, const EffectCommand& c) {
    const int32_t count = static_cast<int32_t>(p.techs.size());
    switch (c.type) {
    case 101: {
        if (c.a < 0 || c.a >= count) return;
        Players::TechState& t = p.techs[c.a];
        const int n = std::min(t.costCount, Core::Rules::kMaxCosts);
        for (int i = 0; i < n; ++i) {
            Core::Rules::Cost& cost = t.costs[i];
            if (cost.resource != c.b) continue;
            // A price of 200 with -250 added ends at 0. A resource the technology does not already
            // cost is not added to it.
            cost.amount = static_cast<int16_t>(Clamp(SetOrAdd(cost.amount, c.c, c.d), 0, INT16_MAX));
        }
        break;
    }
    case 102: {
        const int32_t tech = c.d_whole;
        if (tech < 0 || tech >= count) return;
        // State 2 is final here; a technology in any other state goes to 3.
        if (p.techs[tech].state != 2) p.techs[tech].state = 3;
        break;
    }
    case 103: {
        if (c.a < 0 || c.a >= count) return;
        Players::TechState& t = p.techs[c.a];
        t.researchTime = static_cast<int32_t>(Clamp(SetOrAdd(t.researchTime, c.c, c.d), 0, INT32_MAX));
        break;
    }
    default: break;
    }
}

// The test for negative numbers keeps a missing piece or counterpart from matching.
bool Listed(const std::vector<int32_t>& upgraded, int32_t unit) {
    return unit >= 0 && std::find(upgraded.begin(), upgraded.end(), unit) != upgraded.end();
}

// A building needs new art when its own unit was upgraded, or when one of its annex pieces or
// their counterparts was. They are collected first, so the view is finished before any refresh
// changes entities.
void RefreshBuildingArt(Registry& registry, uint8_t player, const std::vector<int32_t>& upgraded) {
    const Core::ArtTables& config = (*ECS::Data::Of(registry).art);
    std::vector<Entity> collected;
    registry.View<Components::Building, Components::Identity>().Each(
        [&](Entity e, Components::Building&, Components::Identity& id) {
            if (Players::RulesPlayer(registry, e) != player) return;
            if (Listed(upgraded, id.unit)) {
                collected.push_back(e);
                return;
            }
            const std::vector<Core::ArtTables::Annex>* pieces =
                config.GetAnnexes(Players::ArtOf(registry, player, id.unit));
            // Annexes are looked up by the player's art for the unit first, and by the unit itself
            // when that art has none.
            if (!pieces || pieces->empty()) pieces = config.GetAnnexes(id.unit);
            if (!pieces) return;
            for (const Core::ArtTables::Annex& piece : *pieces) {
                if (Listed(upgraded, piece.unit) || Listed(upgraded, piece.counterpart)) {
                    collected.push_back(e);
                    return;
                }
            }
        });
    // Refreshing destroys and makes piece entities, so the order decides which ids are reused.
    std::sort(collected.begin(), collected.end(), [](Entity x, Entity y) { return RawOf(x) < RawOf(y); });
    for (Entity e : collected) Buildings::RefreshArt(registry, e);
}

} // namespace

// A slot of -1 means every resource. Entries not marked paid keep their amount, and each price is
// rounded down by itself: 60 and 25 x 0.75 become 45 and 18.
void ModifyCosts(UnitRules& unit, int slot, Op op, Fixed32 value) {
    const int n = std::min(unit.cost_count, Core::Rules::kMaxCosts);
    for (int i = 0; i < n; ++i) {
        Core::Rules::Cost& cost = unit.costs[i];
        if (!cost.paid || (slot >= 0 && cost.resource != slot)) continue;
        cost.amount = static_cast<int16_t>(Clamp(NotNegative(IntegerX(cost.amount, op, value)), 0, INT16_MAX));
    }
}

void ModifyClassList(std::array<Core::Rules::ClassAmount, Core::Rules::kMaxClassAmounts>& list, int32_t& count,
                     Op op, const EffectCommand& command) {
    const int n = std::clamp(count, 0, Core::Rules::kMaxClassAmounts);
    // Here the operand is a plain factor and names no class, so it applies to the whole list.
    if (op == Op::Multiply) {
        for (int i = 0; i < n; ++i) {
            const Wide x = IntegerX(list[i].amount, Op::Multiply, command.d);
            list[i].amount = static_cast<int16_t>(Clamp(TruncatedWhole(x), INT16_MIN, INT16_MAX));
        }
        return;
    }
    const int32_t v = command.d_whole;
    // Set and Add pack class and amount into one number: 1029 = 4 x 256 + 5 means class 4, amount
    // 5.
    const int32_t k = v / 256;
    const int32_t m = v % 256;
    for (int i = 0; i < n; ++i) {
        if (list[i].unit_class != k) continue;
        list[i].amount = static_cast<int16_t>(op == Op::Set ? m : list[i].amount + m);
        return;
    }
    // A class beyond 16 bits cannot be listed.
    if (op == Op::Set && n < Core::Rules::kMaxClassAmounts && k >= INT16_MIN && k <= INT16_MAX) {
        list[n] = Core::Rules::ClassAmount{static_cast<int16_t>(k), static_cast<int16_t>(m)};
        count = n + 1;
    }
}

std::vector<Entity> EntitiesOf(const Registry& registry, uint8_t player, int32_t unit) {
    std::vector<Entity> found;
    registry.View<Components::Identity, Components::Owner>().Each([&](Entity e) {
        if (registry.Get<Components::Identity>(e).unit == unit && Players::RulesPlayer(registry, e) == player)
            found.push_back(e);
    });
    // Sorted so that the order of work does not depend on how the view walks its storage. Callers
    // get a separate list and may change entities while going through it.
    std::sort(found.begin(), found.end(), [](Entity x, Entity y) { return RawOf(x) < RawOf(y); });
    return found;
}

// Carries out a single command; with a null list an upgrade refreshes the art of its buildings at
// once. Types without a case are ignored, as is a player without a record.
void ApplyOne(Registry& registry, uint8_t player, const EffectCommand& c, std::vector<int32_t>* upgraded) {
    Players::Player* p = Players::Find(registry, player);
    if (!p) return;
    switch (c.type) {
    case 0: ModifyUnits(registry, *p, Op::Set, c); break;
    case 4: ModifyUnits(registry, *p, Op::Add, c); break;
    case 5: ModifyUnits(registry, *p, Op::Multiply, c); break;
    case 1:
        // For type 1, c.b chooses between adding c.d to the resource and setting it to c.d.
        if (c.b != 0) Players::AddResource(*p, c.a, c.d);
        else Players::SetResource(*p, c.a, c.d);
        break;
    case 6: Players::SetResource(*p, c.a, Players::Resource(*p, c.a) * c.d); break;
    case 2:
        if (c.a >= 0 && static_cast<size_t>(c.a) < p->units.size()) p->units.Edit(static_cast<size_t>(c.a)).enabled = c.b != 0 ? 1 : 0;
        break;
    case 3: Upgrade(registry, *p, c, upgraded); break;
    case 101:
    case 102:
    case 103: TechCommand(*p, c); break;
    default: break;
    }
}

void Apply(Registry& registry, uint8_t player, int32_t effect) {
    const Core::Rules::Effect* e = ECS::Data::Of(registry).Effect(effect);
    if (!e) return;
    std::vector<int32_t> upgraded;
    // Order matters, as each command sees the results of those before it: 50 + 10, then x 2, gives
    // 120, while the reverse gives 110.
    for (const EffectCommand& c : e->commands) ApplyOne(registry, player, c, &upgraded);
    if (!upgraded.empty()) RefreshBuildingArt(registry, player, upgraded);
}

} // namespace ECS::Effects
