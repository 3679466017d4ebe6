#include "sim/world/Simulation.h"

#include "core/CommandQueue.h"
#include "core/Costs.h"
#include "core/Threads.h"
#include "sim/Components.h"
#include "sim/world/Digest.h"
#include "sim/Events.h"
#include "sim/world/Step.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/map/Searched.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Mortality.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"
#include "sim/match/Execute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace ECS;
using Core::Fixed32;
using Core::Costs::Part;

namespace {

void EmptyQueue() { Core::CommandQueue::Get().PopAllCommands(); }
size_t Queued() {
    Core::CommandQueue& q = Core::CommandQueue::Get();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.commands.size();
}
Core::Command Move(uint32_t unit, int x) { return Core::MoveCommand{unit, Fixed32::FromInt(x), Fixed32{}, 1}; }

Components::Corpse Remains(int32_t left, int32_t total) {
    Components::Corpse c;
    c.msLeft = left;
    c.msTotal = total;
    return c;
}

// Switches stage timing on for one test and leaves it as it was.
struct TimingOn {
    uint8_t was = Core::Costs::Get().on;
    TimingOn() { Core::Costs::Get().on = 1; }
    ~TimingOn() { Core::Costs::Get().on = was; Core::Costs::ClearTotals(); }
};

TEST(World, AFreshWorldIsEmpty) {
    EmptyQueue();
    Simulation world;
    EXPECT_EQ(world.tick, 0u);
    EXPECT_EQ(world.grid.width, 120);
    EXPECT_EQ(world.grid.height, 120);
    for (const Physics::Tile& t : world.grid.tiles) {
        ASSERT_EQ(t.terrain, Core::TerrainType::Grass1);
        ASSERT_EQ(t.landPassable, 1);
    }
    EXPECT_EQ(world.registry.EntityCount(), 0u);
    EXPECT_EQ(world.registry.Ctx().Size(), 0u);
    EXPECT_EQ(world.scenario, nullptr);
    EXPECT_TRUE(world.starts.empty());
    EXPECT_EQ(world.setup, Core::GameSetup{});
    EXPECT_EQ(Digest::Of(world.registry), Digest::Of(Registry{}));

    // Serials are never reused.
    auto first = std::make_unique<Simulation>();
    Simulation second;
    EXPECT_EQ(second.grid.serial, first->grid.serial + 1);
    first.reset();
    Simulation third;
    EXPECT_EQ(third.grid.serial, second.grid.serial + 1);
}

TEST(World, AnEmptyWorldStepsOnlyItsClocks) {
    EmptyQueue();
    Simulation world;
    Events::Setup(world.registry);
    const uint64_t digest = Digest::Of(world.registry);
    for (int i = 0; i < 3; ++i) world.Update(kStepMs);
    EXPECT_EQ(world.tick, 3u);
    EXPECT_EQ(Events::TickOf(world.registry), 3u);
    EXPECT_EQ(world.registry.EntityCount(), 0u);
    EXPECT_EQ(Digest::Of(world.registry), digest);
}

// Every probe call waits until the clock has moved a few microseconds, so the part each stage is timed
// under grows between the probe of that stage and the probe of the next.
struct Watch {
    std::vector<int> stages;
    std::vector<std::array<int64_t, Core::Costs::kPartCount>> times;
    static void Probe(Simulation&, int stage, void* context) {
        Watch& w = *static_cast<Watch*>(context);
        std::array<int64_t, Core::Costs::kPartCount> now{};
        std::copy(std::begin(Core::Costs::Get().current), std::end(Core::Costs::Get().current), now.begin());
        w.stages.push_back(stage);
        w.times.push_back(now);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(3)) {}
    }
};

TEST(Step, StagesRunInOrderEachTimedUnderItsPart) {
    EmptyQueue();
    TimingOn timing;
    Simulation world;
    Watch watch;
    world.registry.Ctx().Emplace<StageProbe>(&Watch::Probe, &watch);
    world.Update(kStepMs);

    // Stage numbers as called; 0 is the untimed copy of previous positions after stage 6.
    std::vector<int> expectedStages;
    for (int s = 1; s <= 6; ++s) expectedStages.push_back(s);
    expectedStages.push_back(0);
    for (int s = 7; s <= kStageCount; ++s) expectedStages.push_back(s);
    ASSERT_EQ(watch.stages, expectedStages);

    // The part each stage is timed under, read off the timers: what grew from its probe to the next.
    const Part parts[kStageCount] = {
        Part::Other, Part::Other, Part::Navigation, Part::Orders, Part::Ai, Part::Walls, Part::Movement,
        Part::Movement, Part::Movement, Part::Workers, Part::Trade, Part::Garrisons, Part::Duties,
        Part::Monks, Part::Relics, Part::Animals, Part::Combat, Part::Missiles, Part::Mortality,
        Part::Buildings, Part::Walls, Part::Other, Part::Production, Part::Animation, Part::Triggers,
        Part::Victory, Part::Vision, Part::Fog, Part::Other, Part::Other,
    };
    // After the last stage the step's times are folded into the totals.
    const Core::Costs::Record& record = Core::Costs::Get();
    std::array<int64_t, Core::Costs::kPartCount> after{};
    for (int p = 0; p < Core::Costs::kPartCount; ++p) after[p] = record.total[p];
    watch.times.push_back(after);
    for (size_t i = 0; i + 1 < watch.times.size(); ++i) {
        std::vector<int> grew;
        for (int p = 0; p < Core::Costs::kPartCount; ++p)
            if (watch.times[i + 1][p] != watch.times[i][p]) grew.push_back(p);
        const int stage = watch.stages[i];
        if (stage == 0) {
            EXPECT_TRUE(grew.empty()) << "the copy of previous positions is not timed";
        } else {
            EXPECT_EQ(grew, std::vector<int>{static_cast<int>(parts[stage - 1])}) << "stage " << stage;
        }
    }
    EXPECT_EQ(record.steps, 1);
}

