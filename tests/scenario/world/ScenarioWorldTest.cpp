// A game started from a scenario held in memory (written and read back through the file's writer and
// reader first): placement, the quarter turn, the trigger passes, conditions and effects.
#include "ai/Brains.h"
#include "core/GameSetup.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/ScenarioWorld.h"
#include "scenario/world/Triggers.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/world/Digest.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Garrisons.h"
#include "sim/units/Allegiance.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Sight.h"
#include "sim/units/Duties.h"
#include "sim/units/Trade.h"
#include "sim/combat/Relics.h"
#include "sim/sight/Vision.h"
#include "tests/sim/buildings/BuildingWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

using Core::Fixed32;
using ECS::Entity;
using ECS::Components::Vector2D;
namespace C = ECS::Components;
namespace T = ECS::Triggers;
namespace W = ECS::ScenarioWorld;

// Type numbers as Scenario::Unit::type and an effect's unit_id carry them. They have to exist in
// the tables that LoadSampleData loads, since Place answers kNull for a number the tables lack.
constexpr int32_t kArcher = 4, kVillager = 83, kBarracks = 12, kDeer = 827, kWolf = 829, kTree = 833,
                  kGoldMine = 831, kTrebuchet = 331, kCliff = 264, kKing = 859;

// Builds one scenario object. Positions are in scenario tiles, before the quarter turn, and
// garrison is the id of the object that holds this one, -1 for none.
Scenario::Unit Obj(int32_t id, int32_t type, double x, double y, int32_t garrison = -1) {
    Scenario::Unit u;
    u.id = id;
    u.type = type;
    // Fixed32 keeps 32 fraction bits, so the factor is 2^32: 10.5 becomes raw 0xA80000000. Halves
    // and whole numbers convert exactly.
    u.x = Fixed32::FromRaw(static_cast<int64_t>(x * 4294967296.0));
    u.y = Fixed32::FromRaw(static_cast<int64_t>(y * 4294967296.0));
    u.garrison = garrison;
    return u;
}

// A 24 x 20 grass scenario: players 1 and 2 active with stockpiles and objects, nature with a tree,
// a mine and a deer.
Scenario::File Sample() {
    Scenario::File f;
    f.version = "1.18";
    f.width = 24;
    f.height = 20;
    f.terrain.assign(24 * 20, 0);
    f.elevation.assign(24 * 20, 0);
    f.terrain[0 + 1 * 24] = 4;  // shallow water at scenario tile (0, 1)
    f.elevation[0 + 1 * 24] = 2;
    for (int p = 1; p <= 2; ++p) {
        Scenario::Player& pl = f.players[p];
        pl.active = 1;
        pl.human = 1;
        pl.civ = 1;
        pl.name = "P" + std::to_string(p);
        pl.camera_x = Fixed32::FromInt(5 + p);
        pl.camera_y = Fixed32::FromInt(6);
        pl.stances.fill(3);
    }
    f.players[1].stockpiles = {200, 100, 0, 50};  // food, wood, stone, gold
    // The two directions are separate: seat 1 holds seat 2 for an ally (0) while seat 2 holds seat
    // 1 for an enemy (3). The Task Object cases need both, as seat 1's archer walks up to seat 2's
    // while seat 2's attacks seat 1's villager.
    f.players[1].stances[2] = 0;
    f.players[2].stances[1] = 3;
    // The tests address objects by these ids: 1 to 3 for seat 1, 10 and 11 for seat 2, 20 to 22
    // for nature. Many expected counts rest on seat 1 having exactly three objects and one of each
    // type, so add objects in the single test that needs them.
    f.players[1].units = {Obj(1, kArcher, 10.5, 12.5), Obj(2, kBarracks, 5.5, 5.5), Obj(3, kVillager, 12.5, 12.5)};
    f.players[2].units = {Obj(10, kArcher, 18.5, 15.5), Obj(11, kVillager, 19.5, 15.5)};
    f.players[0].units = {Obj(20, kTree, 2.5, 2.5), Obj(21, kGoldMine, 3.5, 15.5), Obj(22, kDeer, 15.5, 4.5)};
    return f;
}

// Passes a scenario through the writer and the reader, so a game starts from what a stored file
// would hold and not from fields set in memory alone. A failure is recorded with EXPECT, as ASSERT
// cannot be used in a function that returns a value.
Scenario::File RoundTrip(const Scenario::File& f) {
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(Scenario::Write(f, bytes, &why)) << why;
    Scenario::File back;
    EXPECT_TRUE(Scenario::Read(bytes, back, &why)) << why;
    return back;
}

// Starts a game on a scenario. The world keeps the address of file, hence the order of the
// members: file is built before the world and destroyed after it. Nothing has been updated when
// the constructor ends, so a test can set state by hand before the first trigger pass.
struct ScenarioWorldGame {
    Scenario::File file;
    ECS::Simulation world;
    bool ok = false;
    explicit ScenarioWorldGame(Scenario::File f, const std::function<void(Core::GameSetup&)>& edit = {}) : file(RoundTrip(f)) {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_tiles = 24;
        setup.lock_teams = 0;  // as a scenario's setup has it
        // Runs after the defaults above and before Init, so a test can overrule them, as the
        // script test does to hand seat 2 to the computer.
        if (edit) edit(setup);
        world.scenario = &file;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ok = world.Init(setup);
        testing::internal::GetCapturedStdout();
        // Kept for the failure messages and for SetupLogsUnsupportedKindsOnce, which looks in it
        // for what setup reported.
        log = testing::internal::GetCapturedStderr();
    }
    std::string log;
    ECS::Registry& r() { return world.registry; }
    Entity Of(int32_t id) { return T::EntityOf(world.registry, id); }
    void Steps(int n) { for (int i = 0; i < n; ++i) world.Update(16); }
};

class ScenarioWorld : public testing::Test {
protected:
    // The tables are shared by the whole process and have to be loaded before a game or ECS::Data
    // is made from them.
    void SetUp() override { ASSERT_TRUE(BuildingTest::LoadSampleData()); }
};

// A heading has 256 steps to the turn and starts from 160; a facing is in radians. One radian is
// 40.74 steps, so 1 gives 200.74, cut to 200, and -1 gives 119.26, cut to 119: the sum is rounded
// down, not the offset towards zero.
TEST_F(ScenarioWorld, HeadingsFromFacings) {
    EXPECT_EQ(W::Heading(Fixed32{}), 160);
    EXPECT_EQ(W::Heading(Fixed32::FromInt(1)), 200);
    EXPECT_EQ(W::Heading(Fixed32::FromInt(-1)), 119);
    // This raw value lies just above pi, so half a turn adds 128 whole steps: 160 + 128 = 288,
    // which wraps to 32.
    EXPECT_EQ(W::Heading(Fixed32::FromRaw(0x3243F7058)), 32);
}

