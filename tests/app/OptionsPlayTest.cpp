// The preferences and history in the program itself (the build's game folder, SDL's offscreen driver):
// the options dialog opened from the game menu marks the profile's size and moves the mark to the size
// chosen, and OK leaves the chosen size in the profile file; the options screen and the history screen with a topic open, judged by what they show.
#include "../TempFolder.h"
#include "Program.h"
#include "Shot.h"

#include "dialogs/GameDialogs.h"
#include "dialogs/OptionsDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;
constexpr int kOptionsPlayW = 1024, kOptionsPlayH = 768;

using app_test::LoadShot;
using app_test::Shot;

std::set<uint32_t> Colours(const Shot& p, SDL_Rect r) {
    std::set<uint32_t> c;
    for (int y = r.y; y < r.y + r.h && y < p.h; ++y)
        for (int x = r.x; x < r.x + r.w && x < p.w; ++x) c.insert(p.At(x, y));
    return c;
}
int64_t CountIn(const Shot& p, SDL_Rect r, const std::set<uint32_t>& colours) {
    int64_t n = 0;
    for (int y = r.y; y < r.y + r.h && y < p.h; ++y)
        for (int x = r.x; x < r.x + r.w && x < p.w; ++x) n += colours.count(p.At(x, y));
    return n;
}
int64_t Differ(const Shot& a, const Shot& b, SDL_Rect r) {
    int64_t n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}
std::string Centre(SDL_Rect r) { return std::to_string(r.x + r.w / 2) + "," + std::to_string(r.y + r.h / 2); }

Ran OptionsPlayPlay(const std::string& args, const fs::path& shot, const fs::path& home) {
    return app_test::Run(kRun, args + " --screenshot '" + shot.string() + "'", {{"XDG_DATA_HOME", (home / "xdg").string()}});
}

TEST(OptionsPlay, TheDialogMarksTheSizeAndOkSavesIt) {
    const fs::path folder = fm_test::TestFolder();
    const std::string open = "key:F10;" + Centre(GameDialogs::MenuButtonRect(kOptionsPlayW, kOptionsPlayH, 5)) + ";move:5,5";
    const SDL_Rect b0 = GameDialogs::OptionsButtonRect(kOptionsPlayW, kOptionsPlayH, 0), b1 = GameDialogs::OptionsButtonRect(kOptionsPlayW, kOptionsPlayH, 1),
                   b2 = GameDialogs::OptionsButtonRect(kOptionsPlayW, kOptionsPlayH, 2);
    // One game: the dialog pictured as it opens and once the third size is chosen (mid-run, "shot:"),
    // then OK.
    const std::string game = "--game --seed 42 --frames 12 --clicks '";
    const fs::path open_shot = folder / "open.bmp", chosen_shot = folder / "chosen.bmp";
    const Ran ok = OptionsPlayPlay(game + open + ";shot:" + open_shot.string() + ";" + Centre(b2) + ";move:5,5;shot:" +
                            chosen_shot.string() + ";" + Centre(GameDialogs::OptionsButtonRect(kOptionsPlayW, kOptionsPlayH, 3)) +
                            ";move:5,5'",
                        folder / "resized.bmp", folder);
    ASSERT_EQ(ok.status, 0) << ok.err;
    ASSERT_TRUE(Has(ok.out, "[App] Wrote screenshot " + open_shot.string() + " (1024x768)")) << ok.out;
    ASSERT_TRUE(Has(ok.out, "[App] Wrote screenshot " + chosen_shot.string() + " (1024x768)")) << ok.out;
    const Shot opened = LoadShot(open_shot), chosen = LoadShot(chosen_shot);
    ASSERT_EQ(opened.w, kOptionsPlayW);
    ASSERT_EQ(chosen.w, kOptionsPlayW);
    // The marked look: colours of the marked button (1024 x 768, the default profile's) that the plain
    // button beside it lacks; after the third is chosen they are there and no longer on the second.
    std::set<uint32_t> marked = Colours(opened, b1);
    for (uint32_t c : Colours(opened, b0)) marked.erase(c);
    ASSERT_FALSE(marked.empty());
    EXPECT_GT(CountIn(opened, b1, marked), 20);
    EXPECT_LT(CountIn(opened, b2, marked), 5) << "the third not marked at first";
    EXPECT_GT(CountIn(chosen, b2, marked), 20) << "the third marked once chosen";
    EXPECT_LT(CountIn(chosen, b1, marked), 5);
    EXPECT_EQ(Differ(opened, chosen, b0), 0) << "the first button unchanged";

    // OK writes the chosen size into the profile file, and the game takes it at once, though the command
    // line's game named none (it runs at the profile's size it started with until then).
    std::ifstream profile(folder / "xdg" / "Fieldmarch" / "Profile" / "profile.txt");
    std::stringstream text;
    text << profile.rdbuf();
    EXPECT_TRUE(Has(text.str(), "screen_width 1280\n")) << text.str();
    EXPECT_TRUE(Has(text.str(), "screen_height 1024\n")) << text.str();
    EXPECT_TRUE(Has(ok.out, "[App] Wrote screenshot " + (folder / "resized.bmp").string() + " (1280x1024)")) << ok.out;
}

TEST(OptionsPlay, TheOptionsAndHistoryScreensShowWhatTheyHold) {
    const fs::path folder = fm_test::TestFolder();
    const Ran o = OptionsPlayPlay("--menu options --frames 3 --clicks 'move:5,595'", folder / "options.bmp", folder);
    ASSERT_EQ(o.status, 0) << o.err;
    const Shot options = LoadShot(folder / "options.bmp");
    ASSERT_EQ(options.w, 800);
    // The marked size (the second, 1024 x 768) in a look the first lacks.
    std::set<uint32_t> marked = Colours(options, {440, 160, 130, 30});
    for (uint32_t c : Colours(options, {300, 160, 130, 30})) marked.erase(c);
    const int64_t on = CountIn(options, {440, 160, 130, 30}, marked);
    EXPECT_GT(on, 20);
    EXPECT_LT(CountIn(options, {580, 160, 130, 30}, marked) * 3, on) << "the third looks plain";

    // The history with its second topic picked.
    const Ran h = OptionsPlayPlay("--menu history --frames 4 --clicks '40,36;move:790,5'", folder / "history.bmp", folder);
    ASSERT_EQ(h.status, 0) << h.err;
    const Shot history = LoadShot(folder / "history.bmp");
    ASSERT_EQ(history.w, 800);
    int64_t ink = 0, title = 0;
    for (int y = 80; y < 480; ++y)
        for (int x = 330; x < 730; ++x) ink += history.At(x, y) == 0;
    for (int y = 14; y < 59; ++y)
        for (int x = 14; x < 120; ++x) title += history.At(x, y) == 0;
    EXPECT_GT(ink, 2000) << "the topic's text in black ink";
    EXPECT_GT(title, 20) << "the other topics' titles";
}

} // namespace
