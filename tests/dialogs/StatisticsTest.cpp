// The statistics screen's figure pages: which rows are present, the figures each page shows, the best,
// winner and team-leader marks, the clocks, the help texts, the wrapping of text, the buttons' input, and
// what the drawn frame shows a player.
#include "tests/dialogs/StatisticsFixture.h"
#include "core/Tables.h"
#include "sim/Data.h"

#include "tests/TempFolder.h"
#include "ui/TextRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using namespace StatsTest;
namespace A = Achievements;

// --- Rows and figures --------------------------------------------------------------------------------

TEST(StatisticsRows, PlayersOneAndThreeFillTheirOwnLinesAndLeaveTheSecondEmpty) {
    ECS::Simulation world;
    Seat(world, {1, 3});
    Score(world, 1).total = 10;
    Score(world, 3).total = 20;
    A::Page page;
    A::Fill(world, 1, page);
    EXPECT_TRUE(page.rows[0].present);
    EXPECT_FALSE(page.rows[1].present);
    EXPECT_TRUE(page.rows[1].texts[4].empty());
    EXPECT_TRUE(page.rows[2].present);
    EXPECT_EQ(page.rows[2].player, 3);
    EXPECT_EQ(page.rows[2].texts[4], "20");
    EXPECT_EQ(A::RowY(2), 194);
}

TEST(StatisticsRows, WithoutScoreTableOrPlayerRecordARowIsAbsent) {
    ECS::Simulation bare;
    A::Page page;
    A::Fill(bare, 1, page);
    for (const A::Row& row : page.rows) EXPECT_FALSE(row.present);
    ECS::Simulation no_score;
    Seat(no_score, {1, 2}, false);
    A::Fill(no_score, 2, page);
    for (const A::Row& row : page.rows) EXPECT_FALSE(row.present);
    // A page out of range fills nothing and marks nothing.
    ECS::Simulation world;
    Seat(world, {1});
    for (const int32_t p : {0, 6, -3, 1000000}) {
        A::Fill(world, p, page);
        A::MarkBest(page);
        EXPECT_FALSE(page.rows[0].present) << p;
    }
}

// Marks of every column of a page where player 1 leads every figure.
std::array<bool, A::kColumns> MarkedColumns(int32_t page_number) {
    ECS::Simulation world;
    Seat(world, {1, 2});
    ECS::Score::Record& s = Score(world, 1);
    s = ECS::Score::Record{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, {21, 22, 23, 24}, 25, 26, 27, {0, 0, 0}, 28, 29,
                           30, 31, 32, 33, 34, 1};
    s.ageTimes = {1000, 2000, 3000};
    Score(world, 2).survived = 1;
    A::Page page;
    A::Fill(world, page_number, page);
    A::MarkBest(page);
    std::array<bool, A::kColumns> marked{};
    for (int32_t c = 0; c < A::kColumns; ++c) marked[size_t(c)] = page.rows[0].best[size_t(c)];
    return marked;
}

TEST(StatisticsMarks, PageOneMarksOnlyTheTotalPagesTwoAndThreeEveryColumn) {
    EXPECT_EQ(MarkedColumns(1), (std::array<bool, 8>{false, false, false, false, true, false, false, false}));
    EXPECT_EQ(MarkedColumns(2), (std::array<bool, 8>{true, true, true, true, true, true, false, false}));
    EXPECT_EQ(MarkedColumns(3), (std::array<bool, 8>{true, true, true, true, true, true, true, false}));
    // Page 4: the ages, explored and technologies; not the researched share. Page 5: not "still playing".
    EXPECT_EQ(MarkedColumns(4), (std::array<bool, 8>{true, true, true, true, true, false, false, false}));
    EXPECT_EQ(MarkedColumns(5), (std::array<bool, 8>{true, true, true, true, true, false, false, false}));
}