// The quarter turn takes tile (x, y) of a map w wide to (y, w - 1 - x) and swaps width and height.
// Points inside a tile go to (y, w - x), so the object at (0.5, 1.5) lands on (1.5, 2.5). The
// view, the condition areas and the effect locations must turn with the tiles, or triggers would
// look at the wrong ground.
TEST_F(ScenarioWorld, TurnsAThreeByTwoMap) {
    Scenario::File f;
    f.width = 3;
    f.height = 2;
    f.terrain = {0, 1, 2, 3, 4, 5};  // tile (x, y) holds x + 3y
    f.elevation = f.terrain;
    f.players[1].units = {Obj(1, kArcher, 0.5, 1.5)};
    f.view_x = 2, f.view_y = 1;
    Scenario::Trigger t;
    Scenario::Condition c;
    // Each corner is turned by itself: (0, 0) goes to (0, 2) and (2, 1) to (1, 0). The result {0,
    // 2, 1, 0} therefore has its second y below its first, and whoever reads an area has to accept
    // corners in either order.
    c.area = {0, 0, 2, 1};
    t.conditions.push_back(c);
    Scenario::Effect e;
    e.location_x = 2, e.location_y = 0;
    t.effects.push_back(e);
    f.triggers.push_back(t);
    const Scenario::File g = W::Turned(f);
    ASSERT_EQ(g.width, 2u);
    ASSERT_EQ(g.height, 3u);
    EXPECT_EQ(g.terrain[0 + 2 * 2], 0);  // source (0, 0) on (0, 2)
    EXPECT_EQ(g.terrain[1 + 0 * 2], 5);  // source (2, 1) on (1, 0)
    EXPECT_EQ(g.terrain[1 + 2 * 2], 3);  // source (0, 1) on (1, 2), where the object stands
    EXPECT_EQ(g.players[1].units[0].x, Fixed32::FromRaw(0x180000000));
    EXPECT_EQ(g.players[1].units[0].y, Fixed32::FromRaw(0x280000000));
    // The turn changes the position alone; x_bits keeps what it held before.
    EXPECT_EQ(g.players[1].units[0].x_bits, f.players[1].units[0].x_bits);
    EXPECT_EQ(std::make_pair(g.view_x, g.view_y), std::make_pair(1, 0));
    EXPECT_EQ(g.triggers[0].conditions[0].area, (Scenario::Area{0, 2, 1, 0}));
    EXPECT_EQ(std::make_pair(g.triggers[0].effects[0].location_x, g.triggers[0].effects[0].location_y), std::make_pair(0, 0));

    // With five terrain entries for six tiles the grid cannot be turned. The sizes still swap, but
    // terrain and elevation both stay as they were, although elevation itself is complete.
    f.terrain.pop_back();
    const Scenario::File h = W::Turned(f);
    EXPECT_EQ(h.width, 2u);
    EXPECT_EQ(h.terrain, f.terrain);
    EXPECT_EQ(h.elevation, f.elevation);
}

TEST_F(ScenarioWorld, TerrainNumbersFallBack) {
    // Owns the data for as long as the reference below is used.
    const std::shared_ptr<const ECS::Data> held = ECS::Data::Make(Core::Tables::Current());
    const ECS::Data& data = *held;
    EXPECT_EQ(W::TerrainOf(data, 4), Core::TerrainType::ShallowWater);
    // The table sends 15 on to another number, while 99 is outside what it knows and ends as
    // grass.
    EXPECT_EQ(W::TerrainOf(data, 15), W::TerrainOf(data, 1));  // drawn as 1
    EXPECT_EQ(W::TerrainOf(data, 99), Core::TerrainType::Grass1);
}

TEST_F(ScenarioWorld, StartTakesTheScenario) {
    ScenarioWorldGame g(Sample());
    ASSERT_TRUE(g.ok) << g.log;
    ECS::Registry& r = g.r();
    // The grid takes the size of the turned scenario, 24 x 20 becoming 20 x 24, and not the square
    // that map_tiles in the setup would suggest.
    EXPECT_EQ(g.world.grid.width, 20);
    EXPECT_EQ(g.world.grid.height, 24);
    // Scenario tile (0, 1) is grid tile (1, 23).
    EXPECT_EQ(g.world.grid.GetTile(1, 23).terrain, Core::TerrainType::ShallowWater);
    EXPECT_EQ(g.world.grid.GetTile(1, 23).elevation, 2);
    const ECS::Players::Player* p1 = ECS::Players::Find(r, 1);
    ASSERT_NE(p1, nullptr);
    // Indexes 0 and 1 are food and wood, in the scenario's own order; stone and gold are looked up
    // through their named slots.
    EXPECT_EQ(ECS::Players::Resource(*p1, 0), Fixed32::FromInt(200));
    EXPECT_EQ(ECS::Players::Resource(*p1, 1), Fixed32::FromInt(100));
    EXPECT_EQ(ECS::Players::Resource(*p1, ECS::Players::Slots::kStone), Fixed32::FromInt(0));
    EXPECT_EQ(ECS::Players::Resource(*p1, ECS::Players::Slots::kGold), Fixed32::FromInt(50));
    const auto& d = r.Ctx().Find<ECS::Diplomacy::Table>()->stance;
    EXPECT_EQ(d[1][2], 0);
    EXPECT_EQ(d[2][1], 3);
    // An archer at scenario (10.5, 12.5) stands at grid (12, 13) after the turn and the half-tile move.
    const Entity archer = g.Of(1);
    ASSERT_NE(archer, ECS::kNull);
    // By the numbers: (10.5, 12.5) turns to (12.5, 24 - 10.5) = (12.5, 13.5), and half a tile off
    // each gives (12, 13). In the grid a whole number is the middle of a tile, while in the
    // scenario it is a corner.
    EXPECT_EQ(r.Get<C::Transform>(archer).position, (Vector2D{Fixed32::FromInt(12), Fixed32::FromInt(13)}));
    EXPECT_EQ(r.Get<C::Owner>(archer).player, 1);
    // The archer's facing is 0 in the file, which is heading 160.
    EXPECT_EQ(r.Get<C::Sprite>(archer).facing, 160);
    EXPECT_TRUE(r.Has<C::Building>(g.Of(2)));
    EXPECT_EQ(r.Get<C::Building>(g.Of(2)).complete, 1);
    const Entity tree = g.Of(20);
    ASSERT_NE(tree, ECS::kNull);
    EXPECT_TRUE(r.Has<C::Resource>(tree));
    const C::Transform& tt = r.Get<C::Transform>(tree);
    const int tx = C::TileOf(tt.position.x), ty = C::TileOf(tt.position.y);
    // Placing a tree has to mark its tile both as blocked and as holding a tree;
    // RemoveClearsTheTileAndTheHolder checks that both marks go again.
    EXPECT_TRUE(g.world.grid.GetTile(tx, ty).obstructed);
    EXPECT_EQ(g.world.grid.GetTile(tx, ty).tree, 1);
    // One start for each of the two active seats.
    ASSERT_EQ(g.world.starts.size(), 2u);
    EXPECT_NE(T::ScenarioOf(r), nullptr);
    EXPECT_NE(T::Read(r), nullptr);
}

