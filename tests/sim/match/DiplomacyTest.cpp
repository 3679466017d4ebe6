/*
 * Checks the rules between players: who counts as ally or enemy, who wins together, who profits
 * from a team bonus and who may send goods to whom. The tests edit the fixture's setup, call Start
 * to turn it into a running match, then issue commands on the registry and read back stances,
 * resource slots and posted notices. Start has to follow each change to teams or the lock, or the
 * match keeps the old ones. Refused commands are checked twice over: by their answer, and by the
 * state and notices they must leave untouched.
 */
#include "sim/match/Diplomacy.h"

#include "MatchFixture.h"
#include "sim/match/Tribute.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"

using namespace ECS;
using Core::Fixed32;
using Diplomacy::Stance;

namespace {

// Adds nothing to the shared fixture except a suite name of its own. Each test gets a fresh
// object, so seats and teams set in one do not reach the next.
class DiplomacyWorld : public MatchTest::World {};

TEST_F(DiplomacyWorld, TeamsGiveTheStartingStances) {
    setup.players[1] = MatchTest::Seat(1, 2);
    setup.players[2] = MatchTest::Seat(3, 2);
    setup.players[3] = MatchTest::Seat(3, 0);
    setup.players[4] = MatchTest::Seat(3, 0);
    setup.players[6].team = 2;  // an absent slot on the team still counts in the table
    Start();
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 2), 0);
    EXPECT_EQ(Diplomacy::StanceOf(r, 2, 1), 0);
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 6), 0);
    EXPECT_TRUE(Diplomacy::AlliedVictory(r, 1));
    EXPECT_TRUE(Diplomacy::SharesVictory(r, 1, 2));
    // Without a team a player is everyone's enemy, also another one without a team.
    EXPECT_EQ(Diplomacy::StanceOf(r, 3, 4), 3);
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 3), 3);
    EXPECT_FALSE(Diplomacy::AlliedVictory(r, 3));
    for (uint8_t p = 1; p <= 8; ++p) {
        EXPECT_EQ(Diplomacy::StanceOf(r, p, 0), 3);
        EXPECT_EQ(Diplomacy::StanceOf(r, 0, p), 3);
        EXPECT_EQ(Diplomacy::StanceOf(r, p, p), 0);
    }
    // 9 is past the eight playing slots. Towards another player it reads as an enemy, yet towards
    // itself it still gives 0, so the test for equal numbers outranks the one for range.
    EXPECT_EQ(Diplomacy::StanceOf(r, 9, 1), 3);
    EXPECT_EQ(Diplomacy::StanceOf(r, 9, 9), 0);
    EXPECT_FALSE(Diplomacy::AlliedVictory(r, 9));
    EXPECT_TRUE(Diplomacy::Locked(r));
}

TEST_F(DiplomacyWorld, StanceCommands) {
    setup.players[1] = MatchTest::Seat(1, 2);
    setup.players[2] = MatchTest::Seat(3, 2);
    Start();
    EXPECT_FALSE(Diplomacy::SetStance(r, 1, 2, Stance::Neutral));  // locked
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 2), 0);

    // The same command was refused a moment ago; only the lock differs now, and it takes a new
    // Start to bring it into the match.
    setup.lock_teams = 0;
    Start();
    EXPECT_TRUE(Diplomacy::SetStance(r, 1, 2, Stance::Neutral));
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 2), 1);
    EXPECT_EQ(Diplomacy::StanceOf(r, 2, 1), 0);  // only the issuer's view
    EXPECT_FALSE(Diplomacy::Allied(r, 1, 2));
    EXPECT_FALSE(Diplomacy::SharesVictory(r, 1, 2));
    ASSERT_EQ(Notices().size(), 1u);
    const Events::Event n = Notices()[0];
    EXPECT_EQ(n.kind, Events::Kind::DiplomacyChanged);
    EXPECT_EQ(n.player, 1);
    EXPECT_EQ(n.value, 1);
    EXPECT_EQ(n.otherPlayer, 2);
    EXPECT_EQ(n.entity, kNull);

    EXPECT_TRUE(Diplomacy::SetStance(r, 1, 2, Stance::Neutral));  // as it is: no notice
    EXPECT_EQ(Notices().size(), 1u);
    // Refusals change nothing and post nothing.
    EXPECT_FALSE(Diplomacy::SetStance(r, 1, 2, static_cast<Stance>(2)));
    // The cast lets through numbers that name no stance: 2 is a gap between neutral at 1 and enemy
    // at 3, and 4 lies past the end. Both have to be caught at run time.
    EXPECT_FALSE(Diplomacy::SetStance(r, 1, 2, static_cast<Stance>(4)));
    EXPECT_FALSE(Diplomacy::SetStance(r, 1, 1, Stance::Enemy));
    EXPECT_FALSE(Diplomacy::SetStance(r, 1, 0, Stance::Ally));
    EXPECT_FALSE(Diplomacy::SetStance(r, 1, 5, Stance::Ally));  // no record
    EXPECT_FALSE(Diplomacy::SetStance(r, 9, 1, Stance::Ally));
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 2), 1);
    EXPECT_EQ(Notices().size(), 1u);

    // Allied victory: mutual allies share victory only while both flags are on.
    EXPECT_TRUE(Diplomacy::SetStance(r, 1, 2, Stance::Ally));
    // Player 2's view of player 1 stayed at 0 throughout, so restoring player 1's side alone makes
    // the alliance mutual again.
    EXPECT_TRUE(Diplomacy::SharesVictory(r, 1, 2));
    EXPECT_TRUE(Diplomacy::SetAlliedVictory(r, 2, 0));
    EXPECT_FALSE(Diplomacy::SharesVictory(r, 1, 2));
    EXPECT_EQ(Notices().back().value, 0);
    EXPECT_EQ(Notices().back().otherPlayer, 2);
    // Repeating a flag that already has this value answers false, whereas repeating a stance above
    // answers true.
    EXPECT_FALSE(Diplomacy::SetAlliedVictory(r, 2, 0));
    EXPECT_TRUE(Diplomacy::SharesVictory(r, 3, 3));
}

