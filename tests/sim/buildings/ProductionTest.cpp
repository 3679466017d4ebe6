/*
 * Follows a building's queue from order to result: an item is charged when queued, waits for
 * housing if it is a unit, gains progress tick by tick, and ends as a unit on the map, a finished
 * technology or a refund. A typical test puts up a building, queues on it, ticks a set number of
 * times and then reads the queue, the stock and the event log. Housing is looked at when the head
 * starts and not when it is queued, so tests change it in between. Fresh() starts a new world, so
 * a test that buys something afterwards has to call Rich again.
 */
#include "BuildingWorld.h"

#include "core/FixedMath.h"
#include "core/Random.h"
#include "sim/match/Cheats.h"
#include "sim/buildings/Population.h"
#include "sim/match/Techs.h"
#include "sim/buildings/Production.h"
#include "sim/units/Orders.h"

#include <climits>
#include <functional>
#include <vector>

namespace {

using namespace BuildingTest;
namespace P = ECS::Production;

constexpr int32_t kSpearman = 74, kVillager = 83, kVillagerF = 800;
constexpr int32_t kTech = 215;        // researched at the barracks, needs technology 101
constexpr int32_t kTechNeeds = 101;
// Milliseconds in one update; a train time of 1 s is 1000 of them, or 62.5 ticks.
constexpr int kStep = 16;

// Gives players 1 to 3 plenty of stock and housing, so that a shortage comes only from what a test
// changes. In the tests P(1) is the fixture's access to a player while P:: is the production
// namespace; both can be used side by side because a name before :: is looked up only among
// namespaces and types.
class Production : public World {
public:
    void SetUp() override {
        World::SetUp();
        for (uint8_t p = 1; p <= 3; ++p) Rich(p);
    }
    void Rich(uint8_t p, int amount = 5000, int housing = 50) {
        // Slots 0 to 3 are the stocks that prices are paid from and that Stock() compares; housing
        // is a limit in a slot of its own and is not part of that comparison.
        for (size_t i = 0; i < 4; ++i) P(p).resources[i] = Fixed32::FromInt(amount);
        P(p).resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(housing);
    }
    // A building as a finished placement leaves it; complete 0 for one under construction.
    Entity Finished(int32_t unit, uint8_t owner, int x, int y, uint8_t complete = 1) {
        const Entity e = Body(owner, At(x, y), unit);
        C::Building b;
        b.complete = complete;
        b.footprintHeld = 1;
        r.Emplace<C::Building>(e, b);
        return e;
    }
    std::vector<Fixed32> Stock(uint8_t p) {
        return {P(p).resources.begin(), P(p).resources.begin() + 4};
    }
    // Needs the queue to be there already. A building that has not queued anything may have none,
    // so the test of the codes asks Has first.
    C::ProductionQueue& Queue(Entity e) { return r.Get<C::ProductionQueue>(e); }
    // Counts over the whole log, which keeps the events of earlier ticks, so the result is a
    // running total and not the number from the last tick.
    int Notices(ECS::Events::Kind kind, uint8_t player) {
        int n = 0;
        for (const ECS::Events::Event& ev : ECS::Events::Read(r)->events)
            if (ev.kind == kind && ev.player == player) ++n;
        return n;
    }
    // BeginTick comes first so that the events Update adds belong to the new tick. Nothing else is
    // run, so a test sees the work of production alone.
    void Tick() {
        ECS::Events::BeginTick(r);
        P::Update(r, grid, kStep);
    }
    std::vector<Entity> UnitsOf(int32_t unit, uint8_t owner) {
        std::vector<Entity> out;
        // Buildings have an identity and an owner too, so they have to be left out by their
        // Building component.
        for (Entity e : r.View<C::Identity, C::Owner>())
            if (r.Get<C::Identity>(e).unit == unit && r.Get<C::Owner>(e).player == owner && !r.Has<C::Building>(e))
                out.push_back(e);
        return out;
    }
};

// Code 0 is queued, 1 an entity that is gone or has no owner, 2 another player's building, 3 an
// unfinished one, 4 an item not made there, 5 an item not available now, 6 a full queue and 7 too
// little stock. A refusal must leave both stock and queue as they were.
TEST_F(Production, EnqueueAnswersItsCodesAndChargesOnlyWhenQueued) {
    struct Case {
        const char* name;
        bool tech;
        uint8_t expect;
        std::function<Entity(Production&)> arrange;
        // Last and with a default, so that cases about the spearman can leave it out.
        int32_t id = kSpearman;
    };
    const std::vector<Case> cases = {
        {"queued", false, 0, [](Production& t) { return t.Finished(kBarracks, 1, 20, 20); }},
        {"destroyed entity", false, 1, [](Production& t) {
             const Entity e = t.Finished(kBarracks, 1, 20, 20);
             t.r.Destroy(e);
             return e;
         }},
        {"no Owner", false, 1, [](Production& t) {
             const Entity e = t.Finished(kBarracks, 1, 20, 20);
             t.r.Remove<C::Owner>(e);
             return e;
         }},
        {"another player's", false, 2, [](Production& t) { return t.Finished(kBarracks, 2, 20, 20); }},
        {"unfinished", false, 3, [](Production& t) { return t.Finished(kBarracks, 1, 20, 20, 0); }},
        {"trained elsewhere", false, 4, [](Production& t) { return t.Finished(kBarracks, 1, 20, 20); }, kArcher},
        {"no such unit", false, 4, [](Production& t) { return t.Finished(kBarracks, 1, 20, 20); }, 99999},
        {"not enabled", false, 5, [](Production& t) {
             ECS::Players::Find(t.r, 1)->units.Edit(kSpearman).enabled = 0;
             return t.Finished(kBarracks, 1, 20, 20);
         }},
        {"full", false, 6, [](Production& t) {
             const Entity e = t.Finished(kBarracks, 1, 20, 20);
             // Fifteen items fill the queue, and the loop's own call is the sixteenth. The stock
             // pays for all of them, so the refusal comes from the length and not from the price.
             for (int i = 0; i < 15; ++i) EXPECT_EQ(P::Enqueue(t.r, e, kSpearman, 1), 0);
             return e;
         }},
        {"poor", false, 7, [](Production& t) {
             t.Rich(1, 10);
             return t.Finished(kBarracks, 1, 20, 20);
         }},
        {"tech queued", true, 0, [](Production& t) { return t.Finished(kBarracks, 1, 20, 20); }, kTech},
        {"tech elsewhere", true, 4, [](Production& t) { return t.Finished(kHouse, 1, 20, 20); }, kTech},
        {"tech queued before", true, 5, [](Production& t) {
             // Queued at one barracks, the technology is in state 1 for the whole player, so a
             // second barracks must refuse it as well.
             const Entity other = t.Finished(kBarracks, 1, 10, 10);
             EXPECT_EQ(P::EnqueueTech(t.r, other, kTech, 1), 0);
             return t.Finished(kBarracks, 1, 20, 20);
         }, kTech},
        {"tech poor", true, 7, [](Production& t) {
             t.Rich(1, 10);
             return t.Finished(kBarracks, 1, 20, 20);
         }, kTech},
        {"tech of another player", true, 2, [](Production& t) { return t.Finished(kBarracks, 2, 20, 20); }, kTech},
    };
    for (const Case& k : cases) {
        Fresh();
        Rich(1);
        // State 2 is researched. Without it kTech would be refused for its missing requirement,
        // and the cases could not reach the codes they are about.
        P(1).techs[kTechNeeds].state = 2;
        const Entity b = k.arrange(*this);
        // Taken after arrange, because some cases queue items or change the stock there, and only
        // the call under test should be measured.
        const std::vector<Fixed32> before = Stock(1);
        // Valid is asked first: one case returns a destroyed entity, which must not be asked for
        // its components.
        const int32_t countBefore = r.Valid(b) && r.Has<C::ProductionQueue>(b) ? Queue(b).count : 0;
        const uint8_t code = k.tech ? P::EnqueueTech(r, b, k.id, 1) : P::Enqueue(r, b, k.id, 1);
        EXPECT_EQ(code, k.expect) << k.name;
        const int32_t countAfter = r.Valid(b) && r.Has<C::ProductionQueue>(b) ? Queue(b).count : 0;
        if (k.expect == 0) {
            EXPECT_EQ(countAfter, countBefore + 1) << k.name;
            EXPECT_LT(Stock(1)[0], before[0]) << k.name;
            if (k.tech) {
                EXPECT_EQ(P(1).techs[kTech].state, 1) << k.name;
            }
        } else {
            EXPECT_EQ(Stock(1), before) << k.name;
            EXPECT_EQ(countAfter, countBefore) << k.name;
        }
    }
}

TEST_F(Production, CancelRefundsTheWholePriceAndResetsTheHead) {
    const Entity b = Finished(kBarracks, 1, 20, 20);
    P(1).techs[kTechNeeds].state = 2;
    const std::vector<Fixed32> full = Stock(1);
    ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
    ASSERT_EQ(P::EnqueueTech(r, b, kTech, 1), 0);
    // Ten ticks of 16 ms give the head 160 ms; the technology behind it gains nothing.
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(Queue(b).progress, 160);
    EXPECT_EQ(Queue(b).started, 1);

    // With two items the valid places are 0 and 1, so -1 and 2 are out of range on either side.
    // The third call has a valid place but the wrong player.
    EXPECT_FALSE(P::Cancel(r, b, -1, 1));
    EXPECT_FALSE(P::Cancel(r, b, 2, 1));
    EXPECT_FALSE(P::Cancel(r, b, 0, 2));
    EXPECT_EQ(Queue(b).count, 2);

    // The technology moves up to the head and must start from nothing, not inherit the spearman's
    // 160 ms.
    ASSERT_TRUE(P::Cancel(r, b, 0, 1));
    EXPECT_EQ(Queue(b).count, 1);
    EXPECT_EQ(Queue(b).items[0].id, kTech);
    EXPECT_EQ(Queue(b).progress, 0);
    EXPECT_EQ(Queue(b).started, 0);
    ASSERT_TRUE(P::Cancel(r, b, 0, 1));
    EXPECT_EQ(P(1).techs[kTech].state, 0);
    // The spearman's price comes back in full although time had already been spent on it.
    EXPECT_EQ(Stock(1), full);
    // Back to 0, the technology may be queued again.
    EXPECT_EQ(P::EnqueueTech(r, b, kTech, 1), 0);
}

TEST_F(Production, DestroyingABuildingRefundsEveryQueuedItem) {
    const Entity b = Finished(kBarracks, 1, 20, 20);
    const std::vector<Fixed32> full = Stock(1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
    // Shows that the items were charged; otherwise the last comparison would hold even without a
    // refund.
    ASSERT_NE(Stock(1), full);
    ECS::Buildings::Destroy(r, grid, b, false);
    EXPECT_FALSE(r.Valid(b));
    EXPECT_EQ(Stock(1), full);
}

TEST_F(Production, ATrainTimeIsDoneInCeilOfItsStepsCountingTheFirst) {
    // 25 s are 25000 / 16 = 1562.5 steps, so 1563 ticks, while 16 s are exactly 1000. The tick
    // that starts the head already counts as a step: after 1562 ticks the progress is 24992 ms, 8
    // short, and the next one finishes the unit.
    struct Case { int seconds; int ticks; };
    for (const Case k : {Case{25, 1563}, Case{16, 1000}}) {
        Fresh();
        Rich(1);
        P(1).units.Edit(kSpearman).train_time = k.seconds;
        const Entity b = Finished(kBarracks, 1, 20, 20);
        ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
        for (int i = 1; i < k.ticks; ++i) Tick();
        EXPECT_EQ(Queue(b).count, 1) << k.seconds;
        EXPECT_EQ(Queue(b).progress, (k.ticks - 1) * kStep) << k.seconds;
        EXPECT_TRUE(UnitsOf(kSpearman, 1).empty());
        Tick();
        EXPECT_EQ(Queue(b).count, 0) << k.seconds;
        EXPECT_EQ(UnitsOf(kSpearman, 1).size(), 1u) << k.seconds;
        EXPECT_EQ(Notices(ECS::Events::Kind::Trained, 1), 1) << k.seconds;
    }
}

// Times beyond 2 147 483 s (a hostile rules file, or effects that raised them) are held at the longest
// wait the queue can count instead of wrapping round to a negative one that finishes at once.
TEST_F(Production, TimesBeyondTheMillisecondRangeWaitTheLongestAndNeverWrap) {
    // 2147484 is the first whole number of seconds that no longer fits: 2147484000 ms against a
    // limit of 2147483647.
    for (const int32_t seconds : {INT32_MAX, 2147484}) {
        Fresh();
        Rich(1);
        P(1).units.Edit(kSpearman).train_time = seconds;
        const Entity b = Finished(kBarracks, 1, 20, 20);
        ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
        EXPECT_EQ(P::DurationMs(r, 1, Queue(b).items[0]), INT32_MAX) << seconds;
        // A duration that had wrapped to a negative number would let the unit out on the first of
        // these ticks.
        for (int i = 0; i < 3; ++i) Tick();
        EXPECT_EQ(Queue(b).count, 1) << seconds;
        EXPECT_EQ(Queue(b).progress, 3 * kStep) << seconds;
        EXPECT_TRUE(UnitsOf(kSpearman, 1).empty()) << seconds;
    }
    Fresh();
    // Research takes its time from the player's own technology entry, by a different field than
    // training, so the limit is checked there too.
    P(1).techs[kTechNeeds].researchTime = INT32_MAX;
    EXPECT_EQ(P::DurationMs(r, 1, C::QueueItem{.id = kTechNeeds, .tech = 1}), INT32_MAX);
}

TEST_F(Production, HousingHoldsTheHeadWithOneNoticePerPlayer) {
    const Entity a = Finished(kBarracks, 1, 10, 10), b = Finished(kBarracks, 1, 25, 25);
    const Entity c = Finished(kBarracks, 2, 10, 25);
    // With no housing at all, Enqueue still accepts and charges the items; it is the start of the
    // head that is held back.
    Rich(1, 5000, 0);
    Rich(2, 5000, 0);
    for (Entity e : {a, b}) ASSERT_EQ(P::Enqueue(r, e, kSpearman, 1), 0);
    ASSERT_EQ(P::Enqueue(r, c, kSpearman, 2), 0);
    for (int i = 0; i < 5; ++i) Tick();
    // Player 1 has two barracks waiting through five ticks but gets a single notice, because a
    // shortage is told once per player, not per building or per tick.
    EXPECT_EQ(Notices(ECS::Events::Kind::ProductionHalted, 1), 1);
    EXPECT_EQ(Notices(ECS::Events::Kind::ProductionHalted, 2), 1);
    for (Entity e : {a, b, c}) {
        EXPECT_EQ(Queue(e).waiting, 1);
        EXPECT_EQ(Queue(e).progress, 0);
    }
    // Room for one: one head starts, the other keeps waiting and no new notice goes out.
    P(1).resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(1);
    Tick();
    // The sum leaves open which of the two barracks gets the only place. A unit takes up its
    // housing from the moment it starts, so Used is already 1 while it is still in training.
    EXPECT_EQ(Queue(a).started + Queue(b).started, 1);
    EXPECT_EQ(ECS::Population::Used(r, 1), 1);
    EXPECT_EQ(Notices(ECS::Events::Kind::ProductionHalted, 1), 1);
    // Both resume, then a new shortage is told again.
    P(1).resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(2);
    Tick();
    EXPECT_EQ(Queue(a).started + Queue(b).started, 2);
    // The second spearman goes in before the cancel, so that removing the started head leaves a
    // new one that has not claimed a place yet. That new head is what meets the shortage in the
    // next tick.
    ASSERT_EQ(P::Enqueue(r, a, kSpearman, 1), 0);
    ASSERT_TRUE(P::Cancel(r, a, 0, 1));
    P(1).resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(0);
    Tick();
    EXPECT_EQ(Queue(a).waiting, 1);
    // The count is a running total: the first shortage ended when both heads had started, so this
    // one is new and is told again.
    EXPECT_EQ(Notices(ECS::Events::Kind::ProductionHalted, 1), 2);
}

TEST_F(Production, AFinishedUnitWaitsForADoorstepAndThenFollowsTheRally) {
    // With a train time of 0 the unit is ready at once, so the only thing left to hold it is the
    // lack of a place to stand.
    P(1).units.Edit(kSpearman).train_time = 0;
    const Entity b = Finished(kBarracks, 1, 20, 20);
    r.Emplace<C::RallyPoint>(b, C::RallyPoint{.point = At(30, 30), .target = ECS::kNull});
    // Water over the whole 40 x 40 map leaves no tile to step out on. The item must then stay in
    // the queue, neither lost nor refunded, until ground appears.
    SetTerrain(0, 0, 39, 39, Core::TerrainType::DeepWater);
    grid.WalkabilityChanged();
    ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
    ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(Queue(b).count, 2);
    EXPECT_TRUE(UnitsOf(kSpearman, 1).empty());

    SetTerrain(0, 0, 39, 39, Core::TerrainType::Grass1);
    grid.WalkabilityChanged();
    Tick();
    // One tick lets out one unit, although the second needs no time either.
    EXPECT_EQ(Queue(b).count, 1);
    const std::vector<Entity> out = UnitsOf(kSpearman, 1);
    ASSERT_EQ(out.size(), 1u);
    const C::Path* path = r.TryGet<C::Path>(out[0]);
    ASSERT_NE(path, nullptr);
    // The new unit is already under way to the rally point in the tick in which it comes out.
    EXPECT_EQ(path->destination, At(30, 30));
}

// Bodies that hold their ground on every half tile round a barracks, `depth` tiles deep, once kept its
// queue's first unit inside for good, holding its population place.
TEST_F(Production, AUnitWhoseDoorstepIsCrowdedComesOutBeyondTheCrowdAndTheQueueGoesOn) {
    struct Case {
        const char* name;
        int depth;      // half tiles of the crowd, out from the box
        bool comesOut;  // a ring of the way out lies past the crowd
    };
    // Two half tiles are one tile. The last crowd reaches two tiles farther than the number of
    // rings, so no ring can lie beyond it.
    const Case cases[] = {
        {"one tile deep", 2, true},
        {"three tiles deep", 6, true},
        {"past every ring", 2 * (ECS::Buildings::kWayOutRings + 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Rich(1);
        P(1).units.Edit(kSpearman).train_time = 0;
        const Entity b = Finished(kBarracks, 1, 20, 20);
        const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(r), At(20, 20), kBarracks);
        // Bodies half a tile apart leave no gap between them: even the middle of a square of four
        // is only about 0.35 from each, less than the 0.55 that a new unit must keep.
        const Fixed32 half = Fixed32::FromRaw(Fixed32::FromInt(1).raw / 2);
        std::vector<Vector2D> crowd;
        for (Fixed32 y = box.minY - Fixed32::FromRaw(half.raw * c.depth); y <= box.maxY + Fixed32::FromRaw(half.raw * c.depth); y = y + half)
            for (Fixed32 x = box.minX - Fixed32::FromRaw(half.raw * c.depth); x <= box.maxX + Fixed32::FromRaw(half.raw * c.depth); x = x + half) {
                // The comparisons are strict, so bodies on the box's edge stay and only the places
                // inside the building are skipped.
                if (x > box.minX && x < box.maxX && y > box.minY && y < box.maxY) continue;
                // Archers, so that UnitsOf does not count the crowd among the spearmen that come
                // out.
                const Entity body = Body(1, {x, y}, kArcher);
                r.Emplace<C::Selectable>(body, C::Selectable{.selected = 0, .priority = 1, .holdsGround = 1, .group = 0});
                crowd.push_back({x, y});
            }
        ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
        ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
        for (int i = 0; i < 3; ++i) Tick();
        const std::vector<Entity> out = UnitsOf(kSpearman, 1);
        // With no ring free, both units keep waiting in the queue and nothing is dropped.
        if (!c.comesOut) {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(Queue(b).count, 2);
            continue;
        }
        EXPECT_EQ(Queue(b).count, 0);
        ASSERT_EQ(out.size(), 2u);
        for (Entity e : out) {
            // The new unit has to stand on passable ground, clear of each body and close to the
            // crowd's edge. For the crowd three tiles deep that means at most 3 + 2 = 5 tiles from
            // the box.
            const Vector2D p = r.Get<C::Transform>(e).position;
            EXPECT_TRUE(grid.Passable(0, C::TileOf(p.x), C::TileOf(p.y)));
            // The raw value is 0.55 of a tile, with 32 fraction bits.
            for (const Vector2D& q : crowd)
                EXPECT_FALSE(Core::FixedMath::LengthBelow(p.x - q.x, p.y - q.y, Fixed32::FromRaw(0x8ccccccc)));
            // The nearest ring past the crowd, not one farther out.
            EXPECT_LE(box.DistanceFrom(p).raw, (Fixed32::FromRaw(half.raw * c.depth) + Fixed32::FromInt(2)).raw);
        }
        // The first unit is an obstacle for the second, so the two must not be given the same
        // spot.
        const Vector2D a = r.Get<C::Transform>(out[0]).position, z = r.Get<C::Transform>(out[1]).position;
        EXPECT_FALSE(Core::FixedMath::LengthBelow(a.x - z.x, a.y - z.y, Fixed32::FromRaw(0x8ccccccc)));
    }
}

TEST_F(Production, AUnitThatCannotBeMadeIsRefunded) {
    P(1).units.Edit(kSpearman).train_time = 0;
    const Entity b = Finished(kBarracks, 1, 20, 20);
    const std::vector<Fixed32> full = Stock(1);
    ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
    // Changed only after the item has been queued and paid for, so that the failure comes at the
    // moment the unit is to be made. The item must then leave the queue, or it would block what is
    // behind it.
    P(1).art[kSpearman] = -1;  // no art: the unit factory refuses it
    Tick();
    EXPECT_EQ(Queue(b).count, 0);
    EXPECT_TRUE(UnitsOf(kSpearman, 1).empty());
    EXPECT_EQ(Stock(1), full);
}

TEST_F(Production, InstantBuildStillNeedsHousingAndTechnologiesCompleteAtTheEnd) {
    // One bit per player, so this switches the cheat on for player 1 alone.
    ECS::Cheats::TogglesOf(r).instantBuild = 1u << 1;
    P(1).techs[kTechNeeds].state = 2;
    const Entity b = Finished(kBarracks, 1, 20, 20), t = Finished(kBarracks, 1, 5, 5);
    ASSERT_EQ(P::EnqueueTech(r, t, kTech, 1), 0);
    ASSERT_EQ(P::Enqueue(r, b, kSpearman, 1), 0);
    // Taken away after both items are queued. The technology needs no housing and finishes in the
    // next tick, while the spearman is held even though its training would take no time.
    P(1).resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(0);
    Tick();
    EXPECT_EQ(P(1).techs[kTech].state, 2);
    EXPECT_EQ(Queue(t).count, 0);
    EXPECT_EQ(Queue(b).count, 1);
    P(1).resources[ECS::Players::Slots::kHousing] = Fixed32::FromInt(5);
    Tick();
    EXPECT_EQ(Queue(b).count, 0);
}

TEST_F(Production, AVillagerComesOutFemaleOnADrawOfOne) {
    // The game draws from this generator in the context. The twin below has the same seed, so it
    // gives the same numbers as long as each villager costs exactly one draw and nothing else
    // draws in between.
    r.Ctx().Emplace<Core::Random>(7);
    P(1).units.Edit(kVillager).train_time = 0;
    const Entity tc = Finished(kTownCentre, 1, 20, 20);
    Core::Random twin(7);
    std::vector<int32_t> expected;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(P::Enqueue(r, tc, kVillager, 1), 0);
        // The twin draws while the items are queued and the game when they come out; only the
        // order of the draws matters, and a queue keeps that order.
        expected.push_back(twin.NextInt(2) == 1 ? kVillagerF : kVillager);
    }
    std::vector<int32_t> made;
    for (int i = 0; i < 6; ++i) {
        // The log still holds the events of earlier ticks, so reading starts at its former end and
        // each unit is counted once.
        const uint64_t before = ECS::Events::Read(r)->events.size();
        Tick();
        for (size_t k = before; k < ECS::Events::Read(r)->events.size(); ++k)
            if (ECS::Events::Read(r)->events[k].kind == ECS::Events::Kind::Trained)
                made.push_back(ECS::Events::Read(r)->events[k].value);
    }
    EXPECT_EQ(made, expected);
}

} // namespace
