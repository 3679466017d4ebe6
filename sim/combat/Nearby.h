// ECS::Nearby — the bucket grid idle fighters look for targets in: every entity with a position, hit
// points and an owner sorted into 8 x 8-tile buckets once per combat stage, so that a search looks only
// into the buckets round the searcher. One per world, in its registry context (derived, rebuilt by every
// combat stage, never saved): two worlds stepped side by side never see each other's buckets.
#pragma once

#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Physics { struct Grid; }

namespace ECS::Nearby {

inline constexpr int32_t kBucketTiles = 8;

struct Buckets {
    int32_t columns = 1;               // 1 for a grid at most 8 tiles wide, else (width + 7) / 8
    int32_t rows = 1;                  // likewise from the height
    std::vector<uint32_t> offsets;     // columns x rows + 1: bucket k holds sorted[offsets[k] .. offsets[k+1])
    std::vector<Entity> sorted;        // bucket by bucket, in the order the build met them
    // Work lists of the build, kept for their storage.
    std::vector<uint32_t> bucketOf;
    std::vector<Entity> visited;
    std::vector<uint32_t> cursor;
};

// The bucket column of an x coordinate: its tile (rounded half up) over 8, truncated towards zero; 0 for
// tiles below -7, at most columns - 1.
int32_t Column(const Buckets& buckets, Core::Fixed32 x);
// The same for a y coordinate and the rows.
int32_t Row(const Buckets& buckets, Core::Fixed32 y);
// Sorts the entities of the view (Transform, Health, Owner), in view order, into the buckets of a grid
// of that size (a stable counting sort). Dead and dying entities are kept; searches filter them.
void Build(Buckets& buckets, const Registry& registry, const Physics::Grid& grid);
// The world's buckets, made empty on first use.
Buckets& Of(Registry& registry);

// Calls fn(entity) for every entity of the buckets whose rows cover y0..y1 and columns x0..x1 (each
// ascending), bucket by bucket in order.
template <class Fn>
void Visit(const Buckets& buckets, Components::Vector2D low, Components::Vector2D high, Fn&& fn) {
    if (buckets.offsets.size() != static_cast<size_t>(buckets.columns) * buckets.rows + 1) return;
    const int32_t r0 = Row(buckets, low.y), r1 = Row(buckets, high.y);
    const int32_t c0 = Column(buckets, low.x), c1 = Column(buckets, high.x);
    for (int32_t row = r0; row <= r1; ++row)
        for (int32_t column = c0; column <= c1; ++column) {
            const size_t k = static_cast<size_t>(row) * buckets.columns + column;
            for (uint32_t i = buckets.offsets[k]; i < buckets.offsets[k + 1]; ++i) fn(buckets.sorted[i]);
        }
}

} // namespace ECS::Nearby
