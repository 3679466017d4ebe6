// The computer-player fixtures on the sample set: each opens, owns what it staged, and refuses a script
// of its own that does not compile; the script sub-checks answer null on the sample data.
#include "verify/motion/ComputerFixtures.h"

#include "core/ConfigManager.h"
#include "core/Strings.h"
#include "core/Tables.h"
#include "platform/GraphicCache.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/sight/Vision.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"
#include "verify/kit/Shared.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#ifdef FM_SAMPLES_DIR
namespace {

// The sample tables, strings and game-data archive, loaded as the game loads them, once per program.
class Computer : public VerifyTest::SampleArchiveTest {};

TEST_F(Computer, EachFixtureOpensOnTheSampleSet) {
    // Stdout stays captured until all four fixtures have opened, and the asserts come after it is
    // released. An ASSERT that returned early would leave the capturer in place, and gtest aborts
    // when a second capture is started.
    testing::internal::CaptureStdout();
    Verify::Town town;
    const char* t = town.Open(true, Verify::kIdleScript);
    Verify::Allies allies;
    const char* a = allies.Open();
    Verify::Harbour harbour, empty;
    const int32_t galley = Core::ConfigManager::Get().GetUnitIdByName("SGALY");
    const char* h = harbour.Open(galley, 3);
    // The same harbour with no ships asked for. It must open without complaint and hold an empty
    // fleet, which the last two lines check.
    const char* none = empty.Open(galley, 0);
    testing::internal::GetCapturedStdout();

    // Open answers null on success and a reason otherwise. The streamed text is evaluated only
    // when the assertion fails, so a null pointer is never printed.
    ASSERT_EQ(t, nullptr) << t;
    ASSERT_NE(town.brain, nullptr);
    EXPECT_EQ(town.brain->seat, 1);
    EXPECT_EQ(town.brain->program.rules.size(), 1u);
    EXPECT_EQ(town.brain->mind.stances[2], 2);
    EXPECT_EQ(town.spearmen.size(), 6u);
    EXPECT_EQ(town.Attacking(), 0);  // nobody has met player 2 yet

    ASSERT_EQ(a, nullptr) << a;
    ASSERT_TRUE(allies.first && allies.second);
    EXPECT_EQ(allies.first->seat, 1);
    EXPECT_EQ(allies.second->seat, 3);
    EXPECT_EQ(allies.first->mind.strategic[103], 0);
    EXPECT_EQ(allies.spearmen.size(), 6u);

    ASSERT_EQ(h, nullptr) << h;
    EXPECT_NE(harbour.dock, ECS::kNull);
    EXPECT_EQ(harbour.ships.size(), 3u);
    for (ECS::Entity ship : harbour.ships) {
        // Positions are fixed point with 32 fraction bits, so the shift by 32 gives the tile: a
        // raw x of 5.5 tiles becomes 5. Each ship must float on a tile that land units cannot
        // enter.
        const auto& at = harbour.world->registry.Get<ECS::Components::Transform>(ship).position;
        EXPECT_FALSE(harbour.world->grid.GetTile(static_cast<int>(at.x.raw >> 32), static_cast<int>(at.y.raw >> 32)).landPassable);
    }
    EXPECT_EQ(none, nullptr) << none;
    EXPECT_TRUE(empty.ships.empty());
}

// Whether player 1 has explored the tile.
bool Explored(const ECS::Simulation& world, std::pair<int, int> tile) {
    const ECS::Vision::Map* map = ECS::Vision::MapOf(world.registry);
    // The tiles lie row by row, so (3, 2) on a map 40 wide is index 2 * 40 + 3 = 83. Each entry is
    // a bit mask by player, and player 1 owns bit 1, the value 2. A world without a vision map
    // counts as unexplored. The tile must lie on the map, since the index is not checked.
    return map && (map->explored[static_cast<size_t>(tile.first + tile.second * map->width)] & (1u << 1)) != 0;
}

TEST_F(Computer, TheTownKnowsItsEnemyOnlyWhenAskedAndCountsOnlyFightsWithPlayerTwo) {
    testing::internal::CaptureStdout();
    Verify::Town told, blind;
    const char* a = told.Open(true, Verify::kIdleScript);
    const char* b = blind.Open(false, Verify::kIdleScript);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(a, nullptr) << a;
    ASSERT_EQ(b, nullptr) << b;
    // The two towns differ only in the first argument of Open, so what player 1 knows of the
    // second start can come from nowhere else.
    EXPECT_TRUE(Explored(*told.world, told.world->starts[1]));
    EXPECT_FALSE(Explored(*blind.world, blind.world->starts[1]));

    ECS::Registry& r = told.world->registry;
    ECS::Entity theirs = ECS::kNull, nature = ECS::kNull;
    // Takes the first entity with hit points that belongs to player 2 and the first that belongs
    // to owner 0. The kNull tests keep later finds from replacing them.
    for (ECS::Entity e : r.View<ECS::Components::Owner, ECS::Components::Health>()) {
        const uint8_t owner = r.Get<ECS::Components::Owner>(e).player;
        if (owner == 2 && theirs == ECS::kNull) theirs = e;
        if (owner == 0 && nature == ECS::kNull) nature = e;
    }
    ASSERT_NE(theirs, ECS::kNull);
    ASSERT_NE(nature, ECS::kNull);
    // Writes the target straight into the combat component. No tick runs between this and the
    // count, so the simulation cannot pick other targets in the meantime.
    auto aim = [&](size_t i, ECS::Entity target) { r.Get<ECS::Components::Combat>(told.spearmen[i]).target = target; };
    aim(0, theirs);
    aim(1, theirs);
    aim(2, nature);
    aim(3, told.spearmen[4]);  // its own side
    // Four of the six spearmen now have a target, but only the first two aim at player 2. The one
    // aiming at nature and the one aiming at its own side must not count.
    EXPECT_EQ(told.Attacking(), 2);
    // The destroyed handle stays in the spearmen list, so Attacking has to step over entities that
    // are no longer valid instead of reading their components.
    r.Destroy(told.spearmen[1]);  // a dead one no longer counts
    EXPECT_EQ(told.Attacking(), 1);
}

TEST_F(Computer, AScriptThatDoesNotCompileFailsTheOpenAndLeavesNothingStaged) {
    testing::internal::CaptureStdout();
    Verify::Town town;
    const char* why = town.Open(false, "(defrule (no-such-fact) => (do-nothing))\n");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, "the fixture's script did not compile");
    // The world object still exists after the refusal and can be asked, but it must hold no brain,
    // no spearmen, no AI context and no start positions.
    EXPECT_EQ(town.brain, nullptr);
    EXPECT_TRUE(town.spearmen.empty());
    EXPECT_EQ(town.world->registry.Ctx().Find<AI::Brains>(), nullptr);
    EXPECT_TRUE(town.world->starts.empty());
}

