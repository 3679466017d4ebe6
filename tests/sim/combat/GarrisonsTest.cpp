/*
 * Checks who may enter a building or ship, what happens on entry, while inside and on leaving, and
 * how a change of owner reaches the units within. The tests load the sample tables, build a world,
 * give orders as commands or set the state directly, then read the components back, with garrison
 * steps of 16 ms run in between where time matters. A unit on its way in carries Boarding; once
 * inside it has Garrisoned, no Transform, and a place in the holder's Garrison. The Allegiance
 * tests at the end show that ships and buildings treat their units differently when the owner
 * changes.
 */
#include "tests/sim/units/UnitsWorld.h"

#include "sim/Footprints.h"
#include "sim/map/Regions.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"

#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
namespace G = ECS::Garrisons;

constexpr int32_t kTownCentre = 109, kCastle = 82, kTransport = 545;

// Runs the garrison stage alone, without the movement stage, so a test has to place a boarder next
// to its holder or put it inside directly. Each step is 16 ms: 62 steps make 992 ms and 63 make
// 1008 ms, the first count past a full second.
void GarrisonsStep(World& w, int times = 1) {
    for (int i = 0; i < times; ++i) G::Update(w.r, w.grid, 16);
}

// A villager beside the box of a building centred at (cx, cy) with half-size `half`: gap 0.3 tile.
Entity Beside(World& w, int64_t cx, int64_t cy, double half, uint8_t owner = 1, int32_t unit = kVillager) {
    // The factor 4294967296 is 2^32, the scale of the fixed-point raw value. With cx 20 and half
    // 2.5 the unit stands at x = 23.0, half a tile east of the box edge at 22.5.
    const Fixed32 x = Fixed32::FromInt(cx) + Fixed32::FromRaw(static_cast<int64_t>((half + 0.5) * 4294967296.0));
    return w.Spawn(unit, owner, Vector2D{x, Fixed32::FromInt(cy)});
}

// Tries each listed class against all sixteen values of the four garrison bits. A case with bit 0
// marks a class that no bit lets in, so the expected answer is false for every mask.
TEST(Garrisons, BuildingsAdmitTheClassesOfTheirBitsAndNothingAbove59) {
    LoadSampleTables();
    struct Case { int32_t cls; int32_t bit; };
    const Case cases[] = {{4, 1}, {19, 1}, {59, 1}, {0, 2}, {6, 2}, {44, 2}, {45, 2}, {46, 2}, {50, 2}, {56, 2},
                          {12, 4}, {36, 4}, {47, 4}, {57, 4}, {18, 8}, {43, 8}, {1, 0}, {3, 0}, {20, 0}, {58, 0},
                          {60, 0}, {64, 0}};
    for (const Case& c : cases) {
        for (int32_t bits = 0; bits < 16; ++bits) {
            // A new world for each pair, because the next two lines overwrite rules, and a class
            // or mask left from the last round would spoil the next. Rewriting the spearman's
            // class lets one unit stand in for all the classes.
            World w;
            w.RulesCopy(kSpearman).unit_class = c.cls;
            w.RulesCopy(kCastle).garrison_type = bits;
            const Entity castle = w.Building(kCastle, 1, 20, 20);
            const Entity unit = w.Spawn(kSpearman, 1, 10, 10);
            EXPECT_EQ(G::Accepts(w.r, castle, unit), (bits & c.bit) != 0) << "class " << c.cls << " bits " << bits;
        }
    }
}