TEST_F(ScenarioWorld, PlacementRows) {
    ScenarioWorldGame g(Sample());
    ASSERT_TRUE(g.ok) << g.log;
    ECS::Registry& r = g.r();
    Physics::Grid& grid = g.world.grid;
    const Vector2D at{Fixed32::FromInt(8), Fixed32::FromInt(8)};
    // One call to Place and what the entity should carry afterwards. The same type can come out as
    // a unit or as a map object, depending on its class and on whether nature owns it, so the rows
    // pair types with owners.
    struct Row {
        int32_t unit;
        uint8_t player;
        bool unit_made;   // spawned (with Sight even for nature) rather than a map object
        bool owner;       // has an Owner of the player (player 0: any Owner component)
        bool capturable;
    };
    const Row rows[] = {
        {kDeer, 0, false, false, false},    // wild class, nature: a map object
        {kDeer, 2, true, true, false},      // the same owned by a player: a unit
        {kVillager, 0, true, true, true},   // class 4 of nature: a unit that may be taken
        {kWolf, 0, false, false, false},    // class 10: a map object
        {kKing, 0, true, true, true},       // class 59 is above 58
        {kTrebuchet, 1, true, true, false}, // type 80 class 54: a unit
    };
    int k = 0;
    for (const Row& row : rows) {
        // Each row goes one tile further east, so no object is placed on top of the one before.
        const Vector2D p{at.x + Fixed32::FromInt(k), at.y};
        ++k;
        const Entity e = W::Place(r, grid, row.unit, row.player, p, Fixed32{}, 0);
        ASSERT_NE(e, ECS::kNull) << row.unit;
        // Sight is what tells the two apart here: units get it, even nature's, and map objects do
        // not.
        EXPECT_EQ(r.Has<C::Sight>(e), row.unit_made) << row.unit;
        const C::Owner* o = r.TryGet<C::Owner>(e);
        if (row.player != 0) EXPECT_TRUE(o && o->player == row.player) << row.unit;
        // Nature's map objects may go without an Owner or name player 0; either is accepted.
        if (row.player == 0 && !row.unit_made) EXPECT_TRUE(!o || o->player == 0) << row.unit;
        EXPECT_EQ(r.Has<C::Capturable>(e), row.capturable) << row.unit;
    }
    // Off the grid: tile -1 and tile W refused, W - 0.51 placed.
    const int64_t w = grid.width;
    // A tile reaches half a tile to each side of its whole number. -0.6 therefore falls in tile
    // -1, and 20 - 0.5 = 19.5 already belongs to tile 20, just past the edge. The raw 0x8A3D70A3
    // below is about 0.54, so 19.46 still lies in tile 19.
    EXPECT_EQ(W::Place(r, grid, kArcher, 1, {Fixed32::FromRaw(-int64_t{0x99999999}), Fixed32::FromInt(3)}, Fixed32{}, 0), ECS::kNull);
    EXPECT_EQ(W::Place(r, grid, kArcher, 1, {Fixed32::FromInt(w) - Fixed32::FromRaw(0x80000000), Fixed32{}}, Fixed32{}, 0), ECS::kNull);
    EXPECT_NE(W::Place(r, grid, kArcher, 1, {Fixed32::FromInt(w) - Fixed32::FromRaw(0x8A3D70A3), Fixed32::FromInt(1)}, Fixed32{}, 0), ECS::kNull);
    // A number the tables lack gives kNull, with a position that is good in itself.
    EXPECT_EQ(W::Place(r, grid, 9999, 1, at, Fixed32{}, 0), ECS::kNull);
    // A facing of 1.0 shows heading 200.
    const Entity turned = W::Place(r, grid, kArcher, 1, {Fixed32::FromInt(3), Fixed32::FromInt(3)}, Fixed32::FromInt(1), 0);
    EXPECT_EQ(r.Get<C::Sprite>(turned).facing, 200);
    // A cliff piece is placed as one whatever its type, owned by nature.
    const Entity cliff = W::Place(r, grid, kCliff, 2, {Fixed32::FromInt(4), Fixed32::FromInt(18)}, Fixed32{}, 3);
    ASSERT_NE(cliff, ECS::kNull);
    // The call asked for player 2, but a cliff goes to nature. Its last argument, 3, becomes the
    // fixed frame of the sprite.
    EXPECT_EQ(r.Get<C::Owner>(cliff).player, 0);
    EXPECT_EQ(r.Get<C::Sprite>(cliff).fixedFrame, 3);
    EXPECT_TRUE(grid.GetTile(4, 18).obstructed);
}

TEST_F(ScenarioWorld, RemoveClearsTheTileAndTheHolder) {
    ScenarioWorldGame g(Sample());
    ASSERT_TRUE(g.ok) << g.log;
    ECS::Registry& r = g.r();
    const Entity tree = g.Of(20);
    // Copied rather than referenced, as the component goes away with the entity and the tile is
    // still needed afterwards.
    const C::Transform t = r.Get<C::Transform>(tree);
    const int x = C::TileOf(t.position.x), y = C::TileOf(t.position.y);
    W::Remove(r, g.world.grid, tree);
    EXPECT_FALSE(r.Valid(tree));
    EXPECT_FALSE(g.world.grid.GetTile(x, y).obstructed);
    EXPECT_EQ(g.world.grid.GetTile(x, y).tree, 0);
    // The handle is stale by now, so Remove must check that it is valid before it touches
    // components or the tile.
    W::Remove(r, g.world.grid, tree);  // a second time does nothing
}

TEST_F(ScenarioWorld, GarrisonedObjectEndsUpInsideALaterHolder) {
    Scenario::File f = Sample();
    // Put first in the list with garrison 6, the villager comes before its holder, which is added
    // last. Holders can therefore be matched up only once the whole list has been placed.
    f.players[1].units.insert(f.players[1].units.begin(), Obj(5, kVillager, 7.5, 7.5, 6));
    f.players[1].units.push_back(Obj(6, 109, 8.5, 9.5));  // a town centre after it
    ScenarioWorldGame g(f);
    ASSERT_TRUE(g.ok) << g.log;
    const Entity v = g.Of(5), tc = g.Of(6);
    ASSERT_NE(tc, ECS::kNull);
    ASSERT_NE(v, ECS::kNull);
    EXPECT_TRUE(g.r().Has<C::Garrisoned>(v));
    EXPECT_EQ(ECS::Garrisons::Count(g.r(), tc), 1);
}

// A looping trigger without conditions that posts a chat line at every pass.
Scenario::Trigger Chatty(int32_t kind = 3) {
    Scenario::Trigger t;
    t.looping = 1;
    Scenario::Effect e;
    e.kind = kind;
    e.text = "hello";
    t.effects.push_back(e);
    return t;
}

// Passes fall on the first update at or after each whole second, with one at the very start. At 16
// ms an update, 1000 ms is reached at update 63 (1008), 2000 at 125 (exactly) and 3000 at 188
// (3008). The gaps of 62, 62 and 63 show that the leftover is carried on and does not add up to a
// drift.
TEST_F(ScenarioWorld, PassesRunAboutOnceASecond) {
    Scenario::File f = Sample();
    f.triggers.push_back(Chatty());
    ScenarioWorldGame g(f);
    ASSERT_TRUE(g.ok) << g.log;
    g.Steps(188);
    const T::Display* d = T::ReadDisplay(g.r());
    ASSERT_NE(d, nullptr);
    std::vector<int64_t> stamps;
    for (const T::Shown& s : d->lines) stamps.push_back(s.stamp);
    EXPECT_EQ(stamps, (std::vector<int64_t>{1, 63, 125, 188}));
    EXPECT_EQ(d->lines[0].kind, static_cast<uint8_t>(T::Show::Chat));
    EXPECT_EQ(d->lines[0].text, "hello");
    EXPECT_EQ(d->lines[0].trigger_index, 0);
}

// Posts straight into the display. 300 lines into room for 256 push out the oldest 44, so numbers
// 44 to 299 remain, oldest first.
TEST_F(ScenarioWorld, DisplayKeepsTheNewest256Lines) {
    ScenarioWorldGame g(Sample());
    ASSERT_TRUE(g.ok) << g.log;
    T::State& state = *T::Read(g.r());
    for (int i = 0; i < 300; ++i) {
        T::Shown line;
        line.string_id = i;
        T::Post(g.r(), state, line);
    }
    const T::Display* d = T::ReadDisplay(g.r());
    ASSERT_EQ(d->lines.size(), 256u);
    EXPECT_EQ(d->lines.front().string_id, 44);
    EXPECT_EQ(d->lines.back().string_id, 299);
}

