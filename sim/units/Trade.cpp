#include "sim/units/Trade.h"

#include "core/FixedMath.h"
#include "sim/Components.h"
#include "sim/buildings/Footprints.h"
#include "sim/terrain/Grid.h"
#include "sim/terrain/Navigation.h"

#include <algorithm>

namespace ECS::Trade {

namespace {
constexpr int64_t kFreeGap = 0x400000000ll;                  // 4 tiles
constexpr Core::Fixed32 kDistanceBonus = Core::Fixed32::FromRaw(1288490188);  // 0.3
constexpr Core::Fixed32 kRate = Core::Fixed32::FromRaw(1975684956);           // 0.46
constexpr Core::Fixed32 kBase = Core::Fixed32::FromRaw(0x80000000ll);         // 0.5

Components::Vector2D Centre(const Registry& registry, Entity site) {
    const Components::Transform* t = registry.TryGet<Components::Transform>(site);
    const Components::Identity* id = registry.TryGet<Components::Identity>(site);
    const Buildings::Bounds b = Buildings::FootprintBounds(t ? t->position : Components::Vector2D{}, id ? id->unit : -1);
    // Halving toward zero, as the raw division does.
    return {Core::Fixed32::FromRaw((b.minX.raw + b.maxX.raw) / 2), Core::Fixed32::FromRaw((b.minY.raw + b.maxY.raw) / 2)};
}

int64_t Gap(Core::Fixed32 a, Core::Fixed32 b) {
    const __int128 d = static_cast<__int128>(a.raw) - b.raw;
    const __int128 gap = (d < 0 ? -d : d) - kFreeGap;
    return static_cast<int64_t>(std::clamp<__int128>(gap, 0, INT64_MAX));
}
} // namespace

Core::Fixed32 Pay(const Registry& registry, const Physics::Grid& grid, Entity a, Entity b) {
    if (!registry.Valid(a) || !registry.Valid(b)) return {};
    const Components::Vector2D ca = Centre(registry, a), cb = Centre(registry, b);
    const Core::Fixed32 dx = Core::Fixed32::FromRaw(Gap(ca.x, cb.x)), dy = Core::Fixed32::FromRaw(Gap(ca.y, cb.y));
    const Core::Fixed32 d = Core::FixedMath::Sqrt(dx * dx + dy * dy);
    const Core::Fixed32 w = Core::Fixed32::FromInt(grid.width > 0 ? grid.width : 1);
    return (d / w + kDistanceBonus) * d * kRate + kBase;
}

void Update(Registry&, Physics::Grid&, int) {}

bool CanTrade(const Registry&, Entity, Entity) { return false; }

void Start(Registry&, Physics::Grid&, Entity, Entity) {}

} // namespace ECS::Trade
