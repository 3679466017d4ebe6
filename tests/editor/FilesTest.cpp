// The editor's scenario files: the new scenario, a save read back byte for byte, the menu's save and its
// question before leave, open and new, the test play's file, the open list, and hostile files and names.
#include "tests/editor/EditorFixture.h"

#include "editor/Files.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "screens/kit/Folders.h"

#include <filesystem>
#include <fstream>

namespace {

using editor_test::Blank;
using editor_test::EditorTest;
using editor_test::Press;

// Reads the whole file in binary mode, so no newline translation can upset a byte comparison. A
// file that cannot be opened gives an empty vector and no error, because the iterator of a failed
// stream equals the end iterator.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The menu's row (0 leave ... 6 close) pressed.
void MenuRow(Editor::State& state, int row) {
    // The top of each row below the menu box's own top; the press lands 10 pixels further down.
    // Row 5, the test play, is pressed at box.y + 280. The rows are 50 pixels apart except the
    // last, which stands 70 below its neighbour, so the offset cannot be computed from the row
    // number.
    static constexpr int kOffsets[] = {20, 70, 120, 170, 220, 270, 340};
    // Forcing the menu open first makes the press reach it whatever dialog an earlier step left
    // up, so callers need not close anything between two calls.
    state.modal = Editor::State::kMenu;
    const SDL_Rect box = Editor::MenuBox(state);
    Editor::HandleEvent(state, Press(box.x + 40, box.y + kOffsets[row] + 10));
}

// Runs fn with both output streams captured and throws the text away. GoogleTest allows one
// capture per stream at a time, so fn must not call editor_test::Open, which captures both streams
// itself.
void Quiet(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

TEST_F(EditorTest, ANewScenarioIsTheEditorsStart) {
    const Scenario::File file = Editor::NewFile();
    EXPECT_EQ(file.version, "1.18");
    EXPECT_EQ(file.width, 144u);
    EXPECT_EQ(file.terrain.size(), 144u * 144u);
    EXPECT_EQ(file.header_players, 8u);
    for (size_t p = 1; p <= 8; ++p) {
        EXPECT_TRUE(file.players[p].active);
        EXPECT_EQ(file.players[p].human, p == 1 ? 1 : 0);
        EXPECT_EQ(file.players[p].civ, int32_t(p));
        EXPECT_EQ(file.players[p].colour, int32_t(p) - 1);
        // The expected camera is 72.5 tiles in 32.32 fixed point, worked out in integers: 725
        // shifted up by 32 bits and divided by 10 leaves no remainder, so the raw values can be
        // compared exactly.
        EXPECT_EQ(file.players[p].camera_x.raw, (int64_t{725} << 32) / 10);
        EXPECT_EQ(file.players[p].stances[p], 0);
        // Looks at one other player's stance: player 1 is checked towards player 2, and players 2
        // to 8 towards player 1, so the index never falls on the player's own entry, which the
        // line above expects to be 0.
        EXPECT_EQ(file.players[p].stances[p == 1 ? 2 : 1], 3);
        EXPECT_EQ(file.players[p].name, Core::Strings::Get(10340 + int32_t(p)));
    }
    EXPECT_EQ(file.view_x, 72);
    EXPECT_EQ(file.victory.conquest, 1);
    // The untouched new scenario must already satisfy the writer; if it is refused, the reason
    // lands in why and is printed with the failure.
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(Scenario::Write(file, bytes, &why)) << why;
}

TEST_F(EditorTest, ASaveReadsBackAndWritesTheSameBytes) {
    editor_test::PrefHome home;
    Scenario::File file = Blank(60, 50);
    file.players[1].units.push_back(editor_test::Object(0, 83, 10.5, 12.5));
    file.texts[0].text = "Hold the ford.";
    editor_test::Open(state, file);
    state.modified = 1;
    const std::string path = fm_test::TestFile("one.scn");
    ASSERT_TRUE(Editor::SaveTo(state, path, true));
    EXPECT_EQ(state.path, path);
    EXPECT_EQ(state.modified, 0);
    Scenario::File loaded;
    std::string why;
    ASSERT_TRUE(Scenario::Load(path, -1, loaded, &why)) << why;
    // The text was set in texts[0] before the save and is looked for in the header here, so the
    // save has to carry the first text over into the header's instructions.
    EXPECT_EQ(loaded.header_instructions, "Hold the ford.");
    EXPECT_EQ(loaded.name, "one.scn");
    EXPECT_EQ(loaded.header_players, 8u);
    // Writing the loaded scenario again must give the file's exact bytes, which shows that the
    // reader drops or alters nothing that the writer puts out.
    std::vector<uint8_t> again;
    ASSERT_TRUE(Scenario::Write(loaded, again, &why)) << why;
    EXPECT_EQ(again, Bytes(path));
    // The saved camera is the tile under the map view's centre.
    float x = 0, y = 0;
    ASSERT_TRUE(Editor::WorldAt(state, state.view.x + state.view.w / 2, state.view.y + state.view.h / 2, x, y));
    // The file's axes are turned against the world's: view_y follows world x, while view_x follows
    // world y counted from the far end of the 60 tile width. A centre at world y 20 would be
    // stored as view_x 60 - 1 - 20 = 39.
    EXPECT_EQ(loaded.view_y, int32_t(std::lround(x)));
    EXPECT_EQ(loaded.view_x, 60 - 1 - int32_t(std::lround(y)));
}

TEST_F(EditorTest, AFailedSaveKeepsTheScenarioAndTheOldFile) {
    editor_test::Open(state, Blank(40, 40));
    state.path = "kept.scn";
    state.modified = 1;
    // A folder stands where the file would go: the write cannot replace it.
    const std::string blocked = fm_test::TestFile("blocked.scn");
    // The inner folder keeps the blocking folder from being empty, so it cannot simply be replaced
    // by a rename, and its survival is checked after the save.
    std::filesystem::create_directories(blocked + "/inside");
    // Starts as true so that the check below passes only if SaveTo really returned false.
    bool saved = true;
    Quiet([&] { saved = Editor::SaveTo(state, blocked, true); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(state.path, "kept.scn");
    EXPECT_EQ(state.modified, 1);
    EXPECT_EQ(state.status, Core::Strings::Get(2403));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    // Nor does a save into a folder that is not there make a chain of folders.
    const std::string deep = (fm_test::TestFolder() / "no" / "such" / "x.scn").string();
    Quiet([&] { saved = Editor::SaveTo(state, deep, true); });
    EXPECT_FALSE(saved);
    EXPECT_FALSE(std::filesystem::exists(fm_test::TestFile("no")));
    EXPECT_FALSE(Editor::SaveTo(state, "", true));
}

TEST_F(EditorTest, SaveIsDisabledUntilTheScenarioHasAPath) {
    editor_test::PrefHome home;
    editor_test::Open(state, Blank(40, 40));
    state.modified = 1;
    // Row 1 is save. The freshly opened state has no path yet, so the press must change neither
    // the dialog nor the modified mark.
    MenuRow(state, 1);
    EXPECT_EQ(state.modal, Editor::State::kMenu);  // the disabled button took nothing
    EXPECT_EQ(state.modified, 1);
    // Save as offers the path's stem.
    state.path = fm_test::TestFile("named.scn");
    MenuRow(state, 2);
    EXPECT_EQ(state.modal, Editor::State::kSaveAs);
    EXPECT_EQ(state.save_as_name, "named");
    // Focus is held as a pointer to the string being edited, so comparing addresses shows that
    // typing would go into the name field.
    EXPECT_EQ(state.ui.focused, &state.save_as_name);
    // The save as dialog is still up here; MenuRow puts the menu back, and with a path set the
    // same row now saves and closes the menu.
    MenuRow(state, 1);
    EXPECT_EQ(state.modal, Editor::State::kNoDialog);
    EXPECT_EQ(state.modified, 0);
    EXPECT_TRUE(std::filesystem::exists(state.path));
}

TEST_F(EditorTest, TheTestPlayWritesItsOwnFileAndLeavesThePathAndTheMark) {
    editor_test::PrefHome home;
    editor_test::Open(state, Blank(40, 40));
    state.path = "mine.scn";
    state.modified = 1;
    state.test_difficulty = 1;
    // All eight players are active, but only player 1 is human. With the unit given to player 3
    // below, the seats expected are 1 and 3; the other six are active yet own nothing.
    for (size_t p = 1; p <= 8; ++p) state.file.players[p].active = 1, state.file.players[p].human = p == 1;
    state.file.players[3].units.push_back(Scenario::Unit{});
    // The second round must write over the first round's test file: its text changes from "round
    // 0" to "round 1", so a stale file would fail the check on the instructions.
    for (int round = 0; round < 2; ++round) {
        state.file.texts[0].text = "round " + std::to_string(round);
        Quiet([&] { MenuRow(state, 5); });
        EXPECT_EQ(state.leave, Editor::State::kTestPlay);
        EXPECT_EQ(state.path, "mine.scn");
        EXPECT_EQ(state.modified, 1);
        EXPECT_EQ(state.test_setup.scenario_path, Editor::TestPath());
        EXPECT_EQ(state.test_setup.difficulty, 1);
        // Seated: the human player to play from and the one who owns something, no empty seat.
        for (size_t p = 1; p <= 8; ++p) EXPECT_EQ(state.test_setup.players[p].present, p == 1 || p == 3) << p;
        Scenario::File written;
        ASSERT_TRUE(Scenario::Load(Editor::TestPath(), -1, written));
        EXPECT_EQ(written.header_instructions, "round " + std::to_string(round));
        // Cleared so that the next round sees kTestPlay only if its own press sets it.
        state.leave = Editor::State::kStay;
    }
    EXPECT_EQ(std::filesystem::path(Editor::TestPath()).filename(), "editor-test.scn");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test: the
    // file must lie under the folder that PrefHome set up.
    EXPECT_EQ(Editor::TestPath().rfind(fm_test::TestFile("xdg"), 0), 0u);
}

TEST_F(EditorTest, UnsavedChangesAskBeforeLeaveOpenAndNew) {
    editor_test::PrefHome home;
    struct Case {
        int row;
        int32_t after;
    };
    // Each row is paired with the command that must wait in state.after while the question is up:
    // 0 leaves, 3 shows the open list, 4 starts a new scenario.
    for (const Case& c : {Case{0, Editor::State::kLeave}, Case{3, Editor::State::kOpenList}, Case{4, Editor::State::kNewScenario}}) {
        editor_test::Open(state, Blank(40, 40));
        state.modified = 1;
        MenuRow(state, c.row);
        EXPECT_EQ(state.modal, Editor::State::kSaveChanges) << c.row;
        EXPECT_EQ(state.after, c.after) << c.row;
        EXPECT_EQ(state.leave, Editor::State::kStay);
        // Taken once while the question is showing and used for every later press in this round.
        // Its buttons share the height y + 110: save at x + 30, do not save at x + 175, cancel at
        // x + 320. The save as dialog is pressed through the same box.
        const SDL_Rect box = Editor::SmallBox(state);
        // Cancel forgets the command.
        Editor::HandleEvent(state, Press(box.x + 320, box.y + 110));
        EXPECT_EQ(state.modal, Editor::State::kNoDialog);
        EXPECT_EQ(state.after, Editor::State::kNothing);
        // Do not save carries it out.
        MenuRow(state, c.row);
        Quiet([&] { Editor::HandleEvent(state, Press(box.x + 175, box.y + 110)); });
        if (c.after == Editor::State::kLeave) EXPECT_EQ(state.leave, Editor::State::kLeaveEditor);
        if (c.after == Editor::State::kOpenList) EXPECT_EQ(state.modal, Editor::State::kOpenDialog);
        if (c.after == Editor::State::kNewScenario) {
            EXPECT_EQ(state.file.width, 144u);
            EXPECT_EQ(state.modified, 0);
        }
        // Save without a path turns into save as, and the command follows the save.
        state.leave = Editor::State::kStay;
        state.modal = Editor::State::kNoDialog;
        state.path.clear();
        state.modified = 1;
        MenuRow(state, c.row);
        Editor::HandleEvent(state, Press(box.x + 30, box.y + 110));
        EXPECT_EQ(state.modal, Editor::State::kSaveAs);
        EXPECT_EQ(state.ui.focused, &state.save_as_name);
        state.save_as_name = "asked";
        // The same spot as the press before, but the dialog there is now save as, so this one
        // confirms the name. The file is written first and the waiting command runs after it.
        Quiet([&] { Editor::HandleEvent(state, Press(box.x + 30, box.y + 110)); });
        // A new scenario clears the path once the save is done, so its case is left out here and
        // expected to have an empty path below.
        if (c.after != Editor::State::kNewScenario) EXPECT_EQ(state.path, Editor::SaveAsPath("asked"));
        EXPECT_TRUE(std::filesystem::exists(Editor::SaveAsPath("asked")));
        EXPECT_EQ(state.after, Editor::State::kNothing);
        if (c.after == Editor::State::kLeave) EXPECT_EQ(state.leave, Editor::State::kLeaveEditor);
        if (c.after == Editor::State::kOpenList) EXPECT_EQ(state.modal, Editor::State::kOpenDialog);
        if (c.after == Editor::State::kNewScenario) EXPECT_TRUE(state.path.empty());
    }
    // Without changes the command runs at once.
    editor_test::Open(state, Blank(40, 40));
    MenuRow(state, 0);
    EXPECT_EQ(state.leave, Editor::State::kLeaveEditor);
}

TEST_F(EditorTest, TheOpenListWithoutFoldersIsEmptyAndItsButtonOff) {
    editor_test::PrefHome home;
    std::filesystem::create_directories(fm_test::TestFile("run"));
    const std::filesystem::path was = std::filesystem::current_path();
    // The scenario folders can be relative to the working directory, so running from a new, bare
    // folder keeps installed scenarios out of the list; the user's own folder is removed next.
    std::filesystem::current_path(fm_test::TestFile("run"));
    std::filesystem::remove_all(Screens::ScenariosDir());
    editor_test::Open(state, Blank(40, 40));
    // The call returns true for this empty list, whereas the tests below, which put files in the
    // folder, expect false.
    EXPECT_TRUE(Editor::ShowOpenList(state));
    EXPECT_EQ(state.modal, Editor::State::kOpenDialog);
    EXPECT_TRUE(state.open_names.empty());
    EXPECT_EQ(state.open_choice, -1);
    const SDL_Rect box = Editor::MenuBox(state);
    Editor::HandleEvent(state, Press(box.x + 30, box.y + 350));
    EXPECT_EQ(state.modal, Editor::State::kOpenDialog);  // the open button is off
    // The working directory belongs to the whole process, so later tests would inherit it. The
    // checks above are all EXPECTs, which do not return early, so this line is reached even when
    // one fails.
    std::filesystem::current_path(was);
}

// Without a preference folder the user's scenario folder is the installed one, which the list also
// reads: its files must still show once each.
TEST_F(EditorTest, TheOpenListNamesEachFileOnceWhenTheUserFolderIsTheInstalledOne) {
    // Puts the directory and variables back from its destructor because the ASSERTs below leave
    // the test early when they fail. The xdg copy is made before any setenv, which may invalidate
    // the pointer getenv gave; afterwards xdg_set only tells whether the variable existed.
    struct Restore {
        std::filesystem::path dir = std::filesystem::current_path();
        std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        const char* xdg_set = std::getenv("XDG_DATA_HOME");
        std::string xdg = xdg_set ? xdg_set : "";
        ~Restore() {
            std::filesystem::current_path(dir);
            setenv("HOME", home.c_str(), 1);
            if (xdg_set) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
            else unsetenv("XDG_DATA_HOME");
        }
    } restore;
    // A regular file stands where both variables expect a folder, so no preference folder can be
    // created beneath it and the lookup has to fall back to the installed one.
    const std::string blocked = fm_test::TestFile("file-not-folder");
    std::ofstream(blocked) << "x";
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    setenv("HOME", blocked.c_str(), 1);
    std::filesystem::create_directories(fm_test::TestFile("game/run"));
    // From game/run the relative folder resolves to game/assets/original/Scenario inside the
    // test's own folder, so the files saved below never touch real assets.
    std::filesystem::current_path(fm_test::TestFile("game/run"));
    ASSERT_EQ(Screens::ScenariosDir(), "../assets/original/Scenario/");
    std::filesystem::create_directories(Screens::ScenariosDir());
    ASSERT_TRUE(Scenario::Save(Screens::ScenariosDir() + "river.scn", Blank(40, 40)));
    ASSERT_TRUE(Scenario::Save(Screens::ScenariosDir() + "woods.scx", Blank(40, 40)));
    editor_test::Open(state, Blank(40, 40));
    EXPECT_FALSE(Editor::ShowOpenList(state));
    // Two files, one of each extension, must give two names without extensions. Listing the shared
    // folder twice would give four.
    EXPECT_EQ(state.open_names, (std::vector<std::string>{"river", "woods"}));
    EXPECT_EQ(state.open_paths.size(), state.open_names.size());
}

TEST_F(EditorTest, OpeningReadsTheChosenFileAndRefusesHostileOnes) {
    editor_test::PrefHome home;
    editor_test::Open(state, Blank(40, 40));
    const std::string folder = Screens::ScenariosDir();
    std::filesystem::create_directories(folder);
    Scenario::File good = Blank(50, 30);
    good.texts[0].text = "good";
    ASSERT_TRUE(Scenario::Save((std::filesystem::path(folder) / "a good one.scn").string(), good));
    {
        // Starts with a valid version string, so the reader must fail on what follows it and not
        // on the first bytes.
        std::ofstream((std::filesystem::path(folder) / "broken.scn").string(), std::ios::binary) << "1.18 not a scenario";
        std::vector<uint8_t> bytes;
        Scenario::Write(good, bytes);
        // Half of a well-formed file: its beginning is valid and the data runs out partway.
        bytes.resize(bytes.size() / 2);
        std::ofstream((std::filesystem::path(folder) / "cut.scx").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Scenario::File huge = Blank(1024, 8);  // a 1024 x 1024 start is past what the grid holds
    ASSERT_TRUE(Scenario::Save((std::filesystem::path(folder) / "huge.scn").string(), huge));

    // A marker in the open scenario: after each refused file it must still be there, so a failed
    // open may not leave a partly replaced state behind.
    state.file.texts[0].text = "mine";
    EXPECT_FALSE(Editor::ShowOpenList(state));
    // At least four, not exactly four, since the list may hold scenarios from another folder too;
    // the bad files are therefore looked up by name and not by position.
    ASSERT_GE(state.open_names.size(), 4u);
    EXPECT_EQ(state.open_names[0], "a good one");
    for (const char* bad : {"broken", "cut", "huge"}) {
        const auto it = std::find(state.open_names.begin(), state.open_names.end(), bad);
        ASSERT_NE(it, state.open_names.end()) << bad;
        const std::string path = state.open_paths[size_t(it - state.open_names.begin())];
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Editor::Open(state, path)) << bad;
        const std::string said = testing::internal::GetCapturedStderr();
        // A refusal must print a single line that begins with the tag and the path, whatever
        // reason follows.
        EXPECT_EQ(said.rfind("[Editor] " + path + ": ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(state.status, Core::Strings::Get(9423));
        EXPECT_EQ(state.file.texts[0].text, "mine");
    }
    // The open button loads the chosen row.
    state.open_choice = 0;
    const SDL_Rect box = Editor::MenuBox(state);
    Quiet([&] { Editor::HandleEvent(state, Press(box.x + 30, box.y + 350)); });
    EXPECT_EQ(state.modal, Editor::State::kNoDialog);
    EXPECT_EQ(state.file.texts[0].text, "good");
    EXPECT_EQ(state.modified, 0);
    // The grid's sides are swapped against the file's: the file is 50 wide and 30 high, the world
    // 30 wide and 50 high.
    EXPECT_EQ(state.world->grid.width, 30);
    EXPECT_EQ(state.world->grid.height, 50);
}

TEST(EditorNames, OnlyAPlainFileStemIsAccepted) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // The two bytes after "caf" are one accented letter in UTF-8, so bytes above 127 must pass.
    // Refused are the empty name, path separators, a colon, an asterisk, a control character, a
    // leading dot or space, and a trailing dot.
    for (const Case& c : {Case{"My map", true}, Case{"river-crossing_2", true}, Case{"caf\xC3\xA9", true},
                          Case{"", false}, Case{"../x", false}, Case{"a/b", false}, Case{"a\\b", false},
                          Case{"..", false}, Case{".hidden", false}, Case{"trailing.", false}, Case{" padded", false},
                          Case{"c:x", false}, Case{"bell\a", false}, Case{"a*b", false}}) {
        EXPECT_EQ(Editor::NameAccepted(c.name), c.accepted) << c.name;
    }
    // The longest accepted name is 64 bytes; one more is refused.
    EXPECT_TRUE(Editor::NameAccepted(std::string(64, 'n')));
    EXPECT_FALSE(Editor::NameAccepted(std::string(65, 'n')));
}

} // namespace
