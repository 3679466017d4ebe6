// The relic errands of a computer player's think, on the sample rules: idle monks sent to the explored
// relics nearest home, bearers sent to the nearest monastery, and the cases in which nothing is sent.
#include "ai/Brains.h"
#include "sim/match/Chat.h"
#include "sim/match/Victory.h"
#include "sim/sight/Vision.h"
#include "tests/sim/units/UnitsWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace UnitsTest;
namespace C = ECS::Components;

constexpr int32_t kMonastery = 104, kTownCentre = 109, kScout = 448;

// Seat 1 a computer player on a 48-tile grass map: a town centre at (10, 10), a scout (so that no monk
// is taken for one) and what each case adds; sight brought up to date before the first think.
struct RelicWorld {
    World w;
    Entity monastery = ECS::kNull;
    explicit RelicWorld(bool monasteryComplete = true, int difficulty = 3) {
        w.sim->setup.players[1].computer = 1;
        w.sim->setup.difficulty = difficulty;
        ECS::Chat::Setup(w.r);
        ECS::Victory::Setup(w.r, w.sim->setup);
        ECS::Vision::Setup(w.r, w.grid.width, w.grid.height, Core::Reveal::Normal);
        // No script texts here: the compile's errors are expected and kept off the output.
        testing::internal::CaptureStderr();
        AI::Setup(w.r, w.sim->setup, {});
        testing::internal::GetCapturedStderr();
        w.Building(kTownCentre, 1, 10, 10);
        w.Spawn(kScout, 1, 6, 6);
        monastery = w.Building(kMonastery, 1, 16, 10);
        w.r.Get<C::Building>(monastery).complete = monasteryComplete ? 1 : 0;
    }
    std::string Relic(Entity who, Entity what) const {
        return "kind " + std::to_string(Core::Command{Core::RelicCommand{}}.index()) + " relic " +
               std::to_string(ECS::RawOf(who)) + " " + std::to_string(ECS::RawOf(what)) + " by 1";
    }
    // The commands of seat 1's first think.
    std::vector<std::string> FirstThink() {
        ECS::Vision::Update(w.r);
        AI::Tap& tap = w.r.Ctx().Emplace<AI::Tap>();
        AI::Brains& brains = *w.r.Ctx().Find<AI::Brains>();
        while (brains.clock < 128) AI::Update(w.r, w.grid, 16);
        std::vector<std::string> relics;
        for (const std::string& line : tap.lines)
            if (line.find(" relic ") != std::string::npos) relics.push_back(line);
        return relics;
    }
};

TEST(AiRelicErrands, IdleMonksFetchExploredRelicsNearestHomeFirst) {
    LoadSampleTables();
    struct Case {
        const char* name;
        bool complete;
        int difficulty;
        int relicX;        // the relic at (relicX, 14)
        bool claimed;      // a second monk is already on its way to the relic
        bool expected;
    };
    const Case cases[] = {
        {"an explored relic is fetched", true, 3, 14, false, true},
        {"hardest level fetches too", true, 0, 14, false, true},
        {"without a finished monastery nothing is sent", false, 3, 14, false, false},
        {"the easiest level sends no errands", true, 4, 14, false, false},
        {"a relic out of sight is left", true, 3, 44, false, false},
        {"a relic another monk is sent for is left", true, 3, 14, true, false},
    };
    for (const Case& c : cases) {
        RelicWorld rw(c.complete, c.difficulty);
        const Entity monk = rw.w.Spawn(kMonk, 1, 12, 14);
        const Entity relic = rw.w.Spawn(kRelic, 0, c.relicX, 14);
        if (c.claimed) {
            const Entity other = rw.w.Spawn(kMonk, 1, 13, 16);
            rw.w.Run(Core::RelicCommand{ECS::RawOf(other), ECS::RawOf(relic), 1});
            ASSERT_TRUE(rw.w.r.Has<C::RelicErrand>(other)) << c.name;
        }
        const std::vector<std::string> sent = rw.FirstThink();
        if (c.expected)
            EXPECT_EQ(sent, std::vector<std::string>{rw.Relic(monk, relic)}) << c.name;
        else
            EXPECT_TRUE(sent.empty()) << c.name << ": " << (sent.empty() ? "" : sent.front());
    }
}

TEST(AiRelicErrands, EachRelicTakesTheNearestFreeMonk) {
    LoadSampleTables();
    RelicWorld rw;
    // Relic a lies nearer home than relic b; the monk nearest a goes to a, the other to b.
    const Entity b = rw.w.Spawn(kRelic, 0, 19, 15);
    const Entity a = rw.w.Spawn(kRelic, 0, 13, 15);
    const Entity farMonk = rw.w.Spawn(kMonk, 1, 18, 13);
    const Entity nearMonk = rw.w.Spawn(kMonk, 1, 12, 13);
    EXPECT_EQ(rw.FirstThink(), (std::vector<std::string>{rw.Relic(nearMonk, a), rw.Relic(farMonk, b)}));
}

TEST(AiRelicErrands, AnIdleBearerIsSentToTheNearestMonastery) {
    LoadSampleTables();
    for (const bool walking : {false, true}) {
        RelicWorld rw;
        const Entity nearer = rw.w.Building(kMonastery, 1, 26, 22);
        const Entity monk = rw.w.Spawn(kMonk, 1, 22, 22);
        // Half a tile from the monk: picked up at the relic stage's first step.
        const Entity relic = rw.w.Spawn(kRelic, 0, Vector2D{Fixed32::FromRaw(0x1680000000), Fixed32::FromInt(22)});
        rw.w.Run(Core::RelicCommand{ECS::RawOf(monk), ECS::RawOf(relic), 1});
        ECS::Relics::Update(rw.w.r, rw.w.grid, 16);
        ASSERT_TRUE(rw.w.r.Has<C::RelicBearer>(monk));
        ASSERT_FALSE(rw.w.r.Has<C::RelicErrand>(monk));
        if (walking) rw.w.GiveWalk(monk, 30, 30);
        const std::vector<std::string> sent = rw.FirstThink();
        if (walking)
            EXPECT_TRUE(sent.empty()) << "a walking bearer is left to its walk";
        else
            EXPECT_EQ(sent, std::vector<std::string>{rw.Relic(monk, nearer)});
    }
}

} // namespace