TEST_F(ScenarioWorld, SetupLogsUnsupportedKindsOnce) {
    Scenario::File f = Sample();
    Scenario::Trigger t;
    // A disabled trigger never acts in this test, so the lines must come from setup going over the
    // triggers and not from a pass.
    t.enabled = 0;
    Scenario::Condition c;
    c.kind = 2;
    t.conditions.push_back(c);
    Scenario::Effect e;
    e.kind = 22;
    // The same kind twice, to be reported with a single line.
    t.effects = {e, e};
    f.triggers.push_back(t);
    ScenarioWorldGame g(f);
    ASSERT_TRUE(g.ok);
    EXPECT_NE(g.log.find("[Triggers] condition 2 (Bring Object to Object) is read but never holds\n"
                         "[Triggers] effect 22 (Freeze Unit) is read but not carried out\n"),
              std::string::npos)
        << g.log;
}

// Calls Holds directly on a world that has not been updated, so each condition is tested by itself
// without a pass. The table covers the starting state; the checks after it change the state and
// ask again.
TEST_F(ScenarioWorld, ConditionsHoldOrNot) {
    ScenarioWorldGame g(Sample());
    ASSERT_TRUE(g.ok) << g.log;
    ECS::Registry& r = g.r();
    T::State& s = *T::Read(r);
    // An entry made by hand, as the sample has no triggers. Its 6000 ms are what lets the timer of
    // 6 seconds hold and the one of 7 fail.
    s.status.push_back({.enabled = 1, .fired = 0, .timer_ms = 6000});
    const auto cond = [](int32_t kind, auto edit) {
        Scenario::Condition c;
        c.kind = kind;
        edit(c);
        return c;
    };
    const Entity archer = g.Of(1);
    const C::Transform at = r.Get<C::Transform>(archer);
    // These are grid tiles, already turned. A condition handed straight to Holds does not go
    // through the turn, so its area has to be in the grid's coordinates.
    const int ax = C::TileOf(at.position.x), ay = C::TileOf(at.position.y);
    struct Case {
        const char* name;
        Scenario::Condition c;
        bool holds;
    };
    // Signals are kept 32 to a word: 35 is word 35 / 32 = 1 and bit 35 % 32 = 3.
    s.signals[1] = 1u << 3;  // signal 35
    // Most cases stand in pairs on either side of a limit. Seat 1 has three objects, so kind 3 (at
    // least) holds for 3 and fails for 4, and kind 4 (at most) holds for 3 and fails for 2. A
    // player out of range or a missing area fails even with amount 0, which any count would meet.
    // An object that was never placed does not count as destroyed.
    const Case cases[] = {
        {"bring in", cond(1, [&](auto& c) { c.object = 1, c.area = {ax, ay, ax, ay}; }), true},
        {"bring out", cond(1, [&](auto& c) { c.object = 1, c.area = {0, 0, 1, 1}; }), false},
        {"own 3", cond(3, [](auto& c) { c.player = 1, c.amount = 3; }), true},
        {"own 4", cond(3, [](auto& c) { c.player = 1, c.amount = 4; }), false},
        {"own -1", cond(3, [](auto& c) { c.player = 1, c.amount = -1; }), true},
        {"own player 9", cond(3, [](auto& c) { c.player = 9, c.amount = 0; }), false},
        {"own archers 1", cond(3, [](auto& c) { c.player = 1, c.amount = 1, c.unit_id = kArcher; }), true},
        {"own class 4 twice", cond(3, [](auto& c) { c.player = 1, c.amount = 2, c.unit_class = 4; }), false},
        {"fewer 3", cond(4, [](auto& c) { c.player = 1, c.amount = 3; }), true},
        {"fewer 2", cond(4, [](auto& c) { c.player = 1, c.amount = 2; }), false},
        {"fewer -1", cond(4, [](auto& c) { c.player = 1, c.amount = -1; }), false},
        {"in area", cond(5, [&](auto& c) { c.player = 1, c.amount = 1, c.area = {ax, ay, ax, ay}; }), true},
        {"no area", cond(5, [](auto& c) { c.player = 1, c.amount = 0; }), false},
        {"destroyed alive", cond(6, [](auto& c) { c.object = 1; }), false},
        {"destroyed never placed", cond(6, [](auto& c) { c.object = 999; }), false},
        {"food 200", cond(8, [](auto& c) { c.player = 1, c.resource = 0, c.amount = 200; }), true},
        {"food 201", cond(8, [](auto& c) { c.player = 1, c.resource = 0, c.amount = 201; }), false},
        {"timer 6", cond(10, [](auto& c) { c.timer = 6; }), true},
        {"timer 7", cond(10, [](auto& c) { c.timer = 7; }), false},
        {"selected no", cond(11, [](auto& c) { c.object = 1; }), false},
        {"signal 35", cond(12, [](auto& c) { c.ai_signal = 35; }), true},
        {"signal 36", cond(12, [](auto& c) { c.ai_signal = 36; }), false},
        {"signal 256", cond(12, [](auto& c) { c.ai_signal = 256; }), false},
        {"defeated", cond(13, [](auto& c) { c.player = 2; }), false},
        {"garrisoned 0", cond(18, [](auto& c) { c.object = 2, c.amount = 0; }), true},
        {"garrisoned 1", cond(18, [](auto& c) { c.object = 2, c.amount = 1; }), false},
        {"difficulty 3", cond(19, [](auto& c) { c.amount = 3; }), true},
        {"difficulty 4", cond(19, [](auto& c) { c.amount = 4; }), false},
        {"researching", cond(17, [](auto& c) { c.player = 1, c.technology = 0; }), false},
        {"none", cond(0, [](auto&) {}), false},
        {"kind -5", cond(-5, [](auto&) {}), false},
        {"kind 20", cond(20, [](auto&) {}), false},
    };
    const int32_t index = static_cast<int32_t>(s.status.size() - 1);
    for (const Case& c : cases) EXPECT_EQ(T::Holds(r, s, index, c.c), c.holds) << c.name;

    // The selection of any seat counts: the archer is seat 1's, yet it is listed under seat 4.
    s.selections[4].push_back(archer);
    EXPECT_TRUE(T::Holds(r, s, index, cond(11, [](auto& c) { c.object = 1; })));
    ECS::Victory::State* v = r.Ctx().Find<ECS::Victory::State>();
    // defeated is a mask with bit n for seat n.
    v->defeated |= 1u << 2;
    EXPECT_TRUE(T::Holds(r, s, index, cond(13, [](auto& c) { c.player = 2; })));
    // Comes last because the archer is used up by it. Destroyed now holds for the object, and the
    // area condition that held above fails although the tile is the same.
    ECS::Mortality::Kill(r, g.world.grid, archer);
    EXPECT_TRUE(T::Holds(r, s, index, cond(6, [](auto& c) { c.object = 1; })));
    EXPECT_FALSE(T::Holds(r, s, index, cond(1, [&](auto& c) { c.object = 1, c.area = {ax, ay, ax, ay}; })));
}