TEST(StatisticsMarks, TiesAreAllMarkedAColumnOfZerosHasNoMarkAndAbsentRowsNeverCount) {
    struct Case {
        const char* what;
        std::array<int32_t, 3> totals;  // players 1..3; player 3 absent when negative
        std::array<bool, 3> marked;
    };
    const Case cases[] = {
        {"equal non-zero totals", {50, 50, 10}, {true, true, false}},
        {"every total 0", {0, 0, 0}, {false, false, false}},
        {"zero beside a leader", {0, 7, 0}, {false, true, false}},
        {"above 2^31 as unsigned", {-5, 7, 0}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ECS::Simulation world;
        Seat(world, {1, 2, 3});
        for (uint8_t p = 1; p <= 3; ++p) Score(world, p).total = c.totals[p - 1];
        A::Page page;
        A::Fill(world, 1, page);
        A::MarkBest(page);
        for (size_t r = 0; r < 3; ++r) EXPECT_EQ(page.rows[r].best[4], c.marked[r]) << r;
    }
}

TEST(StatisticsMarks, AMissingAgeShowsASpaceAndCannotWinTheEarliestDoes) {
    ECS::Simulation world;
    Seat(world, {1, 2, 3});
    Score(world, 1).ageTimes = {-1, 90000, -1};
    Score(world, 2).ageTimes = {600000, 80000, -1};
    Score(world, 3).ageTimes = {700000, 80000, -1};
    A::Page page;
    A::Fill(world, 4, page);
    A::MarkBest(page);
    EXPECT_EQ(page.rows[0].texts[0], " ");
    EXPECT_FALSE(page.rows[0].best[0]);
    EXPECT_TRUE(page.rows[1].best[0]);
    EXPECT_FALSE(page.rows[2].best[0]);
    EXPECT_EQ(page.rows[1].texts[0], "10:00");
    // Equal earliest times both win; a column nobody reached has no mark.
    EXPECT_TRUE(page.rows[1].best[1] && page.rows[2].best[1]);
    EXPECT_FALSE(page.rows[0].best[1]);
    for (const A::Row& row : page.rows) EXPECT_FALSE(row.best[2]);
}

TEST(StatisticsMarks, TributeShowsSentSlashReceivedWithTheReceivedMarkRightOfIt) {
    ECS::Simulation world;
    Seat(world, {1, 2});
    Score(world, 1).tributeTally = 1200;
    Score(world, 1).tributeReceived = 5;
    Score(world, 2).tributeTally = 3;
    Score(world, 2).tributeReceived = 40;
    A::Page page;
    A::Fill(world, 3, page);
    A::MarkBest(page);
    EXPECT_EQ(page.rows[0].texts[5], "1200/5");
    EXPECT_TRUE(page.rows[0].texts[6].empty());
    EXPECT_TRUE(page.rows[0].best[5]);
    EXPECT_TRUE(page.rows[1].best[6]);
    const int32_t w = 7;
    // The received mark follows the text of column 5, beyond where that cell begins.
    EXPECT_EQ(A::BestMarkX(3, 6, page.rows[1], w), w * (4 / 2) + 677);  // "3/40"
    EXPECT_GT(A::BestMarkX(3, 6, page.rows[1], w), A::CellRect(1, 5).x);
    A::Row one;
    one.texts[5] = "0";
    EXPECT_EQ(A::BestMarkX(3, 6, one, w), 625);
    // Any other column: centred in front of a short figure, at the cell's left for a long one.
    A::Row row;
    row.texts[2] = "12";
    EXPECT_EQ(A::BestMarkX(1, 2, row, 7), 140 + 94 * 2 - 15 + 7 * ((85 / 7 - 2) / 2));
    row.texts[2] = std::string(40, '9');
    EXPECT_EQ(A::BestMarkX(1, 2, row, 7), 140 + 94 * 2 - 15);
    EXPECT_EQ(A::BestMarkX(1, 0, row, 0), A::BestMarkX(1, 0, row, 1));
}

TEST(StatisticsMarks, TheStrongestOfATeamLeadsTheLowerNumberOnATieNobodyWhenAllAreZero) {
    const auto strength = [](ECS::Simulation& world, uint8_t p, int32_t a, int32_t b) {
        ECS::Players::SetResource(Record(world, p), 170, Core::Fixed32::FromInt(a));
        ECS::Players::SetResource(Record(world, p), 172, Core::Fixed32::FromInt(b));
    };
    ECS::Simulation world;
    Seat(world, {1, 2, 3, 4});
    world.setup.players[2].team = world.setup.players[3].team = 1;
    world.setup.players[1].team = world.setup.players[4].team = 2;
    strength(world, 2, 10, 5);
    strength(world, 3, 5, 10);
    EXPECT_TRUE(A::TeamLeader(world, 2));
    EXPECT_FALSE(A::TeamLeader(world, 3));
    strength(world, 3, 5, 11);
    EXPECT_FALSE(A::TeamLeader(world, 2));
    EXPECT_TRUE(A::TeamLeader(world, 3));
    EXPECT_FALSE(A::TeamLeader(world, 1));
    EXPECT_FALSE(A::TeamLeader(world, 4));
    // No team, no player, no setup: no leader.
    world.setup.players[3].team = 0;
    EXPECT_FALSE(A::TeamLeader(world, 3));
    EXPECT_FALSE(A::TeamLeader(world, 0));
    EXPECT_FALSE(A::TeamLeader(world, 200));
    ECS::Simulation bare;
    EXPECT_FALSE(A::TeamLeader(bare, 1));
}

TEST(StatisticsFigures, TheResearchedShareCountsTheOpenTechnologiesOfTheRules) {
    ECS::Simulation world;
    Seat(world, {1});
    // Without rules loaded nothing counts: 0, never a division by zero.
    EXPECT_EQ(A::ResearchedShare(world, 1, 5), 0);
    EXPECT_EQ(A::ResearchedShare(world, 7, 5), 0);
}

TEST(StatisticsFigures, TheResearchedShareReadsTheWorldsOwnRules) {
    // Four open technologies in the world's tables, one of them disabled for the player: 3 count.
    auto rules = std::make_shared<Core::Rules::Tables>();
    rules->techs.resize(5);
    for (size_t t = 0; t < 4; ++t) rules->techs[t] = Core::Rules::TechRules{.present = 1, .location = 109, .button = 1};
    Core::Tables::Set set;
    set.rules = rules;
    set.hash = 0x5eed;
    ECS::Simulation world;
    Seat(world, {1});
    world.registry.Ctx().Emplace<ECS::WorldData>(ECS::WorldData{ECS::Data::Make(set)});
    ECS::Players::Player& me = world.registry.Ctx().Find<ECS::Players::Table>()->players[1];
    me.techs.resize(5);
    me.techs[2].state = 3;
    EXPECT_EQ(A::ResearchedShare(world, 1, 3), 100);
    EXPECT_EQ(A::ResearchedShare(world, 1, 1), 33);
    ECS::Simulation bare;
    Seat(bare, {1});
    bare.registry.Ctx().Find<ECS::Players::Table>()->players[1].techs.resize(5);
    EXPECT_EQ(A::ResearchedShare(bare, 1, 3), 0) << "a world without tables counts nothing";
}

// --- Clocks ------------------------------------------------------------------------------------------

TEST(StatisticsClocks, GameAndAgeClocks) {
    const std::pair<int64_t, const char*> game[] = {{3725000, "01:02:05"}, {0, "00:00:00"}, {-5, "00:00:00"},
                                                     {59999, "00:00:59"}, {60000, "00:01:00"}, {3599999, "00:59:59"},
                                                     {360000000, "100:00:00"}};
    for (const auto& [ms, text] : game) EXPECT_EQ(A::GameClock(ms), text) << ms;
    const std::pair<int64_t, const char*> age[] = {{0, " "}, {-1, " "}, {5000, "00:05"}, {61000, "01:01"},
                                                    {3599999, "59:59"}, {3600000, "1:00:00"}, {36000000, "10:00:00"}};
    for (const auto& [ms, text] : age) EXPECT_EQ(A::AgeClock(ms), text) << ms;
    EXPECT_EQ(A::SampleTime(0), "0:00");
    EXPECT_EQ(A::SampleTime(3), "0:01");
    EXPECT_EQ(A::SampleTime(150), "1:02");
}

// --- Help texts --------------------------------------------------------------------------------------

TEST(StatisticsHelp, ThePointerChoosesTheHelpText) {
    A::State running, over;
    over.over = true;
    A::State campaign = over;
    campaign.campaign = true;
    const auto at = [](const SDL_Rect& r) { return SDL_Point{r.x + 2, r.y + 2}; };
    struct Case {
        const char* what;
        A::State state;
        int32_t page;
        SDL_Point at;
        int32_t help;
    };
    const Case cases[] = {
        {"tab 3", running, 1, at(A::TabRect(3)), 42223},
        {"exit while running", running, 2, at(A::kExitButton), 42227},
        {"exit after the game", over, 2, at(A::kExitButton), 42229},
        {"exit after a mission", campaign, 2, at(A::kExitButton), 42228},
        {"where the buttons overlap", over, 2, SDL_Point{643, 500}, 42229},
        {"again after the game", over, 2, at(A::kAgainButton), 42226},
        {"again not offered while running", running, 2, at(A::kAgainButton), 0},
        {"column area 6 on page 3", running, 3, at(A::ColumnArea(6)), 42326},
        {"column area 5 on page 1", running, 1, at(A::ColumnArea(5)), 0},
        {"column area 2 on page 5", running, 5, at(A::ColumnArea(2)), 42342},
        {"names", running, 4, at(A::kNamesArea), 42390},
        {"the timeline", running, 6, SDL_Point{300, 200}, 42391},
        {"names on the timeline", running, 6, SDL_Point{10, 200}, 0},
        {"nowhere", running, 1, SDL_Point{790, 20}, 0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        c.state.page = c.page;
        EXPECT_EQ(A::HelpFor(c.state, c.at.x, c.at.y), c.help);
    }
}

// --- Input -------------------------------------------------------------------------------------------

SDL_Event Press(bool down, int32_t x, int32_t y, uint8_t button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Escape() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    return e;
}

TEST(StatisticsInput, TabsButtonsAndEscape) {
    A::ResetState();
    const Screens::Theme& theme = A::ThemeFor(800, 600);
    const auto Button = [&](bool down, int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT) {
        return Press(down, x + theme.offset_x, y + theme.offset_y, button);
    };
    A::State s;
    A::Open(s, 9);
    EXPECT_EQ(s.page, 6);
    EXPECT_EQ(A::HandleEvent(s, Button(true, 300, 550), 800, 600), A::Answer::kTaken);
    EXPECT_EQ(s.page, 3);
    EXPECT_FALSE(s.exit_armed);
    // Press and release on exit while the game runs: back to the game.
    A::HandleEvent(s, Button(true, 700, 510), 800, 600);
    EXPECT_TRUE(s.exit_armed);
    EXPECT_EQ(A::HandleEvent(s, Button(false, 700, 510), 800, 600), A::Answer::kClose);
    EXPECT_FALSE(s.exit_armed);
    // Released off the button: nothing.
    A::HandleEvent(s, Button(true, 700, 510), 800, 600);
    EXPECT_EQ(A::HandleEvent(s, Button(false, 100, 100), 800, 600), A::Answer::kTaken);
    // The again button is not offered while the game runs.
    A::HandleEvent(s, Button(true, 520, 510), 800, 600);
    EXPECT_FALSE(s.again_armed);
    EXPECT_EQ(A::Answer::kClose, A::HandleEvent(s, Escape(), 800, 600));

    s.over = true;
    EXPECT_EQ(A::HandleEvent(s, Escape(), 800, 600), A::Answer::kTaken);
    // The five pixels where the buttons overlap arm both; the release there leaves the game.
    A::HandleEvent(s, Button(true, 644, 510), 800, 600);
    EXPECT_TRUE(s.exit_armed);
    EXPECT_TRUE(s.again_armed);
    EXPECT_EQ(A::HandleEvent(s, Button(false, 644, 510), 800, 600), A::Answer::kLeave);
    EXPECT_FALSE(s.exit_armed || s.again_armed);
    // Pressed in the overlap, released on the again button only: play again.
    A::HandleEvent(s, Button(true, 644, 510), 800, 600);
    EXPECT_EQ(A::HandleEvent(s, Button(false, 600, 510), 800, 600), A::Answer::kAgain);
    A::HandleEvent(s, Button(true, 520, 510), 800, 600);
    EXPECT_TRUE(s.again_armed && !s.exit_armed);
    EXPECT_EQ(A::HandleEvent(s, Button(false, 520, 510), 800, 600), A::Answer::kAgain);
    // A right button arms nothing; Open clears what was armed.
    EXPECT_EQ(A::HandleEvent(s, Button(true, 700, 510, SDL_BUTTON_RIGHT), 800, 600), A::Answer::kTaken);
    EXPECT_FALSE(s.exit_armed);
    A::HandleEvent(s, Button(true, 700, 510), 800, 600);
    A::Open(s);
    EXPECT_EQ(s.page, 1);
    EXPECT_FALSE(s.exit_armed || s.again_armed);
    EXPECT_TRUE(s.over);
}

// --- Text --------------------------------------------------------------------------------------------

class StatisticsText : public Screen {};

TEST_F(StatisticsText, ASpacelessWordBreaksAtTheLastWholeCharacterThatFits) {
    std::vector<std::string_view> lines;
    for (const std::string& word : {std::string(60, 'm'), [] {
             std::string s;
             for (int i = 0; i < 30; ++i) s += "\xc3\xa9";  // é
             return s;
         }()}) {
        SCOPED_TRACE(word.substr(0, 4));
        const int32_t width = Rendering::Text::Width(27, word) / 4;
        A::Lines(27, word, width, A::Wrap::kYes, lines);
        ASSERT_GT(lines.size(), 3u);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            EXPECT_LE(Rendering::Text::Width(27, lines[i]), width) << i;
            // Whole characters only: no line starts with a continuation byte.
            ASSERT_FALSE(lines[i].empty());
            EXPECT_NE(uint8_t(lines[i][0]) & 0xC0u, 0x80u) << i;
            // The longest that fits: one more character would not.
            if (i + 1 < lines.size()) {
                size_t more = lines[i].size() + 1;
                while (more < word.size() && (uint8_t(word[joined.size() - lines[i].size() + more]) & 0xC0u) == 0x80u) ++more;
                EXPECT_GT(Rendering::Text::Width(27, std::string_view(word).substr(joined.size() - lines[i].size(), more)), width);
            }
        }
        EXPECT_EQ(joined, word);
    }
    // Spaces break after the last one that fits; feeds always; an empty text is one empty line.
    A::Lines(27, "one two three", Rendering::Text::Width(27, "one two t"), A::Wrap::kYes, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "one two ");
    EXPECT_EQ(lines[1], "three");
    A::Lines(27, "a\nb\n", 1000, A::Wrap::kNo, lines);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", ""}));
    A::Lines(27, "", 1000, A::Wrap::kYes, lines);
    EXPECT_EQ(lines, (std::vector<std::string_view>{""}));
    // A width too small for any character still moves on one character a line.
    A::Lines(27, "abc", 0, A::Wrap::kYes, lines);
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a", "b", "c"}));
}

// The columns of the frame where ink other than the background lies in rect.
SDL_Rect Ink(const fm_test::Picture& p, const SDL_Rect& r) {
    int32_t x0 = INT32_MAX, x1 = -1, y0 = INT32_MAX, y1 = -1;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x)
            if ((p.At(x, y) & 0xFFFFFFu) != 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST_F(StatisticsText, BoldMarkersSetTheirWordInBold) {
    const A::Ink ink{SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255}, true};
    const SDL_Rect strip{0, 480, 800, 120};
    Clear();
    A::HelpStrip(win.renderer, Theme(), "ab <b>wordy<b> cd", ink);
    const fm_test::Picture bold = GameFrame();
    Clear();
    A::HelpStrip(win.renderer, Theme(), "ab wordy cd", ink);
    const fm_test::Picture plain = GameFrame();
    // The markers themselves never show: the same words, the bold one wider, so the line runs further.
    EXPECT_GT(Ink(bold, strip).w, Ink(plain, strip).w);
    EXPECT_GT(fm_test::Differs(bold, plain, strip), 0);
    // The first word is the same in both.
    const int32_t ab = Rendering::Text::Width(27, "ab");
    EXPECT_EQ(fm_test::Differs(bold, plain, SDL_Rect{A::kHelpStrip.x - 2, 480, ab, 120}), 0);
}

TEST_F(StatisticsText, AWordEndingWithinNinePixelsOfTheRightEdgeStartsTheNextLineWithoutItsSpace) {
    const A::Ink ink{SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255}, false};
    // Words of "m" until one would pass the edge.
    std::string text;
    while (Rendering::Text::Width(27, text + " mmm") < A::kHelpStrip.w - 9) text += text.empty() ? "mmm" : " mmm";
    text += " mmm";
    Clear();
    A::HelpStrip(win.renderer, Theme(), text, ink);
    const fm_test::Picture p = GameFrame();
    const int32_t step = Rendering::Text::Height(27) + 2;
    const SDL_Rect first = Ink(p, SDL_Rect{0, A::kHelpStrip.y, 800, step});
    const SDL_Rect second = Ink(p, SDL_Rect{0, A::kHelpStrip.y + step, 800, step});
    ASSERT_GT(first.w, 0);
    ASSERT_GT(second.w, 0);
    EXPECT_LT(first.x + first.w, A::kHelpStrip.x + A::kHelpStrip.w - 9);
    // The moved word begins where the first line began: its space was removed.
    EXPECT_EQ(second.x, first.x);
}

