// The options dialog: the profile shown in its controls (clamped, sizes the buttons cannot show left
// unmarked), OK writing exactly the shown fields to the profile file and the sound device and asking for
// a new frame on a width change, Cancel and Escape applying nothing, and a save that fails kept on screen.
#include "DialogWorld.h"

#include "core/Profile.h"
#include "dialogs/OptionsDialog.h"
#include "platform/Audio.h"
#include "tests/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace DialogTest;
namespace fs = std::filesystem;
using Core::Profile::Options;

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OptionsDialog : public World {
protected:
    void SetUp() override {
        World::SetUp();
        // The current profile is shared by the whole process, so it is copied here and put back in
        // TearDown; otherwise the values of one test would leak into the next.
        saved = Core::Profile::Current();
        folder = fm_test::TestFolder() / "profile";
        fs::create_directories(folder);
    }
    void TearDown() override {
        Core::Profile::Current() = saved;
        // Pressing OK sets the music channel's volume on the shared device, even to 0, so full
        // gain is restored for the tests that follow.
        HAL::Audio::g_device.music.volume = HAL::Audio::kFullGain;
        World::TearDown();
    }
    // Opened from the game menu's fifth entry, saving into the test's folder.
    void Open(const Options& profile) {
        // The profile is set before the click because the dialog takes its controls' values from
        // it when it opens.
        Core::Profile::Current() = profile;
        D().dialog = GameDialogs::kGameMenu;
        ClickAt(GameDialogs::MenuButtonRect(kW, kH, 5));
        // A failed assertion here leaves only Open, not the test that called it.
        ASSERT_EQ(D().dialog, GameDialogs::kOptions);
        // Set once the dialog is open and before OK can be pressed, so that saving goes to the
        // test's folder. A test that wants another folder must change it after Open.
        GameDialogs::Options().folder = folder.string();
    }
    GameDialogs::OptionsForm& O() { return GameDialogs::Options(); }
    // Indices 0 to 2 are the three size buttons, 3 is OK and 4 is Cancel.
    SDL_Rect Size(int32_t i) { return GameDialogs::OptionsButtonRect(kW, kH, i); }
    SDL_Rect Ok() { return Size(3); }
    SDL_Rect Cancel() { return Size(4); }

    Options saved;
    fs::path folder;
};

TEST_F(OptionsDialog, TheProfileShownClampedAndUnshownSizesUnmarked) {
    struct Case {
        int32_t width, height, music, text_size, scroll;
        int32_t size, music_value, text_value, scroll_value;
    };
    // The text slider counts tens above 100: 150 shows as 5 and 200 as 10, while 80 and -30 are
    // both held at 0. Music 99 becomes 10 and -4 becomes 0. The size is the index of the matching
    // button, or -1 when none matches.
    for (const Case c : {Case{1024, 768, 7, 100, 5, 1, 7, 0, 5}, Case{800, 600, 0, 200, 10, 0, 0, 10, 10},
                         Case{1280, 1024, 10, 150, 0, 2, 10, 5, 0},
                         // Sizes the buttons cannot show mark none; a hand-edited profile is clamped.
                         Case{1920, 1080, 99, 80, 3, -1, 10, 0, 3}, Case{1152, 864, -4, -30, 42, -1, 0, 0, 10}}) {
        Options p;
        p.screen_width = c.width, p.screen_height = c.height, p.music_volume = c.music, p.text_size = c.text_size;
        p.scroll_speed = c.scroll;
        Open(p);
        const Screens::Preferences::Form& f = O().form;
        EXPECT_EQ(f.size, c.size) << c.width;
        EXPECT_EQ(f.music.value, c.music_value) << c.music;
        EXPECT_EQ(f.text.value, c.text_value) << c.text_size;
        EXPECT_EQ(f.scroll.value, c.scroll_value) << c.scroll;
        EXPECT_EQ(f.music.max, 10);
    }
}

