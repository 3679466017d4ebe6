// The route search beside a plain A* on the six map kinds at 240 x 240: per kind the median time of
// one request over a fixed set of reachable requests, the ratio of the two medians, tiles expanded per
// second, and how much of the search's time the smoothing takes (BM_RouteTable); the same for 24 long
// requests per kind, corner to corner and edge to edge (BM_RouteTableLong). Each benchmark runs once
// and reports its figures as counters (times in microseconds of the thread's own processor time, the
// best of five runs of each request, so a busy machine disturbs them little).
//
// The plain A* is the reference only: octile heuristic, binary heap, the same 10 / 14 steps with +4
// onto a tile beside an obstacle and no corner cutting; no landmarks, no smoothing, no bodies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "sim/map/Clearance.h"
#include "sim/map/Regions.h"
#include "sim/map/RouteSearch.h"
#include "tests/sim/map/RouteMaps.h"

namespace {

using namespace RouteMaps;

constexpr int kSide = 240;
constexpr int kRequests = 120;
constexpr int kRepeats = 5;
constexpr size_t kLongRequests = 24;
const Fixed32 kRadius = Fixed32::FromRaw(0x60000000);

// --- The plain A* reference -------------------------------------------------------------------------

struct PlainAStar {
    std::vector<int> cost;
    std::vector<uint32_t> seen;  // search stamp: cost valid
    std::vector<uint32_t> done;  // search stamp: closed
    std::vector<uint64_t> heap;
    uint32_t stamp = 0;

    // Expanded tiles; the route's cost in *found (-1 when the goal was not reached).
    int Search(const Grid& g, int sx, int sy, int gx, int gy, uint8_t lb, int budget, int* found) {
        const size_t n = g.tiles.size();
        if (cost.size() != n) {
            cost.assign(n, INT_MAX);
            seen.assign(n, 0);
            done.assign(n, 0);
        }
        ++stamp;
        heap.clear();
        const int w = g.width;
        auto h = [&](int x, int y) {
            const int dx = std::abs(x - gx), dy = std::abs(y - gy);
            return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
        };
        auto push = [&](int c, int x, int y) {
            heap.push_back((static_cast<uint64_t>(c + h(x, y)) << 32) | static_cast<uint64_t>(x + y * w));
            std::push_heap(heap.begin(), heap.end(), std::greater<>());
        };
        const int start = sx + sy * w, goal = gx + gy * w;
        cost[static_cast<size_t>(start)] = 0;
        seen[static_cast<size_t>(start)] = stamp;
        push(0, sx, sy);
        static constexpr int dx[8] = {0, 0, 1, -1, 1, -1, 1, -1}, dy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
        int count = 0;
        *found = -1;
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            const int t = static_cast<int>(heap.back() & 0xFFFFFFFF);
            heap.pop_back();
            if (done[static_cast<size_t>(t)] == stamp) continue;
            done[static_cast<size_t>(t)] = stamp;
            if (t == goal) {
                *found = cost[static_cast<size_t>(t)];
                break;
            }
            if (++count > budget) break;
            const int x = t % w, y = t / w;
            for (int i = 0; i < 8; ++i) {
                const int nx = x + dx[i], ny = y + dy[i];
                if (!g.Passable(lb, nx, ny) || (i >= 4 && (!g.Passable(lb, x, ny) || !g.Passable(lb, nx, y)))) continue;
                const size_t ni = static_cast<size_t>(nx + ny * w);
                if (done[ni] == stamp) continue;
                bool all = true;
                for (int cy = ny - 1; cy <= ny + 1 && all; ++cy)
                    for (int cx = nx - 1; cx <= nx + 1; ++cx)
                        if ((cx != nx || cy != ny) && !g.Passable(lb, cx, cy)) all = false;
                const int c = cost[static_cast<size_t>(t)] + (i >= 4 ? 14 : 10) + (all ? 0 : 4);
                if (seen[ni] != stamp || c < cost[ni]) {
                    seen[ni] = stamp;
                    cost[ni] = c;
                    push(c, nx, ny);
                }
            }
        }
        return count;
    }
};

// --- Maps and requests ------------------------------------------------------------------------------

struct Table {
    std::unique_ptr<Grid> grid;
    std::vector<Request> requests;
};

