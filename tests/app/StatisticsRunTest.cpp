// The statistics screen of a game played for some minutes by its computer seats, shown by the start
// options --achievements P and --achievements-end and judged by what the screenshot shows: a row band
// per present player in its colour, the best mark inside its column, the timeline's bands in the players'
// order, the again button only once the game is over. The minutes are played once, by the run that shows
// the first page and saves the game (--save-advanced); the pages are shown on that file loaded, one run
// clicking through them, which must show the first page as the game that was played.
#include "../TempFolder.h"
#include "Program.h"
#include "Shot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;
// Four minutes of play: the computer seats have built, trained and sampled the timeline ten times.
const char* kGrown = "--game --seed 42 --advance 240";
// The 800 x 600 layout centred in the 1024 x 768 frame.
constexpr int kX = 112, kY = 84;

using app_test::LoadShot;
using app_test::Shot;

int R(uint32_t c) { return int(c >> 16 & 255); }
int G(uint32_t c) { return int(c >> 8 & 255); }
int B(uint32_t c) { return int(c & 255); }
bool Blue(uint32_t c) { return B(c) > R(c) + 40; }
bool Red(uint32_t c) { return R(c) > B(c) + 40 && R(c) > G(c) + 30; }
// The best mark's light red.
bool Mark(uint32_t c) { return R(c) > 180 && G(c) > 70 && G(c) < 160 && B(c) > 60 && B(c) < 150; }

// The share of pixels of a layout rectangle that pass the test.
template <class F>
double StatisticsRunShare(const Shot& p, SDL_Rect r, F test) {
    int64_t n = 0, hit = 0;
    for (int y = kY + r.y; y < kY + r.y + r.h; ++y)
        for (int x = kX + r.x; x < kX + r.x + r.w; ++x) ++n, hit += test(p.At(x, y)) ? 1 : 0;
    return n ? double(hit) / double(n) : 0;
}

Shot Screen(const std::string& options, const std::string& name, const std::string& said = {}) {
    const fs::path shot = fm_test::TestFolder() / (name + ".bmp");
    const Ran r = app_test::Run(kRun, options + " --frames 3 --screenshot '" + shot.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot.string() + " (1024x768)")) << r.out;
    if (!said.empty()) EXPECT_TRUE(Has(r.out, said)) << r.out;
    Shot p = LoadShot(shot);
    EXPECT_EQ(p.w, 1024);
    EXPECT_EQ(p.h, 768);
    return p;
}

// The pixels of the layout rectangle that differ between two pictures.
int64_t StatisticsRunDiffer(const Shot& a, const Shot& b, SDL_Rect r) {
    int64_t n = 0;
    for (int y = kY + r.y; y < kY + r.y + r.h; ++y)
        for (int x = kX + r.x; x < kX + r.x + r.w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// The figures' lines of a page: the rows of the two seated players and the columns of their figures.
constexpr SDL_Rect kRows{130, 74, 590, 96};

void ExpectPage(const Shot& p, int page) {
    ASSERT_EQ(p.w, 1024);
    // Outside the layout the frame is cleared, inside it the screen's background and art.
    const uint32_t clear = p.At(0, 0);
    EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{-kX, -kY, 1024, kY - 2}, [&](uint32_t c) { return c != clear; }), 0.0);
    if (page <= 5) {
        // Players 1 (blue) and 2 (red) are seated: their badges on the first two lines, none below.
        EXPECT_GT(StatisticsRunShare(p, SDL_Rect{2, 90 - 12, 14, 28}, Blue), 0.5);
        EXPECT_GT(StatisticsRunShare(p, SDL_Rect{2, 142 - 12, 14, 28}, Red), 0.5);
        for (int r = 2; r < 8; ++r) {
            EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{0, 90 + 52 * r - 16, 20, 40}, Blue), 0.0) << r;
            EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{0, 90 + 52 * r - 16, 20, 40}, Red), 0.0) << r;
        }
        // Every best mark lies in the rows' lines, within the figure columns: none left of the first
        // column, none right of the last, none on the empty lines.
        EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{0, 70, 120, 420}, Mark), 0.0);
        EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{0, 185, 800, 300}, Mark), 0.0);
        if (page != 3) EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{140 + 94 * 6, 70, 800 - 140 - 94 * 6, 420}, Mark), 0.0);
        // Page 1 marks only the total: its marks lie in the total's column.
        if (page == 1) {
            EXPECT_GT(StatisticsRunShare(p, SDL_Rect{140 + 94 * 4 - 15, 80, 110, 90}, Mark), 0.0);
            EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{120, 80, 140 + 94 * 4 - 15 - 120, 90}, Mark), 0.0);
        }
    } else {
        // The timeline: the bands fill the graph, player 1's blue on top, player 2's red at the bottom.
        const SDL_Rect graph{70, 61, 689, 348};
        EXPECT_GT(StatisticsRunShare(p, graph, [](uint32_t c) { return Blue(c) || Red(c); }), 0.85);
        EXPECT_GT(StatisticsRunShare(p, SDL_Rect{70, 61, 689, 1}, Blue), 0.8);
        EXPECT_GT(StatisticsRunShare(p, SDL_Rect{70, 407, 689, 1}, Red), 0.8);
        // Nothing of the bands outside the graph's frame.
        EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{70, 40, 689, 18}, Blue), 0.0);
        EXPECT_EQ(StatisticsRunShare(p, SDL_Rect{761, 40, 20, 400}, Red), 0.0);
    }
}

