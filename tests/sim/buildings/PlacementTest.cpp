/*
 * Checks which answer a player gets when asking to put a building on a tile, and what becomes of
 * units standing there. Check looks at the world for each question, while CheckLayout keeps its
 * reading in a LayoutWorld, and the larger tests hold the second to the answers of the first.
 * Scenes are built on the fixture's registry and grid; the scene has to be complete, and the
 * player set, before a LayoutWorld is first used. The later tests take single parts on their own:
 * exploration, the builders' question, and finding or moving units in a box.
 */
#include "sim/buildings/Placement.h"

#include "sim/buildings/Buildings.h"
#include "sim/sight/Vision.h"
#include "tests/sim/buildings/BuildingWorld.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

using namespace BuildingTest;
namespace B = ECS::Buildings;
using Core::TerrainType;

using Placing = World;

// Each case arranges a fresh world and expects one code for player 1: 0 is placeable, 1 is bad
// ground or a building in the way, 3 is a planned site of the player's own or of a mutual ally, 4
// is a foreign unit. Plans of enemies and one-way allies answer 0.
TEST_F(Placing, ResultCodes) {
    struct Case {
        const char* what;
        int32_t unit;
        int x, y;
        // Runs after Fresh() and before the question, so it starts from an untouched world and may
        // change any part of it.
        std::function<void(Placing&)> arrange;
        int32_t expected;
    };
    // The helpers here return closures that run later, from the case loop, so they capture their
    // arguments by value. A reference to a parameter would dangle by then.
    auto rise = [](int x, int y, int32_t level) {
        return [=](Placing& w) { w.grid.tiles[static_cast<size_t>(x + y * w.grid.width)].elevation = level; };
    };
    // A dock's 3 x 3 tiles on water, with beach at one tile.
    auto harbour = [](int bx, int by) {
        return [=](Placing& w) {
            // The water has to come first: it covers 19 to 21 on both axes and would overwrite the
            // beach tile.
            w.SetTerrain(19, 19, 21, 21, TerrainType::MediumWater);
            w.grid.SetTerrain(bx, by, TerrainType::Beach);
        };
    };
    auto site = [](uint8_t owner, int32_t unit, int x, int y, bool complete, bool begun) {
        return [=](Placing& w) {
            const Entity e = B::Place(w.r, w.grid, unit, owner, x, y, complete);
            // Place alone leaves a planned site, which only some players must respect. Begin
            // answers 0 when it has turned the plan into a begun site, and from then on the site
            // is in everyone's way. A failed assertion leaves only this closure, so the check in
            // the loop still runs.
            if (begun) {
                ASSERT_EQ(B::Begin(w.r, w.grid, e), 0);
            }
        };
    };
    auto nothing = [](Placing&) {};
    // Hill mode 2 minds a neighbour exactly one level higher, diagonals included; hill mode 3
    // bears one level on the front edges but not two. Barracks at 20, 20 cover 19 to 21, so their
    // box ends at 21.5. Two boxes that touch do not overlap, as with a house ending at 20.5 and
    // barracks beginning there, but a unit standing exactly on the edge does count.
    const Case cases[] = {
        {"a town centre on flat grass", kTownCentre, 20, 20, nothing, 0},
        {"a rise one level beside its footprint (hill mode 2)", kTownCentre, 20, 20, rise(23, 20, 1), 1},
        {"a rise one level diagonally beside it", kTownCentre, 20, 20, rise(23, 23, 1), 1},
        {"a rise two levels higher does not count", kTownCentre, 20, 20, rise(23, 20, 2), 0},
        {"a lower neighbour does not count", kTownCentre, 20, 20, rise(23, 20, -1), 0},
        {"barracks with their back corner on a rise (hill mode 3)", kBarracks, 20, 20, rise(19, 19, 3), 0},
        {"barracks with a front-edge tile two levels up", kBarracks, 20, 20, rise(19, 21, 2), 1},
        {"barracks with a front-edge tile one level up", kBarracks, 20, 20, rise(21, 19, 1), 0},
        {"a dock on water with beach beside its middle", kDock, 20, 20, harbour(21, 20), 0},
        {"a dock whose beach is only diagonal to its middle", kDock, 20, 20, harbour(21, 21), 1},
        {"a dock with its middle on the beach", kDock, 20, 20, harbour(20, 20), 1},
        {"a dock on land", kDock, 20, 20, nothing, 1},
        {"a house on water", kHouse, 20, 20, [](Placing& w) { w.grid.SetTerrain(19, 20, TerrainType::DeepWater); }, 1},
        {"a footprint past the map edge", kTownCentre, 1, 20, nothing, 1},
        {"a footprint past the far map edge", kHouse, 20, 40, nothing, 1},
        {"over an own planned site", kBarracks, 21, 21, site(1, kHouse, 20, 20, false, false), 3},
        {"over an enemy's planned site", kBarracks, 21, 21, site(2, kHouse, 20, 20, false, false), 0},
        {"over a mutual ally's planned site", kBarracks, 21, 21,
         [&](Placing& w) {
             w.Ally(1, 3);
             site(3, kHouse, 20, 20, false, false)(w);
         },
         3},
        {"over a planned site of a one-way ally", kBarracks, 21, 21,
         [&](Placing& w) {
             // Only player 1's stance towards 3 is set, not the one back, so the alliance is not
             // mutual and the plan is treated like an enemy's.
             w.r.Ctx().Find<ECS::Diplomacy::Table>()->stance[1][3] = 0;
             site(3, kHouse, 20, 20, false, false)(w);
         },
         0},
        {"beside an own planned site, boxes touching", kBarracks, 22, 20, site(1, kHouse, 20, 20, false, false), 0},
        {"over a begun site", kBarracks, 21, 21, site(2, kHouse, 20, 20, false, true), 1},
        {"over a finished building", kBarracks, 21, 21, site(1, kHouse, 20, 20, true, false), 1},
        {"over a finished farm (its tiles are never held)", kBarracks, 21, 21, site(2, kFarm, 20, 20, true, false), 1},
        {"over a begun farm", kHouse, 20, 20, site(1, kFarm, 20, 20, false, true), 1},
        {"a farm over a finished farm", kFarm, 21, 20, site(1, kFarm, 20, 20, true, false), 1},
        {"over an enemy's planned farm", kHouse, 20, 20, site(2, kFarm, 20, 20, false, false), 0},
        {"an enemy soldier on the site", kBarracks, 20, 20, [](Placing& w) { w.Body(2, At(21, 21)); }, 4},
        {"an enemy soldier on the site's edge", kBarracks, 20, 20,
         [](Placing& w) { w.Body(2, {Core::FromDecimal(21.5), Fixed32::FromInt(20)}); }, 4},
        {"own units on the site", kBarracks, 20, 20, [](Placing& w) { w.Body(1, At(20, 20)); }, 0},
        {"an ally's and nature's units on the site", kBarracks, 20, 20,
         [](Placing& w) {
             w.Ally(1, 2);
             w.Body(2, At(20, 20));
             w.Body(0, At(19, 19));
         },
         0},
        {"an enemy's remains on the site", kBarracks, 20, 20,
         [](Placing& w) { w.r.Emplace<C::Corpse>(w.Body(2, At(20, 20)), C::Corpse{}); }, 0},
        {"an enemy building's art on the site is no unit", kBarracks, 20, 20,
         [](Placing& w) { w.r.Emplace<C::Building>(w.Body(2, At(20, 20)), C::Building{}); }, 0},
        {"a farm on a site full of own and foreign units", kFarm, 20, 20,
         [](Placing& w) {
             // The same enemy body would give barracks code 4; a farm is not stopped by units at
             // all.
             w.Body(2, At(20, 20));
             w.Body(1, At(21, 21));
         },
         0},
    };
    for (const Case& c : cases) {
        Fresh();
        c.arrange(*this);
        // The null entity means that no site is left out of the check.
        EXPECT_EQ(B::Check(r, grid, 1, c.unit, c.x, c.y, B::Ask::Layout, ECS::kNull), c.expected) << c.what;
        // A LayoutWorld keeps what it has read, so each case needs a new one; a reading of the
        // previous case's world would answer for that world.
        B::LayoutWorld gathered;
        gathered.player = 1;
        EXPECT_EQ(B::CheckLayout(r, grid, gathered, c.unit, c.x, c.y), c.expected) << c.what << ", read once";
    }
}

