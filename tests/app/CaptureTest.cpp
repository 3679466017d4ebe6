// The staged scenes of the capture flags, applied to a game started on the sample data set (seed 42:
// player 1's town centre, three villagers and a scout round tile (31, 34), player 2's round (89, 86)).
#include "app/Capture.h"
#include "app/Launch.h"

#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Placement.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Selection.h"
#include "sim/units/Units.h"
#include "sim/units/Workers.h"
#include "ui/InterfaceLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace C = ECS::Components;
using Core::Fixed32;
using ECS::Entity;

// Checks what App::ApplyCaptureFlags does to a freshly started game. A test fills in the fixture's
// launch options, calls Apply, and then reads the entities, the view tile, the command queue and
// the text on standard error. Entities made by the flags are found by listing the world before and
// after and comparing raw entity values, so the first list must be taken before Apply. The command
// queue and the local player are shared by the whole process, which is why the fixture resets them
// around each test. Tests that need room move the view to open ground first, before they note its
// position.
int32_t Id(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

// One entity of the world as the checks see it.
struct Thing {
    Entity entity;
    int32_t unit;
    uint8_t player;
    C::Vector2D at;
};

// The view tile (vx, vy) goes into ApplyCaptureFlags and comes back changed, so a test that
// compares against the old view keeps its own copy. The launch fields count only if set before
// Apply.
struct Staged : testing::Test {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    App::Launch launch;
    int32_t vx = 0, vy = 0;
    std::string err;

    // GoogleTest calls this once for each suite, and the parameterised classes below inherit it,
    // so the static flag keeps the tables from being loaded again. If loading fails the flag stays
    // false: the next suite tries again, and SetUp reports the failure.
    static void SetUpTestSuite() {
        static bool loaded = false;
        if (loaded) return;
        testing::internal::CaptureStdout();
        loaded = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data").required;
        testing::internal::GetCapturedStdout();
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with
        // unit ids of -1.
        ASSERT_GE(Id("VMBAS"), 0) << "the sample tables did not load";
        // Commands left in the shared queue by an earlier test would be counted as pushed by this
        // one.
        Core::CommandQueue::Get().PopAllCommands();
        Core::GameSetup setup = Core::DefaultSetup();
        setup.seed = 42;
        testing::internal::CaptureStdout();
        const bool started = world->Init(setup);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        // Entries without an "@player" part are expected to go to this player, and so are the
        // selections and orders.
        Core::g_local = 1;
        vx = world->starts[0].first;
        vy = world->starts[0].second;
    }
    void TearDown() override {
        Core::CommandQueue::Get().PopAllCommands();
        Core::ResetLocalPlayer();
    }

    // Runs the flags once and keeps all they wrote to standard error in err. An empty err
    // therefore means they said nothing, and the number of newlines in it is the number of
    // messages.
    void Apply() {
        testing::internal::CaptureStderr();
        App::ApplyCaptureFlags(*world, launch, vx, vy);
        err = testing::internal::GetCapturedStderr();
    }

    // Lists only entities that have an identity, an owner and a transform. The values are copied,
    // so a list taken before Apply still shows the old state afterwards.
    std::vector<Thing> Things() const {
        std::vector<Thing> out;
        world->registry.View<const C::Identity, const C::Owner, const C::Transform>().Each(
            [&](Entity e, const C::Identity& id, const C::Owner& o, const C::Transform& t) {
                out.push_back({e, id.unit, o.player, t.position});
            });
        return out;
    }
    // What the flags made: the things whose entity was not there before.
    static std::vector<Thing> Made(const std::vector<Thing>& before, const std::vector<Thing>& after) {
        std::set<uint32_t> old;
        for (const Thing& t : before) old.insert(ECS::RawOf(t.entity));
        std::vector<Thing> made;
        for (const Thing& t : after)
            if (!old.count(ECS::RawOf(t.entity))) made.push_back(t);
        return made;
    }

    // A view tile whose surroundings (dx -8..15, dy -8..9) are open ground with nothing standing on
    // them, so every staged piece fits.
    bool MoveToOpenGround() {
        const std::vector<Thing> all = Things();
        const int32_t wall = Id("WALL");
        // The limits keep the searched ground inside the grid: y + 9 and x + 15 are the furthest
        // tiles looked at. Rows are tried from the top and the first fit is taken, so the same map
        // gives the same tile.
        for (int y = 10; y + 10 < world->grid.height; ++y)
            for (int x = 10; x + 16 < world->grid.width; ++x) {
                bool open = true;
                // A single wall piece serves as the probe for each tile, and the search of a tile
                // stops at the first one that refuses it.
                for (int dy = -8; open && dy <= 9; ++dy)
                    for (int dx = -8; open && dx <= 15; ++dx) open = ECS::Buildings::CanPlace(world->grid, wall, x + dx, y + dy);
                for (const Thing& t : all) {
                    const int tx = C::TileOf(t.at.x), ty = C::TileOf(t.at.y);
                    // The box is two tiles wider on each side than the ground checked above (-10
                    // against -8, 17 against 15), as a thing is known here only by its centre and
                    // may reach beyond that tile.
                    open = open && !(tx >= x - 10 && tx <= x + 17 && ty >= y - 10 && ty <= y + 11);
                }
                if (open) {
                    vx = x;
                    vy = y;
                    return true;
                }
            }
        // The view is left as it was, so callers must assert the result before they rely on the
        // ground.
        return false;
    }

    // Gives the queued commands of one type without using them up. The queue can only be read here
    // by emptying it, so all commands are pushed back in their old order; a test can then ask for
    // another type or check the total size. Matches are copied out before the originals are moved
    // from.
    template <class T>
    std::vector<T> Queued() {
        std::vector<Core::Command> all = Core::CommandQueue::Get().PopAllCommands();
        std::vector<T> out;
        for (const Core::Command& c : all)
            if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
        for (Core::Command& c : all) Core::CommandQueue::Get().PushCommand(std::move(c));
        return out;
    }
};

// Gives kNull both when there is no match and when there are several, so a check against kNull
// also proves that the entity is the only one.
Entity Only(const std::vector<Thing>& things, int32_t unit, uint8_t player) {
    Entity found = ECS::kNull;
    int n = 0;
    for (const Thing& t : things)
        if (t.unit == unit && t.player == player) found = t.entity, ++n;
    return n == 1 ? found : ECS::kNull;
}

// ---- --place ----

struct PlaceCase {
    // A unit name, with an optional "@" and player number after it.
    const char* value;
    int player;       // -1: nothing placed
    bool said;        // one line on standard error
};

class Place : public Staged, public testing::WithParamInterface<PlaceCase> {};

// A view at (30, 40) must give a building centred on (25, 35). A bad player number costs one line
// and places nothing, while an unknown name places nothing without a word. An absent player such
// as 3 still gets the building.
TEST_P(Place, TheFirstOpenTileOfRingFiveForItsPlayer) {
    const PlaceCase& c = GetParam();
    ASSERT_TRUE(MoveToOpenGround());
    const int32_t x0 = vx, y0 = vy;
    launch.place = c.value;
    const std::vector<Thing> before = Things();
    Apply();
    const std::vector<Thing> made = Made(before, Things());
    EXPECT_EQ(err.empty(), !c.said) << err;
    if (c.said) EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (c.player < 0) {
        EXPECT_TRUE(made.empty());
        return;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].unit, Id("HOUS"));
    EXPECT_EQ(made[0].player, c.player);
    // The building must stand finished, not as a foundation.
    EXPECT_TRUE(world->registry.Get<ECS::Components::Building>(made[0].entity).complete);
    // On open ground the ring's first tile, its top-left corner, fits.
    const C::Vector2D centre{Fixed32::FromInt(x0 - 5), Fixed32::FromInt(y0 - 5)};
    EXPECT_EQ(made[0].at, centre);
}

