// What the interface frame shows, decided without drawing: the clock's text, the widening of the
// panel art, the countdown and score lines, the art sheet by civilisation and the cursor's frame.
#include "ui/InterfaceFrame.h"

#include "sim/match/Score.h"
#include "sim/match/Victory.h"
#include "tests/sim/match/MatchFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Rendering;
using namespace Rendering::UIRenderer;

TEST(InterfaceFrame, ClockReadsGameTimeAndSpeed) {
    constexpr uint64_t kHour = 3600000 / 16;  // ticks of 16 ms
    struct Case { uint64_t tick; int32_t speed; const char* text; };
    const Case cases[] = {
        {kHour, 150, "01:00:00 (1.5)"},
        {kHour - 1, 150, "00:59:59 (1.5)"},
        {0, 100, "00:00:00 (1.0)"},
        {62 * 60000 / 16 + 63, 200, "01:02:01 (2.0)"},
        {101 * kHour, 150, "101:00:00 (1.5)"},
        {UINT64_MAX, -5000, nullptr},  // any tick and speed fit the line
    };
    for (const Case& c : cases) {
        const std::string text = ClockText(c.tick, c.speed);
        if (c.text) EXPECT_EQ(text, c.text);
        EXPECT_LT(text.size(), 64u);
    }
}

TEST(InterfaceFrame, WideArtIsSplitAndFilledWithStrips) {
    // 1920 over 1024 rows with art 1280 wide: the top bar splits at 843 - 60 = 783, and the 640 pixels
    // between are 12 strips of 50 and one of 40.
    const std::vector<ArtPiece> top = ArtPieces(1920, 1024, 1280, 1024, true);
    ASSERT_EQ(top.size(), 2u + 13u);
    EXPECT_EQ(top[0].from.w, 783);
    EXPECT_EQ(top[0].to.x, 0);
    EXPECT_EQ(top[1].from.x, 783);
    EXPECT_EQ(top[1].to.x, 783 + 640);
    EXPECT_EQ(top[1].from.w, 1280 - 783);
    const int32_t mid = (806 + 32) / 2;
    EXPECT_EQ(top[0].from.h, mid);
    for (size_t i = 2; i < top.size(); ++i) {
        EXPECT_EQ(top[i].from.x, 783);
        EXPECT_EQ(top[i].to.x, 783 + 50 * int32_t(i - 2));
        EXPECT_EQ(top[i].from.w, i + 1 < top.size() ? 50 : 40);
        EXPECT_EQ(top[i].from.h, 32);
    }
    // The bottom panel splits after the unit area (348 + 375 + 2). The gap repeats 40 columns of the
    // border above the unit area (from its x, rows 806 .. 833), where the art holds no slot or well,
    // and stretches the plain column left of the unit area over the rows below.
    const std::vector<ArtPiece> bottom = ArtPieces(1920, 1024, 1280, 1024, false);
    ASSERT_EQ(bottom.size(), 2u + 16u + 1u);
    EXPECT_EQ(bottom[0].from.w, 725);
    EXPECT_EQ(bottom[0].from.y, mid);
    EXPECT_EQ(bottom[1].to.x, 725 + 640);
    for (size_t i = 2; i + 1 < bottom.size(); ++i) {
        EXPECT_EQ(bottom[i].from.x, 348);
        EXPECT_EQ(bottom[i].from.y, 806);
        EXPECT_EQ(bottom[i].from.h, 834 - 806);
        EXPECT_EQ(bottom[i].to.x, 725 + 40 * int32_t(i - 2));
        EXPECT_EQ(bottom[i].from.w, 40);
    }
    const ArtPiece plain = bottom.back();
    EXPECT_EQ(plain.from.x, 345);
    EXPECT_EQ(plain.from.w, 1);
    EXPECT_EQ(plain.from.y, 834);
    EXPECT_EQ(plain.from.h, 1024 - 834);
    EXPECT_EQ(plain.to.x, 725);
    EXPECT_EQ(plain.to.w, 640);
    EXPECT_EQ(plain.to.h, 1024 - 834);
    // A frame taller than the art stretches the art's last row over the panel's remaining rows.
    const std::vector<ArtPiece> tall = ArtPieces(1280, 1080, 1280, 1024, false);
    ASSERT_EQ(tall.size(), 4u);
    EXPECT_EQ(tall[2].from.y, 1023);
    EXPECT_EQ(tall[2].from.h, 1);
    EXPECT_EQ(tall[2].to.y, 1024);
    EXPECT_EQ(tall[2].to.h, 56);
    EXPECT_EQ(ArtPieces(1280, 1080, 1280, 1024, true).size(), 2u);
    EXPECT_EQ(ArtPieces(1920, 1080, 1280, 1024, false).size(), 2u + 16u + 1u + 3u);
    // No widening at the base width; art smaller than its layout never copies outside itself.
    EXPECT_EQ(ArtPieces(1280, 1024, 1280, 1024, true).size(), 2u);
    for (const ArtPiece& p : ArtPieces(1920, 1024, 100, 20, false)) {
        EXPECT_GE(p.from.x, 0);
        EXPECT_LE(p.from.x + p.from.w, 100);
        EXPECT_LE(p.from.y + p.from.h, 20);
    }
    EXPECT_TRUE(ArtPieces(1920, 1024, 0, 0, true).empty());
}