TEST_F(ScenarioWorld, APassCountsAsTheConditionTestDoes) {
    // One trigger per counting condition; the first pass fires exactly those that Holds says hold.
    const auto count = [](int32_t kind, int32_t player, int32_t amount, auto edit) {
        Scenario::Condition c;
        c.kind = kind;
        c.player = player;
        c.amount = amount;
        edit(c);
        return c;
    };
    const auto none = [](Scenario::Condition&) {};
    // Each counting kind appears with an amount that holds and one that does not. Areas are in
    // scenario tiles here, since the file is turned when the game starts. The checks below address
    // the last entries by their distance from the end, so put new conditions at the front or move
    // those checks along.
    const Scenario::Condition conditions[] = {
        count(3, 1, 3, none), count(3, 1, 4, none), count(3, 2, 2, none), count(3, 9, 0, none),
        count(3, 1, 1, [](auto& c) { c.unit_id = kArcher; }), count(3, 1, 2, [](auto& c) { c.unit_id = kArcher; }),
        count(3, 1, 1, [](auto& c) { c.unit_class = 4; }), count(3, 1, 2, [](auto& c) { c.unit_class = 4; }),
        count(3, 0, 3, none), count(3, 0, 4, none), count(3, 1, 1, [](auto& c) { c.combat_level = 0; }),
        count(4, 1, 3, none), count(4, 1, 2, none), count(4, 2, 0, [](auto& c) { c.unit_id = kBarracks; }),
        count(5, 1, 1, [](auto& c) { c.area = {0, 0, 12, 23}; }), count(5, 1, 3, [](auto& c) { c.area = {0, 0, 12, 23}; }),
        count(5, 2, 1, [](auto& c) { c.area = {23, 19, 0, 0}; }), count(5, 1, 1, [](auto& c) { c.area = {-1, 0, 5, 5}; }),
        // The west half holds two of seat 1's three objects.
        count(5, 1, 2, [](auto& c) { c.area = {0, 0, 11, 19}; }), count(5, 1, 3, [](auto& c) { c.area = {0, 0, 11, 19}; }),
        count(5, 1, 2, [](auto& c) { c.area = {11, 19, 0, 0}; }), count(5, 1, 1, [](auto& c) { c.area = {0, 0, 11, 4}; }),
    };
    Scenario::File f = Sample();
    for (const Scenario::Condition& c : conditions) {
        Scenario::Trigger t;
        t.conditions.push_back(c);
        f.triggers.push_back(t);
    }
    ScenarioWorldGame g(f);
    ASSERT_TRUE(g.ok) << g.log;
    T::State& s = *T::Read(g.r());
    // The world holds the scenario turned with its map, areas included.
    const Scenario::File& turned = *T::ScenarioOf(g.r());
    // Worked out before the first update, while the world is still what the first pass will see,
    // and from the turned areas, which are the ones the pass uses.
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < std::size(conditions); ++i)
        expected.push_back(T::Holds(g.r(), s, static_cast<int32_t>(i), turned.triggers[i].conditions[0]));
    // Barracks and archer stand at x 5 and 10, inside the west half, and the villager at 12 is
    // outside. So two holds, three does not, and two holds again with the corners of the area
    // swapped.
    EXPECT_EQ(expected[std::size(conditions) - 4], 1);
    EXPECT_EQ(expected[std::size(conditions) - 3], 0);
    EXPECT_EQ(expected[std::size(conditions) - 2], 1);
    // Guards against a list in which every condition comes out the same, where the comparison
    // below would prove little.
    ASSERT_NE(std::count(expected.begin(), expected.end(), 1), 0);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 0), 0);
    // The first update already runs a pass, so one is enough, and the world has hardly moved since
    // the expectations were taken.
    g.Steps(1);
    for (size_t i = 0; i < std::size(conditions); ++i) EXPECT_EQ(s.status[i].fired, expected[i]) << "trigger " << i;
}

TEST_F(ScenarioWorld, APassCountsWhatAnEarlierTriggerOfItMade) {
    // The first holds and makes a second archer; within the same pass the second sees two archers and
    // the third no longer sees at most one.
    Scenario::File f = Sample();
    // Kind 3 asks for at least amount archers and kind 4 for at most amount. With one archer at
    // the start, the second trigger would fail and the third would hold if counts were taken once
    // for the whole pass.
    const auto archers = [](int32_t kind, int32_t amount) {
        Scenario::Condition c;
        c.kind = kind;
        c.player = 1;
        c.unit_id = kArcher;
        c.amount = amount;
        return c;
    };
    Scenario::Effect make;
    make.kind = 11;
    make.source_player = 1;
    make.unit_id = kArcher;
    make.location_x = 8;
    make.location_y = 8;
    for (const Scenario::Condition& c : {archers(3, 1), archers(3, 2), archers(4, 1)}) {
        Scenario::Trigger t;
        t.conditions.push_back(c);
        // True for the first trigger alone, as the list is still empty then; the other two just
        // watch the count.
        if (f.triggers.empty()) t.effects.push_back(make);
        f.triggers.push_back(t);
    }
    ScenarioWorldGame g(f);
    ASSERT_TRUE(g.ok) << g.log;
    // One update is one pass, so the second trigger cannot have fired in a later one.
    g.Steps(1);
    const T::State& s = *T::Read(g.r());
    EXPECT_EQ(s.status[0].fired, 1);
    EXPECT_EQ(s.status[1].fired, 1);
    EXPECT_EQ(s.status[2].fired, 0);
}

// Player 2 plays by a script that raises signal 7 and answers event 9; the scenario answers signal 7
// with goal 9 for player 2. Signal 8 is never raised.
TEST_F(ScenarioWorld, SignalsPassBetweenAScriptAndTheTriggers) {
    Scenario::File f = Sample();
    // The seat is handed to the computer in two places: here in the scenario, and in the setup
    // given to the game below.
    f.players[2].human = 0;
    f.players[2].ai_script = "(defrule (true) => (set-signal 7) (disable-self))\n"
                             "(defrule (event-detected trigger 9) => (set-goal 5 1) (disable-self))\n";
    // Two triggers of the same shape: signal 7 answers with goal 9 and signal 8 with goal 10. The
    // second shows that a signal nobody raised sets nothing off.
    for (int32_t signal : {7, 8}) {
        Scenario::Trigger t;
        Scenario::Condition c;
        c.kind = 12;
        c.ai_signal = signal;
        t.conditions.push_back(c);
        Scenario::Effect e;
        e.kind = 10;
        e.source_player = 2;
        e.ai_goal = signal + 2;
        t.effects.push_back(e);
        f.triggers.push_back(t);
    }
    ScenarioWorldGame g(f, [](Core::GameSetup& setup) { setup.players[2].computer = 1; });
    ASSERT_TRUE(g.ok) << g.log;
    const AI::Brains* brains = g.r().Ctx().Find<AI::Brains>();
    ASSERT_NE(brains, nullptr);
    ASSERT_EQ(brains->brains.size(), 1u);
    const AI::Brain& brain = brains->brains[0];
    ASSERT_EQ(brain.seat, 2);
    ASSERT_EQ(brain.program.rules.size(), 2u);
    const T::State& s = *T::Read(g.r());

    // The wait is capped at 200 updates, 3.2 s, so a script that never raises its signal fails the
    // check below and does not hang the test.
    int steps = 0;
    while (!s.status[0].fired && steps < 200) g.Steps(1), ++steps;
    ASSERT_EQ(s.status[0].fired, 1) << "the AI Signal condition holds once the script raised it";
    EXPECT_EQ(s.status[1].fired, 0);
    EXPECT_EQ(s.signals[0], 1u << 7);
    // The effect only leaves a bit in the trigger state, goal 9 of seat 2 in word 0. The brain
    // collects it when it next thinks, which is why the script's own goal 5 is still 0 here.
    EXPECT_EQ(s.goals[2][0], 1u << 9) << "waiting for the brain";
    EXPECT_EQ(brain.mind.goals[5], 0);

    // 64 updates are 1024 ms, time enough for another think. Goals are cleared once collected,
    // while signals stay as they are.
    g.Steps(64);
    EXPECT_EQ(brain.mind.goals[5], 1) << "event-detected at the next think";
    EXPECT_TRUE(brain.mind.events.Test(9));
    EXPECT_FALSE(brain.mind.events.Test(10));
    EXPECT_EQ(s.goals[2], (std::array<uint32_t, 8>{})) << "taken by the think";
    EXPECT_EQ(s.signals[0], 1u << 7) << "a signal stays raised";
    EXPECT_EQ(s.status[1].fired, 0);
}