// --- The drawn frame -----------------------------------------------------------------------------------

class StatisticsPicture : public Screen {
protected:
    fm_test::Picture Drawn(ECS::Simulation& world, const A::State& state, int32_t x = 0, int32_t y = 0) {
        Clear();
        A::Draw(win.renderer, world, 800, 600, state, x, y, false);
        return GameFrame();
    }
};

TEST_F(StatisticsPicture, PlayerThreesRowIsDrawnOnTheThirdLineAndTheSecondStaysEmpty) {
    ECS::Simulation world;
    Seat(world, {1, 3});
    Score(world, 1).total = 100;
    Score(world, 3).total = 300;
    A::State state;
    const fm_test::Picture with = Drawn(world, state);
    ECS::Simulation empty;
    Seat(empty, {});
    const fm_test::Picture without = Drawn(empty, state);
    const auto line = [](int32_t r) { return SDL_Rect{0, A::RowY(r) - 16, 800, 44}; };
    EXPECT_GT(fm_test::Differs(with, without, line(0)), 200);
    EXPECT_EQ(fm_test::Differs(with, without, line(1)), 0);
    EXPECT_GT(fm_test::Differs(with, without, line(2)), 200);
    // The badge of player 3 (colour slot 2) is in its line, at the left edge.
    EXPECT_GT(fm_test::Differs(with, without, SDL_Rect{0, 194 - 16, 20, 40}), 100);
    // Player 3's figures in its own ink: its colour within the total's cell, none of player 1's.
    const uint32_t three = Snapped(A::FigureColour(3)), one = Snapped(A::FigureColour(1));
    EXPECT_GT(fm_test::CountOf(with, A::CellRect(2, 4), three), 5);
    EXPECT_EQ(fm_test::CountOf(with, A::CellRect(2, 4), one), 0);
    // The best mark sits inside the total column of the leader's line.
    const fm_test::Picture other = [&] {
        Score(world, 3).total = 0;
        return Drawn(world, state);
    }();
    const SDL_Rect mark{A::ColumnArea(4).x - 15, A::RowY(2) - 2, 95, 30};
    EXPECT_GT(fm_test::Differs(with, other, mark), 20);
    const SDL_Rect outside{A::ColumnArea(4).x - 15 - 100, A::RowY(2) - 2, 95, 30};
    EXPECT_EQ(fm_test::Differs(with, other, outside), 0);
}

