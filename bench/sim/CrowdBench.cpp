// Thousands of spearmen on the benchmark game (bench/sim/EightSeats.h): the one step in which all of them
// are ordered at once, ten to a goal by Move commands, and the steps of their march afterwards. Each
// seat's share stands in blocks of five by two, a tile apart, beside its start tile; each block goes to
// a point of its own near the middle of the map. Times are the processor time of the stepping thread and
// the pool's threads together; the counters thread_* give the stepping thread's alone.
#include "bench/Figure.h"
#include "bench/SampleData.h"
#include "bench/sim/EightSeats.h"
#include "bench/sim/StepClock.h"
#include "core/Commands.h"
#include "core/Costs.h"
#include "core/Threads.h"
#include "sim/world/Digest.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/map/Regions.h"
#include "sim/map/Searched.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Orders.h"
#include "sim/units/Units.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Components::Vector2D;

constexpr int32_t kSpearman = 74;

struct Crowd {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    std::vector<std::pair<ECS::Entity, uint8_t>> units;  // in the order they are commanded
    std::vector<Vector2D> goals;                         // one per unit

    // False when the game did not start or the seats had no room for the units.
    bool Make(int count) {
        if (!Bench::QuietInit(*world, Bench::EightSeats())) return false;
        ECS::Simulation& w = *world;
        const int perSeat = count / Bench::kGameSeats;
        for (int seat = 0; seat < Bench::kGameSeats && seat < static_cast<int>(w.starts.size()); ++seat) {
            const uint8_t player = static_cast<uint8_t>(seat + 1);
            const uint8_t lb = static_cast<uint8_t>(ECS::Navigation::LayerOfUnit(w.registry, w.grid, player, kSpearman));
            const auto [sx, sy] = w.starts[static_cast<size_t>(seat)];
            // Blocks of 5 x 2 on a 6 x 3 lattice, ring by ring outward from 6 tiles off the start.
            int placed = 0;
            for (int ring = 2; ring < 40 && placed < perSeat; ++ring)
                for (int by = -ring; by <= ring && placed < perSeat; ++by)
                    for (int bx = -ring; bx <= ring && placed < perSeat; ++bx) {
                        if (std::max(std::abs(bx), std::abs(by)) != ring) continue;
                        const int x0 = sx + bx * 6, y0 = sy + by * 3;
                        bool room = true;
                        for (int k = 0; k < 10 && room; ++k) room = w.grid.Passable(lb, x0 + k % 5, y0 + k / 5);
                        if (!room) continue;
                        const int group = static_cast<int>(goals.size()) / 10;
                        const Vector2D goal{Fixed32::FromInt(100 + (group % 10) * 4), Fixed32::FromInt(100 + (group / 10) % 10 * 4)};
                        for (int k = 0; k < 10 && placed < perSeat; ++k, ++placed) {
                            const Vector2D at{Fixed32::FromInt(x0 + k % 5), Fixed32::FromInt(y0 + k / 5)};
                            units.emplace_back(ECS::Units::Spawn(w.registry, kSpearman, player, at), player);
                            goals.push_back(goal);
                        }
                    }
            if (placed < perSeat) return false;
        }
        w.Update(ECS::kStepMs);  // the new units in the traffic index, their sight taken
        return true;
    }

    // The same units, ordered otherwise: kFour sends each seat's blocks to one of four places (two seats
    // to each), kSpread stands them one by one on a lattice over the map (no block beside a walker to
    // share its route) and sends each to the place of its quarter of the map.
    enum Kind { kBlocks, kFour, kSpread };