// A place is taken by a unit inside and also by one still walking there. Without the second part,
// several units ordered in together could all be accepted for the same last place.
TEST(Garrisons, RoomCountsThoseOnTheirWayInButABoarderNotItself) {
    LoadSampleTables();
    World w;
    w.RulesCopy(kTownCentre).garrison = 2;
    const Entity tc = w.Building(kTownCentre, 1, 20, 20);
    const Entity a = w.Spawn(kVillager, 1, 10, 10), b = w.Spawn(kVillager, 1, 11, 10), c = w.Spawn(kVillager, 1, 12, 10);
    // The unit is far from the town centre, so the order leaves it with Boarding and still on the
    // map. That reserves one of the two places.
    w.Run(Core::GarrisonCommand{ECS::RawOf(a), ECS::RawOf(tc), 1});
    ASSERT_TRUE(w.r.Has<Boarding>(a));
    w.PutInside(b, tc);
    // One inside and one on the way fill both places, so a third unit is refused. For the boarder
    // itself the sum is one, since its own reservation is left out, and it may go on.
    EXPECT_FALSE(G::Accepts(w.r, tc, c));
    EXPECT_TRUE(G::Accepts(w.r, tc, a));  // already boarding: does not count itself
    w.Run(Core::GarrisonCommand{ECS::RawOf(c), ECS::RawOf(tc), 1});
    EXPECT_FALSE(w.r.Has<Boarding>(c));
    // Count covers those inside and not the boarder: it gives 1 here although both places are
    // spoken for.
    EXPECT_EQ(G::Count(w.r, tc), 1);

    // Foreign holders, unfinished buildings and those who cannot enter are refused.
    const Entity foreign = w.Building(kTownCentre, 2, 30, 30);
    // Dropping the reservation leaves one of two places free, so the refusal of this unit further
    // down can't be blamed on a lack of room; it comes from the building being marked incomplete.
    w.r.Remove<Boarding>(a);
    EXPECT_FALSE(G::Accepts(w.r, foreign, c));
    w.r.Get<Building>(tc).complete = 0;
    EXPECT_FALSE(G::Accepts(w.r, tc, a));
    EXPECT_TRUE(G::IsTransport(w.r, w.Spawn(kTransport, 1, 40, 40)));
    EXPECT_FALSE(G::IsTransport(w.r, tc));
}

// Every form of the sample villager boards the transport ship until its room is taken, and not one more.
TEST(Garrisons, ATransportTakesVillagersToItsRoomAndNotOneMore) {
    LoadSampleTables();
    constexpr int32_t kBuilder = 801, kHunterF = 810, kRepairer = 819;
    for (int32_t kind : {kVillager, kVillagerF, kBuilder, kHunterF, kRepairer}) {
        World w;
        const Entity ship = w.Spawn(kTransport, 1, 40, 40);
        // The room is read from the rules, not written into the test, so the sample data may
        // change. The assertion after it keeps a room of zero from skipping the loop and leaving
        // boarding untested.
        const int room = w.RulesCopy(kTransport).garrison;
        ASSERT_GT(room, 0);
        for (int i = 0; i < room; ++i) {
            // Spreads the units in rows of eight so that no two start on the same spot: number 9
            // goes to (11, 11).
            const Entity v = w.Spawn(kind, 1, 10 + i % 8, 10 + i / 8);
            ASSERT_TRUE(G::Accepts(w.r, ship, v)) << "unit " << kind << ", place " << i + 1 << " of " << room;
            // Puts the unit aboard directly, as the ship and the units stand far apart and nothing
            // moves here. Acceptance is asked before each one, so it is tested at every fill level
            // from 0 to room - 1.
            w.PutInside(v, ship);
        }
        EXPECT_EQ(G::Count(w.r, ship), room);
        EXPECT_FALSE(G::Accepts(w.r, ship, w.Spawn(kind, 1, 30, 30))) << "unit " << kind << " past the room";
    }
}