// One reading of a crowded world answers every tile round it as a check of its own would: own, allied,
// enemy and one-way allied sites, farms begun and finished, units of each kind, remains, a hill.
TEST_F(Placing, AWorldReadOnceAnswersEveryTileAsACheckOfItsOwn) {
    Fresh();
    Ally(1, 3);
    // Makes player 4 a one-way ally, whose plan must not stop player 1, next to the mutual ally 3,
    // whose plan must.
    r.Ctx().Find<ECS::Diplomacy::Table>()->stance[1][4] = 0;
    for (const auto& [owner, unit, x, y, complete] :
         {std::tuple{1, kHouse, 16, 16, false}, std::tuple{2, kHouse, 24, 16, false}, std::tuple{3, kHouse, 16, 24, false},
          std::tuple{4, kHouse, 24, 24, false}, std::tuple{1, kFarm, 20, 26, true}, std::tuple{2, kFarm, 27, 20, false}})
        B::Place(r, grid, unit, static_cast<uint8_t>(owner), x, y, complete);
    // Begun after placing, so this farm is in the way, unlike the enemy's farm above, which is
    // only planned.
    ASSERT_EQ(B::Begin(r, grid, B::Place(r, grid, kFarm, 1, 13, 20, false)), 0);
    Body(2, At(20, 20));
    Body(2, {Core::FromDecimal(21.5), Fixed32::FromInt(18)});
    Body(1, At(18, 21));
    Body(0, At(22, 22));
    r.Emplace<C::Corpse>(Body(2, At(19, 23)), C::Corpse{});
    grid.tiles[static_cast<size_t>(23 + 21 * grid.width)].elevation = 1;
    int codes[5] = {};
    for (const int32_t unit : {kHouse, kBarracks, kTownCentre, kFarm}) {
        // One reading serves all 441 tiles asked about for a unit. If answering one tile changed
        // the gathered state, a later tile would differ from its own check.
        B::LayoutWorld gathered;
        gathered.player = 1;
        for (int y = 10; y <= 30; ++y)
            for (int x = 10; x <= 30; ++x) {
                const int32_t want = B::Check(r, grid, 1, unit, x, y, B::Ask::Layout, ECS::kNull);
                ASSERT_EQ(B::CheckLayout(r, grid, gathered, unit, x, y), want) << unit << " at " << x << "," << y;
                // The clamp keeps an unexpected code from indexing past the five counters.
                ++codes[std::clamp(want, 0, 4)];
            }
    }
    // Guards against a scene in which the two checks agree only because every tile gives the same
    // answer. Code 2 is left out, as this scene sets up no exploration.
    for (int code : {0, 1, 3, 4}) EXPECT_GT(codes[code], 0) << "no tile answered " << code;
}

