#include "tests/sim/Tables.h"
#include "tests/sim/units/UnitsWorld.h"

#include "core/Random.h"
#include "core/Threads.h"
#include "sim/movement/Navigation.h"
#include "sim/art/Animation.h"

#include <cstdio>
#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
namespace A = ECS::Animals;

constexpr int32_t kHawk = 836, kAnimalsTownCentre = 109;

Core::Random& Seed(World& w, uint64_t seed) { return w.r.Ctx().Emplace<Core::Random>(seed); }

void AnimalsStep(World& w, int times = 1) {
    for (int i = 0; i < times; ++i) {
        ECS::Events::BeginTick(w.r);
        A::Update(w.r, w.grid, 16);
    }
}

bool Walking(const World& w, Entity e) {
    const Path* p = w.r.TryGet<Path>(e);
    return p && p->next < p->waypoints.size();
}

TEST(Animals, KindsFollowTheirTasks) {
    LoadSampleTables();
    World w;
    const ECS::Data& data = ECS::Data::Of(w.r);
    struct Case { int32_t unit; bool prey, herdable; };
    const Case cases[] = {{kDeer, true, false}, {kSheep, false, true}, {kWolf, false, false},
                          {kHawk, false, false}, {kSpearman, false, false}};
    for (const Case& c : cases) {
        const Entity e = w.Spawn(c.unit, 0);
        EXPECT_EQ(A::Prey(w.r, e), c.prey) << c.unit;
        EXPECT_EQ(A::Herdable(w.r, e), c.herdable) << c.unit;
    }
    EXPECT_TRUE(A::MayGraze(data, kSheep));
    EXPECT_TRUE(A::MayGraze(data, kDeer));
    EXPECT_FALSE(A::MayGraze(data, kWolf));
    EXPECT_TRUE(A::MayFly(data, kHawk));
    EXPECT_FALSE(A::MayFly(data, kDeer));
    EXPECT_FALSE(A::MayGraze(data, -1));
    EXPECT_FALSE(A::MayFly(data, 1 << 20));
}

TEST(Animals, TheSurveyTakesUpGrazersAndBirdsOnceAndAgainForNewcomers) {
    LoadSampleTables();
    World w;
    const Entity sheep = w.Spawn(kSheep, 0, 10, 10), deer = w.Spawn(kDeer, 0, 12, 10), hawk = w.Spawn(kHawk, 0, 14, 10);
    const Entity wolf = w.Spawn(kWolf, 0, 16, 10);
    const Entity tc = w.Building(kAnimalsTownCentre, 1, 30, 30);
    Core::Random expected = Seed(w, 99);
    AnimalsStep(w);
    // Birds are given theirs first; the grazers then draw in the order the view met them (last made first).
    for (Entity e : {deer, sheep}) {
        ASSERT_TRUE(w.r.Has<Grazer>(e));
        const Grazer& g = w.r.Get<Grazer>(e);
        EXPECT_EQ(g.home, w.Position(e));
        EXPECT_EQ(g.wanderMs, 4000 + static_cast<int32_t>(expected.NextInt(8000)) - 16) << "counted once in the same step";
        EXPECT_EQ(g.fleeMs, 0);
    }
    ASSERT_TRUE(w.r.Has<Flier>(hawk));
    EXPECT_EQ(w.r.Get<Sprite>(hawk).lift, 216);
    EXPECT_FALSE(w.r.Has<Grazer>(wolf) || w.r.Has<Flier>(wolf) || w.r.Has<Grazer>(tc));
    EXPECT_EQ(w.r.Ctx().Find<A::Unsurveyed>()->flag, 0);

    // A deer made later is surveyed on the next step; nothing is surveyed while nothing was made.
    const Entity late = w.Spawn(kDeer, 0, 20, 20);
    EXPECT_EQ(w.r.Ctx().Find<A::Unsurveyed>()->flag, 1);
    AnimalsStep(w);
    EXPECT_TRUE(w.r.Has<Grazer>(late));
}

