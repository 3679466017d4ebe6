/*
 * Follows buildings through their life under the sample rules: placing, taking the ground,
 * completion, refund and destruction. A site placed unfinished holds no tiles until Begin takes
 * its footprint; full progress then lets the completion step, or Complete itself, finish it, and
 * Destroy gives the ground back. The tests call these functions directly, often setting progress
 * or flags by hand to reach a state quickly. Results are read from the components, the grid, the
 * players' resources and the event list, which all belong to the one world of the fixture.
 */
#include "sim/buildings/Buildings.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "sim/world/Step.h"
#include "sim/buildings/Placement.h"
#include "sim/combat/Combat.h"
#include "sim/units/Resources.h"
#include "sim/units/Selection.h"
#include "sim/units/Sight.h"
#include "sim/units/Workers.h"
#include "tests/sim/buildings/BuildingWorld.h"

#include <cstdint>
#include <set>
#include <utility>

namespace {

using namespace BuildingTest;
namespace B = ECS::Buildings;
using Core::TerrainType;

using Tiles = std::set<std::pair<int, int>>;

// Both corners are included, so Square(8, 8, 11, 11) is 4 by 4 tiles, 16 in all.
Tiles Square(int x0, int y0, int x1, int y1) {
    Tiles t;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) t.insert({x, y});
    return t;
}

struct Buildings : World {
    // The tiles whose obstructed byte is set, and those of them that are walkable.
    std::pair<Tiles, Tiles> Held() const {
        Tiles obstructed, walkable;
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) {
                if (Tile(x, y).obstructed) obstructed.insert({x, y});
                if (Tile(x, y).walkable) walkable.insert({x, y});
            }
        return {obstructed, walkable};
    }
    int CountWith(int32_t unit) {
        int n = 0;
        // Goes by Identity alone: an entity that carries only a Corpse is not counted, whatever
        // unit its remains name.
        r.View<C::Identity>().Each([&](Entity, C::Identity& id) { n += id.unit == unit; });
        return n;
    }
    int Dying() {
        int n = 0;
        r.View<C::Dying>().Each([&](Entity, C::Dying&) { ++n; });
        return n;
    }
    int Notices(ECS::Events::Kind kind) {
        int n = 0;
        // Counts over the whole event list and not just the latest step, so tests compare running
        // totals.
        for (const ECS::Events::Event& e : ECS::Events::Read(r)->events) n += e.kind == kind;
        return n;
    }
};