// The reading files the foreign units by tile column: a unit on a column's edge, a hair inside one, on
// the map's last edge or past it is found by every box that holds it, as a check of its own finds it;
// own, allied and nature's units in the same columns stop nothing.
TEST_F(Placing, AWorldReadOnceFindsForeignUnitsOnColumnEdgesAndPastTheMap) {
    constexpr int32_t kWall = 72;
    // The smallest step of Fixed32, 2^-32 of a tile.
    const Fixed32 hair = Fixed32::FromRaw(1);
    const int last = grid.width - 1;
    struct Case {
        const char* what;
        uint8_t owner;
        Vector2D at;
        bool held;  // some box of the map holds it and the unit is foreign
    };
    // Column edges are whole numbers here, while footprint boxes end on halves, so a box can hold
    // units from a column that it covers only in part. The last tile's box ends at last + 0.5,
    // which is why a unit there is still held but one just past the map's width is not. On the
    // near side tile 0 reaches down to -0.5 and holds a unit a hair below 0.
    const Fixed32 half = Fixed32::FromRaw(int64_t{1} << 31), far = Fixed32::FromInt(grid.width);
    const Case cases[] = {
        {"foreign on a column's left edge", 2, At(20, 20), true},
        {"foreign a hair before a column's edge", 2, {Fixed32::FromInt(21) - hair, Fixed32::FromInt(20)}, true},
        {"foreign a hair past a column's edge", 2, {Fixed32::FromInt(12) + hair, Fixed32::FromInt(30) - hair}, true},
        {"foreign on the last tile's far edge", 2, {Fixed32::FromInt(last) + half, Fixed32::FromInt(20)}, true},
        {"foreign a hair past the map's near edge", 2, {Fixed32{} - hair, Fixed32::FromInt(20)}, true},
        {"foreign a hair past the map's far edge", 2, {far + hair, Fixed32::FromInt(20)}, false},
        {"foreign far past the map's far edge", 2, {far + Fixed32::FromInt(5), Fixed32::FromInt(25)}, false},
        {"own on a column's edge", 1, At(20, 20), false},
        {"allied on a column's edge", 3, At(20, 20), false},
        {"nature's on a column's edge", 0, At(20, 20), false},
    };
    for (const Case& c : cases) {
        Fresh();
        Ally(1, 3);
        Body(c.owner, c.at);
        int foreign = 0;
        for (const int32_t unit : {kWall, kHouse, kBarracks}) {
            B::LayoutWorld gathered;
            gathered.player = 1;
            // Each row is asked, but only the columns round the places where units can be caught:
            // the near edge, 12, 20 to 21 and the far edge.
            for (int y = 0; y <= last; ++y)
                for (const int x : {0, 1, 2, 10, 11, 12, 13, 19, 20, 21, 22, last - 2, last - 1, last}) {
                    const int32_t want = B::Check(r, grid, 1, unit, x, y, B::Ask::Layout, ECS::kNull);
                    ASSERT_EQ(B::CheckLayout(r, grid, gathered, unit, x, y), want) << c.what << ": " << unit << " at " << x << "," << y;
                    foreign += want == B::kForeignUnit ? 1 : 0;
                }
        }
        // Equal answers alone would also come from two checks that both miss the unit, so the case
        // states whether any box must have found it.
        EXPECT_EQ(foreign > 0, c.held) << c.what;
    }
}

