// "entities": a default game stepped for the run's tick count with half its villagers sent on routes,
// every entity's position folded into one hash at fixed intervals for runs to compare; it passes when
// every villager sent arrived, and at least as many were sent as the default game gives land to go to.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/UnitComponents.h"
#include "sim/map/TilePath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Verify {

namespace {

constexpr int kHeadingX[4] = {1, -1, 1, -1};
constexpr int kHeadingY[4] = {1, 1, -1, -1};
constexpr uint64_t kHashStart = 0x14650fb0739d0383ull;
constexpr uint64_t kPrime = 0x100000001b3ull;
// The default game starts two players with three villagers each on open land: the three at even places of
// the list all find a goal and a route there, so fewer means the route search or the start is broken.
constexpr size_t kLeastRouted = 3;

struct Holder {
    ECS::Entity entity;
    float x, y;
};
struct Routed {
    ECS::Entity entity;
    int32_t goalX, goalY;
};

// The first land tile on a ring of radius 0 .. 23 round (cx, cy), each ring row by row, left to right.
bool RingGoal(const Physics::Grid& grid, int cx, int cy, int& gx, int& gy) {
    return RingSpot([&](int x, int y) { return grid.Passable(0, x, y); }, cx, cy, 0, 23, gx, gy);
}

// FNV-1a over every positioned entity, by ascending identifier: x then y, eight bytes each, low first.
size_t Fold(const ECS::Registry& registry, uint64_t& hash) {
    std::vector<std::pair<uint32_t, const ECS::Components::Transform*>> list;
    const ECS::Storage<ECS::Components::Transform>* storage = registry.FindStorage<ECS::Components::Transform>();
    if (storage)
        for (ECS::Entity e : *storage) list.emplace_back(ECS::RawOf(e), storage->TryGet(e));
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, t] : list)
        for (const int64_t raw : {t->position.x.raw, t->position.y.raw}) {
            const uint64_t v = static_cast<uint64_t>(raw);
            for (int b = 0; b < 8; ++b) hash = (hash ^ ((v >> (8 * b)) & 0xFF)) * kPrime;
        }
    return list.size();
}

} // namespace

bool CheckDeterminism(int32_t ticks) {
    ECS::Simulation world;
    // A world that cannot start still prints its three lines, with nothing sent and nothing folded but the
    // empty world.
    const bool started = StartGame(world, Core::DefaultSetup());
    ECS::Registry& r = world.registry;

    std::vector<ECS::Entity> villagers;
    if (started)
        for (ECS::Entity e : r.View<ECS::Components::Transform, ECS::Components::Worker>()) villagers.push_back(e);

    std::vector<Holder> holders;
    for (size_t i = 1; i < villagers.size(); i += 2) {
        const Vector2D at = r.Get<ECS::Components::Transform>(villagers[i]).position;
        holders.push_back({villagers[i], Tiles(at.x), Tiles(at.y)});
    }

    std::vector<Routed> routed;
    for (size_t i = 0; i < villagers.size(); i += 2) {
        const ECS::Entity e = villagers[i];
        const size_t k = i / 2;
        const Vector2D at = r.Get<ECS::Components::Transform>(e).position;
        const int sx = static_cast<int>(at.x.raw >> 32), sy = static_cast<int>(at.y.raw >> 32);
        ECS::Components::Path path;
        int gx = 0, gy = 0;
        if (k % 2 == 0) {
            for (size_t a = 0; a < 4 && path.waypoints.empty(); ++a) {
                const size_t h = (k + a) % 4;
                if (!RingGoal(world.grid, sx + 20 * kHeadingX[h], sy + 20 * kHeadingY[h], gx, gy)) continue;
                path = Pathfinding::AStar::FindPath(world.grid, sx, sy, gx, gy, 0);
            }
        } else {
            const Holder* nearest = nullptr;
            float best = 0;
            const float x = Tiles(at.x), y = Tiles(at.y);
            for (const Holder& h : holders) {
                const ECS::Components::Transform* t = r.TryGet<ECS::Components::Transform>(h.entity);
                if (!t) continue;
                const float dx = Tiles(t->position.x) - x, dy = Tiles(t->position.y) - y;
                const float d = dx * dx + dy * dy;
                if (!nearest || d < best) {
                    nearest = &h;
                    best = d;
                }
            }
            if (nearest) {
                const Vector2D goal = r.Get<ECS::Components::Transform>(nearest->entity).position;
                gx = static_cast<int>(goal.x.raw >> 32);
                gy = static_cast<int>(goal.y.raw >> 32);
                path = Pathfinding::AStar::FindPath(world.grid, sx, sy, gx, gy, 0);
            }
        }
        if (path.waypoints.empty()) continue;
        r.EmplaceOrReplace<ECS::Components::Path>(e, std::move(path));
        routed.push_back({e, gx, gy});
    }
    std::printf("verify: %d units, %d ordered, %zu holding position\n", static_cast<int>(villagers.size()),
                static_cast<int>(routed.size()), holders.size());

    uint64_t hash = kHashStart;
    size_t folded = 0;
    for (int32_t j = 0; started && j < ticks; ++j) {
        world.Update(ECS::kStepMs);
        if (j % 25 == 0) folded = Fold(r, hash);
    }
    folded = Fold(r, hash);

    int arrived = 0;
    float worst = 0;
    for (const Routed& v : routed) {
        const ECS::Components::Transform* t = r.TryGet<ECS::Components::Transform>(v.entity);
        if (!r.Valid(v.entity) || !t) continue;
        const float d = std::hypot(Tiles(t->position.x) - static_cast<float>(v.goalX),
                                   Tiles(t->position.y) - static_cast<float>(v.goalY));
        if (d <= 2.5f) ++arrived;
        worst = std::max(worst, d);
    }
    std::printf("arrived=%d/%zu worst=%.2f tiles\n", arrived, routed.size(), static_cast<double>(worst));
    std::printf("entities=%zu ticks=%d hash=%016llx\n", folded, ticks, static_cast<unsigned long long>(hash));
    return started && routed.size() >= kLeastRouted && arrived == static_cast<int>(routed.size());
}

} // namespace Verify