TEST(InterfaceFrame, ArtSheetByCivilisation) {
    struct Case { int32_t civ; uint32_t slp; };
    const Case cases[] = {{-1, 51141}, {0, 51141}, {1, 51141}, {2, 51142}, {12, 51152}, {13, 51153}, {40, 51153}};
    for (const Case c : cases) EXPECT_EQ(ArtSlp(51141, c.civ), c.slp) << c.civ;
}

TEST(InterfaceFrame, CursorFrameByKind) {
    const int32_t want[] = {0, 4, 3, 5, 14, 16, 7, 18, 11, 9, 10, 15, 18, 0, 0};
    for (uint8_t kind = 0; kind < 15; ++kind) EXPECT_EQ(CursorFrame(kind), want[kind]) << int(kind);
    EXPECT_EQ(CursorFrame(255), 0);
}

TEST(InterfaceFrame, YearsAreRoundedUp) {
    struct Case { int32_t ms, years; };
    for (const Case c : {Case{1, 1}, Case{5000, 1}, Case{5001, 2}, Case{0, 0}, Case{-7, 0}, Case{INT32_MAX, 429497}})
        EXPECT_EQ(YearsLeft(c.ms), c.years) << c.ms;
}

class FrameWorld : public MatchTest::World {
protected:
    ECS::Victory::State& Victory() { return *r.Ctx().Find<ECS::Victory::State>(); }
};

TEST_F(FrameWorld, CountdownsShortestFirstAndTheRelicsLast) {
    Start();
    EXPECT_TRUE(Countdowns(*sim).empty());  // no victory state
    ECS::Victory::Setup(r, setup);
    EXPECT_TRUE(Countdowns(*sim).empty());
    ECS::Victory::State& v = Victory();
    v.wonderRunning = (1 << 3) | (1 << 1) | (1 << 2);
    v.wonderMs[1] = 9000;
    v.wonderMs[2] = 4000;
    v.wonderMs[3] = 4000;
    v.relicHolder = 2;
    v.relicMs = 100;
    const std::vector<Count> lines = Countdowns(*sim);
    ASSERT_EQ(lines.size(), 4u);
    const uint8_t players[] = {2, 3, 1, 2};
    const int32_t ids[] = {11301, 11301, 11301, 11302};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].player, players[i]) << i;
        EXPECT_EQ(lines[i].string_id, ids[i]) << i;
    }
    v.relicHolder = 0;
    EXPECT_EQ(Countdowns(*sim).size(), 3u);
    v.gameOver = 1;
    EXPECT_TRUE(Countdowns(*sim).empty());
}

TEST_F(FrameWorld, ScoreLinesCarryTheFirstPlayerOfTheTeam) {
    setup.players[1] = MatchTest::Seat(1, 1);
    setup.players[2] = MatchTest::Seat(3, 0);
    setup.players[3] = MatchTest::Seat(3, 1);
    Start();
    ECS::Score::Setup(r);
    ECS::Score::Start(r);
    ECS::Score::Update(r);
    ASSERT_TRUE(ECS::Diplomacy::SharesVictory(r, 1, 3));
    const std::vector<Line> lines = ScoreLines(*sim);
    ASSERT_EQ(lines.size(), 3u);
    std::map<uint8_t, int32_t> team;
    for (const Line& line : lines) team[line.player] = line.team;
    EXPECT_EQ(team[1], 1);
    EXPECT_EQ(team[2], 2);
    EXPECT_EQ(team[3], 1);
    // Sorted by team average, team number, score and player, each descending.
    for (size_t i = 1; i < lines.size(); ++i) {
        const Line& a = lines[i - 1];
        const Line& b = lines[i];
        EXPECT_TRUE(std::tie(a.average, a.team, a.score, a.player) > std::tie(b.average, b.team, b.score, b.player));
    }
    EXPECT_EQ(PlayerName(*sim, 2), "Player 2");
    setup.players[2].name = "Ann";
    EXPECT_EQ(PlayerName(*sim, 2), "Ann");
}

} // namespace
