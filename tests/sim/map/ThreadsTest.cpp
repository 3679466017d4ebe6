// Two worlds search routes on two threads at once: each grid owns its caches and scratch, so neither
// sees the other's, and every answer equals the one the same search gives alone. Also built on its own
// with ThreadSanitizer (scripts/ci/40-tsan.sh).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "tests/sim/map/RouteMaps.h"

namespace {

using namespace RouteMaps;

struct Answer {
    std::vector<Vector2D> waypoints;
    int expansions = 0;
    int cost = 0;
    int region = 0;
    bool operator==(const Answer&) const = default;
};

// A run of searches on one grid, with edits between them so the caches are rebuilt while the other
// thread works on its own.
std::vector<Answer> SearchAway(Grid& g, Kind kind, uint64_t seed) {
    Mixer m{seed};
    std::vector<Answer> out;
    for (int i = 0; i < 160; ++i) {
        if (i % 40 == 39) {
            const auto [bx, by] = m.SpotIn(g.width, g.height);
            g.SetWalkable(bx, by, false);
            const auto [wx, wy] = m.SpotIn(g.width, g.height);
            g.SetTerrain(wx, wy, TerrainType::DeepWater);
            Pathfinding::Prepare(g);
        }
        const Request q = RandomRequest(g, kind, m);
        Pathfinding::AStar::Trace t;
        const Pathfinding::Route r = Pathfinding::AStar::FindRoute(g, q.from, q.to, q.lb, q.radius, q.standing, &t);
        out.push_back({r.waypoints, t.expansions, t.cost,
                       Pathfinding::RegionAt(g, ECS::Components::TileOf(q.to.x), ECS::Components::TileOf(q.to.y), q.lb)});
    }
    return out;
}

TEST(RouteSearch, TwoWorldsSearchOnTwoThreadsAsEachAlone) {
    // Different sizes, so shared scratch would also be resized under the other's feet.
    const struct {
        Kind kind;
        int w, h;
    } worlds[2] = {{Kind::Forest, 90, 70}, {Kind::River, 60, 100}};
    std::vector<Answer> alone[2], together[2];
    for (int i = 0; i < 2; ++i) {
        Grid g;
        Make(g, worlds[i].kind, worlds[i].w, worlds[i].h, 31 + static_cast<uint64_t>(i));
        alone[i] = SearchAway(g, worlds[i].kind, 500 + static_cast<uint64_t>(i));
    }
    Grid grids[2];
    for (int i = 0; i < 2; ++i) Make(grids[i], worlds[i].kind, worlds[i].w, worlds[i].h, 31 + static_cast<uint64_t>(i));
    std::thread other([&] { together[1] = SearchAway(grids[1], worlds[1].kind, 501); });
    together[0] = SearchAway(grids[0], worlds[0].kind, 500);
    other.join();
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(together[i].size(), alone[i].size());
        for (size_t k = 0; k < alone[i].size(); ++k) EXPECT_EQ(together[i][k], alone[i][k]) << "world " << i << " search " << k;
    }
    int searched = 0;
    for (const Answer& a : alone[0]) searched += a.expansions > 0;
    EXPECT_GT(searched, 40);
}

} // namespace
