/*
 * Drives the victory rules of the match simulation end to end: wonder and relic countdowns,
 * conquest, time limit, score goal, custom goals, regicide, resignation and declared wins. A test
 * fills a GameSetup, builds a World from it, places units and buildings, then advances 16 ms steps
 * and reads the outcome from the Victory state as bit masks of winners and defeated players. Some
 * tests write into that state, the score table or components directly, to reach a rare situation
 * without playing up to it. Score values and the score clock do not move with World::Step, so
 * tests that need them call ECS::Score themselves before or around the step.
 */
#include "tests/sim/MatchWorld.h"

#include "sim/Timeline.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Relics.h"
#include "sim/units/Mortality.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ECS;
using namespace MatchWorld;
using Core::VictoryKind;

namespace {

// SetUp runs ahead of the test body, so the tables are loaded before a World is constructed from
// them.
class VictoryTest : public testing::Test {
protected:
    void SetUp() override { LoadTables(); }
    // Gives write access to the live state, so a test can overwrite a countdown or unit id between
    // two steps. The pointer is dereferenced unchecked: call it only on a World, whose setup has
    // put the state in the context, not on a bare Registry.
    static ECS::Victory::State& StateOf(World& w) { return *w.r.Ctx().Find<ECS::Victory::State>(); }
};

// Player numbers are used as bit positions directly, so player 1 is 2, player 2 is 4, and bit 0
// belongs to player 0. The cast is needed because the shift yields an int.
uint16_t Bit(int p) { return static_cast<uint16_t>(1u << p); }

TEST_F(VictoryTest, SetupLooksUpTheUnitsAndTakesTheGoalFromTheSetup) {
    Core::GameSetup setup = SetupOf(2);
    setup.score_goal = 900;
    setup.time_limit = 40;
    World w(setup);
    const auto& s = w.Victory();
    EXPECT_EQ(s.wonderUnit, kWonder);
    EXPECT_EQ(s.relicUnit, kRelic);
    EXPECT_EQ(s.kingUnit, kKing);
    EXPECT_EQ(s.checkMs, 1000);
    EXPECT_EQ(s.goal.scoreGoal, 900);
    EXPECT_EQ(s.goal.timeLimit, 40);
    EXPECT_EQ(s.goal.conquest, 1);
    ECS::Victory::Goal goal;
    goal.relicsNeeded = 3;
    // SetGoal replaces the whole goal instead of merging it: the score goal of 900 from the setup
    // falls back to the default 0.
    ECS::Victory::SetGoal(w.r, goal);
    EXPECT_EQ(w.Victory().goal.relicsNeeded, 3);
    EXPECT_EQ(w.Victory().goal.scoreGoal, 0);

    // A registry without victory state must tolerate these calls, and none of them may create the
    // state as a side effect.
    Registry bare;
    EXPECT_EQ(ECS::Victory::Read(bare), nullptr);
    Physics::Grid grid;
    ECS::Victory::Update(bare, grid, 16);
    ECS::Victory::Resign(bare, grid, 1);
    ECS::Victory::Declare(bare, 2);
    EXPECT_EQ(ECS::Victory::Read(bare), nullptr);
}

// Steps from the first (the one that first sees the Wonder) to the one in which its owner wins.
TEST_F(VictoryTest, WonderCountdownsByYearsAndMapSize) {
    struct Case { int32_t years; int32_t tiles; int steps; };
    // A set number of years lasts 5000 ms each, less one step: for 1 year 4984 ms, which 311 steps
    // (4976) miss and 312 (4992) pass. With 0 years the length comes from the map size, staying at
    // 200 years up to 199 tiles and growing from 200 tiles on. The leading 1 is the step that only
    // starts the countdown.
    const Case cases[] = {
        {1, 120, 1 + 312},            // 4984 ms: the 312th step after the one that started it
        {2, 120, 1 + 624},            // 9984 ms
        {0, 120, 1 + 1000000 / 16},   // 200 years, no step taken off at the start
        {0, 199, 1 + 1000000 / 16},
        {0, 200, 1 + 1500000 / 16},   // 300 years
        {0, 220, 1 + 1750000 / 16},   // 350 years
        {0, 240, 1 + 2000000 / 16},   // 400 years
    };
    for (const Case& c : cases) {
        Core::GameSetup setup = SetupOf(2);
        setup.wonder_years = c.years;
        setup.map_tiles = c.tiles;
        World w(setup);
        w.Building(1, kWonder);
        // Gives player 2 something that counts for conquest. Without it the conquest check at step
        // 63 would end the game long before the countdown does.
        w.Unit(2, kMilitia);
        // The cap leaves five steps of slack, so a win that comes slightly late shows up as a
        // wrong step count.
        EXPECT_EQ(w.StepUntilOver(c.steps + 5), c.steps) << c.years << " years, " << c.tiles << " tiles";
        EXPECT_EQ(w.Victory().winners, Bit(1));
        EXPECT_EQ(w.Victory().defeated, Bit(2));
        EXPECT_EQ(w.Notices(Events::Kind::PlayerWon, 1), 1);
        EXPECT_EQ(w.Notices(Events::Kind::PlayerOut, 2), 1);
    }
}

TEST_F(VictoryTest, AnUnfinishedOrLostWonderDoesNotCount) {
    Core::GameSetup setup = SetupOf(2);
    setup.wonder_years = 1;
    World w(setup);
    w.Unit(2, kMilitia);
    const Entity site = w.Building(1, kWonder, false);
    // 400 steps are more than the 313 a finished Wonder needs, so a site that counted by mistake
    // would have won by now.
    for (int n = 0; n < 400; ++n) w.Step();
    EXPECT_FALSE(w.Victory().gameOver);
    EXPECT_EQ(w.Victory().wonderRunning, 0);

    // Completing the building is enough to start the countdown; 100 steps then leave it running
    // but far from its end.
    w.r.Get<Components::Building>(site).complete = 1;
    for (int n = 0; n < 100; ++n) w.Step();
    EXPECT_EQ(w.Victory().wonderRunning, Bit(1));
    w.r.Get<Components::Health>(site).hitPoints = 0;  // lost: the countdown is cleared
    w.Step();
    EXPECT_EQ(w.Victory().wonderRunning, 0);
    EXPECT_EQ(w.Victory().wonderMs[1], 0);
    w.r.Get<Components::Health>(site).hitPoints = 10;  // and restarts from the full length
    EXPECT_EQ(w.StepUntilOver(400), 313);
}

TEST_F(VictoryTest, WondersEndingInTheSameStepGoToTheLowerRemainderThenTheLowerPlayer) {
    struct Case { int32_t left1, left2; int winner; };
    // Both countdowns end in the same step, and what is left after subtracting 16 decides. With 16
    // and 8 the remainders are 0 and -8, so player 2 wins; 8 and 16 is the reverse. Equal
    // remainders, as with 10 and 10 (both -6), go to player 1.
    for (const Case& c : {Case{16, 8, 2}, Case{8, 16, 1}, Case{16, 16, 1}, Case{10, 10, 1}}) {
        Core::GameSetup setup = SetupOf(2);
        setup.wonder_years = 1;
        World w(setup);
        w.Building(1, kWonder);
        w.Building(2, kWonder);
        // This step starts both countdowns. The values must be written after it, or starting would
        // overwrite them.
        w.Step();
        StateOf(w).wonderMs[1] = c.left1;
        StateOf(w).wonderMs[2] = c.left2;
        w.Step();
        EXPECT_EQ(w.Victory().winners, Bit(c.winner)) << c.left1 << " " << c.left2;
    }
}

TEST_F(VictoryTest, WonderAndTimeLimitLengthsDoNotWrapIn32Bits) {
    Core::GameSetup setup = SetupOf(2);
    setup.wonder_years = 500000;  // 2.5e9 ms: past the i32 range
    World w(setup);
    w.Building(1, kWonder);
    w.Unit(2, kMilitia);
    w.Step();
    w.Step();
    EXPECT_FALSE(w.Victory().gameOver);
    // The length is capped at INT32_MAX when the first step starts the countdown, and the second
    // step takes off 16. A wrapped product would be negative and end the game at once.
    EXPECT_EQ(w.Victory().wonderMs[1], INT32_MAX - 16);

    Core::GameSetup timed = SetupOf(2);
    timed.victory_kind = VictoryKind::TimeLimit;
    // INT32_MAX / 500 is 4294967, so one more gives 2147484000, just above 2147483647. Wrapped,
    // the limit would be negative and a clock of 16 ms would already be past it.
    timed.time_limit = INT32_MAX / 500 + 1;  // x 500 is past the i32 range
    World t(timed);
    t.Unit(1, kMilitia);
    t.Unit(2, kMilitia);
    ECS::Score::Advance(t.r, 16);
    t.Step();
    EXPECT_FALSE(t.Victory().gameOver);
}

// A match in which player 1's castle holds a chosen number of relics. Needs a setup with at least
// two players, since player 2 gets a militia that keeps conquest from deciding the game first.
struct RelicWorld {
    World w;
    Entity shrine;
    std::vector<Entity> relics;
    RelicWorld(Core::GameSetup setup, int kept) : w(setup) {
        w.Unit(2, kMilitia);
        shrine = w.Building(1, kCastle);
        Components::RelicShrine s;
        for (int k = 0; k < kept; ++k) {
            const Entity relic = w.r.Create();
            // A kept relic has an identity but no position or owner of its own; whose it is
            // follows from the owner of the shrine that lists it.
            w.r.Emplace<Components::Identity>(relic, Components::Identity{kRelic});
            s.relics.push_back(relic);
            relics.push_back(relic);
        }
        w.r.Emplace<Components::RelicShrine>(shrine, s);
    }
};

TEST_F(VictoryTest, RelicCountdownRunsOnlyWhileEveryRelicIsKept) {
    {
        Core::GameSetup setup = SetupOf(2);
        setup.relic_years = 1;
        RelicWorld g(setup, 2);
        EXPECT_EQ(g.w.StepUntilOver(400), 1 + 312);
        EXPECT_EQ(g.w.Victory().winners, Bit(1));
    }
    {
        Core::GameSetup setup = SetupOf(2);
        RelicWorld g(setup, 1);
        g.w.Step();
        EXPECT_EQ(g.w.Victory().relicHolder, 1);
        // The first step already takes 16 ms off, even at the default length. This differs from
        // the Wonder, whose default countdown begins at the full 1000000.
        EXPECT_EQ(g.w.Victory().relicMs, 1000000 - 16);  // 200 years on a 120-tile map
    }
    {
        // A relic on the ground keeps the countdown from running.
        Core::GameSetup setup = SetupOf(2);
        setup.relic_years = 1;
        RelicWorld g(setup, 1);
        // Belongs to player 0 and lies outside the shrine, so player 1 holds one of two relics and
        // nobody is the holder.
        g.w.Unit(0, kRelic, 30, 30);
        for (int n = 0; n < 400; ++n) g.w.Step();
        EXPECT_FALSE(g.w.Victory().gameOver);
        EXPECT_EQ(g.w.Victory().relicHolder, 0);
    }
}

TEST_F(VictoryTest, AShrineGoingToAPartnerKeepsTheRelicCountdownAndToAnyoneElseRestartsIt) {
    struct Case { bool together; int32_t left; };
    // The first step leaves 4984 and the second 4968. If the new owner is a partner, the third
    // step continues to 4952, which is 4984 - 2 * 16; otherwise it starts again at 4984.
    for (const Case& c : {Case{true, 4984 - 2 * 16}, Case{false, 4984}}) {
        Core::GameSetup setup = SetupOf(3);
        setup.relic_years = 1;
        RelicWorld g(setup, 1);
        g.w.Unit(3, kMilitia);
        g.w.Ally(1, 3, c.together);
        g.w.Step();
        g.w.Step();
        // Changing the shrine's owner moves its relics with it, as the list inside the shrine is
        // untouched.
        g.w.r.Get<Components::Owner>(g.shrine).player = 3;
        g.w.Step();
        EXPECT_EQ(g.w.Victory().relicHolder, 3);
        EXPECT_EQ(g.w.Victory().relicMs, c.left) << c.together;
    }
}

TEST_F(VictoryTest, ConquestCheckRunsEvery63rdStep) {
    // p2unit is the one thing player 2 owns, and planned places it as a building nobody has
    // started. The expected masks say who wins and who is put out at the first check.
    struct Case { const char* what; int players; bool alliesTogether; int32_t p2unit; bool planned; uint16_t winners; uint16_t defeated; };
    const Case cases[] = {
        {"only walls left", 2, false, kWall, false, Bit(1), Bit(2)},
        {"only farms left", 2, false, kFarm, false, Bit(1), Bit(2)},
        {"only a house no builder has begun", 2, false, kHouse, true, Bit(1), Bit(2)},
        {"partners share the win", 2, true, kMilitia, false, static_cast<uint16_t>(Bit(1) | Bit(2)), 0},
    };
    for (const Case& c : cases) {
        World w(SetupOf(c.players));
        w.Unit(1, kMilitia);
        const Entity kept = c.planned ? w.Planned(2, c.p2unit) : w.Building(2, c.p2unit);
        if (c.alliesTogether) w.Ally(1, 2, true);
        // 62 steps make 992 ms, still under the 1000 ms check interval; the 63rd brings it to 1008
        // and triggers the check.
        for (int n = 1; n < 63; ++n) w.Step();
        EXPECT_FALSE(w.Victory().gameOver) << c.what;
        w.Step();
        EXPECT_TRUE(w.Victory().gameOver) << c.what;
        EXPECT_EQ(w.Victory().winners, c.winners) << c.what;
        EXPECT_EQ(w.Victory().defeated, c.defeated) << c.what;
        EXPECT_TRUE(w.r.Valid(kept)) << c.what;  // put out, not eliminated
    }
    // Enemies who both have something counted go on: a villager, or a lone house, finished or not.
    struct Kept { const char* what; int32_t unit; bool building, complete; };
    for (const Kept& k : {Kept{"a villager", kVillager, false, true}, Kept{"a lone house", kHouse, true, true},
                          Kept{"a house being built", kHouse, true, false}}) {
        World w(SetupOf(2));
        w.Unit(1, kMilitia);
        if (k.building) w.Building(2, k.unit, k.complete);
        else w.Unit(2, k.unit);
        // 200 steps span several conquest checks, so surviving the first one alone would not pass.
        for (int n = 0; n < 200; ++n) w.Step();
        EXPECT_FALSE(w.Victory().gameOver) << k.what;
    }
}

TEST_F(VictoryTest, ALonePlayerNeverWinsByConquestAndEndsWithoutAWinner) {
    World w(SetupOf(1));
    const Entity unit = w.Unit(1, kMilitia);
    for (int n = 0; n < 200; ++n) w.Step();
    EXPECT_FALSE(w.Victory().gameOver);
    // Zero hit points is enough for the unit to stop counting, even while its entity exists.
    w.r.Get<Components::Health>(unit).hitPoints = 0;
    const int steps = w.StepUntilOver(100);
    // The loss falls somewhere between two checks, so the wait is at most one full interval, not
    // an exact number.
    EXPECT_LE(steps, 63);
    EXPECT_EQ(w.Victory().winners, 0);
    EXPECT_EQ(w.Victory().defeated, Bit(1));
    EXPECT_EQ(w.Notices(Events::Kind::PlayerOut, 1), 1);
}

TEST_F(VictoryTest, TimeLimitEndsWhenTheScoreClockReachesIt) {
    struct Case { int32_t bonusFood1, bonusFood2; int winner; };
    // 100 extra food lifts a player's score above the other's. Equal scores go to the lower player
    // number.
    for (const Case& c : {Case{0, 100, 2}, Case{100, 0, 1}, Case{0, 0, 1}}) {
        Core::GameSetup setup = SetupOf(2);
        setup.victory_kind = VictoryKind::TimeLimit;
        setup.time_limit = 10;  // 5000 ms
        World w(setup);
        w.Unit(1, kMilitia);
        w.Unit(2, kMilitia);
        ECS::Players::AddStock(w.Player(1), Core::ResourceType::Food, c.bonusFood1);
        ECS::Players::AddStock(w.Player(2), Core::ResourceType::Food, c.bonusFood2);
        int steps = 0;
        while (!w.Victory().gameOver && steps < 400) {
            // The order matters: the clock moves first, so the victory step sees the new time,
            // while the scores it compares are those of the previous round's Update.
            ECS::Score::Advance(w.r, 16);
            w.Step();
            ECS::Score::Update(w.r);
            ++steps;
        }
        EXPECT_EQ(steps, 313);  // 313 x 16 = 5008 is the first clock at or above 5000
        EXPECT_EQ(w.Victory().winners, Bit(c.winner));
    }
    {
        Core::GameSetup setup = SetupOf(2);
        setup.victory_kind = VictoryKind::TimeLimit;
        setup.time_limit = 10;
        World w(setup);
        // With both players out there is nobody left to compare, so reaching the limit ends the
        // game with an empty winner mask.
        ECS::Victory::Resign(w.r, w.grid, 1);
        ECS::Victory::Resign(w.r, w.grid, 2);
        w.r.Ctx().Find<ECS::Score::Table>()->gameMs = 5000;
        w.Step();
        EXPECT_TRUE(w.Victory().gameOver);
        EXPECT_EQ(w.Victory().winners, 0);
    }
}

TEST_F(VictoryTest, ScoreGoalGoesToTheFirstPlayerReachingIt) {
    // Starting stock 200, 200, 200, 100 gives an economy of 70.
    struct Case { int32_t goal; int32_t bonusWood2; uint16_t winners; };
    // The 700 in stock counts as a tenth. At goal 70 both players qualify and player 1 is taken
    // first; 100 wood lifts player 2 to 80, so goal 75 is theirs alone; 71 is out of reach for
    // both. Goal 0 means no goal, not one that is met at once.
    for (const Case& c : {Case{70, 0, Bit(1)}, Case{75, 100, Bit(2)}, Case{71, 0, 0}, Case{0, 0, 0}}) {
        Core::GameSetup setup = SetupOf(2);
        setup.victory_kind = VictoryKind::Score;
        setup.score_goal = c.goal;
        World w(setup);
        w.Unit(1, kVillager);
        w.Unit(2, kVillager);
        ECS::Players::AddStock(w.Player(2), Core::ResourceType::Wood, c.bonusWood2);
        // Scores must be computed before the step, which reads the table and does not refresh it.
        ECS::Score::Update(w.r);
        w.Step();
        EXPECT_EQ(w.Victory().winners, c.winners) << c.goal;
    }
}

TEST_F(VictoryTest, CustomConditions) {
    struct Case {
        const char* what;
        uint8_t conquest; int32_t relics; int32_t explored; uint8_t all;
        bool bearer1; int32_t explored1; uint16_t winners;
    };
    // A condition set to 0 takes no part, so a goal with nothing set is never met, even with a
    // relic and 90 explored. The two rows combining conquest and relics differ only in the last
    // goal flag: conquest is unmet and the relic is carried, so "any" wins and "all" does not.
    const Case cases[] = {
        {"nothing set", 0, 0, 0, 0, true, 90, 0},
        {"conquest alone, two enemies left", 1, 0, 0, 0, true, 90, 0},
        {"a carried relic counts for its bearer", 0, 1, 0, 0, true, 0, Bit(1)},
        {"two relics needed", 0, 2, 0, 0, true, 0, 0},
        {"explored share reached", 0, 0, 50, 0, false, 50, Bit(1)},
        {"explored share short", 0, 0, 50, 0, false, 49, 0},
        {"any of conquest and relics", 1, 1, 0, 0, true, 0, Bit(1)},
        {"all of conquest and relics", 1, 1, 0, 1, true, 0, 0},
        {"all of relics and exploration", 0, 1, 50, 1, true, 60, Bit(1)},
    };
    for (const Case& c : cases) {
        Core::GameSetup setup = SetupOf(2);
        setup.victory_kind = VictoryKind::Custom;
        World w(setup);
        const Entity monk = w.Unit(1, kMonk);
        w.Unit(2, kMilitia);
        if (c.bearer1) w.r.Emplace<Components::RelicBearer>(monk);
        // Slot 22 supplies the explored share compared with the goal: 50 against 50 is enough, 49
        // is not.
        w.SetSlot(1, 22, c.explored1);
        ECS::Score::Update(w.r);
        ECS::Victory::SetGoal(w.r, ECS::Victory::Goal{.scoreGoal = 0, .timeLimit = 0, .conquest = c.conquest, .relicsNeeded = c.relics, .exploredNeeded = c.explored, .allConditions = c.all});
        // One step is enough here, as custom goals do not wait for the 63-step conquest interval.
        w.Step();
        EXPECT_EQ(w.Victory().winners, c.winners) << c.what;
    }
}

TEST_F(VictoryTest, RegicideEliminatesAKinglessPlayerInEntityOrder) {
    Core::GameSetup setup = SetupOf(3);
    setup.regicide = 1;
    World w(setup);
    w.Unit(1, kKing);
    // Player 2's king sits in a living castle.
    const Entity castle = w.Building(2, kCastle);
    const Entity king2 = w.Unit(2, kKing);
    // A garrisoned unit is off the map, so its position goes and the holder is recorded instead.
    // The king then counts for as long as that holder lives.
    w.r.Remove<Components::Transform>(king2);
    w.r.Emplace<Components::Garrisoned>(king2, Components::Garrisoned{.holder = castle, .healCarry = Core::Fixed32{}, .backToWork = 0, .workTarget = kNull, .workSite = kNull});
    // Player 3's king is dying.
    const Entity king3 = w.Unit(3, kKing);
    w.r.Emplace<Components::Dying>(king3, Components::Dying{500});
    const Entity house3 = w.Building(3, kHouse);
    const Entity soldier3 = w.Unit(3, kMilitia);
    const Entity wall3 = w.Building(3, kWall);

    w.Step();
    EXPECT_EQ(w.Victory().defeated, Bit(3));
    EXPECT_EQ(w.Notices(Events::Kind::PlayerOut, 3), 1);
    // Elimination treats the two sorts differently: buildings are destroyed within the step, while
    // units start dying and stay valid for now.
    EXPECT_FALSE(w.r.Valid(house3));
    EXPECT_FALSE(w.r.Valid(wall3));
    ASSERT_TRUE(w.r.Valid(soldier3));
    EXPECT_TRUE(w.r.Has<Components::Dying>(soldier3));
    EXPECT_EQ(w.Notices(Events::Kind::Died, 3), 1);  // the soldier; the dying king is left alone

    // Once the castle falls, its king no longer keeps player 2 in the game.
    w.r.Get<Components::Health>(castle).hitPoints = 0;
    w.Step();
    // The king himself is unharmed; the loss of his holder alone puts player 2 out. Player 3's bit
    // stays, since defeats accumulate.
    EXPECT_EQ(w.Victory().defeated, Bit(2) | Bit(3));
}

TEST_F(VictoryTest, RegicideWithoutAKingUnitPutsEveryoneOut) {
    Core::GameSetup setup = SetupOf(2);
    setup.regicide = 1;
    World w(setup);
    // With no king unit known, no entity can match, so even players who own kings count as
    // kingless.
    StateOf(w).kingUnit = -1;
    w.Unit(1, kKing);
    w.Unit(2, kKing);
    w.Step();
    EXPECT_EQ(w.Victory().defeated, Bit(1) | Bit(2));
}

TEST_F(VictoryTest, DeclareAndResign) {
    {
        // Only absent player 5 is named; player 1 shares victory with that number.
        World w(SetupOf(2));
        // Stance and allied victory are set in both directions, making the two partners. The named
        // player 5 is not in the match and gets no winner bit, yet still passes the win on to
        // player 1.
        w.Diplomacy().stance[1][5] = w.Diplomacy().stance[5][1] = 0;
        w.Diplomacy().alliedVictory[1] = w.Diplomacy().alliedVictory[5] = 1;
        ECS::Victory::Declare(w.r, Bit(5));
        EXPECT_TRUE(w.Victory().gameOver);
        EXPECT_EQ(w.Victory().winners, Bit(1));
        EXPECT_EQ(w.Victory().defeated, Bit(2));
        ECS::Victory::Declare(w.r, Bit(2));  // decided: nothing changes
        EXPECT_EQ(w.Victory().winners, Bit(1));
    }
    {
        World w(SetupOf(2));
        const Entity house = w.Building(1, kHouse);
        ECS::Victory::Resign(w.r, w.grid, 1);
        EXPECT_EQ(w.Victory().defeated, Bit(1));
        EXPECT_FALSE(w.r.Valid(house));
        // Resigning twice must not repeat the notice, and the numbers 0 and 9 below are not
        // players who can resign, so the defeated mask stays the same.
        ECS::Victory::Resign(w.r, w.grid, 1);
        EXPECT_EQ(w.Notices(Events::Kind::PlayerOut, 1), 1);
        ECS::Victory::Resign(w.r, w.grid, 0);
        ECS::Victory::Resign(w.r, w.grid, 9);
        EXPECT_EQ(w.Victory().defeated, Bit(1));

        // After game over resignation still destroys what the player owns.
        ECS::Victory::Declare(w.r, Bit(2));
        // Created after the decision, so that its death can only come from the resignation that
        // follows.
        const Entity late = w.Unit(2, kMilitia);
        ECS::Victory::Resign(w.r, w.grid, 2);
        EXPECT_TRUE(w.r.Has<Components::Dying>(late));
        EXPECT_EQ(w.Victory().winners, Bit(2));
    }
}

// The note compares each other player's count of its own units it killed, not its kills of the
// player put out: player 3's 7 of its own, never player 2's 9 kills of player 1.
TEST_F(VictoryTest, BeingPutOutNotesTheTimelineWithWhoKilledMostOfItsOwn) {
    World w(SetupOf(3));
    ECS::Score::Start(w.r);
    // Slot 68 + q of a player holds that player's kills of units belonging to q. The first two
    // lines set players' kills of their own units; the third is a larger number that must be
    // ignored.
    w.SetSlot(2, 68 + 2, 4);
    w.SetSlot(3, 68 + 3, 7);
    w.SetSlot(2, 68 + 1, 9);
    w.Unit(3, kMilitia);
    w.r.Ctx().Find<ECS::Score::Table>()->gameMs = 1234;
    w.Unit(2, kWall);
    // Player 1 owns nothing and player 2 only a wall, so the check at step 63 puts both out
    // together. The steps leave the score clock alone, which is why the note still carries 1234.
    for (int n = 0; n < 63; ++n) w.Step();
    ASSERT_EQ(w.Victory().defeated, Bit(1) | Bit(2));
    // Records are indexed by player number. The size is asserted before the first event is read,
    // since indexing an empty list would be undefined.
    const auto& events = ECS::Timeline::Read(w.r)->records[1].events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ECS::Timeline::Kind::PutOut);
    EXPECT_EQ(events[0].time, 1234);
    EXPECT_EQ(events[0].value, 3);
    EXPECT_EQ(events[0].amount, Core::Fixed32::FromInt(7));
    // Player 2's note weighs player 1's none against player 3's 7; its own 4 are not a candidate.
    const auto& two = ECS::Timeline::Read(w.r)->records[2].events;
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].value, 3);
    EXPECT_EQ(two[0].amount, Core::Fixed32::FromInt(7));
}

TEST_F(VictoryTest, BeingPutOutWithNoOneCountingNamesPlayerOneWithNothing) {
    World w(SetupOf(2));
    ECS::Score::Start(w.r);
    w.SetSlot(1, 68 + 2, 5);  // kills of player 2's units are not what the note counts
    w.Unit(1, kMilitia);
    w.Unit(2, kWall);
    // Naming player 1 puts player 2 out at once and writes the note without any step. No player
    // has killed units of their own, so the note falls back to player 1 with an amount of zero,
    // not the 5 set above.
    ECS::Victory::Declare(w.r, Bit(1));
    const auto& two = ECS::Timeline::Read(w.r)->records[2].events;
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].kind, ECS::Timeline::Kind::PutOut);
    EXPECT_EQ(two[0].value, 1);
    EXPECT_EQ(two[0].amount, Core::Fixed32{});
}

} // namespace