TEST_F(Buildings, GridBytesOfPlacingHoldingAndDestroying) {
    const auto none = std::pair<Tiles, Tiles>{};
    // Clearance 2.0 covers four tiles, -2 .. 1; 1.5 three, -1 .. 1.
    const Entity castle = B::Place(r, grid, kCastle, 1, 10, 10, true);
    EXPECT_EQ(Held(), (std::pair<Tiles, Tiles>{Square(8, 8, 11, 11), {}}));
    const Entity site = B::Place(r, grid, kBarracks, 1, 20, 20, false);
    EXPECT_EQ(Held().first, Square(8, 8, 11, 11)) << "a planned site holds nothing";
    // 0 means the ground was taken. BeginThatFailsChangesNothing shows the other answers: 1 when
    // an enemy stands on the site, 2 when own units have nowhere to go.
    EXPECT_EQ(B::Begin(r, grid, site), 0);
    EXPECT_EQ(r.Get<C::Building>(site).footprintHeld, 1);
    Tiles both = Square(8, 8, 11, 11);
    // The barracks reaches one tile each way from 20, 20, well away from the castle's 8 .. 11.
    // Destroying one must therefore leave exactly the other's tiles.
    both.merge(Square(19, 19, 21, 21));
    EXPECT_EQ(Held(), (std::pair<Tiles, Tiles>{both, {}}));
    B::Destroy(r, grid, castle, false);
    EXPECT_EQ(Held(), (std::pair<Tiles, Tiles>{Square(19, 19, 21, 21), {}}));
    B::Destroy(r, grid, site, false);
    EXPECT_EQ(Held(), none);

    // Open ground (obstruction 0) is obstructed but walkable; its blocking back piece is not.
    const Entity centre = B::Place(r, grid, kTownCentre, 1, 20, 20, true);
    EXPECT_EQ(Held(), (std::pair<Tiles, Tiles>{Square(18, 18, 22, 22), [] {
                           Tiles open = Square(18, 18, 22, 22);
                           // The back piece blocks 3 by 3 tiles in one corner of the 5 by 5
                           // footprint, which leaves 25 - 9 = 16 tiles open.
                           for (const auto& t : Square(18, 18, 20, 20)) open.erase(t);
                           return open;
                       }()}));
    B::Destroy(r, grid, centre, true);
    EXPECT_EQ(Held(), none);

    // A farm never holds its tiles; destroying one leaves dead ground.
    const Entity farm = B::Place(r, grid, kFarm, 1, 30, 30, true);
    // The flag is set although a farm obstructs no tile: it records that the building has taken
    // its place, not that the way is blocked.
    EXPECT_EQ(r.Get<C::Building>(farm).footprintHeld, 1);
    EXPECT_EQ(Held(), none);
    // This and the check of 31, 31 below look at opposite corners of the footprint 29 .. 31, so a
    // change of the middle tile alone would not pass.
    EXPECT_EQ(Tile(29, 29).terrain, TerrainType::Farm);
    B::Destroy(r, grid, farm, false);
    EXPECT_EQ(Held(), none);
    EXPECT_EQ(Tile(31, 31).terrain, TerrainType::FarmDead);

    // A planned site destroyed leaves the grid alone, even where other things hold it.
    grid.SetWalkable(5, 5, false);
    // The tile was blocked by hand, not by the house. Destroy has to go by footprintHeld; freeing
    // the footprint regardless would clear ground that belongs to something else.
    B::Destroy(r, grid, B::Place(r, grid, kHouse, 1, 5, 5, false), false);
    EXPECT_TRUE(Tile(5, 5).obstructed);
}

TEST_F(Buildings, PlaceMakesTheEntityOrNothing) {
    // Taken before the refused calls, to show that a refusal leaves no half-made entity behind.
    const uint32_t before = r.EntityCount();
    EXPECT_EQ(B::Place(r, grid, 9999, 1, 20, 20, true), ECS::kNull);
    EXPECT_EQ(B::Place(r, grid, kHouse, 9, 20, 20, true), ECS::kNull) << "no such player";
    EXPECT_EQ(r.EntityCount(), before);

    const Entity site = B::Place(r, grid, kBarracks, 2, 20, 21, false);
    ASSERT_NE(site, ECS::kNull);
    EXPECT_EQ(r.Get<C::Transform>(site).position, At(20, 21));
    EXPECT_EQ(r.Get<C::Identity>(site).unit, kBarracks);
    EXPECT_EQ(r.Get<C::Owner>(site).player, 2);
    // An unfinished site starts with a single hit point but already has its full maximum; the
    // finished castle below starts with all 4800.
    EXPECT_EQ(r.Get<C::Health>(site).hitPoints, 1);
    EXPECT_EQ(r.Get<C::Health>(site).maximum, 1200);
    EXPECT_EQ(r.Get<C::Sight>(site).range, 6);
    EXPECT_EQ(r.Get<C::Sight>(site).unfinished, 1);
    EXPECT_EQ(r.Get<C::Selectable>(site).holdsGround, 1);
    EXPECT_EQ(r.Get<C::Sprite>(site).art, 10244) << "the construction graphic";
    EXPECT_EQ(r.Get<C::Sprite>(site).progressFrames, 5);

    const Entity done = B::Place(r, grid, kCastle, 1, 10, 10, true);
    EXPECT_EQ(r.Get<C::Health>(done).hitPoints, 4800);
    EXPECT_EQ(r.Get<C::Sight>(done).unfinished, 0);
    EXPECT_TRUE(r.Has<C::Combat>(done)) << "it shoots";
    EXPECT_FALSE(r.Has<C::Combat>(site));
    EXPECT_FALSE(r.Has<C::Combat>(B::Place(r, grid, kHouse, 1, 30, 30, true))) << "no attack";
}