// Carries effects out one at a time, without an update in between, so each check sees just what
// its effect did. The state adds up from step to step: later expectations build on earlier
// transfers, changes of owner and removals.
TEST_F(ScenarioWorld, EffectsAct) {
    ScenarioWorldGame g(Sample());
    ASSERT_TRUE(g.ok) << g.log;
    ECS::Registry& r = g.r();
    Physics::Grid& grid = g.world.grid;
    T::State& s = *T::Read(r);
    // Stands in for two triggers: the first disabled and the second enabled, each with time on its
    // clock, so that a timer being reset can be told from one left alone.
    s.status = {{.enabled = 0, .fired = 0, .timer_ms = 500}, {.enabled = 1, .fired = 0, .timer_ms = 700}};
    const auto fx = [](int32_t kind, auto edit) {
        Scenario::Effect e;
        e.kind = kind;
        edit(e);
        return e;
    };
    const auto carry = [&](const Scenario::Effect& e) { T::Carry(r, grid, s, 0, e); };
    // A reference to the live table, so the checks below read the stances as each effect leaves
    // them.
    const auto& stance = r.Ctx().Find<ECS::Diplomacy::Table>()->stance;

    carry(fx(1, [](auto& e) { e.source_player = 2, e.target_player = 1, e.stance = 0; }));
    EXPECT_EQ(stance[2][1], 0);
    EXPECT_EQ(stance[1][2], 0);  // the other direction untouched
    // Stance 2 in an effect is stored as 3, the value the table uses for an enemy.
    carry(fx(1, [](auto& e) { e.source_player = 2, e.target_player = 1, e.stance = 2; }));
    EXPECT_EQ(stance[2][1], 3);
    carry(fx(1, [](auto& e) { e.source_player = 0, e.target_player = 1, e.stance = 0; }));
    EXPECT_EQ(stance[0][1], r.Ctx().Find<ECS::Diplomacy::Table>()->stance[0][1]);

    ECS::Players::Player& p1 = *ECS::Players::Find(r, 1);
    ECS::Players::Player& p2 = *ECS::Players::Find(r, 2);
    const Fixed32 p2food = ECS::Players::Resource(p2, 0);
    // Seat 1 has 200 food, so a tribute of 500 moves only the 200 it can pay.
    carry(fx(5, [](auto& e) { e.source_player = 1, e.target_player = 2, e.resource = 0, e.amount = 500; }));
    EXPECT_EQ(ECS::Players::Resource(p1, 0), Fixed32{});
    EXPECT_EQ(ECS::Players::Resource(p2, 0), p2food + Fixed32::FromInt(200));
    // With nature as the source nobody is charged and the full 500 arrives: 200 + 500 = 700 above
    // where seat 2 began.
    carry(fx(5, [](auto& e) { e.source_player = 0, e.target_player = 2, e.resource = 0, e.amount = 500; }));
    EXPECT_EQ(ECS::Players::Resource(p2, 0), p2food + Fixed32::FromInt(700));

    // Enabling a disabled trigger starts its clock anew, from 500 ms to 0.
    carry(fx(8, [](auto& e) { e.trigger_index = 0; }));
    EXPECT_EQ(s.status[0].enabled, 1);
    EXPECT_EQ(s.status[0].timer_ms, 0);
    carry(fx(8, [](auto& e) { e.trigger_index = 1; }));  // already enabled: its timer keeps running
    EXPECT_EQ(s.status[1].timer_ms, 700);
    carry(fx(9, [](auto& e) { e.trigger_index = 1; }));
    EXPECT_EQ(s.status[1].enabled, 0);
    carry(fx(9, [](auto& e) { e.trigger_index = 2; }));  // past the end: nothing

    // Goals are stored like signals, 32 to a word: 40 is word 1, bit 8.
    carry(fx(10, [](auto& e) { e.source_player = 3, e.ai_goal = 40; }));
    EXPECT_EQ(s.goals[3][1], 1u << 8);

    const uint32_t before = r.EntityCount();
    carry(fx(11, [](auto& e) { e.source_player = 1, e.unit_id = kArcher, e.location_x = 10, e.location_y = 12; }));
    ASSERT_EQ(r.EntityCount(), before + 1);
    // There is no player 9, so nothing is created and the count stays.
    carry(fx(11, [](auto& e) { e.source_player = 9, e.unit_id = kArcher, e.location_x = 10, e.location_y = 12; }));
    EXPECT_EQ(r.EntityCount(), before + 1);

    // The effect only notes the seat, as bit 2 of the mask; declaring the winner is left to a
    // later step.
    carry(fx(13, [](auto& e) { e.source_player = 2; }));
    EXPECT_EQ(s.pending_victory, 1u << 2);
    s.pending_victory = 0;

    // Lock Gate twice records the object once; Unlock removes it; a non-gate is recorded all the same.
    carry(fx(7, [](auto& e) { e.selected = {2}; }));
    carry(fx(7, [](auto& e) { e.selected = {2}; }));
    EXPECT_EQ(s.locked_gates, std::vector<Entity>{g.Of(2)});
    carry(fx(6, [](auto& e) { e.selected = {2}; }));
    EXPECT_TRUE(s.locked_gates.empty());

    // Change Ownership, then Kill Object and Remove Object by selected ids.
    carry(fx(18, [](auto& e) { e.selected = {11}, e.target_player = 1; }));
    EXPECT_EQ(r.Get<C::Owner>(g.Of(11)).player, 1);
    carry(fx(14, [](auto& e) { e.selected = {10}; }));
    // A killed unit may be gone, dying or merely out of hit points, and each of these passes.
    // Validity is asked first because the component reads need a live entity.
    EXPECT_TRUE(!r.Valid(g.Of(10)) || r.Has<C::Dying>(g.Of(10)) || r.Get<C::Health>(g.Of(10)).hitPoints <= 0);
    // Taken before the removal, so that the check tests the old handle and not a new lookup by id.
    const Entity mine = g.Of(21);
    carry(fx(15, [](auto& e) { e.selected = {21}; }));
    EXPECT_FALSE(r.Valid(mine));

    // Task Object: a move to the point for the player's units in an area.
    const Entity archer = g.Of(1);
    const C::Transform at = r.Get<C::Transform>(archer);
    const int ax = C::TileOf(at.position.x), ay = C::TileOf(at.position.y);
    // Selects by player and area instead of by id; the area is the single tile the archer stands
    // on.
    carry(fx(12, [&](auto& e) { e.source_player = 1, e.area = {ax, ay, ax, ay}, e.location_x = 2, e.location_y = 2; }));
    const C::Path* path = r.TryGet<C::Path>(archer);
    EXPECT_TRUE(path != nullptr) << "the archer was given a walk";

    // The display kinds.
    carry(fx(16, [](auto& e) { e.source_player = 2, e.location_x = 4, e.location_y = 5; }));
    carry(fx(20, [](auto& e) { e.text = "go", e.display_time = -3, e.panel_position = 1; }));
    carry(fx(21, [](auto& e) { e.panel_position = -1; }));
    carry(fx(23, [](auto&) {}));
    carry(fx(4, [](auto& e) { e.sound_file = "horn", e.sound_id = 7, e.source_player = 12; }));
    // No pass has run in this world, so the list holds exactly the five lines posted above, in
    // order.
    const std::vector<T::Shown>& lines = T::ReadDisplay(r)->lines;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].kind, static_cast<uint8_t>(T::Show::View));
    EXPECT_EQ(std::make_tuple(lines[0].player, lines[0].x, lines[0].y), std::make_tuple(uint8_t{2}, 4, 5));
    EXPECT_EQ(lines[1].kind, static_cast<uint8_t>(T::Show::Instructions));
    // The display time of -3 has become 0.
    EXPECT_EQ(std::make_tuple(lines[1].text, lines[1].display_time, lines[1].panel_position), std::make_tuple(std::string("go"), 0, 1));
    EXPECT_EQ(lines[2].kind, static_cast<uint8_t>(T::Show::ClearInstructions));
    EXPECT_EQ(lines[3].kind, static_cast<uint8_t>(T::Show::AdvancedButtons));
    // The sound's source player 12 is out of range and is recorded as 0.
    EXPECT_EQ(std::make_tuple(lines[4].kind, lines[4].player, lines[4].sound_id), std::make_tuple(uint8_t{2}, uint8_t{0}, 7));

    // Neither selected objects nor a whole area: nothing acted on.
    EXPECT_TRUE(T::Affected(r, s, fx(15, [](auto& e) { e.source_player = 1; }), false).empty());
}

