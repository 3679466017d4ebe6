// The ways into and out of a game in the program itself, driven by the unattended clicks: the game menu's
// Load and Restart in a game of the command line, a saved game loaded from the menus' list right after it
// was saved, and a file that does not load told on the list it was chosen from.
#include "../TempFolder.h"
#include "Program.h"

#include "dialogs/GameDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;
constexpr int kGameWaysW = 1024, kGameWaysH = 768;

// The centre of the game menu's entry i, then of the first button of the question it asks.
std::string MenuEntryAndYes(int i) {
    const SDL_Rect entry = GameDialogs::MenuButtonRect(kGameWaysW, kGameWaysH, i);
    const SDL_Rect yes = GameDialogs::ConfirmButton(GameDialogs::MenuTheme(kGameWaysW, kGameWaysH), true);
    return "key:F10;" + std::to_string(entry.x + entry.w / 2) + "," + std::to_string(entry.y + entry.h / 2) + ";" +
           std::to_string(yes.x + yes.w / 2) + "," + std::to_string(yes.y + yes.h / 2);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(GameWays, LoadAndRestartInACommandLineGameDoWhatTheMenusDo) {
    const fs::path folder = fm_test::TestFolder();
    {
        SCOPED_TRACE("load: the saved-game list opens, and the menus go on from it");
        const Ran r = app_test::Run(kRun, "--game --seed 42 --frames 4 --clicks '" + MenuEntryAndYes(3) + "' --screenshot '" +
                                              (folder / "load.bmp").string() + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out, "[App] Menus open.")) << r.out;
        EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + (folder / "load.bmp").string() + " (800x600)")) << r.out;
    }
    {
        SCOPED_TRACE("restart: the same game again");
        const Ran r = app_test::Run(kRun, "--game --seed 42 --frames 4 --clicks '" + MenuEntryAndYes(4) + "' --screenshot '" +
                                              (folder / "restart.bmp").string() + "'");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Count(r.out, "[Simulation] World initialized."), 2u) << r.out;
        EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + (folder / "restart.bmp").string() + " (1024x768)")) << r.out;
        EXPECT_FALSE(Has(r.out, "[App] Menus open.")) << r.out;
    }
}

// Single Player, Standard Game, Start; saved as Evening; the game left for the menus, which come back with
// the sub-menu open: Saved Games now answers, and OK loads the game just saved.
TEST(GameWays, AGameSavedIsOnTheMenusListAtOnceAndLoads) {
    const fs::path folder = fm_test::TestFolder();
    const SDL_Rect save_entry = GameDialogs::MenuButtonRect(kGameWaysW, kGameWaysH, 2);
    const std::string save = "key:F10;" + std::to_string(save_entry.x + save_entry.w / 2) + "," +
                             std::to_string(save_entry.y + save_entry.h / 2) + ";text:Evening;key:Return";
    const std::string shot = (folder / "loaded.bmp").string();
    const Ran r = app_test::Run(kRun, "--menu single --clicks '600,160;100,565;" + save + ";" + MenuEntryAndYes(0) +
                                          ";600,440;100,565' --screenshot '" + shot + "' --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "xdg" / "Fieldmarch" / "SaveGame" / "Evening.gam"));
    EXPECT_TRUE(Has(r.out, "[App] Saved ")) << "the save that worked is told";
    EXPECT_TRUE(Has(r.out, "[App] Loaded ") && Has(r.out, "Evening.gam at tick ")) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (1024x768)")) << r.out;
}

// A file of the list that does not load leaves the player on the list, with a notice that tells why; the
// first row is chosen when the list opens.
TEST(GameWays, AFileThatDoesNotLoadIsToldOnTheList) {
    struct Case {
        const char* name;
        const char* file;
        const char* bytes;
        const char* line;   // on standard error
        const char* told;   // in the notice
    };
    const Case cases[] = {
        {"a recording of no bytes", "empty.mgl", "", "[App] Not a recorded game: ", "(not a recorded game)"},
        {"a saved game of another kind", "junk.gam", "not a save at all",
         "[App] The saved game could not be loaded (not a saved game)", "could not be loaded (not a saved game)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = fm_test::TestFolder() / c.file;
        const fs::path saves = home / "xdg" / "Fieldmarch" / "SaveGame";
        fs::create_directories(saves);
        std::ofstream(saves / c.file, std::ios::binary) << c.bytes;
        const std::string shot = (home / "told.bmp").string();
        const Ran r = app_test::Run(kRun, "--menu single --clicks '600,440;100,565' --screenshot '" + shot + "' --frames 3",
                                    {{"XDG_DATA_HOME", (home / "xdg").string()}}, {}, 0, home);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.err, c.line)) << r.err;
        EXPECT_TRUE(Has(r.out, "[App] Told on the saved-game list: ") && Has(r.out, c.told)) << r.out;
        EXPECT_FALSE(Has(r.out, "[App] Loaded ")) << r.out;
        EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (800x600)")) << r.out;
    }
}

// A game of the command line whose saved game does not load ends with a status a script can tell.
TEST(GameWays, ACommandLineLoadThatFailsEndsNonZero) {
    const fs::path folder = fm_test::TestFolder();
    std::ofstream(folder / "junk.gam", std::ios::binary) << "VYRCSAVE and then nothing a save holds";
    std::ofstream(folder / "other.gam", std::ios::binary) << "something else";
    for (const char* name : {"junk.gam", "other.gam", "missing.gam"}) {
        SCOPED_TRACE(name);
        const Ran r = app_test::Run(kRun, "--load '" + (folder / name).string() + "' --screenshot '" +
                                              (folder / "shot.bmp").string() + "' --frames 2");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Has(r.err, "[App] The saved game could not be loaded (")) << r.err;
        EXPECT_FALSE(Has(r.out, "[App] Wrote screenshot")) << r.out;
    }
}

// The stress fill goes into the one local game the command line asks for, and into no other game of the
// run: the game menu's Load leads to the menus (here the list's Cancel), and a game started there has none.
TEST(GameWays, TheStressFillIsOnlyInTheGameItIsAskedFor) {
    const fs::path folder = fm_test::TestFolder();
    const std::string shot = (folder / "menus.bmp").string();
    const Ran r = app_test::Run(kRun, "--stress --frames 2 --clicks '" + MenuEntryAndYes(3) +
                                          ";300,565;370,100;600,160;100,565' --screenshot '" + shot + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(r.out, "[App] Stress: "), 1u) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Menus open.")) << r.out;
    EXPECT_TRUE(Has(r.out, "[MapGenerator] Generated \"Arabia\" for 2 players.")) << "the menus' own game\n" << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (1024x768)")) << r.out;
}

} // namespace