// A finished building stands wholly on the map and off the ground other buildings hold; a refusal
// makes nothing and changes no tile. Footprints: town centre -2 .. 2, castle -2 .. 1, farm -1 .. 1.
TEST_F(Buildings, FinishedBuildingsKeepToTheMapAndOffHeldGround) {
    struct Case { int32_t unit; int x, y; bool stands; };
    // The map has tiles 0 .. 39. A town centre at 37 reaches 39 and stands, at 38 it would reach
    // 40. The castle reaches only one tile forward, so it still fits at 38. The extreme
    // coordinates make sure that adding the reach cannot wrap round to a place on the map:
    // INT32_MIN - 2 does not fit in 32 bits.
    const Case edges[] = {
        {kTownCentre, 2, 20, true},   {kTownCentre, 1, 20, false},  {kTownCentre, 37, 20, true},
        {kTownCentre, 38, 20, false}, {kTownCentre, 20, 2, true},   {kTownCentre, 20, 1, false},
        {kTownCentre, 20, 37, true},  {kTownCentre, 20, 38, false}, {kTownCentre, 40, 40, false},
        {kCastle, 2, 20, true},       {kCastle, 1, 20, false},      {kCastle, 38, 38, true},
        {kCastle, 39, 20, false},     {kCastle, INT32_MIN, 0, false}, {kCastle, INT32_MAX, INT32_MAX, false},
    };
    for (const Case& c : edges) {
        SCOPED_TRACE(testing::Message() << c.unit << " at " << c.x << "," << c.y);
        const std::pair<Tiles, Tiles> held = Held();
        const uint32_t count = r.EntityCount();
        const Entity e = B::Place(r, grid, c.unit, 1, c.x, c.y, true);
        EXPECT_EQ(e != ECS::kNull, c.stands);
        if (e != ECS::kNull) {
            // The building must go before the next case, since several of these footprints overlap
            // and the next one would be refused for the wrong reason.
            B::Destroy(r, grid, e, false);
            continue;
        }
        EXPECT_EQ(r.EntityCount(), count);
        EXPECT_EQ(Held(), held);
    }

    // Held ground refuses, whoever holds it; touching is no overlap, and a planned site holds nothing.
    const Entity castle = B::Place(r, grid, kCastle, 2, 10, 10, true);    // tiles 8 .. 11
    const Entity farm = B::Place(r, grid, kFarm, 1, 30, 10, true);        // tiles 29 .. 31
    const Entity site = B::Place(r, grid, kBarracks, 3, 30, 30, false);
    ASSERT_NE(castle, ECS::kNull);
    ASSERT_NE(farm, ECS::kNull);
    ASSERT_NE(site, ECS::kNull);
    // A town centre at 13 covers 11 .. 15 and shares column 11 with the castle; at 14 it starts at
    // 12 and only touches. The farm refuses too, at 33 by its column 31, although it obstructs no
    // tile, so the obstructed byte alone cannot decide this.
    const Case beside[] = {
        {kTownCentre, 13, 10, false}, {kTownCentre, 10, 13, false}, {kTownCentre, 6, 6, false},
        {kTownCentre, 14, 10, true},  {kTownCentre, 10, 5, true},   {kCastle, 10, 10, false},
        {kTownCentre, 33, 10, false}, {kTownCentre, 34, 13, true},  {kTownCentre, 30, 30, true},
    };
    for (const Case& c : beside) {
        SCOPED_TRACE(testing::Message() << c.unit << " at " << c.x << "," << c.y);
        const uint32_t count = r.EntityCount();
        const Entity e = B::Place(r, grid, c.unit, 1, c.x, c.y, true);
        EXPECT_EQ(e != ECS::kNull, c.stands);
        if (e != ECS::kNull) B::Destroy(r, grid, e, false);
        else EXPECT_EQ(r.EntityCount(), count);
    }
    // The planned barracks is still there after a finished town centre stood on the same tile:
    // placing does not remove a planned site.
    EXPECT_TRUE(r.Valid(castle) && r.Valid(farm) && r.Valid(site));
}