struct QueueWatch {
    std::vector<std::pair<int, size_t>> seen;  // (stage, queued commands)
    static void Probe(Simulation&, int stage, void* context) {
        QueueWatch& w = *static_cast<QueueWatch*>(context);
        w.seen.emplace_back(stage, Queued());
        if (stage == 10) Core::CommandQueue::Get().PushCommand(Move(7, 3));  // pushed during the step
    }
    size_t At(int stage) const {
        for (auto [s, n] : seen)
            if (s == stage) return n;
        return 999;
    }
};

TEST(Step, CommandsPushedDuringAStepWaitForTheNext) {
    EmptyQueue();
    Simulation world;
    world.takesProcessQueue = true;
    QueueWatch watch;
    world.registry.Ctx().Emplace<StageProbe>(&QueueWatch::Probe, &watch);
    Core::CommandQueue::Get().PushCommand(Move(1, 1));
    Core::CommandQueue::Get().PushCommand(Move(2, 2));
    world.Update(kStepMs);
    EXPECT_EQ(watch.At(4), 2u);   // still queued when the orders stage begins
    EXPECT_EQ(watch.At(5), 0u);   // all taken by it
    ASSERT_EQ(Queued(), 1u);      // the one pushed in stage 10 waits
    watch.seen.clear();
    world.registry.Ctx().Erase<StageProbe>();
    world.Update(kStepMs);
    EXPECT_EQ(Queued(), 0u);      // taken by the next step's orders stage
}

TEST(Step, PreviousPositionsAreWhereTheStepBegan) {
    EmptyQueue();
    Simulation world;
    const Entity e = world.registry.Create();
    const Components::Vector2D at{Fixed32::FromRaw(0x280000000), Fixed32::FromInt(-2)};
    world.registry.Emplace<Components::Transform>(e, at, Components::Vector2D{});
    world.Update(kStepMs);
    EXPECT_EQ(world.registry.Get<Components::Transform>(e).previous, at);
    EXPECT_EQ(world.registry.Get<Components::Transform>(e).position, at);
}

TEST(Mortality, DyingTimersRunOutAtSixteenOrLess) {
    EmptyQueue();
    Simulation world;
    Registry& r = world.registry;
    struct Row { int32_t ms; int stepsLived; };
    const Row rows[] = {{16, 0}, {17, 1}, {1, 0}, {0, 0}, {-40, 0}, {32, 1}, {33, 2}, {INT32_MIN, 0}};
    std::vector<Entity> dying;
    for (const Row& row : rows) {
        const Entity e = r.Create();
        r.Emplace<Components::Dying>(e, row.ms);
        r.Emplace<Components::Identity>(e, 4);
        dying.push_back(e);
    }
    for (int step = 0; step < 3; ++step) {
        world.Update(kStepMs);
        for (size_t i = 0; i < dying.size(); ++i) {
            const bool alive = step < rows[i].stepsLived;
            EXPECT_EQ(r.Valid(dying[i]), alive) << rows[i].ms << " after step " << step + 1;
            if (alive) { EXPECT_EQ(r.Get<Components::Dying>(dying[i]).msLeft, rows[i].ms - 16 * (step + 1)); }
        }
    }
}

// The carcass rule recomputed with plain integers: loss raw = rate raw x 16 / 1000, towards zero.
struct CarcassOracle {
    int64_t rateRaw, carriedRaw;
    int64_t amount;
    void Step() {
        carriedRaw += static_cast<int64_t>(static_cast<__int128>(rateRaw) * 16 / 1000);
        if ((carriedRaw >> 32) > 0) {
            amount -= carriedRaw >> 32;
            carriedRaw &= 0xFFFFFFFF;
        }
    }
};

TEST(Mortality, CarcassesLoseFoodByTheirRate) {
    EmptyQueue();
    for (double rate : {0.3, 62.5, 1.0, 7.777, 0.0, -2.0}) {
        Simulation world;
        Registry& r = world.registry;
        const Entity e = r.Create();
        Components::Corpse corpse;
        corpse.msLeft = 5;
        corpse.msTotal = 1000;
        corpse.decay = Core::FromDecimal(rate);
        r.Emplace<Components::Corpse>(e, corpse);
        r.Emplace<Components::Resource>(e, Components::Resource{.kind = uint8_t{0}, .amount = 40});
        Components::Sprite& still = r.Emplace<Components::Sprite>(e);
        still.frameCount = 10;
        still.stopped = 1;  // remains are laid with a still sprite; the frame clock leaves it alone
        CarcassOracle oracle{corpse.decay.raw, 0, 40};
        for (int step = 1; step <= 700; ++step) {
            world.Update(kStepMs);
            oracle.Step();
            if (oracle.amount <= 0) {
                ASSERT_FALSE(r.Valid(e)) << rate << " step " << step;
                break;
            }
            ASSERT_TRUE(r.Valid(e)) << rate << " step " << step;
            ASSERT_EQ(r.Get<Components::Resource>(e).amount, oracle.amount) << rate << " step " << step;
            ASSERT_EQ(r.Get<Components::Corpse>(e).decayCarry.raw, oracle.carriedRaw) << rate << " step " << step;
            // A carcass neither counts down nor plays its frames.
            ASSERT_EQ(r.Get<Components::Corpse>(e).msLeft, 5);
            ASSERT_EQ(r.Get<Components::Sprite>(e).frame, 0);
        }
        if (rate == 62.5) { EXPECT_FALSE(r.Valid(e)); }  // one unit a step: gone in the 40th
    }
}