    // Stands `count` units on a lattice of `gap` tiles over the whole map, each seat's on rows of its own.
    bool MakeSpread(int count, int gap) {
        if (!Bench::QuietInit(*world, Bench::EightSeats())) return false;
        ECS::Simulation& w = *world;
        int placed = 0;
        for (int y = 8; y < Bench::kGameSide - 8 && placed < count; y += gap)
            for (int x = 8 + (y / gap) % 2 * (gap / 2); x < Bench::kGameSide - 8 && placed < count; x += gap) {
                const uint8_t player = static_cast<uint8_t>(1 + placed * Bench::kGameSeats / count);
                const uint8_t lb = static_cast<uint8_t>(ECS::Navigation::LayerOfUnit(w.registry, w.grid, player, kSpearman));
                if (!w.grid.Passable(lb, x, y)) continue;
                const Vector2D at{Fixed32::FromInt(x), Fixed32::FromInt(y)};
                units.emplace_back(ECS::Units::Spawn(w.registry, kSpearman, player, at), player);
                goals.push_back(at);
                ++placed;
            }
        if (placed < count) return false;
        w.Update(ECS::kStepMs);
        return true;
    }

    // Four places round the middle of the map, 40 tiles apart; unit i goes to the one its seat (kFour)
    // or its own place on the map (kSpread, the nearest quarter's) names.
    void SendToFour(Kind kind) {
        const int places[4][2] = {{100, 100}, {140, 100}, {100, 140}, {140, 140}};
        for (size_t i = 0; i < units.size(); ++i) {
            int q = (units[i].second - 1) % 4;
            if (kind == kSpread) {
                const Vector2D at = world->registry.Get<ECS::Components::Transform>(units[i].first).position;
                const int half = Bench::kGameSide / 2;
                q = (ECS::Components::TileOf(at.x) >= half ? 1 : 0) + (ECS::Components::TileOf(at.y) >= half ? 2 : 0);
            }
            goals[i] = {Fixed32::FromInt(places[q][0]), Fixed32::FromInt(places[q][1])};
        }
    }

    void Order() {
        for (size_t i = 0; i < units.size(); ++i)
            world->inbox.PushCommand(
                Core::MoveCommand{ECS::RawOf(units[i].first), goals[i].x, goals[i].y, units[i].second});
    }

    // Each seat's units in one FormationMove command (in line), as a player's right-click sends a
    // selection, all to the middle of the map.
    void OrderInFormation() {
        std::vector<Core::EntityId> ids[Core::kMaxPlayers];
        for (const auto& [e, player] : units) ids[player].push_back(ECS::RawOf(e));
        for (uint8_t player = 1; player < Core::kMaxPlayers; ++player)
            if (!ids[player].empty())
                world->inbox.PushCommand(Core::FormationMoveCommand{ids[player], Fixed32::FromInt(118), Fixed32::FromInt(118),
                                                                    Core::Formation::Line, player});
    }

    double wall = 0;    // µs of the last step by the clock on the wall
    double thread = 0;  // µs of the last step on the stepping thread alone