// The load banked is the whole amount carried plus the fractional progress, rounded to the nearest
// whole with halves going up. Both are then cleared, so the same load can't be paid out a second
// time.
TEST(Garrisons, BoardersNextToTheirHolderEnterAndVillagersBankTheirLoadRoundedHalfUp) {
    LoadSampleTables();
    struct Case { Core::ResourceType kind; int32_t carried; int64_t part; int64_t banked; };
    // The part is a raw value with 2^32 as one unit. For 8.75, 2^32 gives 1 and 3 x 2^30 gives
    // 0.75, which with 7 carried makes 8.75 and banks 9. One raw unit below 2^31 stays under the
    // half and banks 7.
    const Case cases[] = {
        {Core::ResourceType::Food, 2, 0x99999999, 3},                                 // 2.6
        {Core::ResourceType::Wood, 7, (int64_t{1} << 32) + (int64_t{3} << 30), 9},     // 8.75
        {Core::ResourceType::Wood, 7, int64_t{1} << 31, 8},                             // 7.5 rounds up
        {Core::ResourceType::Gold, 7, (int64_t{1} << 31) - 1, 7},                       // just under 7.5
        {Core::ResourceType::Stone, 0, int64_t{1} << 31, 1},
        {Core::ResourceType::Food, 0, 0, 0},
    };
    for (const Case& c : cases) {
        World w;
        const Entity tc = w.Building(kTownCentre, 1, 20, 20);
        // Half-size 2.5 puts the villager close enough to enter in the single step below, with no
        // walking needed.
        const Entity v = Beside(w, 20, 20, 2.5);
        Worker& job = w.r.Get<Worker>(v);
        const size_t k = static_cast<size_t>(c.kind);
        job.kind = static_cast<uint8_t>(c.kind);
        job.carried[k] = c.carried;
        job.gather_progress = Fixed32::FromRaw(c.part);
        ECS::Players::Player* p = ECS::Players::Find(w.r, 1);
        // The stock is read before the order, so the check compares the gain and doesn't depend on
        // what the player starts with.
        const int64_t before = ECS::Players::Stock(*p, c.kind);
        w.Run(Core::GarrisonCommand{ECS::RawOf(v), ECS::RawOf(tc), 1});
        GarrisonsStep(w);
        ASSERT_TRUE(w.r.Has<Garrisoned>(v));
        // Losing the Transform is what takes the unit off the map, so code that reads positions
        // must check for the component first.
        EXPECT_FALSE(w.r.Has<Transform>(v));
        EXPECT_EQ(w.r.Get<Garrison>(tc).inside, std::vector<Entity>{v});
        EXPECT_EQ(ECS::Players::Stock(*p, c.kind), before + c.banked) << c.carried << " and raw " << c.part;
        EXPECT_EQ(w.r.Get<Worker>(v).carried[k], 0);
        EXPECT_EQ(w.r.Get<Worker>(v).gather_progress.raw, 0);
    }
}

TEST(Garrisons, AWoundedUnitInsideGainsItsFirstHitPointAfter63Steps) {
    LoadSampleTables();
    World w;
    const Entity tc = w.Building(kTownCentre, 1, 20, 20);
    const Entity v = w.Spawn(kVillager, 1, 10, 10);
    Health& hp = w.r.Get<Health>(v);
    // Two points short of the maximum, so the first gain can be seen before the cap comes into
    // play.
    hp.hitPoints = hp.maximum - 2;
    const int32_t start = hp.hitPoints;
    G::PutInside(w.r, v, tc);
    // 62 steps are 992 ms and bring nothing; the next one reaches 1008 ms and brings the first
    // point.
    GarrisonsStep(w, 62);
    EXPECT_EQ(w.r.Get<Health>(v).hitPoints, start);
    GarrisonsStep(w);
    EXPECT_EQ(w.r.Get<Health>(v).hitPoints, start + 1);
    // Another 200 steps are 3200 ms, more than the one missing point needs, so this also shows
    // that healing stops at the maximum.
    GarrisonsStep(w, 200);
    EXPECT_EQ(w.r.Get<Health>(v).hitPoints, w.r.Get<Health>(v).maximum);
}

