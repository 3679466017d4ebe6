/*
 * Builds the cell table that Near reads, as a counting sort in two walks over the resources. The
 * first walk finds the box of cells in use, the second tags each resource with its cell number;
 * sorting and running sums then turn the tags into start and entities. The pass and count stored
 * at the top are what Current compares later.
 */
#include "sim/units/ResourceCells.h"

namespace ECS::Systems::WorkerSystem {

void ResourceCells::Make(Registry& registry, uint32_t now) {
    made = true;
    pass = now;
    count = registry.Storage<Components::Resource>().Size();
    entities.clear();
    start.clear();
    sorting.clear();
    w = h = 0;
    every = false;
    int64_t minX = 0, minY = 0, maxX = -1, maxY = -1;
    bool any = false;
    for (Entity c : registry.View<Components::Resource, Components::Transform>()) {
        const Components::Vector2D at = registry.Get<Components::Transform>(c).position;
        const int64_t x = CellOf(at.x), y = CellOf(at.y);
        minX = any ? std::min(minX, x) : x, maxX = any ? std::max(maxX, x) : x;
        minY = any ? std::min(minY, y) : y, maxY = any ? std::max(maxY, y) : y;
        any = true;
    }
    // With no resource, w and h stay 0, and Near returns on that before it indexes the empty
    // start.
    if (!any) return;
    // A box of four times the largest map's cells means positions far outside it: every search then reads
    // every resource, and the cells' table stays small whatever a saved game holds.
    constexpr int64_t kMostCells = int64_t{1} << 16;
    // A box of 256 by 256 cells is 65536 and still gets cells; 257 by 256 is 65792 and becomes one
    // list.
    every = (maxX - minX + 1) * (maxY - minY + 1) > kMostCells;
    x0 = minX, y0 = minY;
    w = every ? 1 : maxX - minX + 1, h = every ? 1 : maxY - minY + 1;
    for (Entity c : registry.View<Components::Resource, Components::Transform>()) {
        const Components::Vector2D at = registry.Get<Components::Transform>(c).position;
        const int64_t col = every ? 0 : CellOf(at.x) - x0, row = every ? 0 : CellOf(at.y) - y0;
        sorting.emplace_back(static_cast<uint32_t>(row * w + col), c);
    }
    // Stable, so resources of one cell keep the view's order and are visited in it.
    std::stable_sort(sorting.begin(), sorting.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    start.assign(static_cast<size_t>(w * h) + 1, 0);
    // Counting one place further on makes the sums come out as first entries: cells holding 2, 0
    // and 3 give 0, 2, 0, 3, then 0, 2, 2, 5, so the last cell reads entries 2 to 4.
    for (const auto& [cell, c] : sorting) ++start[cell + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    entities.reserve(sorting.size());
    for (const auto& [cell, c] : sorting) entities.push_back(c);
}

} // namespace ECS::Systems::WorkerSystem