TEST_F(OptionsDialog, OkWritesTheShownFieldsAndKeepsTheRest) {
    Options p;
    // No button matches this size, so OK has no choice to write and must leave both numbers alone.
    p.screen_width = 1920, p.screen_height = 1080;
    p.game_speed = 2, p.graphics_detail = 0, p.connection = 4, p.name = "Ysolde";
    p.recent_games = {{"North fort", "10.0.0.7"}};
    // The text size lies below what the slider can show and the two boxes start in opposite
    // states, so the test sees one box cleared and the other ticked.
    p.music_volume = 5, p.sound_volume = 5, p.text_size = 80, p.production_queue = 0, p.audio_taunts = 1;
    Open(p);
    Screens::Preferences::Form& f = O().form;
    // The music slider's track pressed at its left end, the taunts and queue boxes flipped.
    Send(Button(SDL_MOUSEBUTTONDOWN, f.music.rect.x, f.music.rect.y + 5));
    Send(Button(SDL_MOUSEBUTTONUP, f.music.rect.x, f.music.rect.y + 5));
    ClickAt(f.taunts.rect);
    ClickAt(f.queue.rect);
    ClickAt(Ok());
    EXPECT_EQ(D().dialog, GameDialogs::kGameMenu);

    Options want = p;
    // The text slider was never touched, yet 80 turns into 100: it was shown as 0, and OK writes
    // what is shown. The sound volume stays at 5 for the same reason.
    want.music_volume = 0, want.audio_taunts = 0, want.production_queue = 1, want.text_size = 100;
    EXPECT_EQ(Core::Profile::Current(), want) << "no size button chosen: 1920 x 1080 kept";
    // Comparing the whole file with the formatted profile also catches a field that was lost or
    // changed without being shown.
    EXPECT_EQ(Bytes(Core::Profile::FilePath(folder.string())), Core::Profile::Format(want));
    EXPECT_EQ(HAL::Audio::g_device.music.volume, 0) << "music 0 silences the channel";
    EXPECT_FALSE(D().size_changed) << "the width is unchanged";
}

TEST_F(OptionsDialog, AWidthChangeAsksForANewFrame) {
    struct Case { int32_t from_w, from_h, button; bool changed; int32_t w, h; };
    // Only a different width asks for a frame: going from 1024 to the 1024 button does not. The
    // 1152 case starts with no button marked and still takes the size chosen.
    for (const Case c : {Case{1024, 768, 2, true, 1280, 1024}, Case{1024, 768, 1, false, 1024, 768},
                         Case{1152, 864, 2, true, 1280, 1024}, Case{1280, 1024, 0, true, 800, 600}}) {
        Options p;
        p.screen_width = c.from_w, p.screen_height = c.from_h, p.music_volume = 10;
        Open(p);
        // An earlier case may have left the flag true, which would hide a missing request or spoil
        // the case that expects none.
        D().size_changed = false;
        ClickAt(Size(c.button));
        EXPECT_EQ(O().form.size, c.button);
        ClickAt(Ok());
        EXPECT_EQ(D().size_changed, c.changed) << c.from_w << " to button " << c.button;
        EXPECT_EQ(Core::Profile::Current().screen_width, c.w);
        EXPECT_EQ(Core::Profile::Current().screen_height, c.h);
        // The top of the slider, 10, gives 256 on the device, as 0 gives silence in the test
        // above.
        EXPECT_EQ(HAL::Audio::g_device.music.volume, 256);
    }
}

TEST_F(OptionsDialog, CancelAndEscapeApplyNothing) {
    const Options p;
    // The file is written first so that there are real bytes to compare. With no file, both reads
    // would be empty and would match whatever had happened.
    ASSERT_TRUE(Core::Profile::Save(p, folder.string()));
    const std::string before = Bytes(Core::Profile::FilePath(folder.string()));
    for (const bool escape : {false, true}) {
        Open(p);
        ClickAt(Size(2));
        ClickAt(O().form.garrison.rect);
        const SDL_Rect m = O().form.music.rect;
        // The point is just past the track's right edge, which still counts as beside it, so the
        // slider jumps to 10. The assertion after it makes sure there is a change for Cancel to
        // drop.
        ClickAt(SDL_Point{m.x + m.w, m.y + 2});
        ASSERT_EQ(O().form.music.value, 10);
        if (escape) Send(Key(SDLK_ESCAPE));
        else ClickAt(Cancel());
        // Cancel steps back to the game menu the dialog was opened from, while Escape closes the
        // dialogs altogether.
        EXPECT_EQ(D().dialog, escape ? GameDialogs::kNone : GameDialogs::kGameMenu);
        EXPECT_EQ(Core::Profile::Current(), p);
        EXPECT_EQ(Bytes(Core::Profile::FilePath(folder.string())), before);
        EXPECT_FALSE(D().size_changed);
    }
}