// Sample() with what the Task Object branches need: a monk and a relic, a trade cart with a market of
// each side, a town centre, and a transport holding a villager.
Scenario::File Tasks() {
    // The extra ids continue those of Sample(): 4 to 9 for seat 1, 12 for seat 2 and 23 for
    // nature.
    Scenario::File f = Sample();
    constexpr int32_t kMonk = 125, kTradeCart = 128, kMarket = 84, kTownCentre = 109, kTransport = 545, kRelic = 837;
    f.players[1].units.push_back(Obj(4, kMonk, 14.5, 12.5));
    f.players[1].units.push_back(Obj(5, kTradeCart, 8.5, 16.5));
    f.players[1].units.push_back(Obj(6, kMarket, 4, 16));
    f.players[1].units.push_back(Obj(7, kTownCentre, 18, 5));
    f.players[1].units.push_back(Obj(8, kTransport, 1.5, 9.5));
    // The last argument puts this villager inside the transport, object 8.
    f.players[1].units.push_back(Obj(9, kVillager, 1.5, 10.5, 8));
    f.players[2].units.push_back(Obj(12, kMarket, 20, 10));
    f.players[0].units.push_back(Obj(23, kRelic, 15.5, 13.5));
    return f;
}

TEST_F(ScenarioWorld, TaskObjectOrdersByWhatTheTargetIs) {
    // One order and a test of the component it should leave on the unit. The same effect has to
    // pick attack, gather, trade, garrison, fetch or walk from what the target is and whose it is.
    struct Case {
        const char* name;
        int32_t unit, target;  // object ids: the tasked unit, the location object
        std::function<bool(ECS::Registry&, Entity unit, Entity target)> done;
    };
    const Case cases[] = {
        {"an enemy is attacked", 10, 3,
         [](ECS::Registry& r, Entity u, Entity t) { return r.Has<C::Combat>(u) && r.Get<C::Combat>(u).target == t; }},
        {"a mine is gathered", 3, 21,
         [](ECS::Registry& r, Entity u, Entity t) { return r.Get<C::Worker>(u).target == t && r.Get<C::Worker>(u).state == 1; }},
        {"a foreign market is traded with", 5, 12,
         [](ECS::Registry& r, Entity u, Entity t) { return r.Has<C::Trader>(u) && r.Get<C::Trader>(u).destination == t; }},
        {"an own town centre is garrisoned", 3, 7,
         [](ECS::Registry& r, Entity u, Entity t) { return r.Has<C::Boarding>(u) && r.Get<C::Boarding>(u).holder == t; }},
        {"a relic is fetched", 4, 23,
         [](ECS::Registry& r, Entity u, Entity t) { return r.Has<C::RelicErrand>(u) && r.Get<C::RelicErrand>(u).relic == t; }},
        {"an ally is walked to", 1, 10,
         [](ECS::Registry& r, Entity u, Entity) { return r.Has<C::Path>(u) && r.Get<C::Combat>(u).target == ECS::kNull; }},
        {"nothing for a target never placed", 3, 999,
         [](ECS::Registry& r, Entity u, Entity) { return !r.Has<C::Path>(u) && r.Get<C::Worker>(u).state == 0; }},
    };
    // A new game for each case, as an order left over from one would blur the next: the villager,
    // object 3, is tasked in three of them.
    for (const Case& c : cases) {
        ScenarioWorldGame g(Tasks());
        ASSERT_TRUE(g.ok) << g.log;
        ECS::Registry& r = g.r();
        T::State& s = *T::Read(r);
        // The target may be kNull, and is for 999, so only the unit is required to exist.
        const Entity unit = g.Of(c.unit), target = g.Of(c.target);
        ASSERT_NE(unit, ECS::kNull) << c.name;
        Scenario::Effect task;
        task.kind = 12;
        task.selected = {c.unit};
        // Tasks the unit at an object rather than a point. No update follows, so the checks see
        // the order as given, before the unit has acted on it.
        task.location_object = c.target;
        T::Carry(r, g.world.grid, s, 0, task);
        EXPECT_TRUE(c.done(r, unit, target)) << c.name;
    }
}