TEST(Mortality, ACarcassEmptiedByGatherersGoesInTheNextPass) {
    EmptyQueue();
    Simulation world;
    Registry& r = world.registry;
    const Entity carcass = r.Create();
    r.Emplace<Components::Corpse>(carcass).msLeft = 100000;
    r.Emplace<Components::Resource>(carcass, Components::Resource{.kind = uint8_t{0}, .amount = 3});
    world.Update(kStepMs);
    ASSERT_TRUE(r.Valid(carcass));
    r.Get<Components::Resource>(carcass).amount = 0;  // the last unit taken
    world.Update(kStepMs);
    EXPECT_FALSE(r.Valid(carcass));
}

TEST(Mortality, RemainsPlayTheirFramesOnceOverTheirTime) {
    EmptyQueue();
    Simulation world;
    Registry& r = world.registry;
    struct Row { int32_t total, left, frameCount, startFrame; bool sprite; };
    const Row rows[] = {
        {1000, 1000, 10, 0, true},   // frames spread evenly, resting on the last
        {500, 200, 4, 0, true},      // begun part way
        {0, 100, 6, 5, true},        // no total: the frame never changes
        {300, 100, 3, 0, false},     // no sprite: only the countdown
        {160, 160, 0, 0, true},      // no frames: stays on the first
        {100, 400, 8, 0, true},      // more left than the total
    };
    std::vector<Entity> corpses;
    for (const Row& row : rows) {
        const Entity e = r.Create();
        r.Emplace<Components::Corpse>(e, Remains(row.left, row.total));
        if (row.sprite) {
            Components::Sprite& s = r.Emplace<Components::Sprite>(e);
            s.frameCount = row.frameCount;
            s.frame = row.startFrame;
            s.stopped = 1;  // a still sprite, as remains are laid
        }
        corpses.push_back(e);
    }
    for (int step = 1; step <= 70; ++step) {
        world.Update(kStepMs);
        for (size_t i = 0; i < corpses.size(); ++i) {
            const Row& row = rows[i];
            const int64_t left = static_cast<int64_t>(row.left) - 16 * step;
            ASSERT_EQ(r.Valid(corpses[i]), left > 0) << i << " step " << step;
            if (left <= 0) continue;
            ASSERT_EQ(r.Get<Components::Corpse>(corpses[i]).msLeft, left);
            if (!row.sprite) continue;
            int64_t frame = row.startFrame;
            if (row.total > 0) {
                const int64_t elapsed = std::max<int64_t>(0, row.total - left);
                frame = std::max<int64_t>(0, std::min<int64_t>(elapsed * row.frameCount / row.total, row.frameCount - 1));
            }
            ASSERT_EQ(r.Get<Components::Sprite>(corpses[i]).frame, frame) << i << " step " << step;
        }
    }
}

TEST(Mortality, WorkersLoseASpentTargetOnly) {
    EmptyQueue();
    Simulation world;
    Registry& r = world.registry;
    const Entity spent = r.Create(), lasting = r.Create();
    r.Emplace<Components::Corpse>(spent, Remains(16, 0));
    r.Emplace<Components::Corpse>(lasting, Remains(1000, 0));
    std::vector<Entity> workers;
    for (Entity target : {spent, lasting, spent}) {
        const Entity w = r.Create();
        r.Emplace<Components::Worker>(w).target = target;
        workers.push_back(w);
    }
    world.Update(kStepMs);
    EXPECT_FALSE(r.Valid(spent));
    EXPECT_EQ(r.Get<Components::Worker>(workers[0]).target, kNull);
    EXPECT_EQ(r.Get<Components::Worker>(workers[1]).target, lasting);
    EXPECT_EQ(r.Get<Components::Worker>(workers[2]).target, kNull);
}

TEST(Completion, FarmGroundByThirds) {
    struct Row { int64_t raw; Core::TerrainType ground; };
    const Row rows[] = {
        {-1, Core::TerrainType::FarmBuild1},         {0, Core::TerrainType::FarmBuild1},
        {0x55555554, Core::TerrainType::FarmBuild1}, {0x55555555, Core::TerrainType::FarmBuild2},
        {0xAAAAAAA9, Core::TerrainType::FarmBuild2}, {0xAAAAAAAA, Core::TerrainType::FarmBuild3},
        {0xFFFFFFFF, Core::TerrainType::FarmBuild3},
    };
    for (const Row& row : rows) EXPECT_EQ(Step::FarmStage(Fixed32::FromRaw(row.raw)), row.ground) << std::hex << row.raw;
}

