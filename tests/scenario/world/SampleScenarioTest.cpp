// The sample data's scenarios: written to disk and read back, started on the sample tables with every
// object placed, and the trials' triggers carried through: greeting, raiders, the wood objective and the
// tower that wins the game.
#include "core/GameSetup.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/Triggers.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "tests/sim/buildings/BuildingWorld.h"
#include "tools/samples/scenarios/Scenarios.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace C = ECS::Components;
namespace T = ECS::Triggers;

constexpr int32_t kKnight = 38, kSpearman = 74;

// A folder of its own under $TMPDIR, removed with everything in it however the test ends.
struct Folder {
    std::filesystem::path path;
    Folder() {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset; joined with the folder's name it would give a path in
        // the working directory.
        const std::filesystem::path base = tmp && *tmp ? tmp : std::filesystem::temp_directory_path().string();
        // The process id keeps test processes running side by side apart, and the removal below
        // clears whatever an earlier process with the same id left behind.
        path = base / ("fm-sample-scenarios-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload reports a failure instead of throwing, because an exception
        // leaving a destructor would end the process.
        std::filesystem::remove_all(path, ignored);
    }
};

// Starts a world on a scenario that has first gone through the writer and the reader. The world
// keeps the address of file, so file is declared before it and is destroyed after it, and a Game
// must stay where it was built. Check ok before using the world.
struct Game {
    Scenario::File file;
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    bool ok = false;
    explicit Game(const Scenario::File& made) {
        std::vector<uint8_t> bytes;
        std::string why;
        EXPECT_TRUE(Scenario::Write(made, bytes, &why)) << why;
        EXPECT_TRUE(Scenario::Read(bytes, file, &why)) << why;
        Core::GameSetup setup = Core::DefaultSetup();
        setup.map_tiles = static_cast<int32_t>(file.width);
        setup.lock_teams = 0;
        setup.players[2].computer = 1;
        // Set before Init, which places the scenario's objects and sets up its triggers.
        world->scenario = &file;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ok = world->Init(setup);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    ECS::Registry& r() { return world->registry; }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world->Update(16);
    }
    int Count(uint8_t player, int32_t unit) {
        int n = 0;
        // Each match adds one, since the comparison is a bool. Entities without an owner or a
        // position are not visited.
        r().View<C::Identity, C::Owner, C::Transform>().Each([&](ECS::Entity, const C::Identity& id, const C::Owner& o, const C::Transform&) {
            n += id.unit == unit && o.player == player;
        });
        return n;
    }
    // Relies on the world's status list running parallel to file.triggers. An unknown name records
    // a failure and falls back to the first status, because a reference must be returned; the
    // scenario therefore needs at least one trigger.
    const T::Status& Status(const char* name) {
        for (size_t i = 0; i < file.triggers.size(); ++i)
            if (file.triggers[i].name == name) return T::Read(r())->status[i];
        ADD_FAILURE() << "no trigger " << name;
        return T::Read(r())->status.front();
    }
};

class SampleScenario : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BuildingTest::LoadSampleData()); }
};

TEST_F(SampleScenario, WrittenFilesReadBackAsMade) {
    Folder folder;
    ASSERT_EQ(SampleScenarios::Write(folder.path.string()), "");
    const std::pair<const char*, Scenario::File> cases[] = {{"skirmish.scn", SampleScenarios::Skirmish()},
                                                            {"trials.scn", SampleScenarios::Trials()}};
    for (const auto& [name, made] : cases) {
        Scenario::File loaded, direct;
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(Scenario::Load((folder.path / name).string(), -1, loaded, &why)) << name << ": " << why;
        ASSERT_TRUE(Scenario::Write(made, bytes, &why)) << why;
        ASSERT_TRUE(Scenario::Read(bytes, direct, &why)) << why;
        // Both sides have passed through the reader, so this compares the trip by way of the disk
        // with the one in memory; anything the format itself changes appears on both sides alike.
        EXPECT_EQ(loaded, direct) << name;
    }
    // The parent folder does not exist either, and the answer has to differ from the one the
    // successful write gave above.
    EXPECT_NE(SampleScenarios::Write((folder.path / "missing" / "deeper").string()), "");
}