TEST(Garrisons, EjectedUnitsStandOnTheDoorstepAndWalledInOnesStayUnlessTheBuildingFalls) {
    LoadSampleTables();
    World w;
    const Entity tc = w.Building(kTownCentre, 1, 20, 20);
    std::vector<Entity> units;
    for (int i = 0; i < 3; ++i) {
        units.push_back(w.Spawn(kSpearman, 1, 5 + i, 5));
        G::PutInside(w.r, units.back(), tc);
    }
    // The last field is the player who gives the order. An order from a player who doesn't own the
    // building leaves all three inside.
    w.Run(Core::UngarrisonCommand{ECS::RawOf(tc), 2});  // not the owner
    EXPECT_EQ(G::Count(w.r, tc), 3);
    w.Run(Core::UngarrisonCommand{ECS::RawOf(tc), 1});
    EXPECT_EQ(G::Count(w.r, tc), 0);
    // The same footprint serves two checks: the distance of units let out, and the midpoint where
    // units land when the building falls.
    const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r), At(20, 20), kTownCentre);
    for (Entity u : units) {
        ASSERT_TRUE(w.r.Has<Transform>(u));
        EXPECT_FALSE(w.r.Has<Garrisoned>(u));
        const Fixed32 gap = box.DistanceFrom(w.Position(u));
        // The gap must be above zero, outside the box, and below one tile, still at its side. The
        // tile must also be open on the unit's own layer, or the unit would be let out onto ground
        // it can't walk on.
        EXPECT_GT(gap.raw, 0);
        EXPECT_LT(gap.raw, Fixed32::FromInt(1).raw);
        EXPECT_TRUE(w.grid.Passable(static_cast<uint8_t>(ECS::Navigation::LayerOf(w.r, w.grid, u)),
                                    ECS::Components::TileOf(w.Position(u).x), ECS::Components::TileOf(w.Position(u).y)));
    }

    // Walled in: every tile within four of the centre blocked.
    for (const Entity u : units) G::PutInside(w.r, u, tc);
    // Blocks 13 by 13 tiles, 14 to 26 on both axes around the centre at 20, which leaves no
    // doorstep tile to stand on.
    for (int y = 14; y <= 26; ++y)
        for (int x = 14; x <= 26; ++x) w.grid.SetWalkable(x, y, false);
    // With nowhere to put them, the units keep Garrisoned and get no Transform; they aren't
    // dropped on blocked ground.
    G::Eject(w.r, w.grid, tc, false);
    EXPECT_EQ(G::Count(w.r, tc), 3);
    for (Entity u : units) EXPECT_TRUE(w.r.Has<Garrisoned>(u) && !w.r.Has<Transform>(u));
    // The fall of the building leaves no holder to stay in, so here the units do come out, at the
    // middle of the footprint, even though the tiles around are blocked. They must still be valid
    // entities: their holder's end isn't theirs.
    ECS::Buildings::Destroy(w.r, w.grid, tc, false);
    for (Entity u : units) {
        ASSERT_TRUE(w.r.Valid(u));
        ASSERT_TRUE(w.r.Has<Transform>(u));
        EXPECT_EQ(w.Position(u), (Vector2D{Fixed32::FromRaw((box.minX.raw + box.maxX.raw) / 2),
                                           Fixed32::FromRaw((box.minY.raw + box.maxY.raw) / 2)}));
    }
}

// The opposite of a falling building, whose units survive: those aboard a ship begin dying in the
// same call that kills it.
TEST(Garrisons, APassengerOfADyingTransportDies) {
    LoadSampleTables();
    World w;
    const Entity ship = w.Spawn(kTransport, 1, 20, 20);
    const Entity u = w.Spawn(kSpearman, 1, 10, 10);
    G::PutInside(w.r, u, ship);
    ECS::Mortality::Kill(w.r, w.grid, ship);
    EXPECT_TRUE(w.r.Has<Dying>(u));
}

