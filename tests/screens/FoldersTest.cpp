// The folder routines of the file lists: what a folder lists, in which order, what is never listed, and
// the names as they are drawn.
#include "screens/kit/Folders.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the one-byte file is on disk when
// this returns. The parent folder must already exist: a failed open is not reported here.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Keeps the order of the paths and drops only their folders, so comparing the result checks the
// order of a listing too.
std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths) names.push_back(fs::path(path).filename().string());
    return names;
}

TEST(Folders, ListsRegularFilesByExtensionInByteOrder) {
    const fs::path folder = fm_test::TestFolder() / "games";
    const fs::path outside = fm_test::TestFolder() / "elsewhere";
    fs::create_directories(folder);
    fs::create_directories(outside);
    // The capital A.MGL has to match the lower-case ".mgl" asked for below, and sorts first
    // because 'A' (0x41) comes before 'a' (0x61). The bare ".gam" is a name with no extension.
    for (const char* name : {"b.gam", "A.MGL", "a.gam", "notes.txt", ".gam", "noextension"}) Touch(folder / name);
    fs::create_directory(folder / "x.gam");
    Touch(outside / "far.gam");
    fs::create_symlink(folder / "b.gam", folder / "link.gam");           // a file of the same folder
    fs::create_symlink(outside / "far.gam", folder / "out.gam");         // leaves the folder
    fs::create_symlink(folder / "missing.gam", folder / "dangling.gam");
    // A pipe has a matching name but is not a regular file. If it could not be made, its absence
    // from the list would prove nothing, so the test stops.
    ASSERT_EQ(mkfifo((folder / "pipe.gam").c_str(), 0600), 0);

    const std::vector<std::string> listed = Screens::FilesIn(folder.string(), {".gam", ".mgl"});
    EXPECT_EQ(Names(listed), (std::vector<std::string>{"A.MGL", "a.gam", "b.gam", "link.gam"}));
    // Stops the test before listed[0] would read an empty vector.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0], (folder / "A.MGL").string());
    EXPECT_EQ(Screens::StemOf(listed[0]), "A");

    EXPECT_TRUE(Screens::FilesIn((folder / "none").string(), {".gam"}).empty());
    EXPECT_TRUE(Screens::FilesIn((folder / "b.gam").string(), {".gam"}).empty());  // a file, not a folder
    EXPECT_TRUE(Screens::FilesIn(folder.string(), {}).empty());
}

TEST(Folders, LargeFolderListsEveryMatch) {
    const fs::path folder = fm_test::TestFolder() / "many";
    fs::create_directories(folder);
    // Names with i divisible by 3 end in .txt: 100 of the 300, which leaves 200 .scn files.
    for (int i = 0; i < 300; ++i) Touch(folder / ("g" + std::to_string(1000 + i) + (i % 3 ? ".scn" : ".txt")));
    EXPECT_EQ(Screens::FilesIn(folder.string(), {".scn"}).size(), 200u);
}

TEST(Folders, ShownNamesNeverCarryControlsOrBrokenBytes) {
    // U+FFFD in UTF-8. A broken sequence gives one for each of its bytes, while C2 85 decodes as a
    // single character and gives one.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"plain name", "plain name"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},                  // two-byte UTF-8 kept
        {"\xE6\x88\xA6", "\xE6\x88\xA6"},                 // three-byte kept
        {"a\nb\tc\x7F", "a" + r + "b" + r + "c" + r},     // controls replaced
        {"\xC3", r},                                      // cut sequence
        {"\xC0\xAF", r + r},                              // overlong
        {"\xED\xA0\x80", r + r + r},                      // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},              // past U+10FFFF
        {"x\xFFy", "x" + r + "y"},
        {"\xC2\x85", r},                                  // a C1 control
    };
    for (const Case& c : cases) EXPECT_EQ(Screens::ShownName(c.name), c.shown) << c.name;
}

TEST(Folders, UserFoldersFallBackToTheInstalledOnes) {
    // SDL names no preference folder when neither XDG_DATA_HOME nor HOME is set.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    // Copied into strings before the setenv calls, which may invalidate the pointers getenv
    // returned.
    const std::string xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    const fs::path blocked = fm_test::TestFolder() / "file-not-folder";
    // No folder can be created beneath a regular file, so both variables lead nowhere usable.
    Touch(blocked);
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    setenv("HOME", blocked.c_str(), 1);
    // EXPECT rather than ASSERT, so that a failure still reaches the lines that restore the
    // environment.
    EXPECT_EQ(Screens::SavedGamesDir(), "../assets/original/SaveGame/");
    EXPECT_EQ(Screens::ScenariosDir(), "../assets/original/Scenario/");
    setenv("HOME", home.c_str(), 1);
    if (xdg.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", xdg.c_str(), 1);
}

} // namespace
