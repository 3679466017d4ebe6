/*
 * Turns a unit's rules or interface card into the tiles it covers, and those tiles into a box for
 * distance tests. FootprintOf gathers the radii and card size, and FootprintFrom chooses between
 * them and sizes each axis through Extent. FootprintBounds widens the offsets to tile edges, and
 * the Bounds methods all measure through SquaredDistanceFrom.
 */
#include "sim/Footprints.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/FixedMath.h"
#include "core/RuleTables.h"

#include <algorithm>

namespace ECS::Buildings {

namespace {

// Offsets of an extent of n tiles; n <= 1 covers the centre only.
void Extent(int64_t n, int32_t& lo, int32_t& hi) {
    n = std::min<int64_t>(n, kMaxExtent);
    if (n > 1) {
        // An even extent has no middle tile and leans to the low side: n = 4 gives -2 .. 1, n = 3
        // gives -1 .. 1.
        lo = static_cast<int32_t>(-(n / 2));
        hi = static_cast<int32_t>(n - n / 2 - 1);
    } else {
        lo = hi = 0;
    }
}

// round(2 x radius): (2 x raw + 0.5) >> 32, in 128 bits so that no radius overflows.
int64_t Doubled(Core::Fixed32 radius) {
    return static_cast<int64_t>((static_cast<__int128>(radius.raw) * 2 + 0x80000000) >> 32);
}

const Core::Fixed32 kHalf = Core::Fixed32::FromRaw(0x80000000);

} // namespace

Core::Fixed32 Bounds::SquaredDistanceFrom(Components::Vector2D p) const {
    // A gap is above 0 only when p lies beyond an edge; a negative one must not be squared, or
    // inner points would gain distance. Box 0 .. 2 on both axes, p (5, -4): gaps 3 and 4, sum 25.
    const Core::Fixed32 gx = std::max(minX - p.x, p.x - maxX);
    const Core::Fixed32 gy = std::max(minY - p.y, p.y - maxY);
    Core::Fixed32 sum;
    if (gx.raw > 0) sum += gx * gx;
    if (gy.raw > 0) sum += gy * gy;
    return sum;
}

Core::Fixed32 Bounds::DistanceFrom(Components::Vector2D p) const {
    const Core::Fixed32 sum = SquaredDistanceFrom(p);
    if (sum.raw <= 0) return Core::Fixed32{};
    return Core::FixedMath::Sqrt(sum);
}

bool Bounds::Within(Components::Vector2D p, Core::Fixed32 t) const {
    return Core::FixedMath::RootAtMost(SquaredDistanceFrom(p), t);
}

Footprint FootprintFrom(Core::Fixed32 clearance0, Core::Fixed32 clearance1, int32_t interfaceSize) {
    Footprint f;
    // One radius above 0 rules out the card for both axes: radii 0 and 1.5 give x -1 .. 1 and y 0
    // .. 0.
    if (clearance0.raw > 0 || clearance1.raw > 0) {
        Extent(Doubled(clearance1), f.minX, f.maxX);
        Extent(Doubled(clearance0), f.minY, f.maxY);
        return f;
    }
    if (interfaceSize < 0) return f;
    const int64_t s = std::max<int64_t>(interfaceSize, 1);
    Extent(s, f.minX, f.maxX);
    f.minY = f.minX;
    f.maxY = f.maxX;
    return f;
}

Footprint FootprintOf(const ECS::Data& data, int32_t unit) {
    Core::Fixed32 c0, c1;
    if (const Core::Rules::UnitRules* rules = data.Unit(unit)) {
        c0 = rules->clearance[0];
        c1 = rules->clearance[1];
    }
    const Core::ArtTables::UnitInterface* card = (*data.art).GetUnitInterface(unit);
    return FootprintFrom(c0, c1, card ? card->footprint : -1);
}

Bounds FootprintBounds(const ECS::Data& data, Components::Vector2D position, int32_t unit) {
    const Footprint f = FootprintOf(data, unit);
    Bounds b;
    b.minX = position.x + Core::Fixed32::FromInt(f.minX) - kHalf;
    b.minY = position.y + Core::Fixed32::FromInt(f.minY) - kHalf;
    b.maxX = position.x + Core::Fixed32::FromInt(f.maxX) + kHalf;
    b.maxY = position.y + Core::Fixed32::FromInt(f.maxY) + kHalf;
    return b;
}

int32_t PlacedUnit(const ECS::Data& data, int32_t unit) {
    const Core::Rules::UnitRules* rules = data.Unit(unit);
    // Followed one step only; the stack unit's own stack_unit is not looked at.
    if (rules && rules->stack_unit >= 0 && data.Unit(rules->stack_unit)) return rules->stack_unit;
    return unit;
}

} // namespace ECS::Buildings