TEST(Completion, BuildingsAtFullProgressAreDueInTheSameStep) {
    EmptyQueue();
    Simulation world;
    Registry& r = world.registry;
    auto building = [&](int64_t progress, uint8_t complete, bool placed) {
        const Entity e = r.Create();
        r.Emplace<Components::Building>(e, Components::Building{.complete = complete, .progress = Fixed32::FromRaw(progress)});
        r.Emplace<Components::Identity>(e, 70);
        if (placed) r.Emplace<Components::Transform>(e);
        return e;
    };
    const Entity almost = building(0xFFFFFFFF, 0, true);
    const Entity full = building(0x100000000, 0, true);
    const Entity over = building(0x180000000, 0, true);
    building(0x100000000, 1, true);    // finished already
    building(0x100000000, 0, false);   // nowhere in the world
    building(0, 0, true);
    std::vector<Entity> due = Step::CompletionDue(r, world.grid);
    std::sort(due.begin(), due.end());
    EXPECT_EQ(due, (std::vector<Entity>{full, over}));
    EXPECT_EQ(std::count(due.begin(), due.end(), almost), 0);
}

// One scripted game of commands, deaths and decaying remains, stepped in two worlds side by side.
void Populate(Simulation& world, int32_t firstTimer) {
    Registry& r = world.registry;
    for (int i = 0; i < 40; ++i) {
        const Entity e = r.Create();
        r.Emplace<Components::Identity>(e, 100 + i);
        r.Emplace<Components::Owner>(e, static_cast<uint8_t>(i % 9));
        r.Emplace<Components::Health>(e, 10 + i, 50, Fixed32{});
        r.Emplace<Components::Transform>(e, Components::Vector2D{Fixed32::FromInt(i), Fixed32::FromInt(i / 3)},
                                         Components::Vector2D{});
        if (i % 3 == 0) r.Emplace<Components::Dying>(e, i == 0 ? firstTimer : 16 * (i % 7) + 5);
        if (i % 4 == 1) {
            r.Emplace<Components::Corpse>(e, Remains(40 * i, 40 * i)).decay = Core::FromDecimal(30.0 + i);
            if (i % 8 == 1) r.Emplace<Components::Resource>(e, Components::Resource{.kind = uint8_t{0}, .amount = i});
        }
    }
}

TEST(Step, TwoWorldsFedTheSameCommandsKeepEqualDigests) {
    EmptyQueue();
    Simulation a, b, c;
    Populate(a, 48);
    Populate(b, 48);
    Populate(c, 64);  // one death a step later
    bool differed = false, changed = false;
    const uint64_t start = Digest::Of(a.registry);
    for (int step = 0; step < 60; ++step) {
        for (Simulation* w : {&a, &b, &c}) {
            for (int k = 0; k < step % 3; ++k) w->inbox.PushCommand(Move(static_cast<uint32_t>(k), step));
            w->Update(kStepMs);
        }
        ASSERT_EQ(Digest::Of(a.registry), Digest::Of(b.registry)) << "step " << step;
        ASSERT_EQ(a.tick, b.tick);
        differed |= Digest::Of(a.registry) != Digest::Of(c.registry);
        changed |= Digest::Of(a.registry) != start;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(differed);
    EXPECT_EQ(Queued(), 0u);
}

// A unit that walks, standing on tile (x, y).
Entity Body(Registry& r, uint8_t player, int x, int y) {
    const Entity e = r.Create();
    r.Emplace<Components::Identity>(e, 4);
    r.Emplace<Components::Owner>(e, player);
    r.Emplace<Components::Transform>(e, Components::Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}, Components::Vector2D{});
    r.Emplace<Components::Animation>(e);
    r.Emplace<Components::Sprite>(e);
    return e;
}

// A crowd ordered at once, ten to a goal, across walls with gaps and past bodies standing still: its
// route searches are made ahead, on the process's threads when there are several.
struct Crowd {
    Simulation world;
    std::vector<Entity> walkers;

    Crowd() {
        Physics::Grid& g = world.grid;
        for (int y = 5; y < 115; ++y)
            if (y % 23 != 0) g.SetWalkable(60, y, false);
        for (int x = 62; x < 115; ++x)
            if (x % 19 != 0) g.SetWalkable(x, 60, false);
        Registry& r = world.registry;
        auto body = [&](uint8_t player, int x, int y) { return Body(r, player, x, y); };
        for (int i = 0; i < 300; ++i) walkers.push_back(body(static_cast<uint8_t>(1 + i / 150), 8 + i % 30, 8 + i / 30 * 3));
        for (int i = 0; i < 60; ++i) body(3, 40 + i % 12, 30 + i / 12 * 6);  // standing in the way
        world.Update(kStepMs);
    }

    // Ten to a goal; with fewer goals than 30, the tens of a goal come from rows far apart.
    void Order(int goals = 30) { Order(0, walkers.size(), goals); }
    void Order(size_t from, size_t to, int goals = 30) {
        for (size_t i = from; i < to; ++i) {
            const int goal = static_cast<int>(i / 10) % goals;
            world.inbox.PushCommand(Core::MoveCommand{RawOf(walkers[i]), Fixed32::FromInt(75 + goal % 6 * 6),
                                                      Fixed32::FromInt(70 + goal / 6 * 8), static_cast<uint8_t>(1 + i / 150)});
        }
    }
};