    // The low 48 bits of a hash of every commanded unit's route (its waypoints and destination), to tell
    // a faster order step from one that routes differently.
    double RoutesLow() const {
        uint64_t h = 1469598103934665603ull;
        const auto feed = [&](int64_t v) {
            for (int i = 0; i < 8; ++i) h = (h ^ ((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF)) * 1099511628211ull;
        };
        for (const auto& [e, player] : units) {
            const ECS::Components::Path* p = world->registry.TryGet<ECS::Components::Path>(e);
            feed(p ? static_cast<int64_t>(p->waypoints.size()) : -1);
            if (!p) continue;
            for (const Vector2D& w : p->waypoints) feed(w.x.raw), feed(w.y.raw);
            feed(p->destination.x.raw);
            feed(p->destination.y.raw);
        }
        return static_cast<double>(h & 0xFFFFFFFFFFFFull);
    }

    // µs of the stepping thread and the pool's.
    double Step() {
        const auto start = std::chrono::steady_clock::now();
        const Bench::StepTime spent = Bench::TimeStep([&] { world->Update(ECS::kStepMs); });
        wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        thread = spent.thread;
        return spent.all;
    }
};

// The step in which every unit is ordered: a fresh game each iteration, only that step timed, its route
// searches on 1, 2 or 8 threads (the second argument); the time is the stepping thread's and the pool's,
// thread_ms the stepping thread's alone, wall_ms the clock's.
// after_worst_ms: the stepping thread's worst of the kStepsAfter steps that follow it, after_ms their
// sum, after_routed the walks that searched in them; waiting_after: the walks still put off then
// (ECS::Orders::kStepSearchTiles).
constexpr int kStepsAfter = 24;
void OrderStep(benchmark::State& state, Crowd::Kind kind, int pool) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const int threads = Core::Threads::Count();
    Core::Threads::SetCount(pool);
    double routed = 0, shared = 0, foreseen = 0, worst = 0, searches = 0, expansions = 0, wall = 0, routes = 0;
    double thread = 0, threadWorst = 0, followWorst = 0, followAll = 0, followRouted = 0, waiting = 0;
    double first = -1, last = 0;
    double labellings = 0, measures = 0, passages = 0;
    double parts[Core::Costs::kPartCount] = {}, followParts[Core::Costs::kPartCount] = {};
    for (auto _ : state) {
        Crowd crowd;
        // Spread 4 tiles apart, or 2 for more than 2 000 (the map has room for no more at 4).
        if (!(kind == Crowd::kSpread ? crowd.MakeSpread(count, count > 2000 ? 2 : 4) : crowd.Make(count))) {
            state.SkipWithError("the game did not start or had no room");
            return;
        }
        if (kind != Crowd::kBlocks) crowd.SendToFour(kind);
        ECS::Orders::WalkTally& tally = crowd.world->registry.Ctx().Emplace<ECS::Orders::WalkTally>();
        crowd.Order();
        Core::Costs::Record& costs = Core::Costs::Get();
        costs.on = 1;
        Core::Costs::ClearTotals();
        const Pathfinding::CacheWork before = Pathfinding::CacheWorkDone(crowd.world->grid);
        const double us = crowd.Step();
        costs.on = 0;
        const Pathfinding::CacheWork after = Pathfinding::CacheWorkDone(crowd.world->grid);
        labellings += static_cast<double>(after.labellings - before.labellings);
        measures += static_cast<double>(after.measures - before.measures);
        passages += static_cast<double>(after.passages - before.passages);
        searches += static_cast<double>(costs.routes);
        expansions += static_cast<double>(costs.expansions);
        for (int p = 0; p < Core::Costs::kPartCount; ++p) parts[p] += static_cast<double>(costs.total[p]);
        state.SetIterationTime(us / 1e6);
        routes = crowd.RoutesLow();
        wall += crowd.wall;
        thread += crowd.thread;
        threadWorst = std::max(threadWorst, crowd.thread);
        worst = std::max(worst, us);
        if (first < 0) first = us;
        last = us;
        routed += static_cast<double>(tally.routed);
        shared += static_cast<double>(tally.shared);
        foreseen += static_cast<double>(tally.foreseen);
        // The steps that follow the order walk it on (and search whatever it left): each is a frame too.
        const uint64_t routedInOrder = tally.routed;
        costs.on = 1;
        Core::Costs::ClearTotals();
        for (int k = 0; k < kStepsAfter; ++k) {
            crowd.Step();
            followWorst = std::max(followWorst, crowd.thread);
            followAll += crowd.thread;
        }
        costs.on = 0;
        for (int p = 0; p < Core::Costs::kPartCount; ++p) followParts[p] += static_cast<double>(costs.total[p]);
        followRouted += static_cast<double>(tally.routed - routedInOrder);
        crowd.world->registry.View<ECS::Components::Path>().Each([&](ECS::Entity, ECS::Components::Path& path) {
            waiting += path.waypoints.empty() && path.destinationSet ? 1 : 0;
        });
    }
    Core::Threads::SetCount(threads);
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall / n / 1e3;
    state.counters["thread_ms"] = thread / n / 1e3;
    state.counters["thread_worst_ms"] = threadWorst / 1e3;
    state.counters["after_worst_ms"] = followWorst / 1e3;
    state.counters["after_ms"] = followAll / n / 1e3;
    state.counters["after_routed"] = followRouted / n;
    state.counters["waiting_after"] = waiting / n;  // walks still put off after those steps
    state.counters["routed"] = routed / n;
    state.counters["shared"] = shared / n;
    state.counters["foreseen"] = foreseen / n;
    state.counters["worst_ms"] = worst / 1e3;
    // Run alone, the first of the steps is the process's first order: with the heap held as the game
    // holds it (Core::Memory), it meets no fresh memory and is no slower than the last.
    state.counters["first_ms"] = first / 1e3;
    state.counters["last_ms"] = last / 1e3;
    state.counters["routes_low"] = routes;
    // The grid's derived tables the step made anew (whole-map labellings, landmark tables, passability).
    state.counters["labellings"] = labellings / n;
    state.counters["measures"] = measures / n;
    state.counters["passages"] = passages / n;
    state.counters["searches"] = searches / n;
    state.counters["expansions_per_search"] = searches > 0 ? expansions / searches : 0;
    double whole = 0;
    for (double p : parts) whole += p;
    for (int p = 0; p < Core::Costs::kPartCount && whole > 0; ++p)
        if (parts[p] / whole >= 0.02) state.counters[std::string("share_") + Core::Costs::Name(p)] = parts[p] / whole;
    // The steps after, by part: ms a step.
    for (int p = 0; p < Core::Costs::kPartCount; ++p)
        if (followParts[p] / n / kStepsAfter >= 100)
            state.counters[std::string("after_") + Core::Costs::Name(p) + "_ms"] = followParts[p] / n / kStepsAfter / 1e3;
    // The goals hold one thread's step: 8.3 ms for 2 000, 33 for 8 000.
    const char* how = kind == Crowd::kBlocks ? "" : kind == Crowd::kFour ? " to four places" : " spread, to four places";
    if (pool == 1 && (count == 2000 || count == 8000))
        Bench::SayFigure({"order step, " + std::to_string(count) + " spearmen" + how + ", one thread", "Time (thread_ms)",
                          thread / n / 1e3, count == 2000 ? 8.3 : 33.0, "ms", "the CPU column counts each iteration's fresh game too"});
}
void BM_OrderStep(benchmark::State& state) { OrderStep(state, Crowd::kBlocks, static_cast<int>(state.range(1))); }
BENCHMARK(BM_OrderStep)->ArgsProduct({{500, 2000, 8000}, {1, 2, 8}})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same step, one thread, for orders the blocks above do not give: each seat's blocks to one of four
// places (second argument 1), or the units standing apart over the whole map, to four places (2).
void BM_OrderStepOtherwise(benchmark::State& state) { OrderStep(state, static_cast<Crowd::Kind>(state.range(1)), 1); }
BENCHMARK(BM_OrderStepOtherwise)->ArgsProduct({{2000, 8000}, {1, 2}})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The step in which each seat's units are sent in one formation (a command each) to the middle of the
// map: a fresh game each iteration, one thread; the searches the march made and the walks that followed
// a member's route.
void BM_FormationOrderStep(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    const int threads = Core::Threads::Count();
    Core::Threads::SetCount(1);
    double routed = 0, shared = 0, worst = 0;
    for (auto _ : state) {
        Crowd crowd;
        if (!crowd.Make(static_cast<int>(state.range(0)))) {
            state.SkipWithError("the game did not start or had no room");
            return;
        }
        ECS::Orders::WalkTally& tally = crowd.world->registry.Ctx().Emplace<ECS::Orders::WalkTally>();
        crowd.OrderInFormation();
        const double us = crowd.Step();
        state.SetIterationTime(us / 1e6);
        worst = std::max(worst, us);
        routed += static_cast<double>(tally.routed);
        shared += static_cast<double>(tally.shared);
    }
    Core::Threads::SetCount(threads);
    const double n = static_cast<double>(state.iterations());
    state.counters["routed"] = routed / n;
    state.counters["shared"] = shared / n;
    state.counters["worst_ms"] = worst / 1e3;
}
BENCHMARK(BM_FormationOrderStep)->Arg(400)->Arg(2000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Route searches alone, again and again on one game: one for the first of each block of ten of the order
// step (the walks that search there are some of these; the others join their routes), each from its
// unit's place to Toward its goal, on the stepping thread. Every repetition does the same work, so the least of them
// (min_ms) is the figure least disturbed by a busy machine; routes_low tells a faster search from one
// that routes differently.
void BM_OrderRoutes(benchmark::State& state) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    Crowd crowd;
    if (!crowd.Make(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the game did not start or had no room");
        return;
    }
    ECS::Simulation& w = *crowd.world;
    struct Ask {
        ECS::Entity unit;
        Vector2D from, to;
    };
    std::vector<Ask> asks;
    for (size_t i = 0; i < crowd.units.size(); ++i) {
        if (i % 10 != 0) continue;
        const ECS::Entity e = crowd.units[i].first;
        const Vector2D from = w.registry.Get<ECS::Components::Transform>(e).position;
        asks.push_back({e, from, ECS::Navigation::Toward(w.registry, w.grid, e, crowd.goals[i])});
    }
    double least = 1e30;
    uint64_t h = 1469598103934665603ull;
    int64_t expanded = 0;
    for (auto _ : state) {
        h = 1469598103934665603ull;
        const int64_t before = Pathfinding::g_searched.load();
        const Bench::StepTime spent = Bench::TimeStep([&] {
            for (const Ask& a : asks) {
                const ECS::Components::Path p = ECS::Navigation::Route(w.registry, w.grid, a.unit, a.from, a.to, ECS::kNull, Fixed32{});
                for (const Vector2D& v : p.waypoints) h = (h ^ static_cast<uint64_t>(v.x.raw ^ (v.y.raw << 1))) * 1099511628211ull;
            }
        });
        expanded = Pathfinding::g_searched.load() - before;
        state.SetIterationTime(spent.thread / 1e6);
        least = std::min(least, spent.thread);
    }
    state.counters["min_ms"] = least / 1e3;
    state.counters["min_us_per_search"] = asks.empty() ? 0 : least / static_cast<double>(asks.size());
    state.counters["searches"] = static_cast<double>(asks.size());
    state.counters["expansions_per_search"] = asks.empty() ? 0 : static_cast<double>(expanded) / static_cast<double>(asks.size());
    state.counters["routes_low"] = static_cast<double>(h & 0xFFFFFFFFFFFFull);
}
BENCHMARK(BM_OrderRoutes)->Arg(2000)->Arg(8000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The march: the steps after the order step, each timed; the median, and what each unit added to it over
// the game without them (Arg 0). The low 48 bits of the world's digest at the end tell a faster march
// from a different one.
void March(benchmark::State& state, bool figure = false) {
    if (!Bench::LoadSample()) {
        state.SkipWithError("the sample data did not load");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    Crowd crowd;
    if (!crowd.Make(count)) {
        state.SkipWithError("the game did not start or had no room");
        return;
    }
    crowd.Order();
    crowd.Step();
    Core::Costs::Record& costs = Core::Costs::Get();
    costs.on = 1;
    Core::Costs::ClearTotals();
    // Units still walking when the timed steps begin and end: the march must stay a march.
    const auto walking = [&] {
        int n = 0;
        for (const auto& [e, player] : crowd.units)
            if (const ECS::Components::Path* p = crowd.world->registry.TryGet<ECS::Components::Path>(e))
                n += p->next < p->waypoints.size() ? 1 : 0;
        return n;
    };
    // The bodies of the 3 x 3 tiles round each walking unit in the traffic index, which the walk's goal
    // test and push look through: a unit's share of a step grows with them, so the march is linear when
    // the time per walker and body stays flat. Counted after each step, outside its time.
    int64_t walkers = 0, near = 0;
    const auto countNear = [&] {
        const ECS::Navigation::Traffic* traffic = ECS::Navigation::TrafficOf(crowd.world->registry);
        if (!traffic || traffic->first.size() != static_cast<size_t>(traffic->width) * static_cast<size_t>(traffic->height) + 1)
            return;
        for (const auto& [e, player] : crowd.units) {
            const ECS::Components::Path* p = crowd.world->registry.TryGet<ECS::Components::Path>(e);
            const ECS::Components::Transform* t = crowd.world->registry.TryGet<ECS::Components::Transform>(e);
            if (!p || !t || p->next >= p->waypoints.size()) continue;
            ++walkers;
            const int tx = ECS::Components::TileOf(t->position.x), ty = ECS::Components::TileOf(t->position.y);
            const int left = std::max(tx - 1, 0), right = std::min(tx + 1, traffic->width - 1);
            for (int y = std::max(ty - 1, 0); y <= std::min(ty + 1, traffic->height - 1) && left <= right; ++y) {
                const size_t row = static_cast<size_t>(y) * static_cast<size_t>(traffic->width);
                near += traffic->first[row + static_cast<size_t>(right) + 1] - traffic->first[row + static_cast<size_t>(left)];
            }
        }
    };
    state.counters["walking_first"] = walking();
    std::vector<double> steps, threadSteps;
    for (auto _ : state) {
        const double us = crowd.Step();
        state.SetIterationTime(us / 1e6);
        steps.push_back(us);
        threadSteps.push_back(crowd.thread);
        countNear();
    }
    costs.on = 0;
    state.counters["walking_last"] = walking();
    state.counters["walkers_per_step"] = static_cast<double>(walkers) / static_cast<double>(std::max<size_t>(steps.size(), 1));
    state.counters["bodies_near_walker"] = walkers > 0 ? static_cast<double>(near) / static_cast<double>(walkers) : 0;
    state.counters["digest_low"] = static_cast<double>(ECS::Digest::Of(crowd.world->registry) & 0xFFFFFFFFFFFFull);
    std::sort(steps.begin(), steps.end());
    state.counters["median_ms"] = steps[steps.size() / 2] / 1e3;
    state.counters["worst_ms"] = steps.back() / 1e3;
    std::sort(threadSteps.begin(), threadSteps.end());
    state.counters["thread_median_ms"] = threadSteps[threadSteps.size() / 2] / 1e3;
    state.counters["thread_worst_ms"] = threadSteps.back() / 1e3;
    int64_t whole = 0;
    for (int p = 0; p < Core::Costs::kPartCount; ++p) whole += costs.total[p];
    state.counters["searches_per_step"] = static_cast<double>(costs.routes) / static_cast<double>(std::max<int64_t>(costs.steps, 1));
    // Each stage's share of the step, those of at least 2 %.
    for (int p = 0; p < Core::Costs::kPartCount && whole > 0; ++p) {
        const double share = static_cast<double>(costs.total[p]) / static_cast<double>(whole);
        if (share >= 0.02) state.counters[std::string("share_") + Core::Costs::Name(p)] = share;
    }
    if (figure && count == 8000)
        Bench::SayFigure({"march of 8000, median step", "median_ms", steps[steps.size() / 2] / 1e3, 3, "ms", "the Time column is the mean"});
}
// The first 200 steps: the blocks still apart on their way.
void BM_MarchStep(benchmark::State& state) { March(state, true); }
BENCHMARK(BM_MarchStep)->Arg(0)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1 500 steps (24 game seconds): the blocks of one goal meet, the first arrive and the rest crowd round
// them, where every walker near the goal has many bodies beside it.
void BM_MarchOn(benchmark::State& state) { March(state); }
BENCHMARK(BM_MarchOn)->Arg(0)->Arg(500)->Arg(2000)->Arg(8000)->Iterations(1500)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
