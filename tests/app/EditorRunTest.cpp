// The editor as a player meets it: the built program on the build's game folder, each of the ten tabs
// captured and checked by what it shows (terrain in the map view, the theme's panels with their bevels,
// the minimap where the layout puts it), a start tab out of range keeping the first, and a scripted save
// as, open list and reopen.
#include "tests/app/Program.h"
#include "tests/app/Shot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;

using app_test::LoadShot;
using app_test::Shot;

struct Content {
    double green = 0, black = 0;
    size_t colours = 0;
};

Content Inside(const Shot& p, SDL_Rect r) {
    Content c;
    std::set<uint32_t> seen;
    int64_t n = 0, green = 0, black = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, p.h); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, p.w); ++x) {
            const uint32_t v = p.At(x, y);
            const int R = int(v >> 16 & 255), G = int(v >> 8 & 255), B = int(v & 255);
            ++n;
            green += G > R + 20 && G > B + 20;
            black += R < 8 && G < 8 && B < 8;
            seen.insert(v);
        }
    if (n > 0) c.green = double(green) / double(n), c.black = double(black) / double(n);
    c.colours = seen.size();
    return c;
}

// The editor's rectangles at 1280 x 1024 for a tab (its layout).
SDL_Rect View(int tab) {
    const int x0 = tab == 4 ? 251 : tab == 10 ? 226 : 1;
    return SDL_Rect{x0, 51, 1280 - x0, 1024 - 206};
}
bool MinimapShown(int tab) { return tab != 3 && tab != 7 && tab != 8 && tab != 9; }
SDL_Rect Panel(int tab) { return SDL_Rect{2, 1024 - 152, MinimapShown(tab) ? 1280 - 234 : 1280 - 4, 150}; }
constexpr SDL_Rect kMinimap{1280 - 230, 1024 - 137, 230, 135};

Ran Editor(const std::string& args, const fs::path& shot) {
    return app_test::Run(kRun, "--editor --resolution 1280x1024 --screenshot '" + shot.string() + "' --frames 3 " + args);
}

// The pixels of a rectangle, row by row.
std::vector<uint32_t> Pixels(const Shot& p, SDL_Rect r) {
    std::vector<uint32_t> out;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, p.h); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, p.w); ++x) out.push_back(p.At(x, y));
    return out;
}

double EditorRunDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return double(n) / double(a.size());
}

// The tab buttons' row at 1280 x 1024: five a row, 112 apart.
SDL_Rect TabButton(int tab) { return SDL_Rect{2 + 112 * ((tab - 1) % 5), tab <= 5 ? 2 : 26, 109, 22}; }

// One run shows every tab: opened on the last one, then each chosen by a click on its button, the
// pointer moved off the buttons (their help line), and pictured ("shot:").
TEST(EditorRun, EveryTabShowsTheMapItsPanelAndTheMinimapWhereTheLayoutPutsThem) {
    const fs::path folder = fm_test::TestFolder();
    auto shotOf = [&](int tab) { return folder / ("tab" + std::to_string(tab) + ".bmp"); };
    std::string clicks = "shot:" + shotOf(10).string();
    for (int tab = 1; tab <= 9; ++tab) {
        const SDL_Rect b = TabButton(tab);
        clicks += ";" + std::to_string(b.x + b.w / 2) + "," + std::to_string(b.y + b.h / 2) + ";move:900,14;shot:" +
                  shotOf(tab).string();
    }
    const Ran r = Editor("--editor-tab 10 --step-frames 2 --clicks '" + clicks + "'", folder / "end.bmp");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Has(r.err, "[Editor]")) << r.err;
    // The part of the panel area every tab has (the narrower panel beside the minimap).
    const SDL_Rect common = Panel(1);
    std::map<int, std::vector<uint32_t>> panels;
    for (int tab = 1; tab <= 10; ++tab) {
        const fs::path shot = shotOf(tab);
        ASSERT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot.string() + " (1280x1024)")) << r.out;
        const Shot p = LoadShot(shot);
        ASSERT_EQ(p.w, 1280) << tab;
        ASSERT_EQ(p.h, 1024) << tab;
        // The map view: the new scenario's ground all over, no black of a missing terrain.
        const SDL_Rect v = View(tab);
        const Content map = Inside(p, SDL_Rect{v.x + 20, v.y + 40, v.w - 40, v.h - 80});
        EXPECT_GT(map.green, 0.95) << "tab " << tab;
        EXPECT_LT(map.black, 0.01) << "tab " << tab;
        // The panel area: the theme's picture behind it, never the cleared black nor the map's green.
        const SDL_Rect panel = Panel(tab);
        const Content back = Inside(p, panel);
        EXPECT_LT(back.black, 0.02) << "tab " << tab;
        EXPECT_LT(back.green, 0.2) << "tab " << tab;
        EXPECT_GT(back.colours, 10u) << "tab " << tab << ": a picture, not a fill";
        // The tab buttons' row: each button's bevel frames it in lighter and darker lines than inside.
        const SDL_Rect button = TabButton(tab);
        EXPECT_NE(p.At(button.x, button.y + 10), p.At(button.x + button.w - 1, button.y + 10)) << "tab " << tab;
        // The minimap's diamond of ground where the layout puts it, or the panel's picture there.
        const Content mini = Inside(p, SDL_Rect{kMinimap.x + 90, kMinimap.y + 50, 50, 35});
        if (MinimapShown(tab)) EXPECT_GT(mini.green, 0.8) << "tab " << tab;
        else EXPECT_LT(mini.green, 0.2) << "tab " << tab;
        // No control spills over the map: the view's rows just above the panel are the ground's.
        const Content above = Inside(p, SDL_Rect{v.x, panel.y - 26, v.w, 22});
        EXPECT_GT(above.green, 0.97) << "tab " << tab;
        // The trigger tab's column of lists and buttons beside the view, not the map.
        if (tab == 10) {
            const Content column = Inside(p, SDL_Rect{0, 47, 225, 1024 - 152 - 47});
            EXPECT_LT(column.green, 0.05);
            EXPECT_GT(column.colours, 10u);
        }
        panels[tab] = Pixels(p, common);
    }
    // With no trigger chosen the trigger panel is the bare picture; every other tab draws its controls
    // over it, each its own.
    for (int tab = 1; tab <= 9; ++tab) {
        EXPECT_GT(EditorRunDiffering(panels[tab], panels[10]), 0.01) << "tab " << tab << " draws no controls";
        for (int other = tab + 1; other <= 9; ++other)
            EXPECT_GT(EditorRunDiffering(panels[tab], panels[other]), 0.01) << "tabs " << tab << " and " << other;
    }
}