TEST(Garrisons, ATransportOffShoreSailsInAndPutsItsPartyOnLand) {
    LoadSampleTables();
    World w;
    // Water west of column 24, land from it on.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 24; ++x) w.grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
    // The ships' restriction moves on layer 1, open on the water alone.
    w.grid.restrictionLayers = {0, 0, 1};
    // The value 2 sets bit 1 alone, so these tiles are open on layer 1 and closed on layer 0,
    // where land units walk.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 24; ++x) w.grid.tiles[static_cast<size_t>(x + y * 48)].layers = 2;
    // Comes after the last change to terrain and layers and before any unit is placed or ordered,
    // so that it works on the finished map.
    Pathfinding::Prepare(w.grid);
    const Entity ship = w.Spawn(kTransport, 1, 10, 20);
    std::vector<Entity> party;
    for (int i = 0; i < 3; ++i) {
        party.push_back(w.Spawn(kSpearman, 1, 30, 10 + i));
        G::PutInside(w.r, party.back(), ship);
    }
    // The point (30, 20) lies on land, where the ship can't go. The order is therefore kept as
    // Landing, and the next step looks for a water tile to sail to.
    w.Run(Core::UnloadCommand{ECS::RawOf(ship), Fixed32::FromInt(30), Fixed32::FromInt(20), 1});
    ASSERT_TRUE(w.r.Has<Landing>(ship));
    GarrisonsStep(w);
    ASSERT_TRUE(w.r.Has<Path>(ship));
    const Vector2D goal = w.r.Get<Path>(ship).waypoints.back();
    // Water covers columns 0 to 23, so 23 is the last one the ship can use and the closest to
    // column 30.
    EXPECT_EQ(ECS::Components::TileOf(goal.x), 23);  // the water tile beside the shore nearest the point
    // Sail it there (the movement stage does this in a match).
    w.r.Get<Transform>(ship).position = goal;
    // Position at the goal and no Path left is the state of a ship that has arrived; the next step
    // then unloads the party and drops Landing.
    w.r.Remove<Path>(ship);
    GarrisonsStep(w);
    EXPECT_FALSE(w.r.Has<Landing>(ship));
    EXPECT_EQ(G::Count(w.r, ship), 0);
    for (Entity u : party) {
        ASSERT_TRUE(w.r.Has<Transform>(u));
        const Vector2D at = w.Position(u);
        EXPECT_TRUE(w.grid.Passable(static_cast<uint8_t>(ECS::Navigation::LayerOf(w.r, w.grid, u)),
                                    ECS::Components::TileOf(at.x), ECS::Components::TileOf(at.y)));
    }
    EXPECT_NE(w.Position(party[0]), w.Position(party[1]));
}

TEST(Garrisons, AUnitOnTheShoreBoardsATransportAfloatBesideItFromEverySide) {
    // The sea lies on one side of a straight coast; the transport sits on the water tile next to the
    // coast, its centre half a tile from the shore tiles' edge.
    struct Case {
        const char* name;
        int seaDx, seaDy;     // the sea lies this way of the coast
        int shipX, shipY;     // on the first water tile
        int unitX, unitY;     // on land
    };
    const Case cases[] = {
        {"land west of the ship", 1, 0, 24, 20, 23, 20},
        {"land east of the ship", -1, 0, 23, 20, 24, 20},
        {"land north of the ship", 0, 1, 20, 24, 20, 23},
        {"land south of the ship", 0, -1, 20, 23, 20, 24},
        {"land west, three tiles along the coast", 1, 0, 24, 20, 23, 17},
        {"land west, a tile back from the coast", 1, 0, 24, 20, 22, 21},
    };
    LoadSampleTables();
    for (const Case& c : cases) {
        World w;
        w.grid.restrictionLayers = {0, 0, 1};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                // Exactly one of the two directions is nonzero in each case. seaDx 1 floods
                // columns 24 and up, -1 columns 23 and down; with seaDx 0, seaDy picks the rows in
                // the same way.
                const bool sea = c.seaDx > 0 ? x >= 24 : c.seaDx < 0 ? x <= 23 : c.seaDy > 0 ? y >= 24 : y <= 23;
                if (!sea) continue;
                w.grid.SetTerrain(x, y, Core::TerrainType::DeepWater);
                w.grid.tiles[static_cast<size_t>(x + y * 48)].layers = 2;
            }
        Pathfinding::Prepare(w.grid);
        const Entity ship = w.Spawn(kTransport, 1, c.shipX, c.shipY);
        const Entity u = w.Spawn(kSpearman, 1, c.unitX, c.unitY);
        // A region below 0 would mean that the ship or the unit stands where it can't move.
        // Checking this first separates a badly built map from a failure to board.
        ASSERT_GE(ECS::Navigation::RegionOf(w.r, w.grid, ship), 0) << c.name;
        ASSERT_GE(ECS::Navigation::RegionOf(w.r, w.grid, u), 0) << c.name;
        w.Run(Core::GarrisonCommand{ECS::RawOf(u), ECS::RawOf(ship), 1});
        ASSERT_TRUE(w.r.Has<Boarding>(u)) << c.name;
        // Uses the full simulation step because the unit has to walk to the shore. The limit of 5
        // x 63 = 315 steps is 5040 ms, and the loop ends as soon as the unit is aboard.
        for (int i = 0; i < 5 * 63 && !w.r.Has<Garrisoned>(u); ++i) w.sim->Update(16);
        ASSERT_TRUE(w.r.Has<Garrisoned>(u)) << c.name << ": aboard within 5 s";
        EXPECT_EQ(w.r.Get<Garrisoned>(u).holder, ship) << c.name;
        EXPECT_FALSE(w.r.Has<Transform>(u)) << c.name;
        EXPECT_EQ(G::Count(w.r, ship), 1) << c.name;
    }
}

