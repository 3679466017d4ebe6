// The editor's map tools as a player meets them: the built program at 800 x 600 on the build's game
// folder, a scripted run that paints a square of water, raises the ground, draws a cliff, copies and
// pastes an area and places a unit, then saves; the screenshot is checked where the tools worked and the
// saved scenario for what each tool left.
#include "tests/app/Program.h"
#include "tests/app/Shot.h"

#include "scenario/file/Reader.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;

using app_test::LoadShot;
using app_test::Shot;

// Shares of a square of pixels round (x, y): green ground, blue water.
struct Share {
    double green = 0, blue = 0;
};

Share Around(const Shot& p, int cx, int cy, int r) {
    int64_t n = 0, green = 0, blue = 0;
    for (int y = std::max(cy - r, 0); y < std::min(cy + r, p.h); ++y)
        for (int x = std::max(cx - r, 0); x < std::min(cx + r, p.w); ++x) {
            const uint32_t v = p.px[size_t(y) * size_t(p.w) + size_t(x)];
            const int R = int(v >> 16 & 255), G = int(v >> 8 & 255), B = int(v & 255);
            ++n;
            green += G > R + 20 && G > B + 20;
            blue += B > R + 20 && B > G;
        }
    Share s;
    if (n > 0) s.green = double(green) / double(n), s.blue = double(blue) / double(n);
    return s;
}

TEST(EditorToolsRun, AScriptedRunPaintsRaisesDrawsACliffPastesAndPlaces) {
    // 800 x 600, terrain tab: the panel at (2, 448); the tool radios at x 9, rows from y 471 by 22; the
    // terrain list at (160, 468, 200, 85); the brush radios at x 370, y 468 + 20 n. Tab buttons at y 13:
    // terrain x 168, units x 392. The map view runs from (1, 51) to (800, 445).
    const std::string clicks =
        "392,13;100,80;400,150;"        // the units tab, the list's first unit, placed
        "168,13;"                       // the terrain tab
        "200,490;"                      // the terrain list's second row (dirt)
        "370,518;"                      // brush size 3: 5 x 5 tiles
        "200,250;"                      // paint
        "9,503;250,536;650,140;"        // elevation, level 3, raise
        "9,525;down:520,300;move:600,340;move:700,390;up:700,390;"  // a cliff line over three cells
        "9,547;down:200,250;move:260,250;up:260,250;170,478;650,260;"  // copy the painted ground, paste it
        "768,25;400,240;text:tools run;key:Return;"  // save as
        "9,481";                        // the first tool again: the screenshot shows the terrain tab
    const fs::path shot = fm_test::TestFolder() / "tools.bmp";
    const Ran r = app_test::Run(kRun, "--editor --resolution 800x600 --clicks '" + clicks + "' --screenshot '" +
                                          shot.string() + "' --frames 40");  // frames enough for the ground to be composed again
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Has(r.err, "[Editor]")) << r.err;
    const fs::path saved = fm_test::TestFolder() / "xdg" / "Fieldmarch" / "Scenario" / "tools run.scn";
    Scenario::File file;
    std::string why;
    ASSERT_TRUE(Scenario::Load(saved.string(), -1, file, &why)) << why << "\n" << r.out;

    // The painted square and its pasted copy: one terrain other than the grass over at least 25 + tiles.
    const int64_t other = std::count_if(file.terrain.begin(), file.terrain.end(), [](uint8_t t) { return t != 0; });
    EXPECT_GE(other, 26);
    // The raised ground: a top and its rings.
    const uint8_t top = *std::max_element(file.elevation.begin(), file.elevation.end());
    EXPECT_GE(top, 2);
    // The cliff line: pieces of nature, more than one.
    size_t cliffs = 0;
    for (const Scenario::Unit& u : file.players[0].units) cliffs += u.type >= 264 && u.type <= 273;
    EXPECT_GE(cliffs, 2u);
    // The placed unit of the first player.
    EXPECT_FALSE(file.players[1].units.empty());

    const Shot p = LoadShot(shot);
    ASSERT_EQ(p.w, 800);
    // The painted square where the brush was, and its paste: no longer grass.
    EXPECT_LT(Around(p, 200, 250, 25).green, 0.1);
    EXPECT_LT(Around(p, 615, 242, 8).green, 0.3);
    // The cliff's pieces in the three dragged cells: no grass shows through them.
    for (const auto& [x, y] : {std::pair{495, 215}, std::pair{640, 300}, std::pair{760, 375}})
        EXPECT_LT(Around(p, x, y, 15).green, 0.1) << x << "," << y;
    // Grass stays where no tool went.
    for (const auto& [x, y] : {std::pair{330, 400}, std::pair{100, 80}, std::pair{560, 400}})
        EXPECT_GT(Around(p, x, y, 15).green, 0.95) << x << "," << y;
}

} // namespace