TEST_F(DiplomacyWorld, WithoutATableTeamsAnswerAndCommandsRefuse) {
    setup.players[1] = MatchTest::Seat(1, 4);
    setup.players[2] = MatchTest::Seat(3, 4);
    // Sets up the players alone instead of calling Start, so there are no stored stances to read.
    // Answers then come from the team numbers, and the lock reads as on, which is why the command
    // below is refused.
    Players::Setup(r, setup);
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 2), 0);
    EXPECT_EQ(Diplomacy::StanceOf(r, 1, 3), 3);
    EXPECT_TRUE(Diplomacy::AlliedVictory(r, 1));
    EXPECT_FALSE(Diplomacy::AlliedVictory(r, 3));
    EXPECT_TRUE(Diplomacy::Locked(r));
    EXPECT_FALSE(Diplomacy::SetStance(r, 1, 2, Stance::Enemy));
}

// Civilisations 1 and 2 share one team bonus (+1 line of sight for class 6); civilisation 3 has none.
TEST_F(DiplomacyWorld, TeamBonusesOncePerDistinctEffect) {
    struct Case {
        const char* what;
        // Index 0 stands for player 1, hence the i + 1 in the loops below.
        std::array<int32_t, 4> civ;   // players 1 to 4, -1 absent
        std::array<uint8_t, 4> team;
        std::array<int, 4> sight;     // line of sight of unit 0 afterwards
    };
    const Case cases[] = {
        {"three members of one civilisation", {1, 1, 1, 3}, {1, 1, 1, 0}, {5, 5, 5, 4}},
        {"two civilisations with the same bonus", {1, 2, 3, -1}, {1, 1, 1, 0}, {5, 5, 5, 4}},
        {"a bonus and none: both members get it", {3, 1, -1, -1}, {2, 2, 0, 0}, {5, 5, 4, 4}},
        {"no team, not even its own", {1, 2, -1, -1}, {0, 0, 0, 0}, {4, 4, 4, 4}},
        {"teams apart", {1, 3, 3, 2}, {1, 2, 2, 1}, {5, 4, 4, 5}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            setup.players[i + 1] = c.civ[i] < 0 ? Core::PlayerSetup{} : MatchTest::Seat(c.civ[i], c.team[i]);
        // A new start for each case puts the sight back to its base of 4, so bonuses do not pile
        // up from case to case. In the second case civilisations 1 and 2 bring the same effect,
        // which counts once: 4 + 1 = 5, not 6, and player 3 gets it too.
        Start();
        Diplomacy::ApplyTeamBonuses(r, setup);
        for (int i = 0; i < 4; ++i) {
            const Players::Player* p = Players::Find(r, static_cast<uint8_t>(i + 1));
            // An absent player has no record, so the sight listed for it is not compared.
            if (!p) continue;
            EXPECT_EQ(p->units[0].los, Fixed32::FromInt(c.sight[i])) << c.what << ", player " << i + 1;
        }
    }
}

// ---- Tribute ----------------------------------------------------------------------------------------------

class TributeWorld : public MatchTest::World {
protected:
    // The lock goes off before Start because the players here are not allied, and a locked match
    // refuses tribute to an enemy.
    void SetUp() override {
        World::SetUp();
        setup.lock_teams = 0;
        Start();
        market = Thing(matchData->art->GetUnitIdByName("MRKT"), 1);
        // The building must be complete, since an unfinished market counts as none.
        r.Emplace<Components::Building>(market, Components::Building{.complete = 1, .progress = Fixed32::FromInt(1), .footprintHeld = 1, .seen = 0});
    }
    // Stays usable when a test calls Start again, which the refusal cases rely on.
    Entity market = kNull;
};

TEST_F(TributeWorld, FeeAndTheGoodsMoved) {
    using Tribute::Result;
    constexpr int kGold = 3;
    // 130 gold at 0.3: 100 and a fee of 30 leave 0; with 129 it cannot be paid.
    SetSlot(1, kGold, Fixed32::FromInt(129));
    EXPECT_EQ(Tribute::Send(r, 1, 2, kGold, 100), Result::CannotPay);
    EXPECT_EQ(Slot(1, kGold), Fixed32::FromInt(129));
    SetSlot(1, kGold, Fixed32::FromInt(130));
    const Fixed32 before = Slot(2, kGold);
    EXPECT_EQ(Tribute::Send(r, 1, 2, kGold, 100), Result::Done);
    EXPECT_EQ(Slot(1, kGold), Fixed32{});
    EXPECT_EQ(Slot(2, kGold), before + Fixed32::FromInt(100));
    // These slots grow by the 100 sent, not by the 130 paid: the fee is left out of them. The
    // added 2 here and 1 in the next line match the number of the other player in the transfer.
    for (int slot : {53, 101 + 2, 175}) EXPECT_EQ(Slot(1, slot), Fixed32::FromInt(100)) << slot;
    for (int slot : {171, 155 + 1}) EXPECT_EQ(Slot(2, slot), Fixed32::FromInt(100)) << slot;
    ASSERT_FALSE(Notices().empty());
    const Events::Event n = Notices().back();
    EXPECT_EQ(n.kind, Events::Kind::TributePaid);
    // The notice is addressed to the receiver and names the giver as the other player; its amount
    // again leaves out the fee.
    EXPECT_EQ(n.player, 2);
    EXPECT_EQ(n.otherPlayer, 1);
    EXPECT_EQ(n.value, kGold);
    EXPECT_EQ(n.amount, 100);

    // 1 food at 0.3 costs 1 and just under 0.3: 300 x 2^32 / 1000, truncated.
    const Fixed32 food = Slot(1, 0);
    EXPECT_EQ(Tribute::Send(r, 1, 2, 0, 1), Result::Done);
    EXPECT_EQ(food.raw - Slot(1, 0).raw, (int64_t{1} << 32) + 1288490188);
}

TEST_F(TributeWorld, FeeRounding) {
    // The fee is a raw value with 32 fraction bits, held in 128 bits. The rate is first rounded to
    // whole per mille, a half going up, and only then applied: 62.5 becomes 63, and 1000 x 63 /
    // 1000 is 63. Half a per mille is 2^32 / 2000 = 2147483.648 raw, so 2147484 rounds to 1 and
    // 2147483 to 0.
    struct Case { Fixed32 rate; int32_t amount; __int128 fee; };
    const Case cases[] = {
        {Fixed32::FromRaw(int64_t{1} << 28), 1000, __int128{63} << 32},   // 1/16: 62.5 per mille, up
        {Core::FromDecimal(0.3), 100, __int128{30} << 32},
        {Fixed32{}, 1000000, 0},
        {Fixed32::FromRaw(2147484), 1000, __int128{1} << 32},            // just above half a per mille
        {Fixed32::FromRaw(2147483), 1000, 0},                            // just below
    };
    for (const Case& c : cases) EXPECT_TRUE(Tribute::Fee(c.amount, c.rate) == c.fee) << c.rate.raw;
    // A rate from a hostile file: the fee is exact, beyond 64 bits, and cannot be paid.
    const __int128 huge = Tribute::Fee(1000000, Fixed32::FromRaw(INT64_MAX));
    EXPECT_TRUE(huge > static_cast<__int128>(INT64_MAX));
    SetSlot(1, 46, Fixed32::FromRaw(INT64_MAX));
    // Even the largest stock a slot can hold must not suffice. The cost has to be compared at full
    // width, as cutting it to 64 bits could make it look payable.
    SetSlot(1, 0, Fixed32::FromRaw(INT64_MAX));
    EXPECT_EQ(Tribute::Send(r, 1, 2, 0, 1000000), Tribute::Result::CannotPay);
}

TEST_F(TributeWorld, RefusalsInTheirOrderChangeNothing) {
    using Tribute::Result;
    // Several cases break two rules at once, and the expected result shows which is tested first.
    // Amount 0 without a market gives BadAmount, so the amount precedes the market; 900000 without
    // a market gives NoMarket, so the market precedes the stock.
    struct Case { const char* what; uint8_t giver, receiver; int32_t resource, amount; bool market, lock; Result expected; };
    const Case cases[] = {
        {"to oneself", 1, 1, 0, 10, true, false, Result::NotAllowed},
        {"to nature", 1, 0, 0, 10, true, false, Result::NotAllowed},
        {"from nature", 0, 1, 0, 10, true, false, Result::NotAllowed},
        {"to a slot without a player", 1, 5, 0, 10, true, false, Result::NotAllowed},
        {"to a number past the table", 1, 200, 0, 10, true, false, Result::NotAllowed},
        {"locked, to an enemy", 1, 2, 0, 10, true, true, Result::NotAllowed},
        {"unlocked, to an enemy", 1, 2, 0, 10, true, false, Result::Done},
        {"resource 4", 1, 2, 4, 10, true, false, Result::BadResource},
        {"amount 0, before the market", 1, 2, 0, 0, false, false, Result::BadAmount},
        {"amount above a million", 1, 2, 0, 1000001, true, false, Result::BadAmount},
        {"no market, even when too dear", 1, 2, 0, 900000, false, false, Result::NoMarket},
        {"a resource below 0 reads a stock of 0", 1, 2, -1, 10, true, false, Result::CannotPay},
        {"more than the stock", 1, 2, 0, 200, true, false, Result::CannotPay},
    };
    for (const Case& c : cases) {
        setup.lock_teams = c.lock;
        Start();
        // Set both ways because the same market entity serves every case: a 0 left by one would
        // carry over into the next.
        if (!c.market) r.Get<Components::Building>(market).complete = 0;
        else r.Get<Components::Building>(market).complete = 1;
        // A copy, not a reference, since Send works on this same table. Taken before Check as
        // well, so it also proves that Check changes no stock.
        const Players::Table before = *r.Ctx().Find<Players::Table>();
        EXPECT_EQ(Tribute::Check(r, c.giver, c.receiver, c.resource, c.amount), c.expected) << c.what;
        EXPECT_EQ(Tribute::Send(r, c.giver, c.receiver, c.resource, c.amount), c.expected) << c.what;
        if (c.expected == Result::Done) continue;
        const Players::Table& after = *r.Ctx().Find<Players::Table>();
        for (int p = 0; p < 9; ++p) EXPECT_EQ(after.players[p].resources, before.players[p].resources) << c.what;
        // One earlier case succeeds and posts a notice, so this also depends on Start emptying the
        // list.
        EXPECT_TRUE(Notices().empty()) << c.what;
    }
    // A player who is out neither gives nor receives.
    setup.lock_teams = 0;
    Start();
    Victory::Setup(r, setup);
    // One bit per player number: 1 << 2 marks player 2 as out, while 1 and 3 can still trade.
    r.Ctx().Find<Victory::State>()->defeated = 1u << 2;
    EXPECT_EQ(Tribute::Send(r, 1, 2, 0, 10), Result::NotAllowed);
    EXPECT_EQ(Tribute::Send(r, 2, 1, 0, 10), Result::NotAllowed);
    EXPECT_EQ(Tribute::Send(r, 1, 3, 0, 10), Result::Done);
    // Player 2 is to receive again below, so its defeat must not linger.
    r.Ctx().Erase<Victory::State>();
    // With the lock, an ally may receive.
    setup.players[1].team = setup.players[2].team = 3;
    setup.lock_teams = 1;
    Start();
    EXPECT_EQ(Tribute::Send(r, 1, 2, 0, 10), Result::Done);
    // Another player's market is no market of the giver's.
    r.Get<Components::Owner>(market).player = 2;
    EXPECT_EQ(Tribute::Check(r, 1, 2, 0, 10), Result::NoMarket);
}

} // namespace