TEST_F(Buildings, FarmsTakeTheirFoodAndClearDeadFarms) {
    const Entity old = B::Place(r, grid, kFarm, 1, 20, 20, true);
    B::Destroy(r, grid, old, true);
    ASSERT_EQ(CountWith(kDeadFarm), 1);
    // Remains that may be built on go as well (in the sample rules only the farm may be); others stay.
    auto remainsOf = [&](int32_t unit) {
        const Entity e = r.Create();
        // One tile off the farm's centre but inside its footprint 19 .. 21, so remains are looked
        // for over the whole area and not just on the middle tile.
        r.Emplace<C::Transform>(e, C::Transform{At(21, 20), At(21, 20)});
        C::Corpse corpse;
        corpse.remainsUnit = unit;
        r.Emplace<C::Corpse>(e, corpse);
        return e;
    };
    const Entity bones = remainsOf(kFarm), kept = remainsOf(kDeadFarm);
    // The food is read from the player when the farm is placed, so it has to be set before Place.
    // Even the unfinished farm carries its 250.
    ECS::Players::SetResource(P(1), 36, Fixed32::FromInt(250));
    const Entity farm = B::Place(r, grid, kFarm, 1, 20, 20, false);
    EXPECT_EQ(CountWith(kDeadFarm), 0);
    EXPECT_FALSE(r.Valid(bones));
    EXPECT_TRUE(r.Valid(kept));
    EXPECT_EQ(r.Get<C::Resource>(farm).amount, 250) << "the player's farm food";
    EXPECT_EQ(r.Get<C::Resource>(farm).kind, 0);
    EXPECT_EQ(Tile(20, 20).terrain, TerrainType::FarmBuild1);
    // The fish trap takes its food from slot 88, where the farm uses 36; different amounts show
    // that the two are not mixed up.
    ECS::Players::SetResource(P(1), 88, Fixed32::FromInt(7));
    EXPECT_EQ(r.Get<C::Resource>(B::Place(r, grid, kFishTrap, 1, 5, 5, true)).amount, 7);
    // At zero the farm gets no Resource component at all, rather than one with an amount of 0.
    // Code that reads a farm's food has to check for it.
    ECS::Players::SetResource(P(1), 36, Fixed32{});
    EXPECT_FALSE(r.Has<C::Resource>(B::Place(r, grid, kFarm, 1, 30, 30, true))) << "no food, no field";
}

TEST_F(Buildings, BeginMovesOwnUnitsAsideAndRefundsAnEnemysPlannedSite) {
    const Entity site = B::Place(r, grid, kBarracks, 1, 20, 20, false);
    // Both units stand inside the footprint 19 .. 21, one in the middle and one in a corner.
    const Entity villager = Body(1, At(20, 20));
    const Entity ally = Body(3, At(21, 19));
    // Has to come before Begin: the world starts with all players as enemies, and an enemy on the
    // site makes Begin refuse.
    Ally(1, 3);
    EXPECT_EQ(r.Get<C::Transform>(villager).position, At(20, 20)) << "placing moves nobody";
    const Entity rival = B::Place(r, grid, kHouse, 2, 22, 22, false);
    // Read right before Begin, so that the difference afterwards is the refund and nothing else.
    const Fixed32 wood = Slot(2, 1);

    EXPECT_EQ(B::Begin(r, grid, site), 0);
    const B::Bounds box = B::FootprintBounds(ECS::Data::Of(r), At(20, 20), kBarracks);
    // Strictly greater than zero: a unit left on the edge of the footprint would not be far
    // enough.
    for (Entity e : {villager, ally}) EXPECT_GT(box.DistanceFrom(r.Get<C::Transform>(e).position), Fixed32{});
    EXPECT_FALSE(r.Valid(rival));
    EXPECT_EQ(Slot(2, 1), wood + Fixed32::FromInt(30)) << "the house's whole price back";
    // A second call on a site that already has its ground succeeds again, so a caller need not
    // check footprintHeld first.
    EXPECT_EQ(B::Begin(r, grid, site), 0) << "held already";
}