Table& TableOf(Kind kind) {
    static std::unique_ptr<Table> tables[6];
    std::unique_ptr<Table>& t = tables[static_cast<int>(kind)];
    if (!t) {
        t = std::make_unique<Table>();
        t->grid = std::make_unique<Grid>();
        Grid& g = *t->grid;
        Make(g, kind, kSide, kSide, 77 + static_cast<uint64_t>(kind));
        Pathfinding::Prepare(g);
        Mixer m{4242 + static_cast<uint64_t>(kind)};
        while (static_cast<int>(t->requests.size()) < kRequests) {
            const int sx = m.Below(kSide), sy = m.Below(kSide), gx = m.Below(kSide), gy = m.Below(kSide);
            const int from = Pathfinding::RegionAt(g, sx, sy, 0);
            if (from < 0 || Pathfinding::RegionAt(g, gx, gy, 0) != from || (sx == gx && sy == gy)) continue;
            Request q;
            q.from = CentreOf(sx, sy);
            q.to = CentreOf(gx, gy);
            q.radius = kRadius;
            t->requests.push_back(q);
        }
    }
    return *t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

double Micros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Reading the thread's clock costs about a microsecond here, a large part of a short smoothing, so
// each run times a batch of calls long enough (about 100 us) for that cost to vanish; the answer is
// the best batch's time per call.
template <class F>
double BestOf(F&& f, int repeats = kRepeats) {
    const double t0 = Micros();
    f();
    const double single = Micros() - t0;
    const int batch = single >= 100 ? 1 : std::min(1000, static_cast<int>(100 / std::max(single, 0.01)) + 1);
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const double start = Micros();
        for (int b = 0; b < batch; ++b) f();
        best = std::min(best, (Micros() - start) / batch);
    }
    return best;
}

// The smoothing alone, replayed on the route's tiles with the straight-walk tests the search uses (no
// bodies here), into a point list kept between calls as the search keeps its own.
size_t Smooth(const Grid& g, const Pathfinding::AStar::ClosedCounts& closed, const Request& q,
              const std::vector<int>& tiles, bool reached, Pathfinding::AStar::Sightlines& sight,
              std::vector<Vector2D>& points) {
    points.assign(1, q.from);
    // t / width as the search works it out.
    const uint64_t perRow = ((uint64_t{1} << 40) + static_cast<uint64_t>(g.width) - 1) / static_cast<uint64_t>(g.width);
    for (int t : tiles) {
        const int y = static_cast<int>((static_cast<uint64_t>(t) * perRow) >> 40);
        points.push_back(CentreOf(t - y * g.width, y));
    }
    if (reached) points.back() = q.to;
    size_t emitted = 0, anchor = 0;
    for (size_t i = 1; i < points.size();) {
        size_t j = i;
        sight.From(g, closed, points[anchor], q.lb, q.radius);
        while (j + 1 < points.size() && sight.Clear(points[j + 1])) ++j;
        ++emitted;
        anchor = j;
        i = j + 1;
    }
    return emitted;
}

// Long requests of the kind: corner to the opposite corner and edge to the opposite edge, from and to
// passable tiles of one region, at least three quarters of the map apart.
const std::vector<Request>& LongOf(Kind kind) {
    static std::unique_ptr<std::vector<Request>> lists[6];
    std::unique_ptr<std::vector<Request>>& list = lists[static_cast<int>(kind)];
    if (!list) {
        list = std::make_unique<std::vector<Request>>();
        const Grid& g = *TableOf(kind).grid;
        Mixer m{9191 + static_cast<uint64_t>(kind)};
        const int edge = kSide / 10;
        for (int tries = 0; tries < 20000 && list->size() < kLongRequests; ++tries) {
            const int pattern = static_cast<int>(list->size()) % 6;
            int sx = 0, sy = 0, gx = 0, gy = 0;
            auto nearEdge = [&] { return m.Below(edge); };
            auto farEdge = [&] { return kSide - 1 - m.Below(edge); };
            switch (pattern) {
            case 0: sx = nearEdge(), sy = nearEdge(), gx = farEdge(), gy = farEdge(); break;  // corner to corner
            case 1: sx = farEdge(), sy = nearEdge(), gx = nearEdge(), gy = farEdge(); break;
            case 2: sx = farEdge(), sy = farEdge(), gx = nearEdge(), gy = nearEdge(); break;
            case 3: sx = nearEdge(), sy = farEdge(), gx = farEdge(), gy = nearEdge(); break;
            case 4: sx = nearEdge(), sy = m.Below(kSide), gx = farEdge(), gy = m.Below(kSide); break;  // across
            default: sx = m.Below(kSide), sy = nearEdge(), gx = m.Below(kSide), gy = farEdge(); break;
            }
            const int from = Pathfinding::RegionAt(g, sx, sy, 0);
            if (from < 0 || Pathfinding::RegionAt(g, gx, gy, 0) != from) continue;
            if (std::max(std::abs(gx - sx), std::abs(gy - sy)) < kSide * 3 / 4) continue;
            Request q;
            q.from = CentreOf(sx, sy);
            q.to = CentreOf(gx, gy);
            q.radius = kRadius;
            list->push_back(q);
        }
    }
    return *list;
}