TEST(Animals, AUnitTurnedIntoAGrazerByAnUpgradeChainMayGrazeButGrazesOnlyWithItsOwnTask) {
    // 1 grazes; 2 becomes 1 and 3 becomes 2 through type-3 commands; 4 becomes 5, which does not graze.
    auto task = [](int action) { return "[" + std::to_string(action) + ", -1, -1, -1, 0.0, 0.0, -1, -1, 0, -1, -1]"; };
    const std::string units = "\"1\": {\"name\": \"G1\", \"type\": 70, \"tasks\": [" + task(6) + "]}, " +
                              "\"2\": {\"name\": \"G2\", \"type\": 70}, \"3\": {\"name\": \"G3\", \"type\": 70}, " +
                              "\"4\": {\"name\": \"G4\", \"type\": 70}, \"5\": {\"name\": \"G5\", \"type\": 70}";
    const std::string text = "{\"units\": {" + units +
                             "}, \"effects\": {\"0\": {\"commands\": [[3, 3, 2, 0, 0], [3, 4, 5, 0, 0]]}, "
                             "\"1\": {\"commands\": [[3, 2, 1, 0, 0]]}}}";
    Core::Rules::Tables chain;
    std::string why;
    ASSERT_TRUE(Core::Rules::Parse(text, chain, &why)) << why;
    Core::Tables::Set set;
    set.rules = std::make_shared<const Core::Rules::Tables>(std::move(chain));
    const std::shared_ptr<const ECS::Data> data = ECS::Data::Make(set);
    // The chain needs two passes: 3 -> 2 comes before 2 -> 1 in the effects.
    EXPECT_TRUE(A::MayGraze(*data, 1));
    EXPECT_TRUE(A::MayGraze(*data, 2));
    EXPECT_TRUE(A::MayGraze(*data, 3));
    EXPECT_FALSE(A::MayGraze(*data, 4));
    EXPECT_FALSE(A::MayGraze(*data, 5));

    // The sample's data answers for its own tables.
    LoadSampleTables();
    const std::shared_ptr<const ECS::Data> sample = SimTest::DataNow();
    EXPECT_FALSE(A::MayGraze(*sample, 2));
    EXPECT_TRUE(A::MayGraze(*sample, kSheep));
}

TEST(Animals, BirdsFlyToRandomTilesAndLandOnlyForAStep) {
    LoadSampleTables();
    {
        World tiny(2);
        const Entity hawk = tiny.Spawn(kHawk, 0, 1, 1);
        Core::Random& random = Seed(tiny, 5);
        const Core::Random before = random;
        AnimalsStep(tiny, 20);
        EXPECT_EQ(tiny.r.Get<Flier>(hawk).phase, 0);
        EXPECT_FALSE(tiny.r.Has<Path>(hawk));
        EXPECT_EQ(random.state, before.state);
    }
    World w;
    const Entity hawk = w.Spawn(kHawk, 0, 10, 10);
    Core::Random expected = Seed(w, 7);
    AnimalsStep(w);  // the survey, then the first flight
    const int32_t x = static_cast<int32_t>(expected.NextInt(47)) + 1, y = static_cast<int32_t>(expected.NextInt(47)) + 1;
    const int32_t ms = (static_cast<int32_t>(expected.NextInt(10)) + 5) * 1000;
    const Flier& f = w.r.Get<Flier>(hawk);
    EXPECT_EQ(f.phase, 1);
    EXPECT_EQ(f.phaseMs, ms);
    ASSERT_TRUE(Walking(w, hawk));
    EXPECT_EQ(w.r.Get<Path>(hawk).waypoints.back(), At(x, y));
    EXPECT_EQ(w.r.Get<Animation>(hawk).graphics[1], 26727);

    // The flight graphic changes when its time is up.
    w.r.Get<Flier>(hawk).phaseMs = 16;
    AnimalsStep(w);
    EXPECT_EQ(w.r.Get<Flier>(hawk).phase, 2);
    EXPECT_EQ(w.r.Get<Animation>(hawk).graphics[1], 26725);

    // Landed: one step on the ground, then a new flight.
    w.r.Remove<Path>(hawk);
    AnimalsStep(w);
    EXPECT_EQ(w.r.Get<Flier>(hawk).phase, 0);
    EXPECT_EQ(w.r.Get<Animation>(hawk).graphics[1], 26727);
    AnimalsStep(w);
    EXPECT_EQ(w.r.Get<Flier>(hawk).phase, 1);
    EXPECT_TRUE(Walking(w, hawk));
}