TEST_F(Buildings, BeginThatFailsChangesNothing) {
    const Entity site = B::Place(r, grid, kBarracks, 1, 20, 20, false);
    const Entity own = Body(1, At(19, 19));
    const Entity enemy = Body(2, At(21, 21));
    EXPECT_EQ(B::Begin(r, grid, site), 1);
    // The player's own unit could have stepped aside, but it has not moved: Begin has to find out
    // whether it can succeed before it moves anybody.
    EXPECT_EQ(r.Get<C::Transform>(own).position, At(19, 19));
    EXPECT_EQ(r.Get<C::Building>(site).footprintHeld, 0);
    EXPECT_FALSE(Tile(20, 20).obstructed);
    // With the enemy gone, the next refusal can only come from the lack of free spots.
    r.Destroy(enemy);

    // No free spot round the site: own units cannot step aside.
    for (int y = 16; y <= 24; ++y)
        for (int x = 16; x <= 24; ++x)
            if (x < 19 || x > 21 || y < 19 || y > 21) grid.SetWalkable(x, y, false);
    const Entity second = Body(1, At(20, 20));
    // The blocked ring is three tiles wide on every side of the footprint, 16 .. 18 and 22 .. 24.
    // Both units must keep their places; moving the first and then failing on the second would
    // break this.
    EXPECT_EQ(B::Begin(r, grid, site), 2);
    EXPECT_EQ(r.Get<C::Transform>(own).position, At(19, 19));
    EXPECT_EQ(r.Get<C::Transform>(second).position, At(20, 20));
    EXPECT_EQ(r.Get<C::Building>(site).footprintHeld, 0);

    // A farm stands among units.
    const Entity farm = B::Place(r, grid, kFarm, 1, 20, 20, false);
    // The site holds no tiles, so the plain registry call is enough here and there is no ground to
    // free.
    r.Destroy(site);
    // The same units and the same blocked ring as before: a farm neither asks for free spots nor
    // moves the unit standing on it.
    EXPECT_EQ(B::Begin(r, grid, farm), 0);
    EXPECT_EQ(r.Get<C::Transform>(second).position, At(20, 20));
}

