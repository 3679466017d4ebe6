// Where a walk sent to a point goes: the point, or the nearest place of the walker's own region.
#include "sim/movement/Navigation.h"

#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"
#include "sim/map/Regions.h"
#include "sim/map/StandingSpots.h"
#include "sim/movement/Sharing.h"

namespace ECS::Navigation {

using Core::Fixed32;

// Searches outward from p, square ring by square ring, so the first ring holding a tile of the
// walker's region settles how far from p the walk ends. Within that ring the tile nearest the
// walker wins. A standing spot close to p is then preferred over that tile itself.
Vector2D Detail::TowardFrom(const Physics::Grid& grid, Vector2D at, uint8_t lb, Vector2D p) {
    const int tx = Components::TileOf(p.x), ty = Components::TileOf(p.y);
    const int region = Pathfinding::RegionAt(grid, Components::TileOf(at.x), Components::TileOf(at.y), lb);
    // A negative number means the walker's own tile gives no region to compare with, so p is
    // handed back unchanged.
    if (region < 0) return p;
    if (grid.Passable(lb, tx, ty) && Pathfinding::RegionAt(grid, tx, ty, lb) == region) return p;

    for (int r = 1; r <= 32; ++r) {
        bool found = false;
        int bx = 0, by = 0;
        Fixed32 best;
        auto consider = [&](int x, int y) {
            if (!grid.OnMap(x, y) || Pathfinding::RegionAt(grid, x, y, lb) != region) return;
            const Fixed32 d = Distance(Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}, at);
            // The strict comparison leaves ties to the tile ForRing visits first, which keeps the
            // choice repeatable.
            if (!found || d < best) {
                found = true;
                best = d;
                bx = x;
                by = y;
            }
        };
        Pathfinding::ForRing(tx, ty, r, consider);
        if (!found) continue;
        const Vector2D centre{Fixed32::FromInt(bx), Fixed32::FromInt(by)};
        const Fixed32 half = Fixed32::FromRaw(0x80000000);
        Pathfinding::ApproachRequest request;
        request.min = Vector2D{p.x - half, p.y - half};
        request.max = Vector2D{p.x + half, p.y + half};
        request.from = centre;
        // With 32 fraction bits 0x66666666 is about 0.4, so the reach is r - 0.4 tiles: 0.6 on
        // ring 1, 1.6 on ring 2.
        request.reach = Fixed32::FromRaw((static_cast<int64_t>(r) << 32) - 0x66666666);
        request.spacing = half;
        request.layer = lb;
        const Pathfinding::StandingSpot spot = Pathfinding::FindStandingSpot(grid, request);
        // The request carries no region, so a spot found across a barrier has to be turned down
        // here.
        if (spot.found && Pathfinding::RegionAt(grid, Components::TileOf(spot.spot.x), Components::TileOf(spot.spot.y), lb) == region)
            return spot.spot;
        return centre;
    }
    // No tile of the region lies within 32 rings of p.
    return p;
}

Vector2D Toward(const Registry& registry, const Physics::Grid& grid, Entity entity, Vector2D p) {
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    if (!transform) return p;
    return TowardFrom(grid, transform->position, static_cast<uint8_t>(LayerOf(registry, grid, entity)), p);
}

} // namespace ECS::Navigation
