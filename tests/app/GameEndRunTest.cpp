// The end of a game as an unattended player meets it in the built program: a resignation through the game
// menu, a defeat and a victory brought by cheats typed into the chat line. The notice stands large on a
// band with a line under it, and the click that follows opens the statistics with the player's rows. Each
// end is one run: the notice's picture is taken mid-run ("shot:"), before the click.
#include "../TempFolder.h"
#include "Program.h"
#include "Shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;
using app_test::Shot;

using app_test::kRun;

// Steps that let the end be met (eight frames each, over the bottom panel, clear of the notice; the
// conquest check comes once a game second, and no frame is shorter than 8.3 ms), then the 1.5 s after
// which the hint shows and the click counts passed at once on the interface's clock ("wait:"), not
// drawn. The screenshot's frames count from the last step on: a few show what the click opened.
std::string Waiting(int steps) {
    std::string out;
    for (int i = 0; i < steps; ++i) out += ";move:" + std::to_string(400 + i) + ",700";
    return out + ";wait:1600";
}

constexpr int kEndSteps = 12;

struct Shots {
    Shot notice, statistics;
};

// The game ended by the steps: the notice once time has passed, then the statistics the click opens.
Shots GameEndRunPlay(const std::string& name, const std::string& ending) {
    const fs::path notice = fm_test::TestFolder() / (name + "-notice.bmp");
    const fs::path shot = fm_test::TestFolder() / (name + ".bmp");
    const std::string steps = ending + Waiting(kEndSteps) + ";shot:" + notice.string() + ";512,400;move:500,300;move:501,300";
    const Ran r = app_test::Run(kRun, "--game --seed 42 --mute --cheats --clicks '" + steps +
                                          "' --frames 4 --screenshot '" + shot.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + notice.string() + " ")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot.string() + " ")) << r.out;
    return {app_test::LoadShot(notice), app_test::LoadShot(shot)};
}

// Before the click: the notice in large letters on a band edged in gold across the world view, and the
// line under it; the world's middle row is not where it stands.
void ExpectNotice(const Shot& p, const char* end) {
    ASSERT_EQ(p.w, 1024) << end;
    // The band's gold edges: rows holding a long run of it (the pointer may cut one).
    int first = -1, last = -1;
    for (int y = 30; y < 590; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < 1024; ++x) {
            run = p.At(x, y) == 0xC8A040u ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest > 300) {
            if (first < 0) first = y;
            last = y;
        }
    }
    ASSERT_GE(first, 0) << end << ": no band edged in gold";
    EXPECT_GT(last - first, 60) << end << ": the band is more than a line high";
    // White letters between the edges, in two groups (the notice, then the line).
    int top = -1, bottom = -1;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < 1024; ++x)
            if (p.At(x, y) == 0xFFFFFFu) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << end << ": no white text on the band";
    EXPECT_GT(bottom - top, 40) << end << ": the notice and its line take more than one small line";
    int gap = 0, longest_gap = 0;
    int notice_height = 0;
    for (int y = top; y <= bottom; ++y) {
        bool white = false;
        for (int x = 0; x < 1024 && !white; ++x) white = p.At(x, y) == 0xFFFFFFu;
        gap = white ? 0 : gap + 1;
        if (gap > longest_gap) longest_gap = gap, notice_height = y - gap + 1 - top;
    }
    EXPECT_GT(longest_gap, 2) << end << ": the line stands apart under the notice";
    EXPECT_GE(notice_height, 24) << end << ": the notice is drawn large";
}

struct End {
    const char* name;
    const char* steps;  // what ends the game
};
// The game menu (F10) at 1024 x 768: Resign from the game, then the question's first button.
const End kEnds[] = {
    {"resignation", "key:F10;518,471;457,487"},
    {"defeat", "key:Return;text:wimpywimpywimpy;key:Return"},
    {"victory", "key:Return;text:i r winner;key:Return"},
};

class GameEndRun : public testing::TestWithParam<End> {};

TEST_P(GameEndRun, TheNoticeStandsUntilTheClickAfterItOpensTheStatistics) {
    const End& end = GetParam();
    const Shots shots = GameEndRunPlay(end.name, end.steps);
    ExpectNotice(shots.notice, end.name);
    const Shot& p = shots.statistics;
    ASSERT_EQ(p.w, 1024);
    // The statistics page in the 800 x 600 layout centred in the frame: player 1's blue badge on the
    // first line, player 2's red one on the second.
    int blue = 0, red = 0;
    for (int y = 84 + 78; y < 84 + 106; ++y)
        for (int x = 114; x < 128; ++x) {
            const uint32_t c = p.At(x, y), c2 = p.At(x, y + 52);
            blue += (c & 255) > ((c >> 16) & 255) + 40;
            red += ((c2 >> 16) & 255) > (c2 & 255) + 40 && ((c2 >> 16) & 255) > ((c2 >> 8) & 255) + 30;
        }
    EXPECT_GT(blue, 14 * 28 / 2) << end.name << ": no statistics page after the click";
    EXPECT_GT(red, 14 * 28 / 2) << end.name;
}

INSTANTIATE_TEST_SUITE_P(Ends, GameEndRun, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<End>& i) { return std::string(i.param.name); });

} // namespace