INSTANTIATE_TEST_SUITE_P(Capture, Place,
                         testing::Values(PlaceCase{"HOUS", 1, false}, PlaceCase{"HOUS@3", 3, false},  // 3 is absent
                                         PlaceCase{"HOUS@8", 8, false}, PlaceCase{"HOUS@0", 0, false},
                                         PlaceCase{"HOUS@300", -1, true}, PlaceCase{"HOUS@-1", -1, true},
                                         PlaceCase{"HOUS@9", -1, true}, PlaceCase{"HOUS@99999999999", -1, true},
                                         PlaceCase{"NOPE@2", -1, false}, PlaceCase{"NOPE", -1, false}));

// ---- --spawn ----

struct SpawnCase {
    std::vector<std::string> spawns;
    // Per entry: the unit name and player expected at x + 4 + 2k, row y + 4; an empty name for none.
    std::vector<std::pair<std::string, int>> expected;
    int lines;  // lines on standard error
};

class Spawn : public Staged, public testing::WithParamInterface<SpawnCase> {};

// An entry's place follows from its index and not from how many entries before it succeeded. Entry
// 2 belongs at (vx + 8, vy + 4) even when entry 0 made nothing.
TEST_P(Spawn, EachEntryTwoTilesFurtherEastOnRowFourBelow) {
    const SpawnCase& c = GetParam();
    ASSERT_TRUE(MoveToOpenGround());
    launch.spawns = c.spawns;
    const std::vector<Thing> before = Things();
    Apply();
    const std::vector<Thing> made = Made(before, Things());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.lines) << err;
    size_t wanted = 0;
    for (size_t k = 0; k < c.expected.size(); ++k) {
        // The view is read after Apply here, so the check also depends on --spawn leaving it where
        // it was.
        const C::Vector2D at{Fixed32::FromInt(vx + 4 + 2 * static_cast<int>(k)), Fixed32::FromInt(vy + 4)};
        std::vector<const Thing*> here;
        for (const Thing& t : made)
            if (t.at == at) here.push_back(&t);
        if (c.expected[k].first.empty()) {
            EXPECT_TRUE(here.empty()) << "entry " << k;
            continue;
        }
        ++wanted;
        ASSERT_EQ(here.size(), 1u) << "entry " << k;
        EXPECT_EQ(here[0]->unit, Id(c.expected[k].first.c_str())) << "entry " << k;
        EXPECT_EQ(here[0]->player, c.expected[k].second) << "entry " << k;
    }
    // Together with the checks by place, this shows that no entry made something at another spot.
    EXPECT_EQ(made.size(), wanted);
}

