/*
 * Checks where preference folders end up and when they are created, using real directories under a
 * temporary root. The fixture redirects XDG_DATA_HOME before each test and restores it afterwards,
 * so the calls under test never touch the user's own data. PrefPath creates the folder it returns,
 * PrefFolder only names it, and both give an empty string when the data home is unusable. The last
 * test passes such a folder on to the profile code.
 */
#include "platform/PrefPath.h"

#include "core/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// SDL names the preference folder under XDG_DATA_HOME; each test points it at a folder of its own.
class PrefPath : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time apart, and the first remove_all
    // clears what an earlier run with the same id may have left.
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        had_old_ = old != nullptr;
        // Copied into a string because the setenv below may invalidate the pointer from getenv.
        if (had_old_) old_ = old;
        root_ = fs::temp_directory_path() / ("fm_prefs_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    // The environment belongs to the whole process, so a leftover value would point later tests at
    // a deleted folder.
    void TearDown() override {
        if (had_old_) setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        fs::remove_all(root_);
    }
    fs::path root_;

private:
    // Tells an unset variable from one set to an empty string; TearDown restores each case
    // differently.
    bool had_old_ = false;
    std::string old_;
};

TEST_F(PrefPath, EachSubFolderIsMadeAndEndsWithTheSeparator) {
    for (const std::string_view name : {HAL::Platform::kProfileFolder, HAL::Platform::kSaveGameFolder,
                                        HAL::Platform::kScenarioFolder, HAL::Platform::kCampaignFolder,
                                        HAL::Platform::kAiFolder}) {
        const std::string path = HAL::Platform::PrefPath(name);
        EXPECT_EQ(path, (root_ / "Fieldmarch" / name).string() + "/");
        EXPECT_TRUE(fs::is_directory(path)) << path;
        // File names are appended directly.
        std::ofstream(path + "probe.gam") << "x";
        EXPECT_TRUE(fs::exists(root_ / "Fieldmarch" / name / "probe.gam"));
    }
}

TEST_F(PrefPath, AFolderThatCannotBeMadeGivesAnEmptyPath) {
    // The data home is a file: nothing can be made inside it.
    const fs::path file = root_ / "plain_file";
    std::ofstream(file) << "x";
    // Overrides the value from SetUp; TearDown still restores the original, which was saved before
    // either change.
    setenv("XDG_DATA_HOME", file.c_str(), 1);
    EXPECT_EQ(HAL::Platform::PrefPath("SaveGame"), "");
}

// Naming a folder leaves nothing behind, and never takes away a folder that holds anything.
TEST_F(PrefPath, AFolderIsNamedWithoutBeingMade) {
    const std::string named = HAL::Platform::PrefFolder(HAL::Platform::kProfileFolder);
    EXPECT_EQ(named, (root_ / "Fieldmarch" / "Profile").string() + "/");
    // Not even the parent folder may remain after the name was asked for.
    EXPECT_FALSE(fs::exists(root_ / "Fieldmarch"));

    // With one real folder in place, the checks below cover a folder that exists and holds a file,
    // and one that is still missing beside it.
    const std::string made = HAL::Platform::PrefPath(HAL::Platform::kSaveGameFolder);
    std::ofstream(made + "kept.gam") << "x";
    EXPECT_EQ(HAL::Platform::PrefFolder(HAL::Platform::kSaveGameFolder), made);
    EXPECT_EQ(HAL::Platform::PrefFolder(HAL::Platform::kProfileFolder), named);
    EXPECT_TRUE(fs::exists(made + "kept.gam"));
    EXPECT_FALSE(fs::exists(root_ / "Fieldmarch" / "Profile"));

    const fs::path file = root_ / "plain_file";
    std::ofstream(file) << "x";
    setenv("XDG_DATA_HOME", file.c_str(), 1);
    EXPECT_EQ(HAL::Platform::PrefFolder(HAL::Platform::kProfileFolder), "");
}

TEST_F(PrefPath, TheProfileIsKeptInTheProfileFolder) {
    const std::string folder = HAL::Platform::PrefPath(HAL::Platform::kProfileFolder);
    EXPECT_EQ(Core::Profile::FilePath(folder), (root_ / "Fieldmarch" / "Profile" / "profile.txt").string());
    Core::Profile::Options options;
    options.name = "Ada of the Marches";
    options.screen_width = 1280;
    options.screen_height = 1024;
    options.recent_games.push_back({"Evening game", "10.0.0.7"});
    // The path ends with a separator, so Save and Load get the folder in the form PrefPath
    // returns. The whole Options value is compared after loading, including a name with spaces and
    // the list of recent games.
    ASSERT_TRUE(Core::Profile::Save(options, folder));
    EXPECT_TRUE(fs::is_regular_file(root_ / "Fieldmarch" / "Profile" / "profile.txt"));
    EXPECT_EQ(Core::Profile::Load(folder), options);
}

} // namespace
