// Route search against recorded answers: over ten thousand random requests on six kinds of maps from
// 16 x 16 to 240 x 240, every waypoint, fallback, budget and expansion count must come out exactly as
// recorded (routes are lock-step behaviour: peers must walk the same ways). The fixture holds a digest
// per request and, for the first two requests of each map, the answer in full.
//
// To record afresh (only when a change of routes is intended): FM_RECORD_ROUTES=1 test_sim_map
// --gtest_filter=RouteGolden.*
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "tests/sim/map/RouteMaps.h"

namespace {

using namespace RouteMaps;

struct MapPlan {
    int side;
    int routes;
};
// Many small maps, a few large ones: every size the game uses, at a cost the sanitizer build bears.
constexpr MapPlan kPlans[] = {{16, 400}, {24, 300}, {40, 250}, {64, 250}, {100, 200}, {160, 150}, {240, 150}};

std::string Hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

std::string Full(const Pathfinding::Route& r, const Pathfinding::AStar::Trace& t) {
    std::ostringstream out;
    out << "full searched " << int{t.searched} << " reached " << int{t.reached} << " budgetHit " << int{t.budgetHit}
        << " budget " << t.budget << " expansions " << t.expansions << " cost " << t.cost << " tiles";
    for (int tile : t.tiles) out << ' ' << tile;
    out << " waypoints";
    for (const Vector2D& p : r.waypoints) out << ' ' << p.x.raw << ',' << p.y.raw;
    out << " set " << int{r.destinationSet};
    return out.str();
}

std::string Describe(const Request& q) {
    std::ostringstream out;
    out << "from " << q.from.x.raw << ',' << q.from.y.raw << " to " << q.to.x.raw << ',' << q.to.y.raw << " lb "
        << int{q.lb} << " radius " << q.radius.raw << " bodies " << q.standing.size();
    return out.str();
}

// Every line the fixture holds, computed from today's search; `where` names each line's request.
std::vector<std::string> Answers(std::vector<std::string>& where) {
    std::vector<std::string> lines;
    uint64_t seed = 1;
    for (Kind kind : kKinds) {
        for (const MapPlan& plan : kPlans) {
            const int w = plan.side, h = plan.side - plan.side / 8;
            Grid g;
            Make(g, kind, w, h, seed);
            Pathfinding::Prepare(g);
            Mixer m{seed * 7919};
            lines.push_back("map " + std::string(NameOf(kind)) + " " + std::to_string(w) + " " + std::to_string(h) +
                            " " + std::to_string(plan.routes));
            where.push_back(lines.back());
            for (int i = 0; i < plan.routes; ++i) {
                if (i == plan.routes / 2) {
                    // Halfway a building goes up and a patch of ground floods: every cache must follow.
                    const int bx = m.Below(w), by = m.Below(h);
                    for (int x = bx; x < bx + 3; ++x)
                        for (int y = by; y < by + 2; ++y) g.SetWalkable(x, y, false);
                    const int wx = m.Below(w), wy = m.Below(h);
                    for (int x = wx; x < wx + 2; ++x)
                        for (int y = wy; y < wy + 2; ++y) g.SetTerrain(x, y, TerrainType::DeepWater);
                    Pathfinding::Prepare(g);
                }
                const Request q = RandomRequest(g, kind, m);
                Pathfinding::AStar::Trace trace;
                const Pathfinding::Route r = Pathfinding::AStar::FindRoute(g, q.from, q.to, q.lb, q.radius, q.standing, &trace);
                const std::string at = std::string(NameOf(kind)) + " " + std::to_string(w) + " request " +
                                       std::to_string(i) + ": " + Describe(q);
                if (i < 2) {
                    lines.push_back(Full(r, trace));
                    where.push_back(at);
                }
                lines.push_back(Hex(DigestOf(r, trace)));
                where.push_back(at);
            }
            ++seed;
        }
    }
    return lines;
}

const std::string kFixture = std::string(FM_SOURCE_DIR) + "/tests/sim/map/fixtures/routes.golden";

TEST(RouteGolden, EveryRouteAsRecorded) {
    std::vector<std::string> where;
    const std::vector<std::string> now = Answers(where);
    int requests = 0;
    for (const std::string& line : now) requests += line.size() == 16;
    ASSERT_GE(requests, 10000);

    if (std::getenv("FM_RECORD_ROUTES")) {
        std::ofstream out(kFixture, std::ios::trunc);
        ASSERT_TRUE(out) << kFixture;
        for (const std::string& line : now) out << line << '\n';
        GTEST_SKIP() << "recorded " << requests << " routes to " << kFixture;
    }

    std::ifstream in(kFixture);
    ASSERT_TRUE(in) << "cannot open " << kFixture;
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);) recorded.push_back(line);
    ASSERT_EQ(recorded.size(), now.size()) << "the fixture holds another set of requests";
    int differ = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        if (recorded[i] == now[i]) continue;
        if (++differ <= 10) ADD_FAILURE() << where[i] << "\n  recorded " << recorded[i] << "\n  now      " << now[i];
    }
    EXPECT_EQ(differ, 0) << "routes that differ from the recording";
}