TEST_F(ScenarioWorld, UnloadPatrolAndResearchAct) {
    ScenarioWorldGame g(Tasks());
    ASSERT_TRUE(g.ok) << g.log;
    ECS::Registry& r = g.r();
    Physics::Grid& grid = g.world.grid;
    T::State& s = *T::Read(r);
    const auto fx = [](int32_t kind, std::vector<int32_t> selected, int32_t x, int32_t y) {
        Scenario::Effect e;
        e.kind = kind;
        e.selected = std::move(selected);
        e.location_x = x;
        e.location_y = y;
        return e;
    };

    // Unload: the loaded transport lands at the point; a unit that carries nobody is not a transport.
    const Entity transport = g.Of(8);
    // The loaded transport is a precondition, since an empty one would be passed over for another
    // reason.
    ASSERT_EQ(ECS::Garrisons::Count(r, transport), 1);
    // The archer is selected along with the transport, to show that it is skipped and does not
    // stop the transport from being ordered.
    T::Carry(r, grid, s, 0, fx(17, {8, 1}, 3, 9));
    ASSERT_TRUE(r.Has<C::Landing>(transport));
    EXPECT_EQ(r.Get<C::Landing>(transport).point, (Vector2D{Fixed32::FromInt(3), Fixed32::FromInt(9)}));
    EXPECT_FALSE(r.Has<C::Landing>(g.Of(1)));
    // Cleared by hand, so that the next check cannot mistake the first order for a new one.
    r.Remove<C::Landing>(transport);
    T::Carry(r, grid, s, 0, fx(17, {8}, -1, 9));  // no point: nothing
    EXPECT_FALSE(r.Has<C::Landing>(transport));

    // Patrol: from where the unit stands to the point.
    const Vector2D from = r.Get<C::Transform>(g.Of(1)).position;
    // A duty of kind 0 runs between two ends, and the first is where the unit stands when the
    // order comes, saved above for comparison.
    T::Carry(r, grid, s, 0, fx(19, {1}, 2, 3));
    ASSERT_TRUE(r.Has<C::Duty>(g.Of(1)));
    const C::Duty& duty = r.Get<C::Duty>(g.Of(1));
    EXPECT_EQ(duty.kind, 0);
    EXPECT_EQ(duty.from, from);
    EXPECT_EQ(duty.to, (Vector2D{Fixed32::FromInt(2), Fixed32::FromInt(3)}));
    T::Carry(r, grid, s, 0, fx(19, {3}, -1, -1));
    EXPECT_FALSE(r.Has<C::Duty>(g.Of(3)));

    // Research Technology: the first technology seat 1 has not researched becomes researched, for
    // seat 1 alone; players 0 and 9 are refused.
    const ECS::Data& data = ECS::Data::Of(r);
    int32_t tech = -1;
    // Numbers without an entry in the table are skipped, so the test does not depend on which
    // technologies the sample rules contain.
    for (size_t t = 0; t < data.rules->techs.size() && tech < 0; ++t)
        if (data.Tech(static_cast<int32_t>(t)) && !ECS::Techs::Researched(r, 1, static_cast<int32_t>(t))) tech = static_cast<int32_t>(t);
    ASSERT_GE(tech, 0);
    // Without these two, finding the technology unresearched for the others later on would not
    // show that the effect kept to seat 1.
    ASSERT_FALSE(ECS::Techs::Researched(r, 2, tech));
    ASSERT_FALSE(ECS::Techs::Researched(r, 0, tech));
    Scenario::Effect research;
    research.kind = 2;
    research.technology = tech;
    // Run before the accepted order, so that a refused player who got through would still show.
    for (int32_t refused : {0, 9, -1}) {
        research.source_player = refused;
        T::Carry(r, grid, s, 0, research);
    }
    EXPECT_FALSE(ECS::Techs::Researched(r, 1, tech));
    EXPECT_FALSE(ECS::Techs::Researched(r, 0, tech));
    research.source_player = 1;
    T::Carry(r, grid, s, 0, research);
    EXPECT_TRUE(ECS::Techs::Researched(r, 1, tech));
    EXPECT_FALSE(ECS::Techs::Researched(r, 2, tech));
    research.technology = 1 << 20;  // past the table: nothing, no read out of range
    T::Carry(r, grid, s, 0, research);
}

TEST_F(ScenarioWorld, ObjectVisibleLooksThroughTheFirstHumanSeat) {
    // Sample() stretched to 64 tiles east to west with seat 2's objects moved 40 tiles east; enemies,
    // so neither shares the other's sight.
    Scenario::File f = Sample();
    f.width = 64;
    f.terrain.assign(64 * 20, 0);
    f.elevation.assign(64 * 20, 0);
    // East in the scenario becomes low y in the turned grid. Seat 2's archer moves from x 18.5 to
    // 58.5 and stands at grid y 5, while seat 1's, from x 10.5, stands at y 53: too far apart to
    // see each other.
    for (Scenario::Unit& u : f.players[2].units) u.x += Fixed32::FromInt(40);
    // Overrides the alliance that Sample() sets from seat 1's side.
    f.players[1].stances[2] = 3;
    ScenarioWorldGame g(f);
    ASSERT_TRUE(g.ok) << g.log;
    ECS::Registry& r = g.r();
    T::State& s = *T::Read(r);
    Scenario::Condition visible;
    visible.kind = 15;
    const auto holds = [&](int32_t object) {
        visible.object = object;
        return T::Holds(r, s, 0, visible);
    };
    // A tile nobody sees, and one seat 2 sees but seat 1 does not, found by the sight map itself.
    int hiddenX = -1, hiddenY = -1, theirsX = -1, theirsY = -1;
    // The search asks the sight map itself, so the test holds up if sight ranges change. Tiles
    // that seat 1 sees are skipped, and the first match of each sort is kept.
    for (int y = 0; y < g.world.grid.height; ++y)
        for (int x = 0; x < g.world.grid.width; ++x) {
            if (ECS::Vision::Visible(r, 1, x, y)) continue;
            if (hiddenX < 0 && !ECS::Vision::Visible(r, 2, x, y)) hiddenX = x, hiddenY = y;
            if (theirsX < 0 && ECS::Vision::Visible(r, 2, x, y)) theirsX = x, theirsY = y;
        }
    ASSERT_GE(theirsX, 0);
    ASSERT_GE(hiddenX, 0);
    const auto at = [](int x, int y) { return Vector2D{Fixed32::FromInt(x), Fixed32::FromInt(y)}; };

    EXPECT_TRUE(holds(1)) << "seat 1's own archer";
    EXPECT_FALSE(holds(10)) << "seat 2's archer, far off";
    EXPECT_FALSE(holds(999)) << "an object never placed";
    const Entity mine = g.Of(21);
    // The mine is moved by writing its position, with no update after it, so the sight map stays
    // the one that was just searched.
    r.Get<C::Transform>(mine).position = at(theirsX, theirsY);
    EXPECT_FALSE(holds(21)) << "seen by seat 2 only";
    // With seat 1 played by the computer, seat 2 is the one whose sight counts.
    g.world.setup.players[1].computer = 1;
    EXPECT_TRUE(holds(21));
    EXPECT_TRUE(holds(10));
    EXPECT_FALSE(holds(1));
    g.world.setup.players[1].computer = 0;
    r.Get<C::Transform>(mine).position = at(hiddenX, hiddenY);
    EXPECT_FALSE(holds(21)) << "seen by nobody";
    // An object that is no longer alive does not count as visible, even though seat 1 saw it a
    // moment ago.
    ECS::Mortality::Kill(r, g.world.grid, g.Of(1));
    EXPECT_FALSE(holds(1)) << "a dead archer";
}

// Runs two worlds from the same scenario side by side and compares digests, so anything in the
// trigger code that depends on more than the scenario, setup and step count would make them part.
TEST_F(ScenarioWorld, TwoWorldsStayEqualWithTriggersFiring) {
    Scenario::File f = Sample();
    f.triggers.push_back(Chatty());
    Scenario::Trigger mover;
    mover.looping = 1;
    Scenario::Condition timer;
    // Holds after 3 s and loops, so units are given orders and archers are created again and again
    // over the 32 s of the run.
    timer.kind = 10;
    timer.timer = 3;
    mover.conditions.push_back(timer);
    Scenario::Effect task;
    task.kind = 12;
    task.source_player = 1;
    task.area = {0, 0, 19, 23};
    task.location_x = 3;
    task.location_y = 20;
    mover.effects.push_back(task);
    Scenario::Effect create;
    create.kind = 11;
    create.source_player = 2;
    create.unit_id = kArcher;
    create.location_x = 15;
    create.location_y = 8;
    mover.effects.push_back(create);
    f.triggers.push_back(mover);
    ScenarioWorldGame a(f), b(f);
    ASSERT_TRUE(a.ok && b.ok);
    for (int i = 0; i < 2000; ++i) {
        a.world.Update(16);
        b.world.Update(16);
        // Compared after updates 100, 200 and so on up to 2000. ASSERT stops at the first
        // difference, so the step reported is within 100 updates of where the worlds parted.
        if (i % 100 == 99) ASSERT_EQ(ECS::Digest::Of(a.r()), ECS::Digest::Of(b.r())) << "step " << i + 1;
    }
    // Sample() places eight objects; a higher count shows that the trigger really created units
    // and that the worlds were not compared idle.
    EXPECT_GT(a.r().EntityCount(), 11u);
}

} // namespace
