// The interface tests' small match world: nature and player 1 (civilisation 1) seated on the match
// tables of tests/sim/match/MatchFixture.h, started through Start::ForTest, with player 1 the local player.
#pragma once

#include "core/LocalPlayer.h"
#include "tests/sim/match/MatchFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace UiTest {

// Fills data with the match tables and starts world on them; a failure with the reason when either fails.
inline testing::AssertionResult StartMatchWorld(ECS::Simulation& world, std::shared_ptr<const ECS::Data>& data) {
    data = MatchTest::MatchData();
    if (!data) return testing::AssertionFailure() << "the match tables do not parse";
    world.TakeSetup(world.setup, data);
    world.setup.players[0] = MatchTest::Seat(0);
    world.setup.players[1] = MatchTest::Seat(1);
    if (!ECS::Start::ForTest(world, world.setup, data)) return testing::AssertionFailure() << "the world does not start";
    Core::g_local = 1;
    return testing::AssertionSuccess();
}

} // namespace UiTest