// In the last case "@x" still makes a unit, for player 0, while "@-4" makes none.
INSTANTIATE_TEST_SUITE_P(
    Capture, Spawn,
    testing::Values(SpawnCase{{"VMBAS", "ARCHR", "SPRMN"}, {{"VMBAS", 1}, {"ARCHR", 1}, {"SPRMN", 1}}, 0},
                    // an unknown name and a refused player still use their places
                    SpawnCase{{"NOPE", "ARCHR@2", "SPRMN@300", "SCOUT@0"}, {{"", 0}, {"ARCHR", 2}, {"", 0}, {"SCOUT", 0}}, 1},
                    SpawnCase{{"VMBAS@-4", "VMBAS@x"}, {{"", 0}, {"VMBAS", 0}}, 1}));

// ---- --walls ----

TEST_F(Staged, WallsStartSixTilesEastAndGatesReplaceOnlyTheLocalPlayersPieces) {
    ASSERT_TRUE(MoveToOpenGround());
    const int32_t x0 = vx, y0 = vy;
    const int32_t wall = Id("WALL"), wall2 = Id("WALL2"), tower = Id("WCTW");
    // A gate is laid out as a player would: only on ground the player has explored, as round a town.
    ECS::Vision::Explore(world->registry, 1, x0 + 5, y0, 20);
    // A piece of player 2 in the way of the eastern gate keeps that gate out.
    const Entity foreign = ECS::Buildings::Place(world->registry, world->grid, wall2, 2, x0 + 13, y0 + 2, true);
    ASSERT_NE(foreign, ECS::kNull);
    launch.walls = 1;
    const std::vector<Thing> before = Things();
    Apply();
    EXPECT_EQ(vx, x0 + 6);
    EXPECT_EQ(vy, y0 + 3);
    std::map<std::pair<int, int>, std::vector<Thing>> at;
    for (const Thing& t : Made(before, Things()))
        at[{C::TileOf(t.at.x) - x0, C::TileOf(t.at.y) - y0}].push_back(t);
    // Gives -1 for an empty tile and also for one with several pieces, so a match with a unit id
    // proves exactly one piece on that tile.
    const auto pieceOf = [&](int dx, int dy) {
        const auto it = at.find({dx, dy});
        return it == at.end() || it->second.size() != 1 ? -1 : it->second[0].unit;
    };
    // The first line runs down the column six tiles east; nothing is laid between it and the view.
    for (int dy = -4; dy <= 2; ++dy) EXPECT_EQ(pieceOf(6, dy), wall) << dy;
    for (int dx = 0; dx < 6; ++dx)
        for (int dy = -6; dy <= 6; ++dy) EXPECT_EQ(at.count({dx, dy}), 0u) << dx << "," << dy;
    EXPECT_EQ(pieceOf(7, 7), tower);
    for (int dx = 8; dx <= 12; ++dx) EXPECT_EQ(pieceOf(dx, 7), wall2) << dx;

    // The southern gate took the local pieces under its footprint, and only those.
    const int32_t gateAt = pieceOf(1, 7);
    ASSERT_GE(gateAt, 0);
    EXPECT_NE(gateAt, wall2);
    std::set<std::pair<int, int>> footprint;
    // The gate is laid at offset (1, 7) instead of its map position, so the tiles come out in the
    // same offsets as the keys of the map above.
    ECS::Buildings::ForEachFootprintTile(*world->data, gateAt, 1, 7, [&](int x, int y) { footprint.insert({x, y}); });
    // With a footprint of one tile the loop below would skip it and prove nothing about replaced
    // pieces.
    EXPECT_GT(footprint.size(), 1u);
    for (int dx = -4; dx <= 6; ++dx) {
        // The gate itself is recorded on this tile and was checked above.
        if (dx == 1) continue;
        if (footprint.count({dx, 7})) EXPECT_EQ(at.count({dx, 7}), 0u) << dx;
        else EXPECT_EQ(pieceOf(dx, 7), wall2) << dx;
    }
    // The eastern column kept every local piece and the foreign one; no gate there.
    ASSERT_TRUE(world->registry.Valid(foreign));
    for (int dy = -4; dy <= 6; ++dy)
        if (dy != 2) EXPECT_EQ(pieceOf(13, dy), wall2) << dy;
    EXPECT_EQ(at.count({13, 2}), 0u);
}