// Sets the pool's threads for one test and leaves them as they were.
struct PoolOf {
    int was = Core::Threads::Count();
    explicit PoolOf(int threads) { Core::Threads::SetCount(threads); }
    ~PoolOf() { Core::Threads::SetCount(was); }
};

// The crowd ordered by `order`, then stepped on one thread, on eight and on three (fewer helpers than
// the bunches, so that the stepping thread waits on helpers mid-search): each run's digest after every
// step and its tally of walks.
constexpr int kThreadCounts[] = {1, 8, 3};
struct ThreadRuns {
    std::vector<uint64_t> digests[3];
    Orders::WalkTally tallies[3];
};
ThreadRuns StepOnEachCount(const std::function<void(Crowd&)>& order, int steps) {
    ThreadRuns runs;
    for (int run = 0; run < 3; ++run) {
        PoolOf pool(kThreadCounts[run]);
        Crowd crowd;
        Orders::WalkTally& tally = crowd.world.registry.Ctx().Emplace<Orders::WalkTally>();
        order(crowd);
        for (int step = 0; step < steps; ++step) {
            crowd.world.Update(kStepMs);
            runs.digests[run].push_back(Digest::Of(crowd.world.registry));
        }
        runs.tallies[run] = tally;
    }
    return runs;
}

// The walks of a goal from rows apart never share: they are searched ahead as bunches of their own,
// and each walk must still count the routes of the goal's other bunches before it.
TEST(Step, ACrowdOrderedAtOnceStepsAlikeOnOneThreadAndOnEight) {
    EmptyQueue();
    for (const int goals : {30, 4}) {
        SCOPED_TRACE(goals);
        const auto [digests, tallies] = StepOnEachCount([&](Crowd& crowd) { crowd.Order(goals); }, 40);
        for (int run = 1; run < 3; ++run) {
            SCOPED_TRACE(kThreadCounts[run]);
            EXPECT_EQ(digests[0], digests[run]);
            EXPECT_EQ(tallies[0].routed, tallies[run].routed);
            EXPECT_EQ(tallies[0].shared, tallies[run].shared);
        }
        EXPECT_EQ(tallies[1].foreseen, 300u);  // every walk carried out from the plan
        EXPECT_GT(tallies[1].routed, 5u);      // several searches, not one for all (the goals near one
                                               // another share the rest)
        EXPECT_GT(tallies[1].shared, 100u);
    }
}

void Send(Crowd& c, size_t i, int x, int y) {
    c.world.inbox.PushCommand(Core::MoveCommand{RawOf(c.walkers[i]), Fixed32::FromInt(x), Fixed32::FromInt(y),
                                                static_cast<uint8_t>(1 + i / 150)});
}

// The walks planned ahead know their goals and what they share; commands that break the plan in the
// middle of the list (units sent twice, to their first point or another, a unit that is gone, a walk
// shared that was not planned) must leave every route as the walks worked out one by one find it. The
// commands come between the crowd's first 155 and the rest: walkers 150 to 159 share a goal.
TEST(Step, WalksPlannedAheadAnswerAsWalksWorkedOutOneByOne) {
    EmptyQueue();
    struct Case {
        const char* name;
        void (*extra)(Crowd&);
        uint64_t foreseen;  // at least
    };
    const Case cases[] = {
        {"the crowd alone", [](Crowd&) {}, 300},
        {"to the goal of walkers still to come", [](Crowd& c) { Send(c, 20, 93, 86); Send(c, 151, 93, 86); }, 250},
        {"sent again elsewhere", [](Crowd& c) { Send(c, 150, 20, 100); Send(c, 152, 75, 70); }, 250},
        {"sent twice to the same point", [](Crowd& c) { Send(c, 150, 93, 86); Send(c, 151, 93, 86); }, 250},
        {"a unit that is gone", [](Crowd& c) { c.world.registry.Destroy(c.walkers[156]); }, 290},
        // Its route, not one foreseen, is shared to the goal beside walker 156.
        {"a formation of one beside walkers still to come", [](Crowd& c) {
             Registry& r = c.world.registry;
             const Entity e = r.Create();
             r.Emplace<Components::Identity>(e, 4);
             r.Emplace<Components::Owner>(e, uint8_t{2});
             r.Emplace<Components::Transform>(e, Components::Vector2D{Fixed32::FromInt(15), Fixed32::FromInt(24)},
                                              Components::Vector2D{});
             r.Emplace<Components::Animation>(e);
             r.Emplace<Components::Sprite>(e);
             c.world.inbox.PushCommand(Core::FormationMoveCommand{{RawOf(e)}, Fixed32::FromInt(93), Fixed32::FromInt(86),
                                                                  Core::Formation::Line, 2});
         }, 290},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto [digests, tallies] = StepOnEachCount(
            [&](Crowd& crowd) {
                crowd.Order(0, 155);
                test.extra(crowd);
                crowd.Order(155, crowd.walkers.size());
            },
            30);
        for (int run = 1; run < 3; ++run) {
            SCOPED_TRACE(kThreadCounts[run]);
            EXPECT_EQ(digests[0], digests[run]);
            EXPECT_EQ(tallies[0].routed, tallies[run].routed);
            EXPECT_EQ(tallies[0].shared, tallies[run].shared);
        }
        EXPECT_EQ(tallies[0].foreseen, 0u);  // one thread plans nothing ahead
        EXPECT_GE(tallies[1].foreseen, test.foreseen);
    }
}