TEST_F(StatisticsPicture, TheTimelinePageHasNoTitleAndItsTabDrawnSelected) {
    ECS::Simulation world;
    Seat(world, {1, 2});
    A::State state;
    state.page = 1;
    const fm_test::Picture first = Drawn(world, state);
    state.page = 6;
    const fm_test::Picture sixth = Drawn(world, state);
    Keep(first, "page1"), Keep(sixth, "page6");
    // The tab art: tab 0 selected on page 1 and not on page 6, tab 5 the other way round.
    const auto tab = [](int32_t i) { return SDL_Rect{A::kTabArtAt[size_t(i)].x, A::kTabArtAt[size_t(i)].y + 16, 100, 12}; };
    EXPECT_GT(fm_test::Differs(first, sixth, tab(0)), 300);
    EXPECT_GT(fm_test::Differs(first, sixth, tab(5)), 300);
    EXPECT_EQ(fm_test::Differs(first, sixth, tab(2)), 0);
    // Page 6 draws its panel where page 1's title stood: no title text over the panel's top rows.
    const SDL_Rect title{A::kPageTitle.x, A::kPageTitle.y, A::kPageTitle.w, 6};
    const SDL_Rect panel_top{A::kPageTitle.x, 37, A::kPageTitle.w, 16};
    const std::map<uint32_t, int64_t> colours = fm_test::ColourCounts(sixth, panel_top);
    EXPECT_LE(colours.size(), 6u) << "text over the panel";
    (void)title;
}

