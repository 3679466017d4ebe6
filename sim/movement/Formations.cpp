/*
 * Works out where each unit of a group should stand at a target, and keeps track of which units
 * belong together. Layout filters the units, finds the marching direction from their centre to the
 * target, asks SlotsFor for a pattern free of position and direction, and matches units to slots
 * row by row. Members and Leave work on the group number in InFormation, without a separate member
 * list. Sorting by entity value settles ties, so the order of the input does not decide who stands
 * where.
 */
#include "sim/movement/Formations.h"

#include "core/FixedMath.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Fighting.h"
#include "sim/Registry.h"
#include "sim/Components.h"

#include <algorithm>
#include <numeric>

namespace ECS::Formations {

namespace {

using Core::Fixed32;

constexpr Fixed32 kSpacing = Fixed32::FromRaw(0xB3333333);       // 0.7 tiles
constexpr Fixed32 kWideSpacing = Fixed32::FromRaw(0x166666666);  // 1.4 tiles
constexpr Fixed32 kNearTarget = Fixed32::FromRaw(0x19999998);     // just under 0.1 tiles

// A place in the formation's own frame: lateral runs across the march, and depth is the distance
// behind the target line.
struct Slot {
    int32_t row = 0;
    Fixed32 lateral;
    Fixed32 depth;
};

// Where a unit stands now, measured from the group's centre along and across the march.
struct Placed {
    Entity entity = kNull;
    Fixed32 forward;
    Fixed32 side;
};

// Smallest k >= 1 with k x k >= n.
int32_t SideFor(int64_t n) {
    // Starting at 1 keeps k usable as a divisor in Ranks even when n is 0. For n = 10 the answer
    // is 4, since 3 x 3 falls short.
    int32_t k = 1;
    while (static_cast<int64_t>(k) * k < n) ++k;
    return k;
}

// The offset of column `col` in a row of m, centred on the target line. The half step is taken first
// (exact in 32.32), then the product with the spacing: (2 col - (m - 1)) / 2, then x s.
Fixed32 Centred(int32_t col, int32_t m, Fixed32 s) {
    // For m = 4 the columns fall at -1.5, -0.5, 0.5 and 1.5 spacings; for m = 3 at -1, 0 and 1.
    const Fixed32 half = Fixed32::FromInt(2 * static_cast<int64_t>(col) - (m - 1)) / Fixed32::FromInt(2);
    return half * s;
}

// A block of n slots, k to a row, appended to `slots`; odd rows of a staggered block shifted by s / 2.
void Ranks(std::vector<Slot>& slots, int32_t n, int32_t k, Fixed32 s, bool staggered) {
    for (int32_t i = 0; i < n; ++i) {
        Slot slot;
        slot.row = i / k;
        const int32_t col = i % k;
        // The last row may be short and is centred on its own count: with n = 7 and k = 5, row 1
        // holds 2 slots, half a spacing to either side.
        const int32_t m = std::min(k, n - slot.row * k);
        slot.lateral = Centred(col, m, s);
        if (staggered && (slot.row & 1)) slot.lateral += s / Fixed32::FromInt(2);
        slot.depth = Fixed32::FromInt(slot.row) * s;
        slots.push_back(slot);
    }
}

// Slot indices must line up with Layout's member list, where the f front units come first. Line
// and Staggered build separate front and rear blocks; Box and Split ignore f and depend on slot
// order alone.
std::vector<Slot> SlotsFor(Core::Formation kind, int32_t c, int32_t f) {
    std::vector<Slot> slots;
    slots.reserve(static_cast<size_t>(c));
    switch (kind) {
    case Core::Formation::Line:
    case Core::Formation::Staggered: {
        const bool staggered = kind == Core::Formation::Staggered;
        const Fixed32 s = staggered ? kWideSpacing : kSpacing;
        // Doubling c makes the block about twice as wide as deep: 18 units give SideFor(36) = 6,
        // so three rows of 6 if they are all in front.
        const int32_t k = SideFor(2 * static_cast<int64_t>(c));
        Ranks(slots, f, k, s, staggered);
        const size_t rear = slots.size();
        Ranks(slots, c - f, k, s, staggered);
        // The rows the front block fills, rounded up: 5 units at 4 to a row take 2 rows, so the
        // rear block starts at row 2. The rear rows were numbered from 0 and must be moved back,
        // or both blocks would overlap.
        const int32_t back = f == 0 ? 0 : (f + k - 1) / k;
        for (size_t i = rear; i < slots.size(); ++i) {
            slots[i].row += back;
            slots[i].depth += Fixed32::FromInt(back) * s;
        }
        break;
    }
    case Core::Formation::Box: {
        // At least 2 to a side, so one unit gets a corner. Ten units give n = 4, whose border has
        // 12 slots, so the inside stays empty.
        const int32_t n = std::max(2, SideFor(c));
        std::vector<Slot> inner;
        for (int32_t row = 0; row < n; ++row) {
            for (int32_t col = 0; col < n; ++col) {
                const Slot slot{row, Centred(col, n, kSpacing), Fixed32::FromInt(row) * kSpacing};
                const bool border = row == 0 || row == n - 1 || col == 0 || col == n - 1;
                (border ? slots : inner).push_back(slot);
            }
        }
        // The border goes first, so the front units, which have the lowest indices, fill the
        // outline before anyone stands inside.
        slots.insert(slots.end(), inner.begin(), inner.end());
        // n x n is at least c, so this only shortens the list, dropping inner slots before border
        // ones.
        slots.resize(static_cast<size_t>(c));
        break;
    }
    case Core::Formation::Split: {
        // An odd unit goes to the first block: 9 units split into 5 and 4. Then k is 3, and the
        // block centres move 2.1 tiles to either side.
        const int32_t h = (c + 1) / 2;
        const int32_t k = SideFor(h);
        const Fixed32 shift = Fixed32::FromInt(k) * kSpacing;
        Ranks(slots, h, k, kSpacing, false);
        for (Slot& slot : slots) slot.lateral -= shift;
        const size_t second = slots.size();
        Ranks(slots, c - h, k, kSpacing, false);
        for (size_t i = second; i < slots.size(); ++i) slots[i].lateral += shift;
        break;
    }
    default:
        break;  // no slots for a kind the game does not know
    }
    return slots;
}

bool Before(Entity a, Entity b) { return RawOf(a) < RawOf(b); }

} // namespace

std::vector<std::pair<Entity, Vector2D>> Layout(const Registry& registry, const std::vector<Entity>& units,
                                                Vector2D target, Core::Formation kind) {
    std::vector<std::pair<Entity, Vector2D>> result;
    std::vector<Entity> front, rear;
    Vector2D sum{};
    for (const Entity e : units) {
        if (!registry.Valid(e) || registry.Has<Components::Building>(e)) continue;
        const Components::Transform* transform = registry.TryGet<Components::Transform>(e);
        if (!transform) continue;
        const Core::Rules::UnitRules* rules = Combat::FightingRules(registry, e);
        if (rules && rules->speed.raw <= 0) continue;
        (!rules || rules->projectile < 0 ? front : rear).push_back(e);
        // Only accepted units enter the sum, so a building in the list does not pull the centre
        // towards it.
        sum.x += transform->position.x;
        sum.y += transform->position.y;
    }
    std::sort(front.begin(), front.end(), Before);
    std::sort(rear.begin(), rear.end(), Before);
    const int32_t f = static_cast<int32_t>(front.size());
    const int32_t c = f + static_cast<int32_t>(rear.size());
    // Must come before the centre is worked out, which divides by c.
    if (c == 0) return result;
    std::vector<Entity> members = front;
    members.insert(members.end(), rear.begin(), rear.end());

    const Vector2D centre{sum.x / Fixed32::FromInt(c), sum.y / Fixed32::FromInt(c)};
    Fixed32 t = target.x - centre.x;
    Fixed32 u = target.y - centre.y;
    Fixed32 len = Core::FixedMath::Sqrt(t * t + u * u);
    // This close to the target the direction means little, and a length of 0 could not be divided
    // by. The group then faces the diagonal (1, 1).
    if (len <= kNearTarget) {
        t = u = Fixed32::FromInt(1);
        len = Core::FixedMath::Sqrt(Fixed32::FromInt(2));
    }
    const Vector2D along{t / len, u / len};
    // A quarter turn of along: marching (1, 0) gives (0, 1).
    const Vector2D across{-along.y, along.x};

    const std::vector<Slot> slots = SlotsFor(kind, c, f);
    // An unknown kind yields no slots, so this leaves with an empty result before any slot is
    // indexed.
    if (static_cast<int32_t>(slots.size()) < c) return result;
    result.reserve(static_cast<size_t>(c));

    // Gives members a to b - 1 the slots with the same indices. The units furthest forward take
    // the front rows, and within a row units keep their order from side to side, so they need not
    // cross each other to reach their spots.
    auto handOut = [&](int32_t a, int32_t b) {
        std::vector<Placed> placed;
        for (int32_t i = a; i < b; ++i) {
            const Vector2D p = registry.Get<Components::Transform>(members[static_cast<size_t>(i)]).position;
            const Fixed32 dx = p.x - centre.x, dy = p.y - centre.y;
            placed.push_back({members[static_cast<size_t>(i)], dx * along.x + dy * along.y,
                              dx * across.x + dy * across.y});
        }
        std::sort(placed.begin(), placed.end(), [](const Placed& l, const Placed& r) {
            if (l.forward != r.forward) return l.forward > r.forward;
            return Before(l.entity, r.entity);
        });
        std::vector<int32_t> order(static_cast<size_t>(b - a));
        std::iota(order.begin(), order.end(), a);
        // Slots are not stored in row order throughout: both halves of Split start at row 0, and
        // Box puts its inner slots last. Sorting brings each row together for the loop below.
        std::stable_sort(order.begin(), order.end(), [&](int32_t l, int32_t r) {
            const Slot& sl = slots[static_cast<size_t>(l)];
            const Slot& sr = slots[static_cast<size_t>(r)];
            if (sl.row != sr.row) return sl.row < sr.row;
            return sl.lateral < sr.lateral;
        });
        size_t next = 0;
        for (size_t run = 0; run < order.size();) {
            size_t end = run;
            while (end < order.size() &&
                   slots[static_cast<size_t>(order[end])].row == slots[static_cast<size_t>(order[run])].row)
                ++end;
            const auto first = placed.begin() + static_cast<std::ptrdiff_t>(next);
            const auto last = first + static_cast<std::ptrdiff_t>(end - run);
            // Only the units picked for this row are reordered, so those for the rows behind keep
            // their forward order.
            std::sort(first, last, [](const Placed& l, const Placed& r) {
                if (l.side != r.side) return l.side < r.side;
                return Before(l.entity, r.entity);
            });
            for (size_t i = run; i < end; ++i, ++next) {
                const Slot& slot = slots[static_cast<size_t>(order[i])];
                // Depth is subtracted, so later rows stand behind the target. Marching (1, 0) to
                // (10, 10), a slot with lateral 0.7 and depth 1.4 lands at (8.6, 10.7).
                const Vector2D spot{target.x + slot.lateral * across.x - slot.depth * along.x,
                                    target.y + slot.lateral * across.y - slot.depth * along.y};
                result.emplace_back(placed[next].entity, spot);
            }
            run = end;
        }
    };
    // Separate calls keep front units out of rear slots however far forward a shooter stands. An
    // empty range adds nothing.
    handOut(0, f);
    handOut(f, c);
    return result;
}

std::vector<Entity> Members(const Registry& registry, Entity entity) {
    const Components::InFormation* own = registry.TryGet<Components::InFormation>(entity);
    if (!own) return {entity};
    std::vector<Entity> members;
    const int32_t group = own->group;
    registry.View<Components::InFormation, Components::Transform>().Each(
        [&](Entity e, const Components::InFormation& in, const Components::Transform&) {
            if (in.group == group) members.push_back(e);
        });
    std::sort(members.begin(), members.end(), Before);
    return members;
}

void Leave(Registry& registry, Entity entity) {
    const Components::InFormation* own = registry.TryGet<Components::InFormation>(entity);
    if (!own) return;
    // The number is copied before the component is removed, because own no longer points at valid
    // data afterwards.
    const int32_t group = own->group;
    registry.Remove<Components::InFormation>(entity);
    Entity last = kNull;
    int left = 0;
    registry.Storage<Components::InFormation>().Each([&](Entity e, const Components::InFormation& in) {
        if (in.group == group) {
            last = e;
            ++left;
        }
    });
    // Done after the walk so the storage does not change under it. With exactly one left, last is
    // that entity; with none or several nothing more happens.
    if (left == 1) registry.Remove<Components::InFormation>(last);
}

} // namespace ECS::Formations