// ---- --select with its orders ----

TEST_F(Staged, SelectTakesTheNearestOfItsTypeAndMovesTheViewToItsTile) {
    // The start's scout stands at (33.95, 36.225); a second one spawned near the view wins.
    launch.spawns = {"SCOUT"};
    // The spawned scout can be chosen only if --spawn is applied before --select. It stands at (80
    // + 4, 70 + 4), far nearer to the view than the one at the start.
    launch.select = "SCOUT";
    vx = 80;
    vy = 70;
    const std::vector<Thing> before = Things();
    Apply();
    EXPECT_EQ(err, "");
    const std::vector<Thing> made = Made(before, Things());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(world->registry.Get<C::Selectable>(made[0].entity).selected, 1);
    EXPECT_EQ(vx, 84);
    EXPECT_EQ(vy, 74);
    // Taken from the earlier list, where the start's scout is still the only one of player 1.
    const Entity first = Only(before, Id("SCOUT"), 1);
    ASSERT_NE(first, ECS::kNull);
    EXPECT_EQ(world->registry.Get<C::Selectable>(first).selected, 0);
}

TEST_F(Staged, SelectTakesTheTileBelowEachCoordinate) {
    launch.select = "SCOUT";
    Apply();
    const Entity scout = Only(Things(), Id("SCOUT"), 1);
    ASSERT_NE(scout, ECS::kNull);
    const C::Vector2D p = world->registry.Get<C::Transform>(scout).position;
    // For the scout at (33.95, 36.225) the view becomes (33, 36), where rounding to the nearest
    // tile would give 34 for x.
    EXPECT_EQ(vx, p.x.Whole());
    EXPECT_EQ(vy, p.y.Whole());
    // Rounding would give the other tile on at least one axis here.
    EXPECT_TRUE(C::TileOf(p.x) != vx || C::TileOf(p.y) != vy);
}

// The value is a percentage to take away, and the result is what remains of the maximum.
struct HurtCase {
    int32_t hurt;
    int32_t left;  // of the scout's 45
};