TEST_F(Placing, ExplorationNeedsOneTile) {
    // After this setup nothing is explored yet, so the layout question fails until a tile is
    // marked by hand.
    ECS::Vision::Setup(r, 40, 40, Core::Reveal::Normal);
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Layout, ECS::kNull), B::kUnexplored);
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Builders, ECS::kNull), B::kPlaceable)
        << "builders at their own site do not ask";
    // Each tile holds one bit per player, and tiles run row by row in a map 40 wide. Tile 21, 21
    // is just a corner of the barracks' 19 to 21, and bit 1 is player 1.
    ECS::Vision::MapOf(r)->explored[21 + 21 * 40] = 1u << 1;
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Layout, ECS::kNull), B::kPlaceable);
    EXPECT_EQ(B::Check(r, grid, 2, kBarracks, 20, 20, B::Ask::Layout, ECS::kNull), B::kUnexplored)
        << "another player's exploration does not count";
}

TEST_F(Placing, BuildersAskOnlyForFreeGroundAndIgnoreTheirOwnSite) {
    // The last argument of Check names the site to leave out. Builders pass their own site; with
    // the null entity the same plan stands in its own way.
    const Entity own = B::Place(r, grid, kBarracks, 1, 20, 20, false);
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Builders, own), B::kPlaceable);
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Builders, ECS::kNull), B::kOverlapsPlanned);
    // Hill mode and terrain are the layout's business only.
    grid.tiles[19 + 21 * 40].elevation = 5;
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Layout, own), B::kBadGround);
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Builders, own), B::kPlaceable);
    // The raised tile did not stop the builders, but a blocked one does: they still need every
    // tile of the footprint to be free.
    grid.SetWalkable(21, 21, false);
    EXPECT_EQ(B::Check(r, grid, 1, kBarracks, 20, 20, B::Ask::Builders, own), B::kBadGround);
}

