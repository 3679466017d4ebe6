// The game minute of the computer-player checks, on worlds where its notices really happen: what came
// out of production counts only when it is no villager, and a building counts as struck only by a
// unit of another player than its owner and nature.
#include "verify/motion/AIGame.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Census.h"
#include "core/Commands.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Strings.h"
#include "core/Tables.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/match/Execute.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace C = ECS::Components;

// Plays a real started game for a minute and reads what Verify::AIGame::Minute noted in the
// Progress passed to it. SetUp builds a new world with players 1 and 2 well stocked. Each test
// then brings about one event through Raise, Striker, an order or a resource, and runs the minute.
// The helpers read world and its first start, so they work only after SetUp has succeeded.
class GameMinute : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(VerifyTest::LoadSampleTables(VerifyTest::Media::Strings));
        // Both captures end before started is asserted: a failed ASSERT leaves SetUp at once, and
        // a capture left open would swallow later output and break the next one.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        world = std::make_unique<ECS::Simulation>();
        started = Verify::StartGame(*world, Core::DefaultSetup());
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        ASSERT_FALSE(world->starts.empty());
        for (uint8_t p = 1; p <= 2; ++p) {
            ECS::Players::Player* record = ECS::Players::Find(world->registry, p);
            ASSERT_NE(record, nullptr);
            // This comes on top of what the start gave, so the training orders do not hang on the
            // setup's opening stock.
            for (Core::ResourceType t : {Core::ResourceType::Food, Core::ResourceType::Wood, Core::ResourceType::Gold,
                                         Core::ResourceType::Stone})
                ECS::Players::AddStock(*record, t, 2000);
        }
    }
    // The queue belongs to the program, not to the world, so commands left in it would otherwise
    // reach the next test's game.
    void TearDown() override { Core::CommandQueue::Get().PopAllCommands(); }

    // A finished building of player 1 beside its start; fails the test when none stands.
    ECS::Entity Raise(const char* name, int dx, int dy) {
        // The offsets count from the first start. A function that returns a value cannot use
        // ASSERT, so the failure is only recorded here and callers check for kNull themselves.
        const auto [x, y] = world->starts.front();
        const Verify::Made made = Verify::PlaceNamed(*world, name, 1, x + dx, y + dy, true, "no room");
        EXPECT_TRUE(made) << name;
        return made.entity;
    }
    // A spearman of the player set on the building, as its own fight.
    ECS::Entity Striker(uint8_t player, ECS::Entity building) {
        // The spearman appears three tiles along x from the building's position, on the same y.
        const C::Vector2D at = world->registry.Get<C::Transform>(building).position;
        const Verify::Made made = Verify::SpawnNamed(*world, "SPRMN", player,
                                                     {at.x + Core::Fixed32::FromInt(3), at.y}, "no spearman");
        EXPECT_TRUE(made);
        // Without a unit there is no Combat component to fetch below.
        if (!made) return ECS::kNull;
        C::Combat& combat = world->registry.Get<C::Combat>(made.entity);
        // The fight is written straight into the component, so no attack command passes through
        // the queue and any player number can be given, nature's 0 included.
        combat.target = building;
        combat.ordered = 1;
        combat.state = 1;
        return made.entity;
    }
    int32_t HitPoints(ECS::Entity e) const { return world->registry.Get<C::Health>(e).hitPoints; }

    std::unique_ptr<ECS::Simulation> world;
    bool started = false;
};

TEST_F(GameMinute, OnlyWhatIsNoVillagerCountsAsTrained) {
    const ECS::Entity town = Verify::TownCenterOf(*world, 1);
    ASSERT_NE(town, ECS::kNull);
    const ECS::Entity barracks = Raise("BRKS", 0, 8);
    ASSERT_NE(barracks, ECS::kNull);
    ASSERT_NE(Raise("HOUS", 6, 6), ECS::kNull);  // room for both newcomers
    const auto& config = Core::ConfigManager::Get();
    // Counted before the orders, so the test holds for whatever number of villagers the setup
    // starts with: 3 before would have to give 4 after.
    const size_t before = Verify::VillagersOf(world->registry, 1).size();
    Verify::Order(*world, Core::TrainCommand{ECS::RawOf(town), config.GetUnitIdByName("VMBAS"), 1, {}});
    Verify::Order(*world, Core::TrainCommand{ECS::RawOf(barracks), config.GetUnitIdByName("SPRMN"), 1, {}});
    Verify::AIGame::Progress progress;
    Verify::AIGame::Minute(*world, 1, progress);
    // Both came out: one villager more, and one soldier counted.
    EXPECT_EQ(Verify::VillagersOf(world->registry, 1).size(), before + 1);
    // Two units left production but the count is 1, so the villager was left out. Player 2 was
    // ordered nothing and must stay at 0.
    EXPECT_EQ(progress.trained[1], 1);
    EXPECT_EQ(progress.trained[2], 0);
    EXPECT_EQ(progress.mostVillagers[1], static_cast<int32_t>(before + 1));
    // The minute stays at -1 while the player has not reached the age.
    EXPECT_EQ(progress.feudalMinute[1], -1);
    EXPECT_FALSE(progress.buildingStruck);
}

TEST_F(GameMinute, ABuildingCountsAsStruckOnlyByAnotherPlayer) {
    struct Case {
        const char* what;
        uint8_t striker;
        bool counted;
    };
    const Case cases[] = {{"nature's unit", 0, false}, {"its owner's unit", 1, false}, {"an enemy's unit", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a world of its own, as damage or a striker left from the case before
        // would blur the result. The first call replaces the world the framework's own SetUp made.
        SetUp();
        const ECS::Entity house = Raise("HOUS", 6, 6);
        ASSERT_NE(house, ECS::kNull);
        const int32_t whole = HitPoints(house);
        ASSERT_NE(Striker(c.striker, house), ECS::kNull);
        Verify::AIGame::Progress progress;
        Verify::AIGame::Minute(*world, 1, progress);
        // The blows landed in every case; only who struck them differs.
        EXPECT_LT(HitPoints(house), whole);
        EXPECT_EQ(progress.buildingStruck, c.counted);
        TearDown();
    }
}

TEST_F(GameMinute, TheFirstFeudalMinuteIsKept) {
    ECS::Players::Player* record = ECS::Players::Find(world->registry, 1);
    ASSERT_NE(record, nullptr);
    ECS::Players::SetResource(*record, 6, Core::Fixed32::FromInt(1));
    // Resource 6 is what moves the age here. If the census did not read it as above 0, the minutes
    // below would prove nothing.
    ASSERT_GT(AI::Take(world->registry, 1).age, 0);
    Verify::AIGame::Progress progress;
    Verify::AIGame::Minute(*world, 5, progress);
    EXPECT_EQ(progress.feudalMinute[1], 5);
    EXPECT_EQ(progress.feudalMinute[2], -1);
    // The same Progress goes in again: the age still holds in minute 6, but the 5 already noted
    // must not be overwritten.
    Verify::AIGame::Minute(*world, 6, progress);
    EXPECT_EQ(progress.feudalMinute[1], 5);
}

} // namespace