TEST_F(SampleScenario, EveryObjectIsPlacedOnTheSampleRules) {
    for (const Scenario::File& made : {SampleScenarios::Skirmish(), SampleScenarios::Trials()}) {
        Game g(made);
        ASSERT_TRUE(g.ok) << made.name;
        size_t objects = 0;
        for (const Scenario::Player& p : g.file.players)
            for (const Scenario::Unit& u : p.units) {
                ++objects;
                EXPECT_NE(T::EntityOf(g.r(), u.id), ECS::kNull) << made.name << " object " << u.id << " (unit " << u.type << ")";
            }
        // The loop shows that no object is missing; the equal size shows that nothing beyond them
        // was recorded as placed.
        EXPECT_EQ(T::Read(g.r())->placed.size(), objects) << made.name;
        // Both seats start with their stockpiles and a town centre; seat 2 is a computer's.
        for (uint8_t p = 1; p <= 2; ++p) {
            EXPECT_EQ(ECS::Players::Resource(*ECS::Players::Find(g.r(), p), 1), Core::Fixed32::FromInt(200));
            EXPECT_EQ(g.Count(p, 109), 1) << "seat " << int{p};
        }
    }
}

// The stages share one world and build on each other's elapsed time, so their order and step
// counts belong together.
TEST_F(SampleScenario, TrialsTriggersCarryTheGame) {
    Game g(SampleScenarios::Trials());
    ASSERT_TRUE(g.ok);
    // 126 updates of 16 ms are 2016 ms, which covers the trigger passes at updates 1, 63 and 125.
    g.Steps(2 * 63);
    EXPECT_EQ(g.Status("Greeting").fired, 1);
    const std::vector<T::Shown>& lines = T::ReadDisplay(g.r())->lines;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, static_cast<uint8_t>(T::Show::Instructions));
    EXPECT_EQ(lines[1].kind, static_cast<uint8_t>(T::Show::Chat));
    EXPECT_EQ(g.Status("Wood for knights").fired, 0);

    // Raiders come every 30 s and are sent at the west's town.
    const int spearmen = g.Count(2, kSpearman);
    // 126 + 1008 updates make 18.1 s, short of the 30 s; the next 945 bring it to 33.3 s, past the
    // first raid and well before a second at 60 s.
    g.Steps(16 * 63);
    EXPECT_EQ(g.Status("Raiders").fired, 0);
    g.Steps(15 * 63);
    EXPECT_EQ(g.Status("Raiders").fired, 1);
    EXPECT_EQ(g.Count(2, kSpearman), spearmen + 1);
    bool sent = false;
    // A walking order shows as a Path component, and one spearman of seat 2 that has it is enough.
    g.r().View<C::Identity, C::Owner, C::Path>().Each([&](ECS::Entity, const C::Identity& id, const C::Owner& o, const C::Path&) {
        sent |= id.unit == kSpearman && o.player == 2;
    });
    EXPECT_TRUE(sent) << "the raider was tasked";

    // 300 wood brings three knights and a ram; the objective reads fired.
    ECS::Players::SetResource(*ECS::Players::Find(g.r(), 1), 1, Core::Fixed32::FromInt(300));
    // Two seconds hold at least one trigger pass, which is when the new stockpile is noticed.
    g.Steps(2 * 63);
    EXPECT_EQ(g.Status("Wood for knights").fired, 1);
    EXPECT_EQ(g.Count(1, kKnight), 3);

    // The tower down: seat 1 is declared the winner.
    const ECS::Entity tower = T::EntityOf(g.r(), SampleScenarios::kTowerId);
    ASSERT_NE(tower, ECS::kNull);
    ECS::Buildings::Destroy(g.r(), g.world->grid, tower, true);
    g.Steps(2 * 63);
    EXPECT_EQ(g.Status("The tower falls").fired, 1);
    const ECS::Victory::State* v = ECS::Victory::Read(g.r());
    ASSERT_NE(v, nullptr);
    // winners is a mask with bit n for seat n.
    EXPECT_TRUE((v->winners >> 1) & 1u);
    std::vector<T::Objective> objectives = T::Objectives(g.r());
    ASSERT_EQ(objectives.size(), 2u);
    for (const T::Objective& o : objectives) EXPECT_EQ(o.fired, 1) << o.text;
    // The trigger for the opposite outcome must have stayed quiet through the whole run.
    EXPECT_EQ(g.Status("The town falls").fired, 0);
}

} // namespace