class Hurt : public Staged, public testing::WithParamInterface<HurtCase> {};

TEST_P(Hurt, LeavesTheShareOfTheMaximumAndAtLeastOne) {
    launch.select = "SCOUT";
    launch.hurt = GetParam().hurt;
    Apply();
    const Entity scout = Only(Things(), Id("SCOUT"), 1);
    ASSERT_NE(scout, ECS::kNull);
    const C::Health& h = world->registry.Get<C::Health>(scout);
    ASSERT_EQ(h.maximum, 45);
    EXPECT_EQ(h.hitPoints, GetParam().left);
}

// The remaining share is rounded down: 50 leaves 22 of 22.5, and 10 leaves 40 of 40.5. From 99
// upwards the result is held at 1, even for the largest int32_t, and zero or a negative value
// takes nothing.
INSTANTIATE_TEST_SUITE_P(Capture, Hurt,
                         testing::Values(HurtCase{50, 22}, HurtCase{10, 40}, HurtCase{99, 1}, HurtCase{100, 1},
                                         HurtCase{250, 1}, HurtCase{2147483647, 1}, HurtCase{0, 45},
                                         HurtCase{-30, 45}));

struct GarrisonCase {
    int32_t asked;
    size_t pushed;  // player 1 has three villagers
};

class Garrison : public Staged, public testing::WithParamInterface<GarrisonCase> {};

TEST_P(Garrison, OneCommandAVillagerOfTheLocalPlayerUpToTheCount) {
    launch.select = "RTWC";
    launch.garrison = GetParam().asked;
    const std::vector<Thing> things = Things();
    std::set<uint32_t> villagers;
    // Villagers are recognised by their Worker component, because the three do not all have the
    // same unit type.
    for (const Thing& t : things)
        if (t.player == 1 && world->registry.Has<C::Worker>(t.entity)) villagers.insert(ECS::RawOf(t.entity));
    ASSERT_EQ(villagers.size(), 3u);
    const Entity centre = Only(things, Id("RTWC"), 1);
    ASSERT_NE(centre, ECS::kNull);
    Apply();
    const std::vector<Core::GarrisonCommand> sent = Queued<Core::GarrisonCommand>();
    ASSERT_EQ(sent.size(), GetParam().pushed);
    std::set<uint32_t> units;
    for (const Core::GarrisonCommand& g : sent) {
        EXPECT_EQ(g.holder, ECS::RawOf(centre));
        EXPECT_EQ(g.player, 1);
        EXPECT_TRUE(villagers.count(g.unit)) << g.unit;
        units.insert(g.unit);
    }
    // A villager ordered twice would make the set smaller than the list.
    EXPECT_EQ(units.size(), sent.size());
    EXPECT_EQ(Core::CommandQueue::Get().Size(), sent.size());
}

INSTANTIATE_TEST_SUITE_P(Capture, Garrison,
                         testing::Values(GarrisonCase{5, 3}, GarrisonCase{3, 3}, GarrisonCase{2, 2}, GarrisonCase{0, 0}));

// Training three units gives three separate commands, each naming the one selected building. The
// rally point is measured from that building's exact position and not from the view tile.
TEST_F(Staged, TrainAndRallyGoToTheSelectedBuildingAsCommands) {
    launch.select = "RTWC";
    launch.train = 3;
    launch.rally = 1;
    Apply();
    const Entity centre = Only(Things(), Id("RTWC"), 1);
    ASSERT_NE(centre, ECS::kNull);
    const std::vector<Core::TrainCommand> trained = Queued<Core::TrainCommand>();
    ASSERT_EQ(trained.size(), 3u);
    for (const Core::TrainCommand& t : trained) {
        EXPECT_EQ(t.building, ECS::RawOf(centre));
        EXPECT_EQ(t.unit_id, Id("VMBAS"));  // the town centre trains villagers
        EXPECT_EQ(t.player, 1);
        EXPECT_TRUE(t.buildings.empty());
    }
    const std::vector<Core::RallyCommand> rally = Queued<Core::RallyCommand>();
    ASSERT_EQ(rally.size(), 1u);
    const C::Vector2D p = world->registry.Get<C::Transform>(centre).position;
    EXPECT_EQ(rally[0].building, ECS::RawOf(centre));
    EXPECT_EQ(rally[0].x, p.x + Fixed32::FromInt(4));
    EXPECT_EQ(rally[0].y, p.y - Fixed32::FromInt(2));
    EXPECT_EQ(rally[0].target, Core::kNoEntity);
    // Three train commands and one rally command, with nothing else queued. The count works
    // because Queued puts back what it reads.
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 4u);
}

