// The computer-player games' tools on the sample set: the per-minute trace of a seat (one line for a
// human, three for a computer, its figures read from the census and the brain) and the game minute's
// tallies (soldiers counted apart from villagers, the first Feudal minute kept).
#include "verify/motion/AIGame.h"
#include "verify/motion/ComputerFixtures.h"
#include "verify/kit/Shared.h"
#include "verify/Verify.h"

#include "core/Commands.h"
#include "core/Strings.h"
#include "core/Tables.h"
#include "platform/GraphicCache.h"
#include "sim/BuildingService.h"
#include "sim/match/Techs.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#ifdef FM_SAMPLES_DIR
namespace {

class ComputerGame : public VerifyTest::SampleArchiveTest {};

// Splits at line breaks. A break at the end of the text adds no empty last line, so the size is
// the number of lines printed; an empty line in between is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Trace prints to standard output, so it is run under a capture. GoogleTest allows only one
// capture at a time, so a caller must end its own before calling this.
std::vector<std::string> TraceOf(const ECS::Registry& registry, int32_t minute, uint8_t player) {
    testing::internal::CaptureStdout();
    Verify::AIGame::Trace(registry, minute, player);
    return Lines(testing::internal::GetCapturedStdout());
}

TEST_F(ComputerGame, TheTraceGivesAHumanOneLineAndAComputerItsGoalsAndBuildings) {
    testing::internal::CaptureStdout();
    Verify::Town town;
    // Null means the town opened; otherwise it is the reason, which the assertion prints. The
    // capture is ended first so that a failed assertion cannot return with it still running.
    const char* why = town.Open(false, Verify::kIdleScript);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(why, nullptr) << why;
    ECS::Simulation& world = *town.world;
    // A house foundation of the computer's, goals and escrow that the trace must read back.
    int x = world.starts[0].first + 6, y = world.starts[0].second - 6;
    ASSERT_TRUE(Verify::Clearing(world.grid, x, y, 2));
    const int32_t house = Verify::UnitId(world, "HOUS");
    // The false leaves the house a foundation, which the trace marks with a star after the id.
    ASSERT_TRUE(Verify::PlaceNamed(world, "HOUS", 1, x, y, false, "no house"));
    AI::Mind& mind = town.brain->mind;
    // Each goal gets a value of its own, so a figure printed under the wrong label fails the
    // comparison: goals[5] must read back as need7 and goals[16] as conflict3.
    mind.goals[5] = 7;
    mind.goals[6] = 1;
    mind.goals[14] = 2;
    mind.goals[16] = 3;
    mind.goals[3] = 4;
    mind.goals[4] = 5;
    mind.escrow = {11, 12, 13, 14};
    mind.escrowPercent = {40, 0, 0, 0};

    const std::vector<std::string> human = TraceOf(world.registry, 3, 2);
    ASSERT_EQ(human.size(), 1u);
    // Finding the text at position 0 means the line starts with it. What follows, such as the idle
    // count, is left open.
    EXPECT_EQ(human[0].rfind("AI min  3 p2 age 0 vil  3 (idle ", 0), 0u) << human[0];
    EXPECT_NE(human[0].find(" bld 1"), std::string::npos) << human[0];

    const std::vector<std::string> computer = TraceOf(world.registry, 12, 1);
    ASSERT_EQ(computer.size(), 3u);
    EXPECT_EQ(computer[0].rfind("AI min 12 p1 age 0 vil  3 (idle ", 0), 0u) << computer[0];
    // The Town Center and the house foundation; the human above has only the first.
    EXPECT_NE(computer[0].find(" bld 2"), std::string::npos) << computer[0];
    EXPECT_EQ(computer[1].rfind("    goals need7 rush1 age-adv2 conflict3 parity4 attack5 | share f", 0), 0u) << computer[1];
    EXPECT_NE(computer[1].find(" escrow f11 w12 g13 s14 (40%) attack group 0"), std::string::npos) << computer[1];
    // The Town Center stands finished; the house is a foundation (in the census's order, whichever).
    const std::string centre = std::to_string(Verify::UnitId(world, "RTWC")), site = std::to_string(house) + "*";
    EXPECT_TRUE(computer[2] == "    buildings: " + centre + " " + site || computer[2] == "    buildings: " + site + " " + centre)
        << computer[2];
}

// Trains one unit of each kind in the first minute, then runs a second one. The first result is
// copied, since the same Progress goes through both calls.
TEST_F(ComputerGame, AMinuteCountsSoldiersNotVillagersAndKeepsTheFirstFeudalMinute) {
    testing::internal::CaptureStdout();
    Verify::Town town;
    const char* why = town.Open(false, Verify::kIdleScript);
    ECS::Simulation& world = *town.world;
    // Player 2 (human) trains a villager at its Town Center and a spearman at a Barracks of its own.
    int x = world.starts[1].first + 5, y = world.starts[1].second + 5;
    // Placement is tried only when the town opened. The failures are held back and asserted after
    // the capture has ended.
    const bool room = why == nullptr && Verify::Clearing(world.grid, x, y, 2);
    const Verify::Made barracks = room ? Verify::PlaceNamed(world, "BRKS", 2, x, y, true, "no barracks") : Verify::Made{};
    const ECS::Entity centre = Verify::TownCenterOf(world, 2);
    if (barracks && centre != ECS::kNull) {
        // Commands only wait in the inbox here; the units are trained while Minute runs the world.
        world.inbox.PushCommand(Core::TrainCommand{ECS::RawOf(centre), Verify::UnitId(world, "VMBAS"), 2, {}});
        world.inbox.PushCommand(Core::TrainCommand{ECS::RawOf(barracks.entity), Verify::UnitId(world, "SPRMN"), 2, {}});
    }
    // Completed directly and before the first minute, so the age must be recorded as reached in
    // minute 1.
    ECS::Techs::Complete(world.registry, 2, ECS::Techs::kFeudalAge, ECS::kNull);
    Verify::AIGame::Progress progress;
    Verify::AIGame::Minute(world, 1, progress);
    const Verify::AIGame::Progress first = progress;
    Verify::AIGame::Minute(world, 2, progress);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(why, nullptr) << why;
    ASSERT_TRUE(barracks) << barracks.why;
    ASSERT_NE(centre, ECS::kNull);

    EXPECT_EQ(first.trained[2], 1) << "the spearman counts, the villager does not";
    EXPECT_EQ(first.mostVillagers[2], 4) << "three at the start and the one trained";
    EXPECT_EQ(first.feudalMinute[2], 1);
    EXPECT_EQ(progress.feudalMinute[2], 1) << "a later minute keeps the first";
    // -1 means the age was not reached.
    EXPECT_EQ(first.feudalMinute[1], -1) << "the computer stays in the Dark Age";
    EXPECT_EQ(first.feudalMinute[0], -1) << "nature is never written";
    EXPECT_EQ(first.mostVillagers[0], 0);
    EXPECT_FALSE(progress.buildingStruck) << "nobody struck a building";
}

TEST_F(ComputerGame, ABlowOutOfTownIsAnsweredButOneAtTheExploringScoutIsNot) {
    testing::internal::CaptureStdout();
    // Starting at -1 shows that the scout's 0 was really written and is not just the initial
    // value.
    int32_t villager = -1, scout = -1;
    const char* v = Verify::Answered(false, villager);
    const char* s = Verify::Answered(true, scout);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(v, nullptr) << v;
    ASSERT_EQ(s, nullptr) << s;
    EXPECT_EQ(villager, 3);
    EXPECT_EQ(scout, 0);
}

// Wall pieces stand on the ring itself; a gate may stand up to 2 tiles off it, either way.
TEST_F(ComputerGame, WallsMustStandOnThePerimeterRingAndGatesNearIt) {
    struct Case {
        const char* name;
        int off;  // tiles past the ring, on the wall centre's side towards the map's middle
        bool fits;
    };
    // The cases sit on both sides of each limit: a wall fails one tile off, a gate passes at 2 and
    // fails at 3, inwards as well as outwards.
    const Case cases[] = {{"WALL", 0, true},   {"WALL", 1, false},  {"WALL", -1, false},
                          {"GTAX2", 2, true},  {"GTAX2", -2, true}, {"GTAX2", 3, false}, {"GTAX2", -3, false}};
    testing::internal::CaptureStdout();
    Verify::Town town;
    const char* why = town.Open(false, Verify::kIdleScript);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(why, nullptr) << why;
    ECS::Simulation& world = *town.world;
    const auto [cx, cy] = world.starts[0];
    // Fixes the centre at the town's start, so the distances below are counted from a known tile.
    town.brain->wallCentreX = cx;
    town.brain->wallCentreY = cy;
    for (int perimeter : {1, 2}) {
        town.brain->wallPerimeter = perimeter;
        const int ring = perimeter == 1 ? 14 : 21;
        // A row whose stretch about the ring's east side is open land, towards the map's middle.
        const int dx = cx < world.grid.width / 2 ? 1 : -1;
        int row = -1;
        // Takes the first open row from the centre's own up to 10 below it. That is less than the
        // smaller ring's 14, so the pieces stay on the ring's side and do not reach its corner.
        for (int k = 0; k <= 10 && row < 0; ++k) {
            bool open = true;
            // Checks five rows by eleven columns, which covers offsets up to 3 either way and
            // leaves two tiles around the piece.
            for (int y = cy + k - 2; y <= cy + k + 2; ++y)
                for (int o = -5; o <= 5; ++o) {
                    const int x = cx + dx * (ring + o);
                    // OnMap has to come first, so that GetTile is not asked for a tile outside the
                    // map.
                    open = open && world.grid.OnMap(x, y) && world.grid.GetTile(x, y).landPassable;
                }
            if (open) row = cy + k;
        }
        ASSERT_GE(row, 0) << "no open land across ring " << ring;
        for (const Case& c : cases) {
            const int x = cx + dx * (ring + c.off);
            const Verify::Made piece = Verify::PlaceNamed(world, c.name, 1, x, row, true, "no room");
            ASSERT_TRUE(piece) << c.name << " at " << c.off;
            const auto& at = world.registry.Get<ECS::Components::Transform>(piece.entity).position;
            // Positions have 32 fraction bits; adding half a tile before the shift rounds to the
            // nearest one, so 19.5 and 20.25 both give 20. A piece that had been moved would make
            // its offset meaningless.
            ASSERT_EQ((at.x.raw + 0x80000000LL) >> 32, x) << c.name << " stands where it was put";
            int gates = 0;
            const char* verdict = Verify::AIGame::WallsOnPerimeter(world, gates);
            EXPECT_EQ(verdict == nullptr, c.fits) << c.name << " " << c.off << " off ring " << ring;
            // The gate is counted even when it stands too far off and the verdict is a failure.
            EXPECT_EQ(gates, std::string(c.name) == "WALL" ? 0 : 1) << c.name;
            // The verdict covers the whole world, so a piece left standing would decide the next
            // case too, and the next one needs the same ground.
            ECS::Buildings::Destroy(world.registry, world.grid, piece.entity, false);
        }
    }
}

} // namespace
#endif