// While the searches ahead run, a command is carried out beside them only when it is a walk they planned,
// and then only once the searches of its goal are done: anything else waits for all of them, as it may
// change or read what they read.
TEST(Step, OnlyWalksThePlanAnswersForAreCarriedOutBesideTheSearches) {
    EmptyQueue();
    PoolOf pool(8);
    struct Case {
        const char* name;
        Core::Command (*odd)(const Crowd&);
    };
    const Case cases[] = {
        {"a stop", [](const Crowd& c) -> Core::Command { return Core::StopCommand{RawOf(c.walkers[40]), 1}; }},
        {"a formation's march", [](const Crowd& c) -> Core::Command {
             return Core::FormationMoveCommand{{RawOf(c.walkers[41])}, Fixed32::FromInt(90), Fixed32::FromInt(90),
                                               Core::Formation::Line, 1};
         }},
        {"a walk to a point not planned", [](const Crowd& c) -> Core::Command {
             return Core::MoveCommand{RawOf(c.walkers[42]), Fixed32::FromInt(20), Fixed32::FromInt(100), 1};
         }},
        {"a walk of a unit not planned", [](const Crowd& c) -> Core::Command {
             return Core::MoveCommand{RawOf(c.walkers[299]), Fixed32::FromInt(20), Fixed32::FromInt(100), 2};
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Crowd crowd;
        Registry& r = crowd.world.registry;
        Physics::Grid& g = crowd.world.grid;
        std::vector<Core::Command> commands;
        for (size_t i = 0; i < 200; ++i) {
            const int goal = static_cast<int>(i / 10);
            commands.push_back(Core::MoveCommand{RawOf(crowd.walkers[i]), Fixed32::FromInt(75 + goal % 6 * 6),
                                                 Fixed32::FromInt(70 + goal / 6 * 8), static_cast<uint8_t>(1 + i / 150)});
        }
        Orders::StartAhead(r, g, commands);
        ASSERT_TRUE(Navigation::AheadUnderway(r));
        for (size_t i = 0; i < 30; ++i) {
            Orders::AwaitAhead(r, g, commands[i]);
            const auto& move = std::get<Core::MoveCommand>(commands[i]);
            EXPECT_TRUE(Navigation::Foresee(r, g, crowd.walkers[i], {move.x, move.y}).known) << "walk " << i;
            Orders::Execute(r, g, commands[i]);
        }
        const Core::Command odd = test.odd(crowd);
        Orders::AwaitAhead(r, g, odd);
        EXPECT_FALSE(Navigation::AheadUnderway(r));
        Orders::Execute(r, g, odd);
        Navigation::ForgetAhead(r);
    }
}

// The crowd's walkers, in turn to seven goals along one row, searched ahead.
void SearchCrowdAhead(Crowd& crowd) {
    std::vector<std::pair<Entity, Components::Vector2D>> walks;
    for (size_t i = 0; i < crowd.walkers.size(); ++i)
        walks.emplace_back(crowd.walkers[i], Components::Vector2D{Fixed32::FromInt(75 + static_cast<int>(i) % 7 * 5),
                                                                   Fixed32::FromInt(90)});
    Navigation::SearchAhead(crowd.world.registry, crowd.world.grid, walks);
}

TEST(Step, RoutesSearchedAheadAreTheRoutesSearchedAtTheTime) {
    EmptyQueue();
    PoolOf pool(8);
    Crowd crowd;
    SearchCrowdAhead(crowd);
    Registry& r = crowd.world.registry;
    const Physics::Grid& g = crowd.world.grid;
    ASSERT_NE(Navigation::TrafficOf(r), nullptr);
    const size_t ahead = Navigation::TrafficOf(r)->ahead.size();
    EXPECT_GE(ahead, 7u);  // at least one per goal
    size_t compared = 0;
    const std::vector<Navigation::Traffic::Ahead> kept = Navigation::TrafficOf(r)->ahead;
    for (const auto& a : kept) {
        const Components::Path answered = Navigation::Route(r, g, a.mover, a.from, a.to, kNull, Fixed32{});
        Navigation::ForgetAhead(r);
        const Components::Path searched = Navigation::Route(r, g, a.mover, a.from, a.to, kNull, Fixed32{});
        r.Ctx().Find<Navigation::Traffic>()->ahead = kept;
        ASSERT_FALSE(searched.waypoints.empty());
        EXPECT_EQ(answered.waypoints, searched.waypoints);
        EXPECT_EQ(answered.destination, searched.destination);
        ++compared;
    }
    EXPECT_EQ(compared, ahead);
    // Once the map changes, nothing is answered from before: a turn of the route walled up.
    const auto turning = std::find_if(Navigation::TrafficOf(r)->ahead.begin(), Navigation::TrafficOf(r)->ahead.end(),
                                      [](const Navigation::Traffic::Ahead& a) { return a.found.waypoints.size() >= 2; });
    ASSERT_NE(turning, Navigation::TrafficOf(r)->ahead.end());
    const Navigation::Traffic::Ahead before = *turning;
    const Components::Vector2D corner = before.found.waypoints.front();
    crowd.world.grid.SetWalkable(Components::TileOf(corner.x), Components::TileOf(corner.y), false);
    const Components::Path answered = Navigation::Route(r, g, before.mover, before.from, before.to, kNull, Fixed32{});
    Navigation::ForgetAhead(r);
    EXPECT_EQ(Navigation::TrafficOf(r)->ahead.size(), 0u);
    const Components::Path searched = Navigation::Route(r, g, before.mover, before.from, before.to, kNull, Fixed32{});
    EXPECT_EQ(answered.waypoints, searched.waypoints);
    EXPECT_NE(answered.waypoints, before.found.waypoints);
}

TEST(Step, AWalkOnABudgetIsSearchedWithinItNotAnsweredFromAhead) {
    EmptyQueue();
    PoolOf pool(8);
    Crowd crowd;
    SearchCrowdAhead(crowd);
    Registry& r = crowd.world.registry;
    const Physics::Grid& g = crowd.world.grid;
    ASSERT_NE(Navigation::TrafficOf(r), nullptr);
    const std::vector<Navigation::Traffic::Ahead> kept = Navigation::TrafficOf(r)->ahead;
    const auto turning = std::find_if(kept.begin(), kept.end(),
                                      [](const Navigation::Traffic::Ahead& a) { return a.found.waypoints.size() >= 2; });
    ASSERT_NE(turning, kept.end());
    EXPECT_EQ(Navigation::WalkBudgetOf(r), Pathfinding::AStar::kMostTiles);
    Navigation::WalkBudget allowance;
    allowance.left = 5;
    allowance.least = 2;
    const Navigation::WalkBudget& held = r.Ctx().Emplace<Navigation::WalkBudget>(std::move(allowance));
    EXPECT_EQ(Navigation::WalkBudgetOf(r), 5);
    const Components::Path first = Navigation::Route(r, g, turning->mover, turning->from, turning->to, kNull, Fixed32{});
    EXPECT_NE(first.waypoints, turning->found.waypoints) << "five tiles do not reach the goal";
    EXPECT_EQ(held.trace.expansions, 6) << "five tiles and the one taken past them";
    EXPECT_EQ(held.left, 0);
    EXPECT_EQ(Navigation::WalkBudgetOf(r), 2) << "what every search may spend whatever is left";
    const Components::Path least = Navigation::Route(r, g, turning->mover, turning->from, turning->to, kNull, Fixed32{});
    EXPECT_EQ(held.trace.expansions, 3);
    Navigation::ForgetAhead(r);
    const Components::Path searched = Navigation::Route(r, g, turning->mover, turning->from, turning->to, kNull, Fixed32{});
    EXPECT_EQ(least.waypoints, searched.waypoints) << "the walk searched ahead is not taken";
    r.Ctx().Erase<Navigation::WalkBudget>();
    const Components::Path whole = Navigation::Route(r, g, turning->mover, turning->from, turning->to, kNull, Fixed32{});
    EXPECT_EQ(whole.waypoints, turning->found.waypoints);
}

// One way through from the top left quarter to the bottom right: the vertical wall's gap at the top,
// then the horizontal wall's at the right.
void TwoWalls(Physics::Grid& g) {
    for (int y = 0; y < 120; ++y)
        if (y != 2) g.SetWalkable(60, y, false);
    for (int x = 0; x < 120; ++x)
        if (x != 117) g.SetWalkable(x, 60, false);
}

// Walkers standing apart, each sent the long way round two walls to a point far from its neighbours'
// (so few share a search): the order's searches are several steps' allowance.
struct Apart {
    Simulation world;
    std::vector<Entity> walkers;

    Apart() {
        TwoWalls(world.grid);
        for (int i = 0; i < 48; ++i) walkers.push_back(Body(world.registry, 1, 6 + i % 12 * 4, 6 + i / 12 * 4));
        world.Update(kStepMs);
    }

    void Order() {
        for (int i = 0; i < 48; ++i) {
            const int to = i * 41 % 144;  // neighbours' goals 16 tiles apart or more
            world.inbox.PushCommand(Core::MoveCommand{RawOf(walkers[static_cast<size_t>(i)]), Fixed32::FromInt(66 + to % 12 * 4),
                                                      Fixed32::FromInt(66 + to / 12 * 4), 1});
        }
    }
    // Tiles searched in one step.
    int64_t Step() {
        const int64_t before = Pathfinding::g_searched.load();
        world.Update(kStepMs);
        return Pathfinding::g_searched.load() - before;
    }
};

// No step searches more than its allowance and one search past it: the walks put off keep their order
// and set off in later steps, in entity order, alike on one thread and on eight; a walk put off and
// then stopped stays stopped.
TEST(Step, AnOrderThatSearchesMoreThanAStepsAllowanceSpreadsItsSearchesOverSteps) {
    EmptyQueue();
    constexpr int64_t kMostAStep = Orders::kStepSearchTiles + 20000;  // and one search's most
    std::vector<uint64_t> digests[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        PoolOf pool(run == 0 ? 1 : 8);
        Apart apart;
        Registry& r = apart.world.registry;
        Orders::WalkTally& tally = r.Ctx().Emplace<Orders::WalkTally>();
        apart.Order();
        int64_t total = 0, worst = 0;
        int steps = 0;
        const auto waiting = [&] {
            int n = 0;
            for (const Entity e : apart.walkers) {
                const Components::Path* path = r.TryGet<Components::Path>(e);
                n += path && path->waypoints.empty() && path->destinationSet ? 1 : 0;
            }
            return n;
        };
        std::vector<Components::Vector2D> starts;
        for (const Entity e : apart.walkers) starts.push_back(r.Get<Components::Transform>(e).position);
        const Entity stopped = apart.walkers.back();
        for (; steps < 100; ++steps) {
            const int64_t searched = apart.Step();
            total += searched;
            worst = std::max(worst, searched);
            digests[run].push_back(Digest::Of(r));
            if (steps == 0) {
                EXPECT_GT(tally.waited, 0u);
                const Components::Path* path = r.TryGet<Components::Path>(stopped);
                ASSERT_TRUE(path && path->waypoints.empty() && path->destinationSet) << "the last walker waits";
                Orders::Execute(r, apart.world.grid, Core::StopCommand{RawOf(stopped), 1});  // before it is sent again
            }
            if (steps > 0 && waiting() == 0) break;
        }
        // The pool's searches made ahead are counted too, and may outrun the walks carried out.
        if (run == 0) {
            EXPECT_GT(total, 2 * kMostAStep) << "the order needs more than two steps' search";
            EXPECT_LE(worst, kMostAStep);
        }
        EXPECT_EQ(waiting(), 0) << "every walk set off within " << steps << " steps";
        EXPECT_GE(steps, 3);
        EXPECT_EQ(tally.routed + tally.shared, apart.walkers.size() - 1) << "each walk put off is sent once it fits";
        for (int k = 0; k < 20; ++k) apart.world.Update(kStepMs);
        for (size_t i = 0; i + 1 < apart.walkers.size(); ++i)
            EXPECT_FALSE(r.Get<Components::Transform>(apart.walkers[i]).position == starts[i]) << i;
        EXPECT_EQ(r.Get<Components::Transform>(stopped).position, starts.back());
    }
    EXPECT_EQ(digests[0], digests[1]);
}


// Twelve knots of four walkers, each knot's four side by side and sent to one point of its own beyond
// the two walls, the knots' points 17 tiles apart: one search serves a knot, and the twelve need more
// than a step's allowance, so the knot whose search crosses the line leaves its three behind.
struct Knots {
    Simulation world;
    std::vector<Entity> walkers;

    Knots() {
        TwoWalls(world.grid);
        for (int k = 0; k < 12; ++k)
            for (int m = 0; m < 4; ++m)
                walkers.push_back(Body(world.registry, 1, 4 + k % 4 * 15 + m % 2 * 2, 8 + k / 4 * 17 + m / 2 * 2));
        world.Update(kStepMs);
    }

    void Order() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            const int k = static_cast<int>(i / 4);
            world.inbox.PushCommand(Core::MoveCommand{RawOf(walkers[i]), Fixed32::FromInt(66 + k % 4 * 17),
                                                      Fixed32::FromInt(66 + k / 4 * 20), 1});
        }
    }
};