void Measure(benchmark::State& state, Kind kind, const std::vector<Request>& requests) {
    Table& table = TableOf(kind);
    const Grid& g = *table.grid;
    PlainAStar plain;
    Pathfinding::AStar::Sightlines sight;
    std::vector<Vector2D> points;
    Pathfinding::AStar::ClosedCounts closed;
    Pathfinding::AStar::CountClosed(g, 0, closed);
    std::vector<double> ours, theirs, smoothing, perSearch, ratios;
    double ourExpanded = 0, ourTime = 0, theirExpanded = 0, theirTime = 0;
    int agree = 0;
    for (auto _ : state) {
        for (const Request& q : requests) {
            Pathfinding::AStar::Trace trace;
            const double t = BestOf([&] {
                benchmark::DoNotOptimize(
                    Pathfinding::AStar::FindRoute(g, q.from, q.to, q.lb, q.radius, q.standing, &trace).waypoints.data());
            });
            int found = 0, expanded = 0;
            const int sx = ECS::Components::TileOf(q.from.x), sy = ECS::Components::TileOf(q.from.y);
            const int gx = ECS::Components::TileOf(q.to.x), gy = ECS::Components::TileOf(q.to.y);
            const double p = BestOf([&] { expanded = plain.Search(g, sx, sy, gx, gy, q.lb, 20000, &found); });
            const double s = trace.searched ? BestOf([&] { benchmark::DoNotOptimize(Smooth(g, closed, q, trace.tiles, trace.reached, sight, points)); }) : 0;
            ours.push_back(t);
            theirs.push_back(p);
            smoothing.push_back(t > 0 ? std::min(1.0, s / t) : 0);
            perSearch.push_back(t > s ? s / (t - s) : 0);
            ratios.push_back(p > 0 ? t / p : 0);
            ourExpanded += trace.expansions;
            ourTime += t;
            theirExpanded += expanded;
            theirTime += p;
            agree += trace.searched && trace.reached && found == trace.cost;
        }
    }
    state.SetLabel(NameOf(kind));
    const double mo = Median(ours), mp = Median(theirs);
    state.counters["median_us"] = mo;
    state.counters["plain_median_us"] = mp;
    state.counters["ratio"] = mp > 0 ? mo / mp : 0;
    state.counters["median_ratio"] = Median(ratios);
    state.counters["Mexp_per_s"] = ourTime > 0 ? ourExpanded / ourTime : 0;
    state.counters["plain_Mexp_per_s"] = theirTime > 0 ? theirExpanded / theirTime : 0;
    state.counters["smoothing_share"] = Median(smoothing);
    // Smoothing's time over the rest of the search's: at most 1 where smoothing costs no more.
    state.counters["smoothing_per_search"] = Median(perSearch);
    state.counters["smoothing_per_search_worst"] = perSearch.empty() ? 0 : *std::max_element(perSearch.begin(), perSearch.end());
    state.counters["same_cost"] = agree;
    state.counters["requests"] = static_cast<double>(requests.size());
}

void BM_RouteTable(benchmark::State& state) {
    const Kind kind = kKinds[state.range(0)];
    Measure(state, kind, TableOf(kind).requests);
}
BENCHMARK(BM_RouteTable)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RouteTableLong(benchmark::State& state) {
    const Kind kind = kKinds[state.range(0)];
    Measure(state, kind, LongOf(kind));
}
BENCHMARK(BM_RouteTableLong)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
