// The start-up's table loading, run as the program itself in game folders laid out like the build's.
#include "../TempFolder.h"
#include "Program.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::kGame;
using app_test::kTables;
using app_test::Ran;

// A verification run ends before any window; a selection of no check ends it before the first world.
Ran Start(const fs::path& folder) { return app_test::Run(folder, "--verify 1", {{"RSG_VERIFY_ONLY", "nosuch"}}); }

// A game folder whose tables are the sample set's, without the named ones; its archives are the build's,
// without gamedata.drs when asked.
fs::path Tree(const std::vector<std::string>& without_tables, bool game_data = true) {
    const fs::path game = fm_test::TestFolder() / "game";
    fs::create_directories(game / "run");
    fs::create_directories(game / "assets" / "extracted_data");
    for (const fs::directory_entry& e : fs::directory_iterator(kTables)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".json") continue;
        bool skip = false;
        for (const std::string& w : without_tables) skip = skip || name == w;
        if (!skip) fs::create_symlink(e.path(), game / "assets" / "extracted_data" / name);
    }
    const fs::path data = game / "assets" / "original" / "Data";
    fs::create_directories(data);
    for (const fs::directory_entry& e : fs::directory_iterator(kGame / "assets" / "original" / "Data"))
        if (game_data || e.path().filename() != "gamedata.drs") fs::create_symlink(e.path(), data / e.path().filename());
    return game / "run";
}

constexpr const char* kNoUnits = "[App] Failed to load unit definitions.\n";
constexpr const char* kNoRules = "[App] Failed to load the game rules.\n";
constexpr const char* kNotBuilt = "[Verify] RSG_VERIFY_ONLY selects no check";

TEST(LoadData, TheSampleSetLoadsWhole) {
    const Ran r = Start(Tree({}));
    EXPECT_EQ(r.status, 3);  // the selection names no check
    EXPECT_TRUE(Has(r.out, "[Media] Loaded")) << r.out;
    EXPECT_TRUE(Has(r.out, "[HAL] Game data archive: ")) << r.out;
    EXPECT_FALSE(Has(r.err, "Failed")) << r.err;
    EXPECT_FALSE(Has(r.err, "Cannot open")) << r.err;
    EXPECT_TRUE(Has(r.err, kNotBuilt)) << r.err;
}

TEST(LoadData, AnEmptyTableFolderEndsAtTheFirstStep) {
    const fs::path run = Tree({});
    for (const fs::directory_entry& e : fs::directory_iterator(run / ".." / "assets" / "extracted_data")) fs::remove(e.path());
    const Ran r = Start(run);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.err.ends_with(kNoUnits)) << r.err;
    EXPECT_FALSE(Has(r.out, "shadow")) << r.out;
    EXPECT_FALSE(Has(r.err, kNotBuilt));
}

TEST(LoadData, WithoutRulesTheLaterTablesAreNeverRead) {
    const Ran r = Start(Tree({"rules.json"}));
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.err.ends_with(kNoRules)) << r.err;
    for (const char* read : {" shadow graphics.", "Loaded annexes", " animation timings.", "Loaded interface data",
                             " terrains, ", "Loaded art for "})
        EXPECT_TRUE(Has(r.out, read)) << read << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "[Media]")) << r.out;
    EXPECT_FALSE(Has(r.out, "Game data archive")) << r.out;
    EXPECT_FALSE(Has(r.err, "[AI]") || Has(r.err, "[Strings]") || Has(r.err, "[Hotkeys]")) << r.err;
}

TEST(LoadData, OptionalTablesMissingAreNamedAndTheStartGoesOn) {
    const Ran r = Start(Tree({"ai.json", "strings.json", "hotkeys.json", "shadows.json"}));
    EXPECT_EQ(r.status, 3);
    for (const char* line : {"[AI] Cannot open ../assets/extracted_data/ai.json\n",
                             "[Strings] Cannot open ../assets/extracted_data/strings.json\n",
                             "[Hotkeys] Failed to open ../assets/extracted_data/hotkeys.json\n",
                             "[ConfigManager] Failed to open shadow map: ../assets/extracted_data/shadows.json\n"})
        EXPECT_TRUE(Has(r.err, line)) << line << r.err;
    EXPECT_TRUE(Has(r.err, kNotBuilt)) << r.err;
}

TEST(LoadData, WithoutTheGameDataArchiveTheStartGoesOn) {
    const Ran r = Start(Tree({}, false));
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(Has(r.err, "../assets/original/Data/gamedata.drs")) << r.err;
    EXPECT_FALSE(Has(r.out, "Game data archive")) << r.out;
    EXPECT_FALSE(Has(r.err, "[App] Failed")) << r.err;
    EXPECT_TRUE(Has(r.err, kNotBuilt)) << r.err;
}

TEST(LoadData, AnotherWorkingFolderFindsNoTables) {
    const fs::path elsewhere = fm_test::TestFolder() / "elsewhere" / "deeper";
    fs::create_directories(elsewhere);
    Tree({});
    const Ran r = Start(elsewhere);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.err.ends_with(kNoUnits)) << r.err;
}

} // namespace