// Birds taking off in one step are searched ahead when the pool has helpers: every flight, each bird's
// state and the random state after must be what one thread finds, step after step, with a line of
// spearmen standing across the map so that most flights search round them.
TEST(Animals, BirdsTakingOffTogetherFlyAlikeOnOneThreadAndOnEight) {
    LoadSampleTables();
    struct Run {
        std::vector<std::vector<Vector2D>> paths;
        std::vector<int32_t> phases;
        uint64_t random = 0;
        uint64_t planned = 0;  // searches planned ahead
    };
    const auto fly = [](int threads) {
        const int was = Core::Threads::Count();
        Core::Threads::SetCount(threads);
        Run run;
        World w;
        std::vector<Entity> hawks;
        for (int i = 0; i < 12; ++i) hawks.push_back(w.Spawn(kHawk, 0, 3 + i * 3, 4 + i % 3));
        for (int x = 2; x < 46; x += 1) w.Spawn(kSpearman, 1, x, 24);
        Core::Random& random = Seed(w, 11);
        for (int step = 0; step < 40; ++step) {
            ECS::Navigation::Survey(w.r, w.grid);
            AnimalsStep(w);
            if (step == 20)
                for (size_t i = 0; i < hawks.size(); i += 2) w.r.Remove<Path>(hawks[i]);  // landed: off again
        }
        for (Entity hawk : hawks) {
            const Path* p = w.r.TryGet<Path>(hawk);
            run.paths.push_back(p ? p->waypoints : std::vector<Vector2D>{});
            run.phases.push_back(w.r.Get<Flier>(hawk).phase);
        }
        run.random = random.state;
        const ECS::Navigation::Traffic* traffic = w.r.Ctx().Find<ECS::Navigation::Traffic>();
        run.planned = traffic ? traffic->aheadRun : 0;
        Core::Threads::SetCount(was);
        return run;
    };
    const Run one = fly(1), eight = fly(8);
    EXPECT_EQ(one.paths, eight.paths);
    EXPECT_EQ(one.phases, eight.phases);
    EXPECT_EQ(one.random, eight.random);
    size_t flying = 0;
    for (const auto& p : one.paths) flying += p.empty() ? 0 : 1;
    EXPECT_GE(flying, 6u);
    EXPECT_EQ(one.planned, 0u);
    EXPECT_GE(eight.planned, 2u);  // the first take-off and the second
}

// A nature's sheep at (20, 20) (sight 3 tiles), looked at once in every eight steps.
struct Flock {
    World w;
    Entity sheep;
    Flock() : sheep(w.Spawn(kSheep, 0, 20, 20)) {}
    void Herd() { AnimalsStep(w, 8); }
    Entity Near(int32_t unit, uint8_t owner, double dx, double dy) {
        const auto off = [](double d) { return Fixed32::FromRaw(static_cast<int64_t>(d * 4294967296.0)); };
        return w.Spawn(unit, owner, Vector2D{Fixed32::FromInt(20) + off(dx), Fixed32::FromInt(20) + off(dy)});
    }
    uint8_t Owner() const { return w.r.Get<ECS::Components::Owner>(sheep).player; }
};

TEST(Animals, HerdableAnimalsGoToTheNearestPlayerUnitWithinTheirSight) {
    LoadSampleTables();
    {
        Flock f;
        f.Near(kSpearman, 2, 2.5, 0);
        f.Near(kVillager, 1, 0, 2.0);
        f.Near(kSpearman, 2, 3.5, 0);  // out of sight
        f.Herd();
        EXPECT_EQ(f.Owner(), 1);
        const ECS::Events::Log* log = ECS::Events::Read(f.w.r);
        ASSERT_FALSE(log->events.empty());
        const ECS::Events::Event& e = log->events.back();
        EXPECT_EQ(e.kind, ECS::Events::Kind::AnimalClaimed);
        EXPECT_EQ(e.entity, f.sheep);
        EXPECT_EQ(e.player, 1);
        EXPECT_EQ(e.value, 0);
    }
    {
        // A tie goes to the smaller entity id, whichever was made first.
        Flock f;
        const Entity a = f.Near(kSpearman, 2, 2.0, 0), b = f.Near(kSpearman, 1, -2.0, 0);
        f.Herd();
        EXPECT_EQ(f.Owner(), ECS::RawOf(a) < ECS::RawOf(b) ? 2 : 1);
    }
    {
        // Within the box but beyond the circle: (2.5, 2.5) lies 3.54 tiles away.
        Flock f;
        f.Near(kSpearman, 2, 2.5, 2.5);
        f.Herd();
        EXPECT_EQ(f.Owner(), 0);
    }
    {
        // A unit of its owner within sight keeps it, however near another player's stands.
        Flock f;
        f.w.r.Get<ECS::Components::Owner>(f.sheep).player = 1;
        f.Near(kSpearman, 1, 2.8, 0);
        f.Near(kSpearman, 2, 0.5, 0);
        f.Herd();
        EXPECT_EQ(f.Owner(), 1);
    }
    for (const auto& [away, keeps] : {std::pair{7.0, true}, std::pair{8.9, true}, std::pair{9.5, false}}) {
        // Its owner's unit a few tiles beyond sight still keeps it (up to three sights); one farther does not.
        Flock f;
        f.w.r.Get<ECS::Components::Owner>(f.sheep).player = 1;
        f.Near(kSpearman, 1, -away, 0);
        f.Near(kSpearman, 2, 0.5, 0);
        f.Herd();
        EXPECT_EQ(f.Owner(), keeps ? 1 : 2) << away;
    }
    {
        // Herdable fighters, buildings and the dead never claim.
        Flock f;
        f.w.RulesCopy(kSpearman, 2).tasks[0].ActionType = 107;
        f.Near(kSpearman, 2, 1.0, 0);
        const Entity castle = f.w.Building(82, 2, 21, 21);
        f.w.r.Emplace<Combat>(castle);
        const Entity dead = f.Near(kSpearman, 1, 0, 1.0);
        f.w.r.Get<Health>(dead).hitPoints = 0;
        f.Herd();
        EXPECT_EQ(f.Owner(), 0);
    }
}

