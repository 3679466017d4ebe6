// The parts of the computer-player script check that could hide a fault from it: the word binding
// judged on tables with one fault planted, the Town Center sub-check on a script that lacks its count,
// the town and mining-camp games passing as the computer really places, and the three ways the staged
// games set their pieces down, on small hand-made grids.
#include "verify/motion/ScriptChecks.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "core/Tables.h"
#include "platform/GraphicCache.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "sim/Footprints.h"
#include "sim/UnitComponents.h"
#include "sim/buildings/Placement.h"
#include "sim/world/Start.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Entity;
namespace C = ECS::Components;

class ScriptParts : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(VerifyTest::LoadSampleTables());
    }
    // A fresh flat world of that size, every tile open.
    void Start(int width, int height) {
        made = VerifyTest::FlatWorld(width, height);
        ASSERT_TRUE(made);
    }
    Entity Put(int32_t unit, double x, double y, uint8_t player = 0) {
        const C::Vector2D at{Fixed32{static_cast<int64_t>(x * 4294967296.0)}, Fixed32{static_cast<int64_t>(y * 4294967296.0)}};
        const Entity e = made->registry.Create();
        made->registry.Emplace<C::Transform>(e, C::Transform{at, at});
        made->registry.Emplace<C::Identity>(e, C::Identity{unit});
        made->registry.Emplace<C::Owner>(e, C::Owner{player});
        return e;
    }
    static int Whole(Fixed32 c) { return static_cast<int>(c.raw >> 32); }
    std::pair<int, int> TileOf(Entity e) const {
        const C::Vector2D at = made->registry.Get<C::Transform>(e).position;
        return {Whole(at.x), Whole(at.y)};
    }
    int CountOf(int32_t unit) const {
        int n = 0;
        for (Entity e : made->registry.View<C::Identity>()) n += made->registry.Get<C::Identity>(e).unit == unit ? 1 : 0;
        return n;
    }
    std::unique_ptr<ECS::Simulation> made;
};

