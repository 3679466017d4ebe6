#include "sim/match/Techs.h"

#include "MatchFixture.h"
#include "sim/match/Score.h"
#include "sim/Timeline.h"

using namespace ECS;
using Core::Fixed32;

namespace {

// Fixture technologies: 1 (no building, no prerequisites: the first cascade takes it) is age step 0;
// 101, 102, 103 the age advances; 5 the barracks' own; 6 needs 5, 7 needs 6, 3 needs 7; 8 priced 150
// food and 75 wood with a button, 9 without a button; 10 another civilisation's; 13 needs two of 8, 9, 0.
class TechsWorld : public MatchTest::World {
protected:
    void SetUp() override {
        World::SetUp();
        Start();
    }
    uint8_t State(int32_t tech, uint8_t p = 1) { return P(p).techs[tech].state; }
    size_t Researches() {
        size_t n = 0;
        for (const Events::Event& e : Notices()) n += e.kind == Events::Kind::ResearchFinished;
        return n;
    }
};

TEST_F(TechsWorld, AvailabilityAndAges) {
    EXPECT_TRUE(ECS::Techs::Available(r, 1, 8));
    EXPECT_FALSE(ECS::Techs::Available(r, 1, 10));   // disabled at set-up
    EXPECT_FALSE(ECS::Techs::Available(r, 1, 13));
    EXPECT_FALSE(ECS::Techs::Available(r, 1, 4));    // a gap in the rules
    EXPECT_FALSE(ECS::Techs::Available(r, 1, 5000));
    EXPECT_FALSE(ECS::Techs::Available(r, 9, 8));
    P(1).techs[8].state = 2;
    EXPECT_FALSE(ECS::Techs::Available(r, 1, 13));
    P(1).techs[0].state = 2;
    EXPECT_TRUE(ECS::Techs::Available(r, 1, 13));
    EXPECT_FALSE(ECS::Techs::Available(r, 1, 8));    // researched
    EXPECT_TRUE(ECS::Techs::Researched(r, 1, 8));
    EXPECT_FALSE(ECS::Techs::Researched(r, 1, -1));
    EXPECT_FALSE(ECS::Techs::Researched(r, 7, 8));

    EXPECT_EQ(ECS::Techs::AgeTech(r, 1, 0), 1);
    EXPECT_EQ(ECS::Techs::AgeTech(r, 1, 3), 103);
    EXPECT_EQ(ECS::Techs::AgeTech(r, 1, 4), -1);
    EXPECT_EQ(ECS::Techs::AgeTech(r, 1, -1), -1);
    EXPECT_EQ(ECS::Techs::AgeTech(r, 9, 0), -1);
    SetSlot(1, 58, Core::FromDecimal(0.9));
    EXPECT_EQ(ECS::Techs::AgeTech(r, 1, 0), 0);
    SetSlot(1, 58, Fixed32::FromInt(4));                 // names no technology
    EXPECT_EQ(ECS::Techs::AgeTech(r, 1, 0), -1);
    SetSlot(1, 6, Core::FromDecimal(2.7));
    EXPECT_EQ(ECS::Techs::Age(r, 1), 2);
    EXPECT_EQ(ECS::Techs::Age(r, 9), 0);
}

TEST_F(TechsWorld, ACascadeCompletesInOneCall) {
    const Entity barracks = Thing(4, 1);
    ECS::Techs::Complete(r, 1, 5, barracks);
    for (int32_t t : {5, 1, 6, 7, 3}) EXPECT_EQ(State(t), 2) << t;
    for (int32_t t : {8, 9, 13, 101}) EXPECT_EQ(State(t), 0) << t;
    ASSERT_EQ(Researches(), 1u);  // the cascade posts nothing
    const Events::Event n = Notices()[0];
    EXPECT_EQ(n.entity, barracks);
    EXPECT_EQ(n.value, 5);
    EXPECT_EQ(n.player, 1);
    EXPECT_EQ(State(5, 2), 0);    // another player's standing stays

    // Completing a barracks does the same for a player who has not researched its technology.
    ECS::Techs::BuildingFinished(r, 2, 4);
    for (int32_t t : {5, 1, 6, 7, 3}) EXPECT_EQ(State(t, 2), 2) << t;
    EXPECT_EQ(Notices().back().entity, kNull);
    ECS::Techs::BuildingFinished(r, 2, 4);
    ECS::Techs::BuildingFinished(r, 2, 0);  // a unit without a technology
    EXPECT_EQ(Researches(), 2u);
}

TEST_F(TechsWorld, DisabledResearchedAndQueued) {
    ECS::Techs::Complete(r, 1, 10, kNull);   // disabled: nothing, not even the cascade
    EXPECT_EQ(State(10), 3);
    EXPECT_EQ(State(1), 0);
    EXPECT_EQ(Researches(), 0u);

    P(1).techs[8].state = 2;                 // researched: only the cascade
    ECS::Techs::Complete(r, 1, 8, kNull);
    EXPECT_EQ(State(1), 2);
    EXPECT_EQ(Researches(), 0u);
    EXPECT_EQ(Slot(1, 21), Fixed32{});

    P(1).techs[9].state = 1;                 // queued: researched as usual
    ECS::Techs::Complete(r, 1, 9, kNull);
    EXPECT_EQ(State(9), 2);
    EXPECT_EQ(Researches(), 1u);

    ECS::Techs::Complete(r, 1, -1, kNull);
    ECS::Techs::Complete(r, 1, 5000, kNull);
    ECS::Techs::Complete(r, 9, 8, kNull);
    EXPECT_EQ(Researches(), 1u);
}

TEST_F(TechsWorld, ResearchBookkeeping) {
    const Fixed32 before21 = Slot(1, 21), before99 = Slot(1, 99);
    SetSlot(1, 85, Fixed32::FromRaw(3865470566));  // 0.9
    ECS::Techs::Complete(r, 1, 8, kNull);          // 150 and 75 scaled: 134 + 67
    EXPECT_EQ(Slot(1, 21), before21 + Fixed32::FromInt(1));
    EXPECT_EQ(Slot(1, 99), before99 + Fixed32::FromInt(201));
    ECS::Techs::Complete(r, 1, 9, kNull);          // no button
    ECS::Techs::Complete(r, 1, 5, kNull);          // no button, and the cascade's have no building
    EXPECT_EQ(Slot(1, 21), before21 + Fixed32::FromInt(1));
    EXPECT_EQ(Slot(1, 99), before99 + Fixed32::FromInt(201));
    ECS::Techs::Complete(r, 1, 101, kNull);        // an age advance pays its full price
    EXPECT_EQ(Slot(1, 99), before99 + Fixed32::FromInt(201 + 225));
    EXPECT_EQ(ECS::Techs::Age(r, 1), 1);
    // The player's own price is what counts.
    P(2).techs[8].costs[0].amount = 10;
    P(2).techs[8].costs[1].paid = 0;
    SetSlot(2, 85, Fixed32{});
    const Fixed32 second99 = Slot(2, 99);
    ECS::Techs::Complete(r, 2, 8, kNull);
    EXPECT_EQ(Slot(2, 99), second99 + Fixed32::FromInt(10));
}

// The scaled price is the exact amount x m / 1000 up to the rounding of one step: an independent
// recomputation over a range of modifiers and amounts.
TEST_F(TechsWorld, ScaledCostFollowsTheExactRatio) {
    EXPECT_EQ(ECS::Techs::ScaledCost(150, Fixed32::FromRaw(3865470566)), 134);
    EXPECT_EQ(ECS::Techs::ScaledCost(75, Fixed32::FromRaw(3865470566)), 67);
    EXPECT_EQ(ECS::Techs::ScaledCost(150, Fixed32{}), 0);
    EXPECT_EQ(ECS::Techs::ScaledCost(150, Core::FromDecimal(-0.5)), 0);
    EXPECT_EQ(ECS::Techs::ScaledCost(-150, Fixed32::FromRaw(3865470566)), -134);  // magnitude shifted
    for (int milli = 1; milli <= 3000; milli += 7) {
        const Fixed32 f = Core::FromThousandths(milli);
        for (int64_t amount : {1, 2, 3, 50, 75, 99, 150, 1000, 32767}) {
            const int64_t got = ECS::Techs::ScaledCost(amount, f);
            const int64_t exactFloor = amount * milli / 1000;
            EXPECT_GE(got, exactFloor - 1) << milli << " " << amount;
            EXPECT_LE(got, exactFloor) << milli << " " << amount;
        }
    }
}

TEST_F(TechsWorld, AgeAdvancesRecordTheirTime) {
    Score::Setup(r);
    Score::Start(r);
    Score::Advance(r, 4800);
    ECS::Techs::Complete(r, 1, 102, kNull);   // no button: no spending, but the time counts
    ECS::Techs::Complete(r, 1, 8, kNull);
    const Score::Record& record = *Score::Of(r, 1);
    EXPECT_EQ(record.ageTimes[1], 4800);
    EXPECT_EQ(record.ageTimes[0], -1);
    EXPECT_EQ(Slot(1, 21), Fixed32::FromInt(1));   // only technology 8
    const Timeline::Record& line = Timeline::Read(r)->records[1];
    ASSERT_EQ(line.events.size(), 1u);
    EXPECT_EQ(line.events[0].kind, Timeline::Kind::ThirdAge);
    EXPECT_EQ(line.events[0].time, 4800);
    EXPECT_EQ(Score::Of(r, 2)->ageTimes[1], -1);
}

TEST_F(TechsWorld, HardestComputersGetTheAgeGift) {
    setup.difficulty = 0;
    setup.players[1].computer = 1;
    Start();
    P(1).techs[1].state = P(2).techs[1].state = 2;   // age step 0 out of the way of the cascades
    std::array<Fixed32, 4> start{};
    for (int s = 0; s < 4; ++s) start[s] = Slot(1, s);
    const Fixed32 human = Slot(2, 0);
    ECS::Techs::Complete(r, 1, 101, kNull);   // slot 25 names 101
    ECS::Techs::Complete(r, 2, 101, kNull);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Slot(1, s), start[s] + Fixed32::FromInt(500)) << s;
    EXPECT_EQ(Slot(2, 0), human);
    ECS::Techs::Complete(r, 1, 8, kNull);     // no age step names it
    EXPECT_EQ(Slot(1, 0), start[0] + Fixed32::FromInt(500));
    // Two age-step slots naming the same technology give the gift twice.
    SetSlot(1, 23, Fixed32::FromInt(9));
    SetSlot(1, 24, Fixed32::FromInt(9));
    ECS::Techs::Complete(r, 1, 9, kNull);
    EXPECT_EQ(Slot(1, 3), start[3] + Fixed32::FromInt(1500));
}