TEST_F(Placing, UnitsWithoutRulesOrRestrictionNeverStand) {
    // A unit without rules is simply refused, not treated as an error.
    EXPECT_FALSE(B::CanPlace(grid, 9999, 20, 20));
    EXPECT_TRUE(B::CanPlace(grid, kHouse, 20, 20));
    // Restriction 0 allows every terrain with a value of 1 only: not above 50.
    EXPECT_FALSE(B::CanPlace(grid, kTownCentreBack, 20, 20));
}

// UnitOn returns whether a unit counts as standing in the box, and reports through its last
// argument whether a foreign one was found. An own unit makes the result true but must not settle
// the second answer, since a foreign unit may stand there as well.
TEST_F(Placing, UnitOnStopsAtTheFirstForeignUnit) {
    const B::Bounds box = B::FootprintBounds(ECS::Data::Of(r), At(20, 20), kBarracks);
    // Starts as true so that the test can see it cleared even when nothing is found.
    bool foreign = true;
    EXPECT_FALSE(B::UnitOn(r, box, 1, foreign));
    EXPECT_FALSE(foreign);
    // This enemy stands inside the box, but a dying unit no longer counts, so the answer stays
    // false.
    const Entity dying = Body(2, At(20, 20));
    r.Emplace<C::Dying>(dying, C::Dying{100});
    Body(1, At(23, 20));  // outside
    EXPECT_FALSE(B::UnitOn(r, box, 1, foreign));
    Body(1, At(19, 19));
    EXPECT_TRUE(B::UnitOn(r, box, 1, foreign));
    EXPECT_FALSE(foreign);
    Body(3, At(21, 19));
    EXPECT_TRUE(B::UnitOn(r, box, 1, foreign));
    EXPECT_TRUE(foreign);
}

// Units inside the box are set down outside it, each on a spot that the others have not taken, and
// lose their path. A unit that was already outside must not be touched.
TEST_F(Placing, StepAsideGivesEachUnitItsOwnSpot) {
    const B::Bounds box = B::FootprintBounds(ECS::Data::Of(r), At(20, 20), kBarracks);
    const Entity a = Body(1, At(20, 20));
    // Only 0.1 tile from the first unit, so the nearest way out is almost the same for both, and
    // choosing a spot for each without regard to the other would put them on top of one another.
    const Entity b = Body(1, {Core::FromDecimal(20.1), Fixed32::FromInt(20)});
    const Entity outside = Body(1, At(25, 25));
    r.Emplace<C::Path>(a, C::Path{});
    B::StepAside(r, grid, box);
    const Vector2D pa = r.Get<C::Transform>(a).position, pb = r.Get<C::Transform>(b).position;
    for (Vector2D p : {pa, pb}) EXPECT_GT(box.DistanceFrom(p), Core::FromDecimal(0.4));
    // Compares squares, so no root is needed: the two must end at least 0.55 tile apart.
    const Fixed32 dx = pa.x - pb.x, dy = pa.y - pb.y;
    EXPECT_GE(dx * dx + dy * dy, Core::FromDecimal(0.55) * Core::FromDecimal(0.55));
    EXPECT_EQ(r.Get<C::Transform>(a).previous, At(20, 20)) << "the previous position stays";
    EXPECT_FALSE(r.Has<C::Path>(a));
    EXPECT_EQ(r.Get<C::Transform>(outside).position, At(25, 25));
}

} // namespace
