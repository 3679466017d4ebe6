// The save dialog: the saved games listed by stem, the name field and the names it refuses, Save and
// Enter handing the name over, and the file the game loop makes of it read back.
#include "DialogWorld.h"

#include "core/Files.h"
#include "net/Files.h"
#include "save/Save.h"
#include "sim/world/Digest.h"
#include "tests/TempFolder.h"
#include "tests/save/Games.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace DialogTest;
namespace fs = std::filesystem;

class SaveDialog : public World {
protected:
    // Opening leaves the name field's text as it was, so a test that opens the dialog twice must
    // clear save_name itself if it wants an empty field.
    void Open(const fs::path& folder) {
        GameDialogs::OpenSave(D(), folder.string());
        D().dialog = GameDialogs::kSaveGame;
    }
    const Screens::Theme& Theme() { return GameDialogs::GameDialogTheme(50018, kW, kH); }
    // Both button rectangles are layout positions shifted by the theme's offset, so the clicks
    // land in window coordinates wherever the layout sits in the frame.
    SDL_Rect SaveButton() { return {Theme().offset_x + 187, Theme().offset_y + 382, 140, 30}; }
    SDL_Rect CancelButton() { return {Theme().offset_x + 347, Theme().offset_y + 382, 140, 30}; }
    // A point on the list's first row.
    SDL_Point FirstRow() { return {Theme().offset_x + 100, Theme().offset_y + 82 + 3}; }
    // An SDL text input event carries at most 31 bytes and a terminator, so longer text goes in
    // pieces of 20 bytes: 45 bytes become 20, 20 and 5. The cut counts bytes, so a multi-byte
    // character must not straddle a multiple of 20. Empty text sends nothing.
    void Type(const std::string& text) {
        for (size_t at = 0; at < text.size(); at += 20) Send(Typed(text.substr(at, 20)));
    }
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // dialog lists the folder.
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
};

TEST_F(SaveDialog, WithNoSavesSaveWaitsForAName) {
    const fs::path folder = fm_test::TestFolder() / "none";
    fs::create_directories(folder);
    Open(folder);
    EXPECT_TRUE(D().saves.items.empty());
    EXPECT_TRUE(D().save_name.active);
    // The button and the Enter key are both tried on the empty field, since either one can save.
    ClickAt(SaveButton());
    Send(Key(SDLK_RETURN));
    EXPECT_EQ(D().dialog, GameDialogs::kSaveGame) << "an empty name saves nothing";
    EXPECT_EQ(D().result, GameDialogs::kNoResult);
    Type("Evening");
    ClickAt(SaveButton());
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
    EXPECT_EQ(D().result, GameDialogs::kSave);
    EXPECT_EQ(D().save_target, "Evening");

    // A folder that cannot be read lists nothing; the typed name stays from the last opening.
    Open(folder / "missing");
    EXPECT_TRUE(D().saves.items.empty());
    EXPECT_EQ(D().save_name.text, "Evening");
    ClickAt(CancelButton());
    EXPECT_EQ(D().dialog, GameDialogs::kNone);
}

TEST_F(SaveDialog, ListedByStemAndAPickedNameSavedOnEnter) {
    const fs::path folder = fm_test::TestFolder() / "saves";
    // A directory with the save extension must stay out of the list, as must notes.txt;
    // Morning.GAM shows that the extension matches in either case.
    fs::create_directories(folder / "sub.gam");
    Touch(folder / "Morning.GAM");
    Touch(folder / "night.gam");
    Touch(folder / "notes.txt");
    Open(folder);
    EXPECT_EQ(D().saves.items, (std::vector<std::string>{"Morning", "night"}));
    // The press alone picks the row and copies its stem into the name field; no release is sent.
    Send(Button(SDL_MOUSEBUTTONDOWN, FirstRow().x, FirstRow().y));
    EXPECT_EQ(D().save_name.text, "Morning");
    Send(Key(SDLK_RETURN));
    EXPECT_EQ(D().result, GameDialogs::kSave);
    EXPECT_EQ(D().save_target, "Morning");
    // The game loop's file: the listed stem with the extension in lower case, in the folder.
    EXPECT_EQ(fs::path(Save::SaveName(folder.string(), D().save_target)), folder / "Morning.gam");
}