TEST_F(OptionsDialog, ASliderTakesPressesBesideItsTrackOnly) {
    Open(Options{});
    Screens::Preferences::Form& f = O().form;
    const SDL_Rect r = f.sound.rect;
    struct Case { int32_t x, y; bool takes; int32_t value; };
    // A press 6 pixels left of the track or 5 past its right edge is taken and held to 0 or 10; 7
    // pixels left is refused. There is no such margin above or below: the rows r.y - 1 and r.y +
    // r.h are refused.
    for (const Case c : {Case{r.x - 6, r.y + 1, true, 0}, Case{r.x + r.w + 5, r.y + r.h - 1, true, 10},
                         Case{r.x - 7, r.y + 1, false, 4}, Case{r.x + 10, r.y - 1, false, 4},
                         Case{r.x + 10, r.y + r.h, false, 4}}) {
        // 4 is neither end of the slider, so a refused press, which leaves it, cannot be mistaken
        // for one that was taken.
        f.sound.value = 4;
        Send(Button(SDL_MOUSEBUTTONDOWN, c.x, c.y));
        Send(Button(SDL_MOUSEBUTTONUP, c.x, c.y));
        EXPECT_EQ(f.sound.value, c.value) << c.x - r.x << "," << c.y - r.y;
    }
    // A drag beyond the end keeps setting while the pointer stays beside the track.
    Send(Button(SDL_MOUSEBUTTONDOWN, r.x + 100, r.y + 5));
    Send(Motion(r.x + r.w + 4, r.y + 5));
    EXPECT_EQ(f.sound.value, 10);
    // Taken by its x alone, this point near the left end would lower the value, so staying at 10
    // shows that the height is checked during a drag too.
    Send(Motion(r.x + 40, r.y - 3));
    EXPECT_EQ(f.sound.value, 10) << "above the track nothing changes";
    Send(Button(SDL_MOUSEBUTTONUP, r.x + 40, r.y - 3));
}

TEST_F(OptionsDialog, AFailedSaveIsShownAndTheDialogStays) {
    // A file where the folder should be: no temporary file can be made beside the profile.
    const fs::path blocked = fm_test::TestFolder() / "blocked";
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // dialog tries to save.
    std::ofstream(blocked) << "x";
    Options p;
    p.sound_volume = 2;
    Open(p);
    // Changed after Open, which has just set the usual folder.
    O().folder = blocked.string();
    ClickAt(O().form.garrison.rect);
    ClickAt(Ok());
    EXPECT_EQ(D().dialog, GameDialogs::kOptions);
    ASSERT_TRUE(O().notice.open);
    EXPECT_NE(O().notice.message.find(Core::Strings::Get(9530)), std::string::npos) << O().notice.message;
    // The message must be longer than the general text by more than two characters, so that text
    // with a bare separator after it does not pass.
    EXPECT_GT(O().notice.message.size(), Core::Strings::Get(9530).size() + 2) << "the reason is said";
    // The profile in memory takes the new values although nothing reached the disk.
    EXPECT_EQ(Core::Profile::Current().one_click_garrison, 1) << "the values hold for this run";
    // While the notice shows, the dialog's buttons are out of reach; its own button closes it.
    ClickAt(Cancel());
    EXPECT_TRUE(O().notice.open);
    // Closing the notice leads back to the options and not to the game menu, so the player can try
    // again or cancel.
    ClickAt(O().notice.button.rect);
    EXPECT_FALSE(O().notice.open);
    EXPECT_EQ(D().dialog, GameDialogs::kOptions);
}

} // namespace