TEST(Animals, IdleGrazersWanderNearHomeAndNotWhileFleeingOrOwned) {
    LoadSampleTables();
    World w;
    const Entity deer = w.Spawn(kDeer, 0, 13, 10);
    AnimalsStep(w);
    Grazer& g = w.r.Get<Grazer>(deer);
    g.home = At(10, 10);
    g.wanderMs = 16;
    AnimalsStep(w);
    // Three tiles from home: every step point lies beyond 2 tiles, so it heads halfway home.
    ASSERT_TRUE(Walking(w, deer));
    EXPECT_EQ(w.r.Get<Path>(deer).waypoints.back(), (Vector2D{Fixed32::FromRaw(0xB80000000), Fixed32::FromInt(10)}));
    EXPECT_GE(w.r.Get<Grazer>(deer).wanderMs, 4000);

    // Near home, the step is 0.75 tile in one of sixteen directions.
    w.r.Remove<Path>(deer);
    w.r.Get<Grazer>(deer).home = w.Position(deer);
    w.r.Get<Grazer>(deer).wanderMs = 16;
    Core::Random expected = *w.r.Ctx().Find<Core::Random>();
    AnimalsStep(w);
    expected.NextInt(8000);
    const int k = static_cast<int>(expected.NextInt(16));
    const int64_t cosines[] = {1024, 946, 724, 392, 0, -392, -724, -946, -1024, -946, -724, -392, 0, 392, 724, 946};
    const Vector2D at = w.Position(deer);
    ASSERT_TRUE(Walking(w, deer));
    EXPECT_EQ(w.r.Get<Path>(deer).waypoints.back().x.raw, at.x.raw + cosines[k] * 3 * (int64_t{1} << 20));

    // Hurt: 6000 ms without wandering, then the countdown goes on.
    w.r.Remove<Path>(deer);
    w.r.Get<Grazer>(deer).fleeMs = 6000;
    w.r.Get<Grazer>(deer).wanderMs = 16;
    AnimalsStep(w, 375);
    EXPECT_FALSE(w.r.Has<Path>(deer));
    EXPECT_EQ(w.r.Get<Grazer>(deer).fleeMs, 0);
    AnimalsStep(w);
    EXPECT_TRUE(Walking(w, deer));

    // Owned by a player: it stays where its owner sends it.
    w.r.Remove<Path>(deer);
    w.r.Get<ECS::Components::Owner>(deer).player = 1;
    w.r.Get<Grazer>(deer).wanderMs = 16;
    AnimalsStep(w, 10);
    EXPECT_FALSE(w.r.Has<Path>(deer));
}

TEST(Animals, WalkToGoesOnlyToTilesTheAnimalMayStandOn) {
    LoadSampleTables();
    World w;
    const Entity deer = w.Spawn(kDeer, 0, 10, 10);
    w.grid.SetWalkable(20, 10, false);
    A::WalkTo(w.r, w.grid, deer, At(20, 10));
    EXPECT_FALSE(w.r.Has<Path>(deer));
    A::WalkTo(w.r, w.grid, deer, At(15, 10));
    ASSERT_TRUE(Walking(w, deer));
    EXPECT_EQ(w.r.Get<Path>(deer).waypoints.back(), At(15, 10));
}

} // namespace