TEST_F(Staged, TrainingHasABoundAndSaysSo) {
    launch.select = "RTWC";
    launch.train = 2000000000;
    Apply();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Two thousand million requests are cut to 1000 commands, with a single line for the whole
    // cut.
    EXPECT_EQ(Queued<Core::TrainCommand>().size(), 1000u);
}

// No building is selected, so there is no unit to train and the request ends without a command.
TEST_F(Staged, TrainingWhatNothingTrainsPushesNothing) {
    launch.select = "SCOUT";
    launch.train = 3;
    Apply();
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 0u);
}

TEST_F(Staged, ANonSelectableObjectMovesTheViewOnlyAndSaysNothing) {
    // The only monk of the map, made non-selectable.
    ASSERT_EQ(Only(Things(), Id("MONKX"), 1), ECS::kNull);
    const Entity monk = ECS::Units::Spawn(world->registry, Id("MONKX"), 1, {Fixed32::FromInt(50), Fixed32::FromInt(60)});
    ASSERT_NE(monk, ECS::kNull);
    // Without this component the monk can still be found by type but cannot be selected. The hurt,
    // rally and train options below must then do nothing, as they act on a selected object.
    world->registry.Remove<C::Selectable>(monk);
    launch.select = "MONKX";
    launch.hurt = 50;
    launch.rally = 1;
    launch.train = 2;
    Apply();
    EXPECT_EQ(err, "");
    EXPECT_EQ(vx, 50);
    EXPECT_EQ(vy, 60);
    const C::Health& h = world->registry.Get<C::Health>(monk);
    EXPECT_EQ(h.hitPoints, h.maximum);
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 0u);
}

// The line is compared with all of standard error, so a second message would fail the test. The
// number in brackets is the unit id: -1 for a name the tables do not know, 125 for a known type
// with none on the map.
struct MissingCase {
    const char* name;
    const char* line;
};

class Missing : public Staged, public testing::WithParamInterface<MissingCase> {};

TEST_P(Missing, SaysSoInOneLineAndKeepsTheView) {
    launch.select = GetParam().name;
    // Asked for as well, to show that no villager is sent anywhere when the selection finds
    // nothing.
    launch.garrison = 3;
    const int32_t x0 = vx, y0 = vy;
    Apply();
    EXPECT_EQ(err, GetParam().line);
    EXPECT_EQ(vx, x0);
    EXPECT_EQ(vy, y0);
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Capture, Missing,
                         testing::Values(MissingCase{"NOPE", "[App] --select: no NOPE (-1) on the map\n"},
                                         MissingCase{"MONKX", "[App] --select: no MONKX (125) on the map\n"}));

// ---- --battle ----

TEST_F(Staged, BattleOfThreeStandsTwoColumnsAPlayerSevenTenthsOfATileApart) {
    ASSERT_TRUE(MoveToOpenGround());
    const int32_t x0 = vx, y0 = vy;
    launch.battle = 3;
    const std::vector<Thing> before = Things();
    Apply();
    EXPECT_EQ(vx, x0 + 8);
    EXPECT_EQ(vy, y0 + 6);
    const std::vector<Thing> made = Made(before, Things());
    // Three of each of two types for each of two players: 3 x 2 x 2 = 12.
    ASSERT_EQ(made.size(), 12u);
    // 0.7 and 1.4 tiles as raw 32.32 values, each floored once.
    const int64_t row = Fixed32::FromInt(y0 + 5).raw;
    // Raw values make the comparison exact. 0.7 x 4294967296 is 3006477107.2, floored to
    // 3006477107, and 1.4 gives 6012954214 in the same way.
    const std::set<int64_t> rows = {row, row + 3006477107, row + 6012954214};
    const struct { uint8_t player; const char* name; int dx; } columns[] = {
        {1, "SPRMN", 7}, {1, "ARCHR", 5}, {2, "SPRMN", 10}, {2, "ARCHR", 12}};
    for (const auto& column : columns) {
        std::set<int64_t> ys;
        for (const Thing& t : made)
            if (t.player == column.player && t.unit == Id(column.name)) {
                EXPECT_EQ(t.at.x, Fixed32::FromInt(x0 + column.dx)) << column.name;
                ys.insert(t.at.y.raw);
            }
        // Each of the four columns must fill all three rows. With 12 units in total, that leaves
        // exactly one unit on each place.
        EXPECT_EQ(ys, rows) << column.name << " of player " << int(column.player);
    }
}