TEST_F(Buildings, RefundsAreExactFractions) {
    struct Case {
        const char* what;
        bool held, complete;
        int64_t progressRaw;
        int32_t hitPoints;
        int64_t expectedRaw;
    };
    // The raw value of 1.0, as Fixed32 keeps 32 bits of fraction. Comparing raw values catches an
    // error in the very last bit.
    const int64_t one = int64_t{1} << 32;
    // The barracks costs 175. A site that holds its ground gets back 175 * (1 - progress), with
    // progress kept between 0 and 1: a quarter built returns three quarters, 131.25. A site that
    // holds nothing gets the whole price whatever its progress. 0x55555555 is a third rounded
    // down, which a refund computed in whole units or percent would miss.
    const Case cases[] = {
        {"planned: the whole price", false, false, 0, 1, 175 * one},
        {"planned, progress ignored", false, false, one / 2, 1, 175 * one},
        {"half built", true, false, one / 2, 1, 175 * one / 2},
        {"a quarter built", true, false, one / 4, 1, 175 * one * 3 / 4},
        {"a third built", true, false, 0x55555555, 1, 175 * (one - 0x55555555)},
        {"held, negative progress counts as 0", true, false, -one, 1, 175 * one},
        {"held, full progress", true, false, one, 1, 0},
        {"held, past full", true, false, 3 * one, 1, 0},
        {"complete", true, true, one, 1, 0},
        {"no hit points left", false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Refund does not remove the site, so each case starts in a new world with free ground.
        Fresh();
        const Entity e = B::Place(r, grid, kBarracks, 1, 20, 20, false);
        C::Building& b = r.Get<C::Building>(e);
        // Set directly instead of through Begin and Complete, because the table needs combinations
        // that normal building would not produce, such as progress on a site that holds nothing.
        b.footprintHeld = c.held ? 1 : 0;
        b.complete = c.complete ? 1 : 0;
        b.progress = Fixed32::FromRaw(c.progressRaw);
        // With no hit points left nothing is paid back, not even for a planned site that would
        // otherwise return its full price.
        r.Get<C::Health>(e).hitPoints = c.hitPoints;
        const Fixed32 wood = Slot(1, 1);
        B::Refund(r, e);
        EXPECT_EQ((Slot(1, 1) - wood).raw, c.expectedRaw) << c.what;
    }
}

TEST_F(Buildings, UnpaidCostsAreNotRefunded) {
    ECS::Players::Player& p = P(1);
    Core::Rules::UnitRules& rules = p.units.Edit(static_cast<size_t>(kBarracks));
    // Each entry is resource, amount and whether it was deducted. The count has to cover all
    // three, or the later ones would not be looked at.
    rules.cost_count = 3;
    rules.costs[0] = {1, 100, 0};   // not deducted
    rules.costs[1] = {0, 32767, 1}; // the largest amount, no overflow
    // Resource -1 names no slot, so Refund has to pass over this entry even though it is marked as
    // deducted.
    rules.costs[2] = {-1, 50, 1};
    const Entity e = B::Place(r, grid, kBarracks, 1, 20, 20, false);
    // Food and wood are both read, since the unpaid 100 wood must stay away while the paid food
    // comes back in full.
    const Fixed32 wood = Slot(1, 1), food = Slot(1, 0);
    B::Refund(r, e);
    EXPECT_EQ(Slot(1, 1), wood);
    EXPECT_EQ(Slot(1, 0), food + Fixed32::FromInt(32767));
}

TEST_F(Buildings, CompletionFinishesOnceAndGrowsFarmGround) {
    const Entity site = B::Place(r, grid, kBarracks, 1, 20, 20, false);
    const Entity farm = B::Place(r, grid, kFarm, 1, 10, 10, false);
    // 0x60000000 of 2^32 is 0.375, enough for the second stage of the farm's ground but not for
    // completion.
    r.Get<C::Building>(farm).progress = Fixed32::FromRaw(0x60000000);
    ECS::Step::Completion(r, grid);
    EXPECT_EQ(Tile(10, 10).terrain, TerrainType::FarmBuild2);
    EXPECT_EQ(r.Get<C::Building>(site).complete, 0);

    // Neither site has been through Begin. Completion therefore has to take the ground itself,
    // which the footprintHeld and obstructed checks below confirm.
    r.Get<C::Building>(site).progress = Fixed32::FromInt(1);
    r.Get<C::Building>(farm).progress = Fixed32::FromInt(1);
    ECS::Step::Completion(r, grid);
    for (Entity e : {site, farm}) {
        EXPECT_EQ(r.Get<C::Building>(e).complete, 1);
        EXPECT_EQ(r.Get<C::Building>(e).footprintHeld, 1);
        EXPECT_EQ(r.Get<C::Sight>(e).unfinished, 0);
    }
    EXPECT_EQ(Tile(10, 10).terrain, TerrainType::Farm);
    EXPECT_TRUE(Tile(20, 20).obstructed) << "held on completion";
    EXPECT_EQ(r.Get<C::Sprite>(site).art, 30252) << "the body of the first age";
    EXPECT_EQ(Notices(ECS::Events::Kind::BuildingFinished), 2);
    // Calling Complete on a finished building does nothing more. Otherwise the step and a direct
    // call could announce the same building twice.
    B::Complete(r, grid, site);
    EXPECT_EQ(Notices(ECS::Events::Kind::BuildingFinished), 2) << "finished once";
}

TEST_F(Buildings, DestroyIdlesItsWorkers) {
    const Entity site = B::Place(r, grid, kBarracks, 1, 20, 20, false);
    const Entity other = B::Place(r, grid, kHouse, 1, 30, 30, false);
    const Entity builder = Body(1, At(18, 18)), farmer = Body(1, At(18, 19)), bystander = Body(1, At(18, 20));
    C::Worker w;
    // The builder names the destroyed building as its site, the farmer only as its target. Destroy
    // has to look at both fields, and it clears both, so the builder also loses its target
    // although that building still stands.
    w.state = 4;
    w.site = site;
    w.target = other;
    r.Emplace<C::Worker>(builder, w);
    w.state = 2;
    w.site = ECS::kNull;
    w.target = site;
    r.Emplace<C::Worker>(farmer, w);
    w.state = 5;
    w.site = other;
    w.target = other;
    r.Emplace<C::Worker>(bystander, w);
    B::Destroy(r, grid, site, true);
    for (Entity e : {builder, farmer}) {
        EXPECT_EQ(r.Get<C::Worker>(e).state, 0);
        EXPECT_EQ(r.Get<C::Worker>(e).target, ECS::kNull);
        EXPECT_EQ(r.Get<C::Worker>(e).site, ECS::kNull);
    }
    // The third worker has nothing to do with the destroyed site and must keep its state, target
    // and site.
    EXPECT_EQ(r.Get<C::Worker>(bystander).state, 5);
    EXPECT_EQ(r.Get<C::Worker>(bystander).site, other);
    EXPECT_FALSE(r.Valid(site));
}

TEST_F(Buildings, DestroyedFarmsLeaveRemainsOnlyWithRubble) {
    const Entity farm = B::Place(r, grid, kFarm, 2, 20, 20, true);
    // Counted before Destroy, to prove that there were pieces to remove; without this the check
    // for 0 would also pass for a farm that never had any.
    const uint32_t pieces = static_cast<uint32_t>(Pieces(farm).size());
    B::Destroy(r, grid, farm, true);
    EXPECT_EQ(Pieces(farm).size(), 0u);
    EXPECT_GT(pieces, 0u);
    Entity remains = ECS::kNull;
    r.View<C::Identity>().Each([&](Entity e, C::Identity& id) {
        // The remains are a new entity, so they are found by unit id; the farm's old handle does
        // not lead to them.
        if (id.unit == kDeadFarm) remains = e;
    });
    ASSERT_NE(remains, ECS::kNull);
    EXPECT_EQ(r.Get<C::Owner>(remains).player, 2);
    EXPECT_EQ(r.Get<C::Transform>(remains).position, At(20, 20));
    EXPECT_EQ(r.Get<C::Sprite>(remains).art, 26920) << "the dead farm's object art";
    EXPECT_EQ(Dying(), 1) << "the dying graphic plays";

    // A new world, so that the dead farm and the dying graphic of the first half are not counted
    // again.
    Fresh();
    B::Destroy(r, grid, B::Place(r, grid, kFarm, 2, 20, 20, true), false);
    EXPECT_EQ(CountWith(kDeadFarm), 0);
    EXPECT_EQ(Dying(), 0);
    EXPECT_EQ(Tile(20, 20).terrain, TerrainType::FarmDead);
}

TEST_F(Buildings, PlayOnceRunsItsFramesThenGoes) {
    ECS::Mortality::PlayOnce(r, -1, At(1, 1));
    ECS::Mortality::PlayOnce(r, 30253, At(1, 1));   // no such graphic
    ECS::Mortality::PlayOnce(r, 1 << 20, At(1, 1));
    // The three bad ids, negative, unknown and far past the end, each make nothing at all.
    EXPECT_EQ(r.EntityCount(), 0u);
    ECS::Mortality::PlayOnce(r, 11002, At(3, 4));  // 8 frames
    ASSERT_EQ(Dying(), 1);
    Entity e = ECS::kNull;
    r.View<C::Dying>().Each([&](Entity d, C::Dying&) { e = d; });
    const int32_t ms = Core::ConfigManager::Get().GetFrameMs(11002, 100);
    // The lifetime is the frame count times the time of one frame, so the entity lasts for exactly
    // one run of the graphic.
    EXPECT_EQ(r.Get<C::Dying>(e).msLeft, 8 * ms);
    EXPECT_EQ(r.Get<C::Animation>(e).graphics[0], 11002);
    EXPECT_EQ(r.Get<C::Animation>(e).frames[0], 8);
    EXPECT_EQ(r.Get<C::Transform>(e).position, At(3, 4));
    EXPECT_EQ(r.Get<C::Sprite>(e).placeholderWidth, 0);
    // Steps until the whole lifetime has passed, and the last step may go beyond it: at 75 ms a
    // frame, 600 ms take 38 steps of 16 ms. Time left below zero has to end the entity just as
    // zero does.
    for (int left = 8 * ms; left > 0; left -= 16) ECS::Step::Mortality(r, 16);
    EXPECT_FALSE(r.Valid(e));
}

} // namespace