TEST(Garrisons, TheBellSendsTheNearestVillagersFirstAndTheSecondRingSendsThemBack) {
    LoadSampleTables();
    World w;
    w.RulesCopy(kTownCentre).garrison = 2;
    const Entity tc = w.Building(kTownCentre, 1, 20, 20);
    ASSERT_TRUE(G::HasBell(w.r, tc));
    const Entity tree = w.Resource(kTree, 1, 30, 30);
    // Two at the same gap (the smaller id first), one nearer still, one farther: only the first three fit.
    const Entity far = w.Spawn(kVillager, 1, 20, 28);
    // Stands at x = 23.5, 3.5 tiles east of the centre; the next villager is 7 tiles further west
    // at 16.5, also 3.5 from the centre, which makes an exact tie.
    const Entity tieA = Beside(w, 20, 20, 3.0);
    const Entity tieB = w.Spawn(kVillager, 1, Vector2D{w.Position(tieA).x - Fixed32::FromInt(7), Fixed32::FromInt(20)});
    const Entity near = Beside(w, 20, 20, 2.6);
    // Stands nearer than any other villager but belongs to player 2, so picking by distance alone
    // would wrongly choose it.
    const Entity other = Beside(w, 20, 20, 2.5, 2);
    for (Entity v : {far, tieA, tieB, near}) {
        Worker& job = w.r.Get<Worker>(v);
        // Gives each villager a job to lose, so the test can tell whether the second ring brings
        // it back.
        job.state = 2;
        job.target = tree;
    }
    // Room for two: the nearest villager and the smaller id of the tied pair.
    w.Run(Core::TownBellCommand{ECS::RawOf(tc), 1});
    // Works out the smaller id instead of assuming that ids follow the order of spawning.
    const Entity firstTied = ECS::RawOf(tieA) < ECS::RawOf(tieB) ? tieA : tieB;
    const Entity secondTied = firstTied == tieA ? tieB : tieA;
    ASSERT_TRUE(w.r.Has<Boarding>(near));
    ASSERT_TRUE(w.r.Has<Boarding>(firstTied));
    EXPECT_FALSE(w.r.Has<Boarding>(secondTied));
    EXPECT_FALSE(w.r.Has<Boarding>(far));
    EXPECT_FALSE(w.r.Has<Boarding>(other));
    // The bell sets the worker's state to 0, so the tree is remembered in Boarding; without it the
    // second ring would have nothing to send the villager back to.
    EXPECT_EQ(w.r.Get<Boarding>(near).backToWork, 1);
    EXPECT_EQ(w.r.Get<Boarding>(near).workTarget, tree);
    EXPECT_EQ(w.r.Get<Worker>(near).state, 0);
    GarrisonsStep(w);
    EXPECT_TRUE(w.r.Has<Garrisoned>(near));
    EXPECT_EQ(w.r.Get<Garrison>(tc).bellRung, 1);

    w.Run(Core::TownBellCommand{ECS::RawOf(tc), 1});
    EXPECT_EQ(w.r.Get<Garrison>(tc).bellRung, 0);
    // One garrison step was run, and only the nearest was checked to be inside. These checks hold
    // for the other as well, whether it had entered or was still on its way: the second ring must
    // undo both.
    for (Entity v : {near, firstTied}) {
        EXPECT_FALSE(w.r.Has<Garrisoned>(v));
        EXPECT_FALSE(w.r.Has<Boarding>(v));
        ASSERT_TRUE(w.r.Has<Transform>(v));
        EXPECT_EQ(w.r.Get<Worker>(v).target, tree);
        EXPECT_NE(w.r.Get<Worker>(v).state, 0);
    }
}