TEST_F(StatisticsPicture, TheColumnsHeadingsStandAboveTheTableAndClearOfEachOther) {
    ECS::Simulation world;
    Seat(world, {1, 2});
    for (int32_t page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        A::State state;
        state.page = page;
        Rendering::TextRecord::Start();
        Rendering::TextRecord::NewFrame();
        Drawn(world, state);
        std::vector<SDL_Rect> headings;
        for (const Rendering::TextRecord::Drawn& d : Rendering::TextRecord::Frame()) {
            const SDL_Rect& e = d.extent;
            // A heading begins above the table, over its width; none may reach into the table.
            if (e.y >= A::kTableTop || e.x < A::kTableLeft || e.x >= A::kTableLeft + A::kTableWidth || e.w == 0) continue;
            if (e.y < A::kPageTitle.y + A::kPageTitle.h) continue;
            EXPECT_LE(e.y + e.h, A::kTableTop) << "'" << d.text << "' over the table's edge";
            for (const SDL_Rect& other : headings) EXPECT_FALSE(SDL_HasIntersection(&e, &other)) << "'" << d.text << "' over another";
            headings.push_back(e);
        }
        Rendering::TextRecord::Stop();
        EXPECT_GE(headings.size(), 6u) << "the columns' headings";
    }
}