// One test: the pages share the game played once, and a test of its own per page would play it in
// each process the tests are shared out to.
TEST(StatisticsRun, EveryPageShowsItsRowsOrItsBandsAndTheEndOffersTheAgainButton) {
    const fs::path saved = fm_test::TestFolder() / "grown.gam";
    const Shot played = Screen(std::string(kGrown) + " --save-advanced '" + saved.string() + "' --achievements 1",
                               "played1", "[App] Saved " + saved.string() + " at tick 15000");
    {
        SCOPED_TRACE("page 1 of the game played");
        ExpectPage(played, 1);
    }
    ASSERT_TRUE(fs::is_regular_file(saved));
    const std::string loaded = "--load '" + saved.string() + "'";
    // The loaded game's pages from one run: the first as it opens, each other one after a click on its tab
    // (the 800 x 600 layout's tabs, 108 apart from x 80, the row at y 535), pictured mid-run ("shot:").
    auto pageShot = [](int page) { return fm_test::TestFolder() / ("page" + std::to_string(page) + ".bmp"); };
    std::string clicks = "shot:" + pageShot(1).string();
    for (int page = 2; page <= 6; ++page)
        clicks += ";" + std::to_string(kX + 80 + 108 * (page - 1) + 50) + "," + std::to_string(kY + 535 + 30) +
                  ";shot:" + pageShot(page).string();
    const Shot end = Screen(loaded + " --achievements 1 --step-frames 1 --clicks '" + clicks + "'", "pages-end",
                            "[App] Loaded " + saved.string() + " at tick 15000");
    std::vector<Shot> pages;
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page << " of the game loaded");
        pages.push_back(app_test::LoadShot(pageShot(page)));
        ExpectPage(pages.back(), page);
    }
    // The last tab clicked stays open.
    EXPECT_EQ(StatisticsRunDiffer(end, pages[5], SDL_Rect{0, 0, 800, 500}), 0);
    // The saved game holds the figures of the game played: its first page is drawn alike.
    EXPECT_EQ(StatisticsRunDiffer(played, pages[0], kRows), 0) << "the loaded game's figures";

    const Shot& running = pages[1];
    const Shot over = Screen(loaded + " --achievements 2 --achievements-end", "over");
    ASSERT_EQ(running.w, over.w);
    const SDL_Rect again{512, 494 + 2, 128, 40 - 4};
    EXPECT_GT(double(StatisticsRunDiffer(running, over, again)) / double(again.w * again.h), 0.3) << "the again button";
    // The figures are the same game's: the rows' lines are drawn alike.
    EXPECT_EQ(StatisticsRunDiffer(running, over, kRows), 0);
}

} // namespace