TEST_F(SaveDialog, TheNameTakesFortyBytes) {
    Open(fm_test::TestFolder());
    // The first two pieces fill the field to exactly 40 bytes, so nothing of the last five is
    // taken.
    Type(std::string(45, 'n'));
    EXPECT_EQ(D().save_name.text, std::string(40, 'n'));
    Send(Key(SDLK_BACKSPACE));
    EXPECT_EQ(D().save_name.text.size(), 39u);
}

TEST_F(SaveDialog, NamesThatAreNoPlainStemAreRefused) {
    // The field drops some characters while typing, and SaveNameOk judges what is left. In "x..y"
    // the second dot is dropped and "x.y" saves; "end " keeps its space, as more text could
    // follow, but is refused as it stands.
    struct Case {
        const char* typed;
        const char* kept;  // what the field holds after typing it
        bool saves;
    };
    const Case cases[] = {
        {"a/b", "ab", true},      {"a\\b", "ab", true},   {"..", "", false},       {".x", "x", true},
        {"x..y", "x.y", true},    {"a\tb", "ab", true},   {"end ", "end ", false}, {" lead", "lead", true},
        {"a:b*c?", "abc", true},  {"dots.", "dots.", false}, {"Gëstern 2", "Gëstern 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The name outlives an opening, so without this each case would type onto the previous
        // one's text.
        D().save_name.text.clear();
        Open(fm_test::TestFolder());
        Type(c.typed);
        EXPECT_EQ(D().save_name.text, c.kept);
        EXPECT_EQ(GameDialogs::SaveNameOk(D().save_name.text), c.saves);
        Send(Key(SDLK_RETURN));
        EXPECT_EQ(D().result == GameDialogs::kSave, c.saves);
        // Reset so that a refused name is not taken for saved because of the case before it.
        D().result = GameDialogs::kNoResult;
    }
    // These go straight to SaveNameOk, because typing would strip most of the faults before the
    // check saw them.
    for (const char* name : {"a/b", "a\\b", "..", ".x", "a\tb", "a ", "", "x\x7f"})
        EXPECT_FALSE(GameDialogs::SaveNameOk(name)) << name;
}

TEST_F(SaveDialog, AWorldSavedUnderTheHandedNameReadsBackEqual) {
    const fs::path folder = fm_test::TestFolder() / "round";
    fs::create_directories(folder);
    Open(folder);
    Type("Round trip");
    Send(Key(SDLK_RETURN));
    ASSERT_EQ(D().result, GameDialogs::kSave);
    // What the game loop does with the answer.
    const std::string path = Save::SaveName(folder.string(), D().save_target);
    const std::unique_ptr<ECS::Simulation> game = save_test::Started(save_test::TrialsSetup(), true);
    // Sixty steps move the world on from its starting state before it is written.
    for (int i = 0; i < 60; ++i) game->Update(ECS::kStepMs);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Save::Write(*game, bytes));
    ASSERT_TRUE(Save::WriteBytes(path, bytes));
    EXPECT_EQ(fs::path(path), folder / "Round trip.gam");
    std::vector<uint8_t> read;
    ASSERT_TRUE(Save::ReadBytes(path, read));
    const std::unique_ptr<ECS::Simulation> restored = save_test::Blank(true);
    std::string why;
    ASSERT_TRUE(Save::Read(*restored, read, &why)) << why;
    // Equal digests of the two registries stand for equal worlds, without comparing them piece by
    // piece.
    EXPECT_EQ(ECS::Digest::Of(restored->registry), ECS::Digest::Of(game->registry));
}

} // namespace