TEST_F(Computer, TheScriptSubChecksPassOnTheSampleSet) {
    struct Case {
        const char* name;
        const char* (*check)();
    };
    const Case cases[] = {
        {"reader", Verify::CheckReader},     {"passes", Verify::CheckPasses}, {"strategic numbers", Verify::CheckStrategicNumbers},
        {"world", Verify::CheckWorld},       {"trading", Verify::CheckTrading}, {"exploring", Verify::CheckExploring},
    };
    // A check returns null when it passes, or the reason it failed. Each gets a capture of its own
    // that ends before the EXPECT, and since EXPECT does not return, one failing check does not
    // hide the ones after it.
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const char* why = c.check();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(why, nullptr) << c.name << ": " << why;
    }
}

TEST_F(Computer, TheBenchToolsReadWhatTheCompileMade) {
    // A constant under a branch not taken is absent; a load of a file not in the map is refused.
    const AI::Script::Program p = Verify::CompileFiles(
        {{"main", "#load-if-defined NOPE\n(defconst hidden 4)\n#end-if\n(defconst shown 5)\n(load \"gone\")\n"
                  "(defrule (true) => (do-nothing))\n"}},
        {}, 0);
    EXPECT_EQ(Verify::ConstantOf(p, "shown"), 5);
    // ConstantOf answers -999 for a name the program does not hold, whether it was skipped with
    // its branch or never written. A constant really set to -999 could not be told from an absent
    // one.
    EXPECT_EQ(Verify::ConstantOf(p, "hidden"), -999);
    EXPECT_EQ(Verify::ConstantOf(p, "never-named"), -999);
    bool openFailed = false;
    // The failed load is recorded among the errors while the rest of the script is still compiled,
    // as the readable constant above shows. The whole list is searched, so the position of the
    // error does not matter.
    for (const std::string& e : p.errors) openFailed = openFailed || e.find("ERR5001") != std::string::npos;
    EXPECT_TRUE(openFailed);
    // The standard script out of the archive yields rules.
    EXPECT_GT(Verify::RulesFor({}), 0);

    testing::internal::CaptureStdout();
    ECS::Simulation world;
    Core::GameSetup setup = Core::DefaultSetup();
    ASSERT_TRUE(Verify::StartGame(world, setup));
    testing::internal::GetCapturedStdout();
    const int32_t house = Core::ConfigManager::Get().GetUnitIdByName("HOUS");
    const ECS::Entity raised = Verify::RaiseNearTown(world, house, 1);
    ASSERT_NE(raised, ECS::kNull);
    EXPECT_EQ(world.registry.Get<ECS::Components::Owner>(raised).player, 1);
    EXPECT_EQ(Verify::RaiseNearTown(world, house, 5), ECS::kNull);  // a seat with no buildings
}

} // namespace
#endif  // FM_SAMPLES_DIR
