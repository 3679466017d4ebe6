// Resources bucketed by square cells of the map, for the workers' search for their next resource: made at a
// pass's first search and again whenever the count of resources changed, so a search reads the cells near
// it, nearest first, instead of every resource. The cells keep entities only; positions, amounts and
// everything else a search asks are read live.
#pragma once

#include "core/Fixed32.h"
#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/UnitComponents.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ECS::Systems::WorkerSystem {

struct ResourceCells {
    static constexpr int kShift = 3;   // cells of 8 by 8 tiles
    static constexpr int64_t kCellRaw = int64_t{1} << (32 + kShift);

    uint32_t pass = 0;        // the pass the cells were made in
    uint32_t count = 0;       // resources then
    bool made = false;
    bool every = false;       // positions too far apart for cells: one list of them all
    int64_t x0 = 0, y0 = 0;   // the first cell of the box that holds every resource
    int64_t w = 0, h = 0;     // the box's size in cells
    std::vector<uint32_t> start;   // per cell (row major) its first entry in entities; one past the end last
    std::vector<Entity> entities;
    std::vector<std::pair<uint32_t, Entity>> sorting;

    static int64_t CellOf(Core::Fixed32 v) { return v.raw >> (32 + kShift); }

    bool Current(Registry& registry, uint32_t now) {
        return made && pass == now && count == registry.Storage<Components::Resource>().Size();
    }
    void Make(Registry& registry, uint32_t now);

    // visit(entity) for each resource whose cell may lie within radius of centre, a ring of cells at a time
    // from the centre's out; after each ring, bound() (the best distance so far, negative for none) ends the
    // walk once every cell left is farther than it.
    template <class Visit, class Bound>
    void Near(Components::Vector2D centre, Core::Fixed32 radius, Visit&& visit, Bound&& bound) const {
        if (w <= 0 || h <= 0 || radius.raw < 0) return;
        if (every) {
            for (Entity c : entities) visit(c);
            return;
        }
        const int64_t cx = CellOf(centre.x), cy = CellOf(centre.y);
        const int64_t slack = int64_t{1} << 32;   // a tile, for the root's rounding
        // Rings nearer than the box hold no cells.
        const int64_t first = std::max({int64_t{0}, x0 - cx, cx - (x0 + w - 1), y0 - cy, cy - (y0 + h - 1)});
        for (int64_t ring = first;; ++ring) {
            // A cell `ring` cells away is at least ring - 1 cells from any point of the centre's cell.
            const int64_t least = ring == 0 ? 0 : (ring - 1) * kCellRaw;
            if (least > radius.raw + slack) return;
            const Core::Fixed32 best = bound();
            if (best.raw >= 0 && least > best.raw + slack) return;
            if (ring > 0 && cx - (ring - 1) <= x0 && cx + (ring - 1) >= x0 + w - 1 && cy - (ring - 1) <= y0 &&
                cy + (ring - 1) >= y0 + h - 1)
                return;   // the rings so far held the whole box
            const int64_t r0 = std::max(cy - ring, y0), r1 = std::min(cy + ring, y0 + h - 1);
            const int64_t c0 = std::max(cx - ring, x0), c1 = std::min(cx + ring, x0 + w - 1);
            const auto cell = [&](int64_t row, int64_t col) {
                const size_t at = static_cast<size_t>((row - y0) * w + (col - x0));
                for (uint32_t i = start[at]; i < start[at + 1]; ++i) visit(entities[i]);
            };
            for (int64_t row = r0; row <= r1; ++row) {
                if (row == cy - ring || row == cy + ring) {
                    for (int64_t col = c0; col <= c1; ++col) cell(row, col);
                    continue;
                }
                if (cx - ring >= x0) cell(row, cx - ring);
                if (ring > 0 && cx + ring <= x0 + w - 1) cell(row, cx + ring);
            }
        }
    }
};

} // namespace ECS::Systems::WorkerSystem