TEST_F(TechsWorld, StartingTechnologies) {
    // The tree of civilisation 1 disables the archer and technology 9 and gives swords 10 hit points.
    ECS::Techs::Start(r, 1, 2, false);
    EXPECT_EQ(P(1).units[2].enabled, 0);
    EXPECT_EQ(State(9), 3);
    EXPECT_EQ(P(1).units[0].hp, 110);
    for (int32_t t : {1, 101, 102}) EXPECT_EQ(State(t), 2) << t;
    EXPECT_EQ(State(103), 0);
    EXPECT_EQ(ECS::Techs::Age(r, 1), 2);
    EXPECT_EQ(Researches(), 0u);

    // All techs: the commands that close the tree are skipped, the others apply.
    Start();
    ECS::Techs::Start(r, 1, 0, true);
    EXPECT_EQ(P(1).units[2].enabled, 1);
    EXPECT_EQ(State(9), 0);
    EXPECT_EQ(P(1).units[0].hp, 110);
    EXPECT_EQ(State(1), 2);
    EXPECT_EQ(State(101), 0);

    // A disabled age step is passed over and the next one still researched.
    Start();
    P(1).techs[101].state = 3;
    ECS::Techs::Start(r, 1, 7, false);
    EXPECT_EQ(State(101), 3);
    EXPECT_EQ(State(102), 2);
    EXPECT_EQ(State(103), 2);
    EXPECT_EQ(ECS::Techs::Age(r, 1), 3);

    // A negative starting age researches no age step; the cascade still runs.
    Start();
    ECS::Techs::Start(r, 2, -1, false);
    EXPECT_EQ(State(1, 2), 2);
    EXPECT_EQ(State(101, 2), 0);
}

} // namespace