// The routes of a step stay for the walks put off to join in the next, so an order put off costs the
// searches it costs at once; a change of the map between the steps drops them, and the walks left
// behind search again. Alike on one thread and on eight.
TEST(Step, AWalkPutOffJoinsTheRouteItsKnotFoundInTheStepBefore) {
    EmptyQueue();
    struct Case {
        const char* name;
        bool mapChanges;  // a far tile closed after the order's step
    };
    for (const Case& c : {Case{"the map stands", false}, Case{"the map changes", true}}) {
        std::vector<uint64_t> digests[2];
        uint64_t routed[2] = {};
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string(c.name) + (run == 0 ? ", one thread" : ", eight"));
            PoolOf pool(run == 0 ? 1 : 8);
            Knots knots;
            Registry& r = knots.world.registry;
            Orders::WalkTally& tally = r.Ctx().Emplace<Orders::WalkTally>();
            knots.Order();
            knots.world.Update(kStepMs);
            ASSERT_GT(tally.waited, 0u) << "the order is more than a step's search";
            if (c.mapChanges) knots.world.grid.SetWalkable(119, 119, false);
            int steps = 0;
            const auto waiting = [&] {
                int n = 0;
                for (const Entity e : knots.walkers) n += r.Get<Components::Path>(e).waypoints.empty() ? 1 : 0;
                return n;
            };
            for (; steps < 50 && waiting() > 0; ++steps) {
                knots.world.Update(kStepMs);
                digests[run].push_back(Digest::Of(r));
            }
            EXPECT_EQ(waiting(), 0) << "every walk set off within " << steps << " steps";
            EXPECT_EQ(tally.routed + tally.shared, knots.walkers.size());
            routed[run] = tally.routed;
            if (c.mapChanges) EXPECT_GT(tally.routed, 12u) << "a walk left behind searches again on the changed map";
            else EXPECT_EQ(tally.routed, 12u) << "one search a knot, over all the steps";
            for (size_t i = 0; i < knots.walkers.size(); ++i) {
                const Components::Path& path = r.Get<Components::Path>(knots.walkers[i]);
                const int k = static_cast<int>(i / 4);
                EXPECT_EQ(path.destination, (Components::Vector2D{Fixed32::FromInt(66 + k % 4 * 17), Fixed32::FromInt(66 + k / 4 * 20)}))
                    << i;
            }
        }
        EXPECT_EQ(digests[0], digests[1]) << c.name;
        EXPECT_EQ(routed[0], routed[1]) << c.name;
    }
}

} // namespace
