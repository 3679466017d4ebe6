#include "sim/buildings/Buildings.h"

#include "core/ConfigManager.h"
#include "core/FixedMath.h"

#include <algorithm>

namespace ECS::Buildings {

namespace {

// Offsets of an extent of n tiles: -(n / 2) to n - n / 2 - 1; a single tile for n <= 1.
void Extent(int64_t n, int32_t& lo, int32_t& hi) {
    if (n > 1) {
        lo = static_cast<int32_t>(-(n / 2));
        hi = static_cast<int32_t>(n - n / 2 - 1);
    } else {
        lo = hi = 0;
    }
}

// Twice the radius rounded to whole tiles: (2 raw + 2^31) >> 32.
int64_t Tiles(Core::Fixed32 radius) {
    const __int128 twice = static_cast<__int128>(radius.raw) * 2 + 0x80000000;
    return static_cast<int64_t>(twice >> 32);
}

} // namespace

Core::Fixed32 Bounds::DistanceFrom(Vector2D p) const {
    const Core::Fixed32 gx = std::max(minX - p.x, p.x - maxX);
    const Core::Fixed32 gy = std::max(minY - p.y, p.y - maxY);
    Core::Fixed32 sum;
    if (gx.raw > 0) sum += gx * gx;
    if (gy.raw > 0) sum += gy * gy;
    if (sum.raw <= 0) return Core::Fixed32{};
    return Core::FixedMath::Sqrt(sum);
}

Footprint FootprintOf(int32_t unit) {
    Footprint f;
    const Core::Rules::UnitRules* rules = Core::Rules::Unit(unit);
    if (rules && (rules->clearance[0].raw > 0 || rules->clearance[1].raw > 0)) {
        Extent(Tiles(rules->clearance[1]), f.minX, f.maxX);
        Extent(Tiles(rules->clearance[0]), f.minY, f.maxY);
        return f;
    }
    const Core::ConfigManager::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(unit);
    if (!card) return f;
    const int64_t s = std::max<int32_t>(card->footprint, 1);
    Extent(s, f.minX, f.maxX);
    f.minY = f.minX;
    f.maxY = f.maxX;
    return f;
}

Bounds FootprintBounds(Vector2D p, int32_t unit) {
    const Footprint f = FootprintOf(unit);
    const Core::Fixed32 half = Core::Fixed32::FromRaw(0x80000000);
    return Bounds{p.x + Core::Fixed32::FromInt(f.minX) - half, p.y + Core::Fixed32::FromInt(f.minY) - half,
                  p.x + Core::Fixed32::FromInt(f.maxX) + half, p.y + Core::Fixed32::FromInt(f.maxY) + half};
}

void Complete(Registry&, Physics::Grid&, Entity) {}

bool FoundationGround(const Core::Rules::UnitRules& rules, int32_t& terrain) {
    if (rules.foundation_terrain < 0) return false;
    terrain = rules.foundation_terrain;
    return true;
}

} // namespace ECS::Buildings
