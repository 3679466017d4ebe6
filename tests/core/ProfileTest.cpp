/*
 * Checks how the player's options travel to and from profile.txt, using real files in a temporary
 * folder. A case puts raw text in place with Write and compares the Options that Load returns, or
 * saves Options and looks at the stored bytes with Read. The user name can come from the
 * environment, so the fixture sets USER and clears USERNAME before a case starts. Current keeps
 * one Options object and its folder for the whole process, so the case on it needs a process in
 * which no folder is pinned yet.
 */
#include "core/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Core::Profile::Options;

// A fresh folder per case, and USER/USERNAME under the case's control.
struct ProfileTest : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        // The process id and the case name keep test programs that run side by side out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("fm_profile_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder from a run with the same process id would leak old files into the
        // case. Removing a path that does not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
        ::setenv("USER", "ada", 1);
        ::unsetenv("USERNAME");
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Folder() const { return folder.string() + "/"; }
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the text is complete before a following Load opens the file.
    void Write(const std::string& text) const { std::ofstream(folder / "profile.txt", std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(folder / "profile.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The name falls back in steps: USER, then USERNAME, then "Player". Comparing whole Options also
// shows that the other fields keep their defaults.
TEST_F(ProfileTest, NoFileGivesTheDefaultsAndTheUserName) {
    Options want;
    want.name = "ada";
    EXPECT_EQ(Core::Profile::Load(Folder()), want);
    ::unsetenv("USER");
    ::setenv("USERNAME", "grace", 1);
    EXPECT_EQ(Core::Profile::Load(Folder()).name, "grace");
    ::unsetenv("USERNAME");
    EXPECT_EQ(Core::Profile::Load(Folder()).name, "Player") << "nobody named: still someone";
}

// profile.txt is read through the bounded reader: a FIFO in its place, a folder or a file past the
// limit gives the defaults at once instead of a start that waits or reads without end.
TEST_F(ProfileTest, AProfileThatIsNoPlainFileGivesTheDefaults) {
    Options want;
    want.name = "ada";
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // hang this case rather than fail it.
    ASSERT_EQ(::mkfifo((folder / "profile.txt").c_str(), 0600), 0);
    EXPECT_EQ(Core::Profile::Load(Folder()), want) << "a FIFO with no writer";
    fs::remove(folder / "profile.txt");
    fs::create_directory(folder / "profile.txt");
    EXPECT_EQ(Core::Profile::Load(Folder()), want) << "a folder";
    // remove also deletes an empty folder, which frees the name for Write.
    fs::remove(folder / "profile.txt");
    // The filler is 2 << 20 = 2097152 bytes after a valid name line. The expected name is still
    // "ada", so an oversized file is dropped whole, not read up to the limit.
    Write("name big\n" + std::string(size_t{2} << 20, '#'));
    EXPECT_EQ(Core::Profile::Load(Folder()), want) << "past the limit";
}

TEST_F(ProfileTest, ReadingRules) {
    struct Case { const char* what; const char* text; void (*check)(const Options&); };
    const Case cases[] = {
        {"a width alone is not an allowed pair", "screen_width 1280\n",
         [](const Options& o) { EXPECT_EQ(o.screen_width, 1024); EXPECT_EQ(o.screen_height, 768); }},
        {"800 x 600 stays", "screen_width 800\nscreen_height 600\n",
         [](const Options& o) { EXPECT_EQ(o.screen_width, 800); EXPECT_EQ(o.screen_height, 600); }},
        {"sizes are clamped", "text_size 50\npanel_size 500\ntop_bar_size 150\n",
         [](const Options& o) { EXPECT_EQ(o.text_size, 100); EXPECT_EQ(o.panel_size, 200); EXPECT_EQ(o.top_bar_size, 150); }},
        {"leading blanks of a value go, inner ones stay", "name    Red  Baron\n",
         [](const Options& o) { EXPECT_EQ(o.name, "Red  Baron"); }},
        {"the last of a repeated key wins", "music_volume 3\nmusic_volume 9\n",
         [](const Options& o) { EXPECT_EQ(o.music_volume, 9); }},
        {"a number is the leading integer, else 0", "sound_volume 4x\nscroll_speed abc\ngame_speed -2\nconnection 99999999999\n",
         [](const Options& o) {
             // Digits before the first foreign character count, so "4x" is 4 and "abc" is 0. The
             // -2 passes unclamped, and 99999999999 stops at the largest 32-bit value instead of
             // wrapping.
             EXPECT_EQ(o.sound_volume, 4);
             EXPECT_EQ(o.scroll_speed, 0);
             EXPECT_EQ(o.game_speed, -2);
             EXPECT_EQ(o.connection, 2147483647);
         }},
        {"flags are 1 for any non-zero number", "widescreen 7\ntwo_button_mouse 0\naudio_taunts x\n",
         [](const Options& o) { EXPECT_EQ(o.widescreen, 1); EXPECT_EQ(o.two_button_mouse, 0); EXPECT_EQ(o.audio_taunts, 0); }},
        {"unknown keys and keyless lines are ignored", "colour blue\n\n   \ngraphics_detail 1\n",
         [](const Options& o) { EXPECT_EQ(o.graphics_detail, 1); }},
        {"an empty name takes USER", "name \n", [](const Options& o) { EXPECT_EQ(o.name, "ada"); }},
        {"a recent game splits at its first blank", "recent_game 10.0.0.7 Friday night game\nrecent_game nameless\n",
         [](const Options& o) {
             // "recent_game nameless" has no blank to split at and is dropped, which leaves one
             // entry. A failed ASSERT leaves just this lambda; the loop over the cases goes on.
             ASSERT_EQ(o.recent_games.size(), 1u);
             EXPECT_EQ(o.recent_games[0].address, "10.0.0.7");
             EXPECT_EQ(o.recent_games[0].name, "Friday night game");
         }},
        {"no newline at the end", "scroll_speed 2", [](const Options& o) { EXPECT_EQ(o.scroll_speed, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        c.check(Core::Profile::Load(Folder()));
    }
}

TEST_F(ProfileTest, AnEleventhRecentGameIsIgnored) {
    std::string text;
    // Eleven lines, host0 to host10. The first ten are kept in file order, so host10 is the one
    // dropped.
    for (int i = 0; i < 11; ++i) text += "recent_game host" + std::to_string(i) + " game " + std::to_string(i) + "\n";
    Write(text);
    const Options o = Core::Profile::Load(Folder());
    ASSERT_EQ(o.recent_games.size(), 10u);
    EXPECT_EQ(o.recent_games.front().address, "host0");
    EXPECT_EQ(o.recent_games.back().address, "host9");
}

TEST_F(ProfileTest, SaveAndLoadRoundTrip) {
    Options o;
    o.name = "Lady  of the Lake";
    // The pair has to be an allowed one: Load would turn another into 1024 x 768 and the round
    // trip would fail.
    o.screen_width = 1280;
    o.screen_height = 1024;
    o.music_volume = 0;
    o.game_speed = 2;
    o.one_click_garrison = 1;
    o.no_selection_limit = 0;
    o.widescreen = 1;
    o.top_bar_size = 125;
    o.panel_size = 200;
    o.connection = 3;
    // The initialiser gives the name first, but the file line gives the address first, so the name
    // can run to the end of the line with its blanks.
    o.recent_games = {{"Evening match", "192.168.1.20"}, {"test", "localhost"}};
    ASSERT_TRUE(Core::Profile::Save(o, Folder()));
    EXPECT_EQ(Core::Profile::Load(Folder()), o);
    const std::string text = Read();
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    EXPECT_EQ(text.rfind("name Lady  of the Lake\nscreen_width 1280\nscreen_height 1024\n", 0), 0u) << text;
    // graphics_detail and production_queue were not set above: Save writes defaults out too.
    EXPECT_NE(text.find("\ngraphics_detail 2\nwidescreen 1\nno_selection_limit 0\nproduction_queue 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nconnection 3\nrecent_game 192.168.1.20 Evening match\nrecent_game localhost test\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "profile.txt.tmp"));
}

TEST_F(ProfileTest, ARecentGameLineIsWrittenBackUnchanged) {
    const std::string line = "recent_game 10.1.2.3 Two words\n";
    Write("name ada\n" + line);
    ASSERT_TRUE(Core::Profile::Save(Core::Profile::Load(Folder()), Folder()));
    EXPECT_NE(Read().find("\n" + line), std::string::npos);
}

// A save that cannot complete must say so and must not cost the profile that was there.
TEST_F(ProfileTest, AFailedSaveKeepsTheOldProfile) {
    Write("name old\nmusic_volume 2\n");
    fs::create_directory(folder / "profile.txt.tmp");  // the temporary cannot be created
    Options o;
    o.name = "new";
    std::string reason;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Core::Profile::Save(o, Folder(), &reason));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(err.rfind("[ConfigManager] ", 0), 0u) << err;
    EXPECT_EQ(Read(), "name old\nmusic_volume 2\n");

    // A folder that cannot be made: a plain file stands where it would go.
    ::testing::internal::CaptureStderr();
    // This relies on the profile.txt kept by the failed save above: a folder cannot be created
    // beneath a plain file.
    EXPECT_FALSE(Core::Profile::Save(o, Folder() + "profile.txt/below/"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("[ConfigManager] "), std::string::npos);
}

// The preference folder is made by the first save, not by reading the profile.
TEST_F(ProfileTest, TheFirstSaveMakesTheFolder) {
    // Two levels are missing, so Save has to create nested folders.
    const std::string missing = Folder() + "Fieldmarch/Profile/";
    EXPECT_EQ(Core::Profile::Load(missing), Core::Profile::Parse({}));
    EXPECT_FALSE(fs::exists(folder / "Fieldmarch"));
    Options o;
    o.name = "ada";
    ASSERT_TRUE(Core::Profile::Save(o, missing));
    EXPECT_EQ(Core::Profile::Load(missing), o);
}

TEST_F(ProfileTest, PathAndCurrent) {
    EXPECT_EQ(Core::Profile::FilePath(""), "profile.txt");
    EXPECT_EQ(Core::Profile::FilePath("/p/Profile/"), "/p/Profile/profile.txt");
    EXPECT_EQ(Core::Profile::FilePath("/p/Profile"), "/p/Profile/profile.txt");
    // The file must exist before Current(Folder()) below, which is the call that reads it.
    Write("scroll_speed 9\n");
    // Asked before the folder was given: the defaults, and no folder pinned by the question.
    EXPECT_EQ(Core::Profile::Current().scroll_speed, Options{}.scroll_speed);
    EXPECT_EQ(Core::Profile::PinnedFolder(), "");
    Options& first = Core::Profile::Current(Folder());
    EXPECT_EQ(&Core::Profile::Current(), &first);
    EXPECT_EQ(Core::Profile::PinnedFolder(), Folder());
    EXPECT_EQ(first.scroll_speed, 9);
    // The file still says 9. The 1 expected at the end proves that later calls return the object
    // in memory and do not load again.
    first.scroll_speed = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(&Core::Profile::Current(Folder()), &first);  // the same folder again is no error
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::testing::internal::CaptureStderr();
    // A different folder after the first is reported on standard error and otherwise ignored: same
    // object, same pinned folder.
    EXPECT_EQ(&Core::Profile::Current("elsewhere"), &first);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[Profile] ", 0), 0u) << err;
    EXPECT_NE(err.find("elsewhere"), std::string::npos) << err;
    EXPECT_EQ(Core::Profile::Current().scroll_speed, 1);
    EXPECT_EQ(Core::Profile::PinnedFolder(), Folder());
}

} // namespace