TEST_F(Staged, BattleHasABoundAndSaysSo) {
    launch.battle = 2000000000;
    const size_t before = Things().size();
    Apply();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The count is cut to 1000, and each step of it makes four units, hence 4000.
    EXPECT_EQ(Things().size(), before + 4000u);
}

// ---- --select-all, --look, --build-menu ----

TEST_F(Staged, SelectAllTakesEveryLocalUnitOfTheType) {
    launch.select_all = "VMBAS";
    Apply();
    int selected = 0;
    for (const Thing& t : Things()) {
        const C::Selectable* s = world->registry.TryGet<C::Selectable>(t.entity);
        // Things without the component cannot be selected and are left out of the comparison.
        if (!s) continue;
        const bool wanted = t.unit == Id("VMBAS") && t.player == 1;
        EXPECT_EQ(s->selected, wanted ? 1 : 0) << t.unit << " of player " << int(t.player);
        selected += s->selected;
    }
    EXPECT_EQ(selected, 2);  // the start's two men; the woman and player 2's men stay out
}

// A coordinate of -1 means that it was not given, while 0 is a real one, so (0, 0) does move the
// view.
struct LookCase {
    int32_t x, y;
    bool moves;
};

class Look : public Staged, public testing::WithParamInterface<LookCase> {};

TEST_P(Look, MovesTheViewOnlyWhenBothAreGiven) {
    launch.look_x = GetParam().x;
    launch.look_y = GetParam().y;
    launch.walls = 1;  // an earlier step moved the view first
    // The walls step moves the view by (6, 3). If --look is incomplete that move must stand, and
    // if it is complete it must win, which shows that --look is applied later.
    const int32_t x0 = vx + 6, y0 = vy + 3;
    Apply();
    EXPECT_EQ(vx, GetParam().moves ? GetParam().x : x0);
    EXPECT_EQ(vy, GetParam().moves ? GetParam().y : y0);
}

INSTANTIATE_TEST_SUITE_P(Capture, Look,
                         testing::Values(LookCase{-1, 5, false}, LookCase{5, -1, false}, LookCase{-1, -1, false},
                                         LookCase{0, 0, true}, LookCase{10, 12, true}));

TEST_F(Staged, BuildMenuOpensThePageOfTheCommandedEntity) {
    launch.select = "VMBAS";
    launch.build_page = 10;
    Apply();
    // Asked of the selection itself, so the page is checked against whichever of the selected
    // units takes the commands.
    const Entity commanded = ECS::Selection::Commanded(world->registry, 1);
    ASSERT_NE(commanded, ECS::kNull);
    EXPECT_EQ(world->registry.Get<C::Identity>(commanded).unit, Id("VMBAS"));
    EXPECT_EQ(Rendering::HudState().command_page, 10);
    EXPECT_EQ(Rendering::HudState().command_entity, static_cast<int32_t>(ECS::RawOf(commanded)));
}

// ---- nothing asked ----

TEST_F(Staged, NoFlagChangesNothing) {
    const std::vector<Thing> before = Things();
    // Things leaves out entities that lack one of its three components, so the size of the pool is
    // compared too.
    const uint32_t pool = static_cast<uint32_t>(world->registry.Pool().size());
    const int32_t x0 = vx, y0 = vy;
    Apply();
    EXPECT_EQ(err, "");
    EXPECT_EQ(Things().size(), before.size());
    EXPECT_EQ(world->registry.Pool().size(), pool);
    EXPECT_EQ(vx, x0);
    EXPECT_EQ(vy, y0);
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 0u);
}

} // namespace