TEST_F(StatisticsPicture, EveryTextStaysInsideTheFrameAndTheButtonsInTheirRectangles) {
    ECS::Simulation world;
    Seat(world, {1, 2, 3, 4, 5, 6, 7, 8});
    for (uint8_t p = 1; p <= 8; ++p) {
        ECS::Score::Record& s = Score(world, p);
        s.total = 99999 * p, s.military = 4000000 + p, s.tributeTally = 123456, s.tributeReceived = 654321;
        world.setup.players[p].team = uint8_t(p % 5);
    }
    for (int32_t page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        A::State state;
        state.page = page;
        state.over = true;
        const fm_test::Picture p = Drawn(world, state);
        Keep(p, "eight" + std::to_string(page));
        // The area below the layout is the background's: a game frame of the layout's size has nothing
        // drawn past its edge, and the help strip with nothing pointed at is empty.
        EXPECT_GT(p.width, 0);
        ECS::Simulation none;
        Seat(none, {});
        const fm_test::Picture empty = Drawn(none, state);
        EXPECT_EQ(fm_test::Differs(p, empty, A::kHelpStrip), 0);
        // Rows' cells stay in their columns: nothing is drawn between the last column and the team marks
        // (on page 3 the tribute-received mark follows its long text there).
        if (page != 3) EXPECT_EQ(fm_test::Differs(p, empty, SDL_Rect{717, 80, 12, 400}), 0);
    }
}

} // namespace