// The requests reach every kind of answer, so the recording covers the fallbacks too.
TEST(RouteGolden, RequestsCoverEveryKindOfAnswer) {
    int straight = 0, reached = 0, budget = 0, nearest = 0, none = 0, bodies = 0;
    uint64_t seed = 1000;
    for (Kind kind : kKinds) {
        Grid g;
        Make(g, kind, 64, 56, seed++);
        Mixer m{seed};
        for (int i = 0; i < 300; ++i) {
            const Request q = RandomRequest(g, kind, m);
            Pathfinding::AStar::Trace t;
            const Pathfinding::Route r = Pathfinding::AStar::FindRoute(g, q.from, q.to, q.lb, q.radius, q.standing, &t);
            bodies += !q.standing.empty() && t.searched;
            if (!t.searched) (r.waypoints.size() == 1 ? straight : none) += 1;
            else if (t.reached) ++reached;
            else if (t.budgetHit) ++budget;
            else (r.waypoints.empty() ? none : nearest) += 1;
        }
    }
    EXPECT_GT(straight, 50);
    EXPECT_GT(reached, 300);
    EXPECT_GT(budget, 3);
    EXPECT_GT(nearest, 3);
    EXPECT_GT(none, 30);
    EXPECT_GT(bodies, 50);
}

// A search over a view of filed bodies answers, down to the expansion count, what the list search
// gives for exactly the boxes the view sees: those of its window, less the ones passed over. The file
// holds crowds, lone bodies, lopsided and inverted boxes and some centred off the map.
TEST(RouteGolden, AViewAnswersAsTheBoxesItSees) {
    uint64_t seed = 5000;
    int compared = 0, crowded = 0;
    for (Kind kind : kKinds) {
        for (const int side : {48, 120}) {
            Grid g;
            Make(g, kind, side, side - side / 8, seed++);
            Pathfinding::Prepare(g);
            Mixer m{seed * 31};
            std::vector<Pathfinding::Standing> boxes;
            std::vector<uint32_t> ids;
            auto at = [&](int x, int y, Fixed32 r) {
                boxes.push_back({Fixed32::FromInt(x) - r, Fixed32::FromInt(y) - r, Fixed32::FromInt(x) + r, Fixed32::FromInt(y) + r});
                ids.push_back(static_cast<uint32_t>(m.Next()) | 1u);
            };
            for (int b = 0; b < 12; ++b) {  // blocks of ten, a tile apart
                const int x0 = m.Below(g.width), y0 = m.Below(g.height);
                for (int k = 0; k < 10; ++k) at(x0 + k % 5, y0 + k / 5, Fixed32::FromRaw(0x60000000));
            }
            for (int b = 0; b < 150; ++b) {
                const Fixed32 r{0x20000000 + static_cast<int64_t>(m.Below(0x60000000))};
                const auto [x, y] = m.SpotIn(g.width, g.height);
                at(x, y, r);
            }
            boxes.push_back({Fixed32::FromInt(3), Fixed32::FromInt(3), Fixed32::FromInt(9), Fixed32::FromRaw(0x3C0000000)});
            boxes.push_back({Fixed32::FromInt(12), Fixed32::FromInt(12), Fixed32::FromInt(10), Fixed32::FromInt(14)});
            boxes.push_back({Fixed32::FromInt(-3), Fixed32::FromInt(5), Fixed32::FromRaw(-0x80000000), Fixed32::FromInt(30)});
            boxes.push_back({Fixed32::FromInt(side - 2), Fixed32::FromInt(-4), Fixed32::FromInt(side + 6), Fixed32::FromInt(2)});
            for (int k = 0; k < 4; ++k) ids.push_back(static_cast<uint32_t>(m.Next()) | 1u);
            Pathfinding::StandingFile file;
            Pathfinding::FileStanding(g, boxes, &ids, file);
            std::vector<uint32_t> sortedIds = ids;
            std::sort(sortedIds.begin(), sortedIds.end());

            for (int i = 0; i < 60; ++i) {
                const Request q = RandomRequest(g, kind, m);
                Pathfinding::StandingView view;
                view.file = &file;
                const int fx = ECS::Components::TileOf(q.from.x), fy = ECS::Components::TileOf(q.from.y);
                const int gx = ECS::Components::TileOf(q.to.x), gy = ECS::Components::TileOf(q.to.y);
                const int pad = m.Below(6);
                view.left = std::max(std::min(fx, gx) - pad, 0);
                view.right = std::min(std::max(fx, gx) + pad, g.width - 1);
                view.top = std::max(std::min(fy, gy) - pad, 0);
                view.bottom = std::min(std::max(fy, gy) + pad, g.height - 1);
                view.passA = ids[static_cast<size_t>(m.Below(static_cast<int>(ids.size())))];
                std::vector<uint32_t> passed;
                if (m.Percent(50)) {
                    for (uint32_t id : sortedIds)
                        if (m.Percent(20)) passed.push_back(id);
                    view.passed = &passed;
                }
                std::vector<Pathfinding::Standing> seen;
                for (size_t k = 0; k < boxes.size(); ++k) {
                    const int c = Pathfinding::CentreTile(g, boxes[k]);
                    if (c >= 0 && (c % g.width < view.left || c % g.width > view.right || c / g.width < view.top ||
                                   c / g.width > view.bottom))
                        continue;
                    if (ids[k] == view.passA || std::binary_search(passed.begin(), passed.end(), ids[k])) continue;
                    seen.push_back(boxes[k]);
                }
                Pathfinding::AStar::Trace listed, viewed;
                const Pathfinding::Route a = Pathfinding::AStar::FindRoute(g, q.from, q.to, q.lb, q.radius, seen, &listed);
                const Pathfinding::Route b = Pathfinding::AStar::FindRouteAmong(g, q.from, q.to, q.lb, q.radius, view, &viewed);
                ASSERT_EQ(Full(a, listed), Full(b, viewed)) << Describe(q) << " kind " << NameOf(kind);
                ++compared;
                crowded += listed.searched && seen.size() > 20;
            }
        }
    }
    EXPECT_GT(compared, 700);
    EXPECT_GT(crowded, 100);
}

} // namespace