TEST(Garrisons, ABuildingThatTrainsNoVillagersHasNoBell) {
    LoadSampleTables();
    World w;
    const Entity barracks = w.Building(kBarracks, 1, 20, 20);
    // A villager right next to the building would be the first to answer, so its lack of Boarding
    // shows that the order was ignored.
    const Entity v = Beside(w, 20, 20, 1.5);
    EXPECT_FALSE(G::HasBell(w.r, barracks));
    w.Run(Core::TownBellCommand{ECS::RawOf(barracks), 1});
    EXPECT_FALSE(w.r.Has<Garrison>(barracks));
    EXPECT_FALSE(w.r.Has<Boarding>(v));
}

TEST(Garrisons, FirepowerOfVillagersArchersAndTowers) {
    LoadSampleTables();
    World w;
    // The raw value 0x280000000 is 2.5, with 2^32 as one.
    EXPECT_EQ(G::Firepower(w.r, w.Spawn(kVillager, 1)).raw, 0x280000000);
    EXPECT_EQ(G::Firepower(w.r, w.Spawn(kSpearman, 1)).raw, 0);  // in melee range only
    const Core::Rules::UnitRules& archer = w.RulesCopy(kArcher);
    int64_t pierce = 0;
    // Adds up the archer's attacks of classes 3 and 4, the ones the expected firepower is built
    // from. The assertion below keeps a sum of zero from passing unnoticed.
    for (int i = 0; i < archer.attack_count; ++i)
        if (archer.attacks[static_cast<size_t>(i)].unit_class == 3 || archer.attacks[static_cast<size_t>(i)].unit_class == 4)
            pierce += archer.attacks[static_cast<size_t>(i)].amount;
    ASSERT_GT(pierce, 0);
    // Firepower is the attack sum divided by the reload time. The sum is a whole number and the
    // reload is raw, so the shift is 64: 32 bits cancel the reload's scale and 32 give the result
    // its own. A sum of 4 and a reload of 2.0 give 2^66 / 2^33 = 2^33, which is 2.0. The step
    // through 2^66 needs 128 bits.
    EXPECT_EQ(G::Firepower(w.r, w.Spawn(kArcher, 1)).raw,
              static_cast<int64_t>((static_cast<__int128>(pierce) << 64) / archer.reload.raw));
}