TEST(EditorRun, ARandomMapMadeOnTheMapTabShowsItsTownAndItsGroundsInTheMinimap) {
    // 800 x 600: the panel at (2, 448); the random-map radio at (6, 492), the make button at (192, 544).
    const fs::path blank = fm_test::TestFolder() / "blank.bmp", made = fm_test::TestFolder() / "made.bmp";
    ASSERT_EQ(app_test::Run(kRun, "--editor --resolution 800x600 --screenshot '" + blank.string() + "' --frames 3").status, 0);
    const Ran r = app_test::Run(kRun, "--editor --resolution 800x600 --clicks '10,500;300,560' --screenshot '" +
                                          made.string() + "' --frames 3");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Has(r.err, "[Editor]")) << r.err;
    const Shot before = LoadShot(blank), after = LoadShot(made);
    ASSERT_EQ(after.w, 800);
    // The view above the help line: the blank map is all ground; the made one centres player 1's town.
    const SDL_Rect view{20, 60, 760, 320};
    EXPECT_GT(Inside(before, view).green, 0.95);
    EXPECT_LT(Inside(after, view).green, 0.9);
    // The minimap's diamond: one ground before, forests, players' colours and other grounds after.
    const SDL_Rect mini{800 - 230 + 60, 600 - 137 + 35, 110, 65};
    const Content one = Inside(before, mini), many = Inside(after, mini);
    EXPECT_GT(one.green, 0.8);
    EXPECT_GT(many.colours, one.colours + 4);
    EXPECT_LT(many.green, one.green);
}

TEST(EditorRun, AStartTabOutOfRangeKeepsTheFirst) {
    const fs::path first = fm_test::TestFolder() / "first.bmp";
    ASSERT_EQ(Editor("", first).status, 0);
    const Shot want = LoadShot(first);
    ASSERT_GT(want.w, 0);
    for (const char* tab : {"0", "11"}) {
        const fs::path shot = fm_test::TestFolder() / (std::string("t") + tab + ".bmp");
        const Ran r = Editor(std::string("--editor-tab ") + tab, shot);
        ASSERT_EQ(r.status, 0) << r.err;
        const Shot got = LoadShot(shot);
        ASSERT_EQ(got.px.size(), want.px.size()) << tab;
        EXPECT_TRUE(got.px == want.px) << tab;
    }
}

TEST(EditorRun, AScriptedSaveAsIsOpenedAgainFromTheOpenList) {
    // 800 x 600: the menu button at (739, 5, 58, 40); the menu's box at (170, 100), its rows 400 wide from
    // x 200 (save as at y 220, open at y 270); the save-as box at (170, 220) with OK at (190, 320); the open
    // list's box at (170, 100) with its open button at (190, 440), the first row chosen.
    const fs::path shot = fm_test::TestFolder() / "reopened.bmp";
    const std::string clicks = "768,25;400,240;text:round trip;key:Return;768,25;400,290;290,460";
    const Ran r = app_test::Run(kRun, "--editor --resolution 800x600 --clicks '" + clicks + "' --screenshot '" +
                                          shot.string() + "' --frames 3");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Has(r.err, "[Editor]")) << r.err;
    const fs::path saved = fm_test::TestFolder() / "xdg" / "Fieldmarch" / "Scenario" / "round trip.scn";
    EXPECT_TRUE(fs::is_regular_file(saved));
    const size_t wrote = r.out.find("[Editor] Saved " + saved.string());
    const size_t opened = r.out.find("[Editor] Opened " + saved.string());
    ASSERT_NE(wrote, std::string::npos) << r.out;
    ASSERT_NE(opened, std::string::npos) << r.out;
    EXPECT_LT(wrote, opened);
    // Nothing else went into the scenario folder.
    size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(saved.parent_path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST(EditorRun, AScenarioThatWillNotReadEndsTheEditorWithOneLine) {
    const fs::path bad = fm_test::TestFolder() / "bad.scn";
    { std::ofstream(bad) << "1.18\x05garbage"; }
    const Ran r = app_test::Run(kRun, "--editor '" + bad.string() + "'");
    EXPECT_EQ(r.status, 1) << "a script can tell the file was not opened\n" << r.err;
    EXPECT_TRUE(Has(r.err, "[Editor] " + bad.string() + ": ")) << r.err;
    EXPECT_FALSE(Has(r.out, "[Editor] Editing")) << r.out;
}

} // namespace