int32_t UnitOf(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

TEST_F(ScriptParts, EveryWordBindsToTheEntryItNamesAndAPlantedFaultIsNamed) {
    const Core::Rules::Tables& tables = Core::Rules::Get();
    ASSERT_FALSE(tables.unit_texts.empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Verify::CheckWords(AI::Lang::kThings, tables), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const int barracks = AI::Lang::FindThing("barracks"), loom = AI::Lang::FindThing("ri-loom");
    const int line = AI::Lang::FindThing("watch-tower-line"), keep = AI::Lang::FindThing("keep");
    ASSERT_GE(barracks, 0);
    ASSERT_GE(loom, 0);
    ASSERT_GE(line, 0);
    ASSERT_GE(keep, 0);
    using Rows = std::array<AI::Lang::ThingRow, AI::Lang::kThingCount>;
    struct Case {
        const char* what;
        void (*plant)(Rows&, int row);
        int row;
        const char* message;
        const char* line;  // the diagnostic written, empty for none
    };
    const Case cases[] = {
        {"a renamed building", [](Rows& r, int i) { r[static_cast<size_t>(i)].display_name = "Barrack"; }, barracks,
         "a word binds to the wrong dat entry", "[script] barracks is Barracks\n"},
        {"a renamed research", [](Rows& r, int i) { r[static_cast<size_t>(i)].display_name = "Loomx"; }, loom,
         "a word binds to the wrong dat entry", "[script] ri-loom is Loom\n"},
        // A line word binds through its first unit, a stage through its own.
        {"a line's first unit moved", [](Rows& r, int i) { r[static_cast<size_t>(i)].thing.units[0] = 12; }, line,
         "a word binds to the wrong dat entry", "[script] watch-tower-line is Barracks\n"},
        {"a stage moved", [](Rows& r, int i) { r[static_cast<size_t>(i)].thing.stage = 0; }, keep,
         "a word binds to the wrong dat entry", "[script] keep is Watch Tower\n"},
        {"a technology past the table", [](Rows& r, int i) { r[static_cast<size_t>(i)].thing.tech = 1 << 20; }, loom,
         "a research word binds to no technology", ""},
        {"a unit past the table", [](Rows& r, int i) { r[static_cast<size_t>(i)].thing.units[0] = -1; }, barracks,
         "a unit word binds to no unit", ""},
        // Without a display name a row is not judged, whatever its ids.
        {"a row without a name", [](Rows& r, int i) {
             r[static_cast<size_t>(i)].display_name = "";
             r[static_cast<size_t>(i)].thing.units[0] = -1;
         }, barracks, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows = AI::Lang::kThings;
        c.plant(rows, c.row);
        testing::internal::CaptureStderr();
        const char* why = Verify::CheckWords(rows, tables);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.message) {
            ASSERT_NE(why, nullptr);
            EXPECT_STREQ(why, c.message);
        } else {
            EXPECT_EQ(why, nullptr);
        }
        EXPECT_EQ(said, c.line);
    }
}

TEST_F(ScriptParts, ATownCenterScriptWithoutItsCountIsNamed) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The build rule alone sets goal 2 but nothing counts the second Town Center.
    const char* uncounted = Verify::TownCenterWith(
        "(defrule (can-build town-center) (building-type-count-total town-center == 1) => (build town-center) "
        "(set-goal 2 1))\n");
    const char* idle = Verify::TownCenterWith("(defrule (true) => (do-nothing))\n");
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(uncounted, nullptr);
    EXPECT_STREQ(uncounted, "a Town Center going up was not counted as one");
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(idle, "a Castle Age computer player could not build a Town Center");
}

TEST_F(ScriptParts, AMonasteryGoesOnTheFirstOpenRowNorthOfTheNewestBuilding) {
    const int32_t house = UnitOf("HOUS"), monastery = UnitOf("CRCH");
    ASSERT_GE(house, 0);
    ASSERT_GE(monastery, 0);
    Start(40, 40);
    EXPECT_EQ(Verify::RaiseMonastery(*made, 1), ECS::kNull);  // no building of its own yet

    // A house, with the row 5 tiles north of it closed: the search must go on north (decreasing y).
    auto stage = [&] {
        Start(40, 40);
        const Entity home = ECS::Buildings::Place(made->registry, made->grid, house, 1, 20, 30, true);
        const auto [x, y] = TileOf(home);
        for (int c = 0; c < 40; ++c) made->grid.SetWalkable(c, y - 5, false);
        made->grid.WalkabilityChanged();
        return std::pair{x, y};
    };
    const auto [x, y] = stage();
    // The first row whose footprint clears the closed one, and that row's first tile.
    const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(ECS::Data::Of(made->registry), monastery);
    const int r = 6 + f.maxX;
    ASSERT_LE(r, 13);
    ASSERT_FALSE(ECS::Buildings::CanPlace(made->grid, monastery, x - (r - 2), y - (r - 1)));
    ASSERT_TRUE(ECS::Buildings::CanPlace(made->grid, monastery, x - (r - 1), y - r));
    const Entity raised = Verify::RaiseMonastery(*made, 1);
    ASSERT_NE(raised, ECS::kNull);
    EXPECT_EQ(made->registry.Get<C::Identity>(raised).unit, monastery);
    EXPECT_EQ(made->registry.Get<C::Owner>(raised).player, 1);
    ASSERT_NE(made->registry.TryGet<C::Building>(raised), nullptr);
    const C::Vector2D got = made->registry.Get<C::Transform>(raised).position;

    stage();
    const Entity there = ECS::Buildings::Place(made->registry, made->grid, monastery, 1, x - (r - 1), y - r, true);
    ASSERT_NE(there, ECS::kNull);
    EXPECT_EQ(made->registry.Get<C::Transform>(there).position, got);
}

TEST_F(ScriptParts, AUnitIsPlacedOnceOnTheFirstTileWithRoomRoundIt) {
    const int32_t villager = UnitOf("VMBAS");
    ASSERT_GE(villager, 0);
    Start(30, 30);
    // Row 0 of the search is y + 2 = 12, columns 8 to 12; a unit at (10, 12) crowds 9 to 11.
    Put(villager, 10.0, 12.0);
    struct Case {
        const char* what;
        int closed;  // a column of row 12 made impassable first, or -1
        int column, row;
    };
    const Case cases[] = {
        {"the first tile two off the crowd", -1, 8, 12},
        {"past a closed tile and the crowd", 8, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(30, 30);
        Put(villager, 10.0, 12.0);
        if (c.closed >= 0) {
            made->grid.SetWalkable(c.closed, 12, false);
            made->grid.WalkabilityChanged();
        }
        const int before = CountOf(villager);
        const Entity placed = Verify::PlaceNear(*made, villager, 1, 10, 10);
        ASSERT_NE(placed, ECS::kNull);
        EXPECT_EQ(TileOf(placed), (std::pair{c.column, c.row}));
        EXPECT_EQ(CountOf(villager), before + 1);  // one unit, not one on every open tile
    }
    // A crowd on every tile of the ten rows, then a creation that always fails: nothing at all.
    Start(30, 30);
    for (int r = 12; r <= 21; ++r)
        for (int c = 0; c < 30; c += 3) Put(villager, c + 1.0, r);
    EXPECT_EQ(Verify::PlaceNear(*made, villager, 1, 10, 10), ECS::kNull);
    Start(30, 30);
    const uint32_t count = made->registry.EntityCount();
    EXPECT_EQ(Verify::PlaceNear(*made, -1, 1, 10, 10), ECS::kNull);
    EXPECT_EQ(made->registry.EntityCount(), count);
}

TEST_F(ScriptParts, TheNearestResourceOfAKindKeepsTheFirstOfEquals) {
    Start(30, 30);
    auto resource = [&](double x, double y, Core::ResourceType kind) {
        const Entity e = Put(UnitOf("VMBAS"), x, y);
        made->registry.Emplace<C::Resource>(e, C::Resource{static_cast<uint8_t>(kind), {}, 100});
        return e;
    };
    const C::Vector2D centre{Fixed32::FromInt(10), Fixed32::FromInt(10)};
    EXPECT_EQ(Verify::NearestResource(made->registry, 3, centre), ECS::kNull);
    const Entity far = resource(20, 10, Core::ResourceType::Stone);
    resource(11, 10, Core::ResourceType::Gold);  // nearer, of another kind
    EXPECT_EQ(Verify::NearestResource(made->registry, 3, centre), far);
    const Entity east = resource(13, 10, Core::ResourceType::Stone);
    const Entity west = resource(7, 10, Core::ResourceType::Stone);
    Entity met = ECS::kNull;
    for (Entity e : made->registry.View<C::Resource, C::Transform>())
        if (met == ECS::kNull && (e == east || e == west)) met = e;
    EXPECT_EQ(Verify::NearestResource(made->registry, 3, centre), met);
}

#ifdef FM_SAMPLES_DIR
// The staged games on the sample set's own map, as the check plays them.
class StagedScriptGames : public VerifyTest::SampleArchiveTest {};

// The games must be winnable as the game places buildings: a Town Center 14 or more tiles out at the
// seat's first think, and a mining camp by gold that lies outside the stone miner's sight.
TEST_F(StagedScriptGames, TheTownAndCampGamesPassAsTheComputerPlaces) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const char* town = Verify::TownCenterWith(
        "(defrule (can-build town-center) (building-type-count-total town-center == 1) => (build town-center) "
        "(set-goal 2 1))\n"
        "(defrule (building-type-count-total town-center == 2) => (set-goal 1 1))\n");
    const char* camps = Verify::ScriptSteps::CheckCamps();
    const std::string said = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(town, nullptr) << (town ? town : "");
    EXPECT_EQ(camps, nullptr) << (camps ? camps : "") << "\n" << said;
}
#endif

} // namespace
