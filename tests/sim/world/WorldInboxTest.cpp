// Every world is fed its own commands: what is pushed for one world never reaches another, and only the
// world told to take from the process-wide queue empties it.
#include "tests/sim/MatchWorld.h"

#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "sim/world/Digest.h"
#include "sim/match/Standing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace ECS;
using namespace MatchWorld;

namespace {

class WorldInbox : public testing::Test {
protected:
    void SetUp() override {
        LoadTables();
        Core::CommandQueue::Get().PopAllCommands();
    }
    void TearDown() override { Core::CommandQueue::Get().PopAllCommands(); }
};

Core::GameSetup CheatSetup(int players) {
    Core::GameSetup s = SetupOf(players);
    s.cheats = 1;
    return s;
}

TEST_F(WorldInbox, AResignForOneWorldNeverReachesAnother) {
    World a(SetupOf(2)), b(SetupOf(2));
    a.sim->inbox.PushCommand(Core::ResignCommand{.player = 1});
    // The world that was not given the command steps first: it must not take it.
    b.sim->Update(kStepMs);
    a.sim->Update(kStepMs);
    EXPECT_TRUE(Standing::Defeated(a.r, 1));
    EXPECT_FALSE(Standing::Defeated(b.r, 1));
    EXPECT_EQ(a.sim->inbox.Size(), 0u);
}

TEST_F(WorldInbox, OnlyTheWorldThatTakesTheProcessQueueEmptiesIt) {
    World local(SetupOf(2)), other(SetupOf(2));
    local.sim->takesProcessQueue = true;
    Core::CommandQueue::Get().PushCommand(Core::ResignCommand{.player = 2});
    other.sim->Update(kStepMs);
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 1u);
    EXPECT_FALSE(Standing::Defeated(other.r, 2));
    // The interface's commands follow what the world was given directly, in arrival order.
    local.sim->inbox.PushCommand(Core::ResignCommand{.player = 1});
    local.sim->Update(kStepMs);
    EXPECT_EQ(Core::CommandQueue::Get().Size(), 0u);
    EXPECT_TRUE(Standing::Defeated(local.r, 1));
    EXPECT_TRUE(Standing::Defeated(local.r, 2));
    EXPECT_FALSE(Standing::Defeated(other.r, 2));
}

// A script: at step s, the commands to push before stepping.
using Script = std::vector<std::vector<Core::Command>>;

Script CheatScript(uint64_t seed, int steps) {
    Script script(static_cast<size_t>(steps));
    for (int s = 0; s < steps; ++s) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int count = static_cast<int>(seed >> 62);
        for (int k = 0; k < count; ++k) {
            const auto player = static_cast<uint8_t>(1 + (seed >> (20 + k)) % 2);
            const int32_t code = static_cast<int32_t>(1 + (seed >> (30 + 3 * k)) % 4);  // resource cheats
            script[static_cast<size_t>(s)].push_back(Core::CheatCommand{.code = code, .player = player});
        }
    }
    return script;
}

void Feed(World& w, const Script& script, int step) {
    for (const Core::Command& c : script[static_cast<size_t>(step)]) w.sim->inbox.PushCommand(Core::Command(c));
}

std::vector<uint64_t> InboxAlone(const Script& script) {
    World w(CheatSetup(2));
    std::vector<uint64_t> digests;
    for (int s = 0; s < static_cast<int>(script.size()); ++s) {
        Feed(w, script, s);
        w.sim->Update(kStepMs);
        digests.push_back(Digest::Of(w.r));
    }
    return digests;
}

TEST_F(WorldInbox, InterleavedWorldsKeepTheDigestsOfEachSteppedAlone) {
    constexpr int kSteps = 40;
    const Script first = CheatScript(1, kSteps), second = CheatScript(2, kSteps);
    const std::vector<uint64_t> firstAlone = InboxAlone(first), secondAlone = InboxAlone(second);
    ASSERT_NE(firstAlone, secondAlone);  // the scripts do tell apart

    World a(CheatSetup(2)), b(CheatSetup(2));
    for (int s = 0; s < kSteps; ++s) {
        // Both fed before either steps, and the order of stepping alternates.
        Feed(a, first, s);
        Feed(b, second, s);
        World& one = s % 2 ? a : b;
        World& two = s % 2 ? b : a;
        one.sim->Update(kStepMs);
        two.sim->Update(kStepMs);
        ASSERT_EQ(Digest::Of(a.r), firstAlone[static_cast<size_t>(s)]) << "step " << s;
        ASSERT_EQ(Digest::Of(b.r), secondAlone[static_cast<size_t>(s)]) << "step " << s;
    }
}

} // namespace