TEST(Allegiance, ConvertingATransportConvertsItsPassengersAndConvertingBackRestoresTheirRules) {
    LoadSampleTables();
    World w;
    const Entity ship = w.Spawn(kTransport, 1, 10, 20);
    const Entity u = w.Spawn(kSpearman, 1, 30, 10);
    G::PutInside(w.r, u, ship);
    // Counts the owner changes in the log so far, so the numbers below add up over calls: 0 after
    // a change to the same owner, then 2, one each for ship and passenger.
    const auto notices = [&] {
        int n = 0;
        for (const ECS::Events::Event& e : ECS::Events::Read(w.r)->events) n += e.kind == ECS::Events::Kind::OwnerChanged;
        return n;
    };
    ECS::Allegiance::Change(w.r, w.grid, ship, 1);
    EXPECT_EQ(notices(), 0);
    ECS::Allegiance::Change(w.r, w.grid, ship, 2);
    for (Entity e : {ship, u}) {
        EXPECT_EQ(w.r.Get<Owner>(e).player, 2);
        ASSERT_TRUE(w.r.Has<ECS::Components::RulesOf>(e));
        // Owner moves to player 2, but RulesOf still names player 1, whose rules the unit keeps.
        // Once it returns to player 1 the two would agree, and the component is removed.
        EXPECT_EQ(w.r.Get<ECS::Components::RulesOf>(e).player, 1);
    }
    EXPECT_EQ(notices(), 2);
    EXPECT_EQ(G::Count(w.r, ship), 1);
    ECS::Allegiance::Change(w.r, w.grid, ship, 1);
    for (Entity e : {ship, u}) {
        EXPECT_EQ(w.r.Get<Owner>(e).player, 1);
        EXPECT_FALSE(w.r.Has<ECS::Components::RulesOf>(e));
    }
}

TEST(Allegiance, ABuildingChangingOwnerLetsItsUnitsOut) {
    LoadSampleTables();
    World w;
    const Entity tc = w.Building(kTownCentre, 1, 20, 20);
    const Entity u = w.Spawn(kSpearman, 1, 5, 5);
    G::PutInside(w.r, u, tc);
    ECS::Allegiance::Change(w.r, w.grid, tc, 2);
    EXPECT_EQ(w.r.Get<Owner>(tc).player, 2);
    // Unlike a ship's passenger, a unit in a building keeps its owner and is put back on the map
    // when the building changes hands.
    EXPECT_EQ(w.r.Get<Owner>(u).player, 1);
    EXPECT_TRUE(w.r.Has<Transform>(u));
    EXPECT_EQ(G::Count(w.r, tc), 0);
}

TEST(Allegiance, TheLowestNumberedPlayerWhoSeesACapturableNatureObjectTakesIt) {
    LoadSampleTables();
    World w;
    // Players are marked present before the setup call that reads the list.
    for (int p = 3; p <= 5; ++p) w.sim->setup.players[static_cast<size_t>(p)].present = 1;
    ECS::Players::Setup(w.r, w.sim->setup);
    ECS::Vision::Setup(w.r, 48, 48, Core::Reveal::Normal);
    ECS::Vision::Map* map = ECS::Vision::MapOf(w.r);
    // Writes the mask of one tile directly, one bit per player: players 3 and 5 together give 8 +
    // 32 = 40. No vision update runs before the capture, so these masks stand as written.
    const auto see = [&](int x, int y, uint16_t players) { map->visible[static_cast<size_t>(x + y * 48)] = players; };
    const auto sheep = [&](int x, int y, uint8_t owner) {
        const Entity e = w.Spawn(kSheep, owner, x, y);
        w.r.Emplace<Capturable>(e);
        return e;
    };
    const Entity both = sheep(10, 10, 0), alone = sheep(20, 10, 0), unseen = sheep(30, 10, 0), owned = sheep(40, 10, 4);
    see(10, 10, (1u << 3) | (1u << 5));
    see(20, 10, 1u << 5);
    see(40, 10, 1u << 3);
    // The first sheep is seen by 3 and 5 and goes to the lower number. The one that player 4
    // already owns stays put though player 3 sees it, as capture takes from nature only.
    // Capturable goes with the capture and stays where none took place.
    ECS::Allegiance::Capture(w.r, w.grid);
    EXPECT_EQ(w.r.Get<Owner>(both).player, 3);
    EXPECT_EQ(w.r.Get<Owner>(alone).player, 5);
    EXPECT_EQ(w.r.Get<Owner>(unseen).player, 0);
    EXPECT_EQ(w.r.Get<Owner>(owned).player, 4);
    EXPECT_FALSE(w.r.Has<Capturable>(both));
    EXPECT_TRUE(w.r.Has<Capturable>(unseen));
    EXPECT_TRUE(w.r.Has<Capturable>(owned));
}

} // namespace
