// The options screen over the sample set: the profile shown (clamped, an unshowable size unmarked), OK
// writing exactly the fields the screen shows, the name field's limits, Cancel writing nothing, a save
// that fails kept on screen, and the picture: the marked size button in the theme's state colour.
#include "screens/Options.h"
#include "screens/Screens.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "tests/TempFolder.h"
#include "tests/screens/KitFixture.h"
#include "tools/samples/PngWriter.h"

#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace Screens;
namespace fs = std::filesystem;
using Core::Profile::Options;

// Every test here works on the one screen state behind S() and Screens::Options(). Being a static
// object, the hook is constructed before any test body runs.
static fm_test::ResetHook options_reset_screens{&Screens::ResetState};

// One builder serves presses and releases, since SDL keeps both in e.button. The value-initialised
// event leaves every field not set here at zero.
SDL_Event OptionsMouse(uint32_t type, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event OptionsKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}
SDL_Event Typed(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copying at most one byte less than the buffer leaves the zero from the initialiser as the
    // terminator. SDL's buffer is 32 bytes, so one event carries 31 bytes at most and longer text
    // is cut.
    std::memcpy(e.text.text, text.data(), std::min(text.size(), sizeof e.text.text - 1));
    return e;
}
// Both halves go to the centre of the rectangle, so a control that acts on the release has seen
// its press first.
void OptionsClick(const SDL_Rect& r) {
    HandleEvent(OptionsMouse(SDL_MOUSEBUTTONDOWN, r.x + r.w / 2, r.y + r.h / 2));
    HandleEvent(OptionsMouse(SDL_MOUSEBUTTONUP, r.x + r.w / 2, r.y + r.h / 2));
}
// For a person to look at: FM_GALLERY_DIR names a folder.
void OptionsKeep(const fm_test::Picture& p, const std::string& name) {
    const char* dir = std::getenv("FM_GALLERY_DIR");
    // Unset and empty both mean no pictures, so an ordinary run writes none.
    if (!dir || !*dir) return;
    std::vector<uint8_t> rgba(p.pixels.size() * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        // The picture holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while the
        // writer takes bytes in the order R, G, B, A. 0x00C80A0A becomes 200, 10, 10, 255: the
        // alpha is set to opaque whatever the pixel held.
        rgba[4 * i] = uint8_t(p.pixels[i] >> 16), rgba[4 * i + 1] = uint8_t(p.pixels[i] >> 8);
        rgba[4 * i + 2] = uint8_t(p.pixels[i]), rgba[4 * i + 3] = 255;
    }
    std::string why;
    const Samples::Bytes png = Samples::PngBytes(p.width, p.height, rgba, why);
    fs::create_directories(dir);
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}
// Binary mode keeps line ends as they are on disk, so comparisons are byte for byte. A file that
// can't be opened gives an empty string.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a window with an 800 x 600 frame, the sample art and fonts, and a profile folder
// of its own. The current profile is global, so it is copied on the way in and put back on the way
// out.
class OptionsScreen : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        const fs::path art = KitTest::SampleArt();
        ASSERT_TRUE(InitCache((art / "Data" / "graphics.drs").string(), (art / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((art / "Data" / "interfac.drs").string()));
        ASSERT_TRUE(KitTest::GameFonts(win.renderer));
        saved = Core::Profile::Current();
        folder = fm_test::TestFolder() / "profile";
        fs::create_directories(folder);
    }
    void TearDown() override {
        Core::Profile::Current() = saved;
        // OK sets the music volume on the global audio device, so it has to be put back for later
        // tests.
        HAL::Audio::g_device.music.volume = HAL::Audio::kFullGain;
        KitTest::EndFonts();
        fm_test::SdlWindow::TearDown();
    }
    // The profile must be current before Open, which fills the form from it. The folder is set
    // before a test can press OK, so saves land in the test's own folder.
    void OpenWith(const Options& profile) {
        Core::Profile::Current() = profile;
        Screens::Open(kOptionsScreen);
        Screens::Options().folder = folder.string();
    }
    // The pointer is placed and the held flag dropped first, so the picture doesn't depend on
    // where the last click was. Clearing the frame keeps an earlier drawing out of the one read
    // back.
    fm_test::Picture Drawn(int32_t x, int32_t y) {
        S().x = x, S().y = y, S().held = false;
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        Draw(win.renderer);
        return GameFrame();
    }
    OptionsState& O() { return Screens::Options(); }

    Options saved;
    fs::path folder;
};

TEST_F(OptionsScreen, TheProfileShownClamped) {
    // The first five numbers go into the profile, the last four are what the form must show. A
    // size of -1 means that no size button is marked.
    struct Case { int32_t width, height, music, top_bar, sound; int32_t size, music_v, top_v, sound_v; };
    for (const Case c : {Case{1024, 768, 7, 100, 8, 1, 7, 0, 8}, Case{800, 600, 10, 200, 0, 0, 10, 10, 0},
                         Case{1920, 1080, 99, 80, -5, -1, 10, 0, 0}, Case{1152, 864, 0, 170, 11, -1, 0, 7, 10}}) {
        Options p;
        p.screen_width = c.width, p.screen_height = c.height, p.music_volume = c.music, p.top_bar_size = c.top_bar;
        p.sound_volume = c.sound, p.name = "Ysolde";
        OpenWith(p);
        EXPECT_EQ(O().form.size, c.size) << c.width;
        EXPECT_EQ(O().form.music.value, c.music_v);
        // The top bar's slider counts tens above 100: 170 shows as 7 and 200 as 10. A profile
        // value of 80 would be below zero and is held at 0.
        EXPECT_EQ(O().form.top_bar.value, c.top_v);
        EXPECT_EQ(O().form.sound.value, c.sound_v);
        EXPECT_EQ(O().name_field.text, "Ysolde");
    }
    // These are the two ends of the scale from slider step to device volume. The next test finds
    // the same 256 in the audio device after OK.
    EXPECT_EQ(Preferences::MusicLevel(10), 256);
    EXPECT_EQ(Preferences::MusicLevel(0), 0);
}

TEST_F(OptionsScreen, OkWritesOnlyTheShownFields) {
    Options p;
    // The speed, detail, connection and recent games are set so that a save which dropped or reset
    // them would show up in the comparison below.
    p.screen_width = 1920, p.screen_height = 1080, p.name = "Ysolde", p.game_speed = 2, p.graphics_detail = 1;
    p.connection = 3, p.recent_games = {{"Ford", "10.1.1.1"}}, p.text_size = 80, p.widescreen = 0, p.music_volume = 4;
    OpenWith(p);
    // An emptied name keeps the old one.
    for (int i = 0; i < 10; ++i) HandleEvent(OptionsKey(SDLK_BACKSPACE));
    // Ten backspaces meet six letters, so the last four fall on an empty field and must do
    // nothing.
    ASSERT_EQ(O().name_field.text, "");
    OptionsClick(O().form.wide.rect);
    const SDL_Rect m = O().form.music.rect;
    // The press lands 3 pixels to the right of the slider's rectangle and still counts: the value
    // goes from 4 to the top of the scale, 10.
    HandleEvent(OptionsMouse(SDL_MOUSEBUTTONDOWN, m.x + m.w + 3, m.y + 4));
    HandleEvent(OptionsMouse(SDL_MOUSEBUTTONUP, m.x + m.w + 3, m.y + 4));
    OptionsClick(O().ok.rect);
    EXPECT_EQ(S().screen, kMainScreen);
    Options want = p;
    // The click on the wide button and the one by the slider explain two of these. The text size
    // changes from 80 to 100 although the test never touched a control for it.
    want.widescreen = 1, want.text_size = 100, want.music_volume = 10;
    EXPECT_EQ(Core::Profile::Current(), want) << "1920 x 1080 kept without a size chosen";
    // The file must equal the formatted profile byte for byte, so memory and disk can't drift
    // apart.
    EXPECT_EQ(Bytes(Core::Profile::FilePath(folder.string())), Core::Profile::Format(want));
    EXPECT_EQ(HAL::Audio::g_device.music.volume, 256);

    // A size chosen is written; a new name replaces the old.
    OpenWith(want);
    // Typed text goes to the end of the name, and the field takes it straight after opening
    // without a click.
    HandleEvent(Typed("Bren"));
    OptionsClick(OptionsSizeRect(0));
    OptionsClick(O().ok.rect);
    EXPECT_EQ(Core::Profile::Current().screen_width, 800);
    EXPECT_EQ(Core::Profile::Current().screen_height, 600);
    EXPECT_EQ(Core::Profile::Current().name, "YsoldeBren");
}

TEST_F(OptionsScreen, TheNameTakesThirtyTwoBytesAndBackspaceAWholeCharacter) {
    Options p;
    p.name = "";
    OpenWith(p);
    HandleEvent(Typed(std::string(31, 'a')));
    HandleEvent(Typed("\xC3\xA9"));  // two bytes: one more than fits
    EXPECT_EQ(O().name_field.text, std::string(31, 'a'));
    // One byte is still free after the refused character, so a one-byte letter fits and brings the
    // name to exactly 32.
    HandleEvent(Typed("b"));
    EXPECT_EQ(O().name_field.text.size(), 32u);
    HandleEvent(Typed("c"));
    EXPECT_EQ(O().name_field.text.size(), 32u);
    // The text is set directly to 30 letters and a two-byte character. Removing just the last byte
    // would leave half a character, which is not valid UTF-8.
    O().name_field.text = std::string(30, 'a') + "\xC3\xA9";
    HandleEvent(OptionsKey(SDLK_BACKSPACE));
    EXPECT_EQ(O().name_field.text, std::string(30, 'a'));
    // A click beside the field takes the keyboard from it.
    HandleEvent(OptionsMouse(SDL_MOUSEBUTTONDOWN, 200, 60));
    // The name is 30 bytes here, so there is room for the letter; it is refused for want of the
    // keyboard, not for length.
    HandleEvent(Typed("z"));
    EXPECT_EQ(O().name_field.text, std::string(30, 'a'));
}

TEST_F(OptionsScreen, CancelEscapeAndACloseBoxWriteNothing) {
    const Options p;
    // A file has to exist beforehand, or an unchanged file would prove nothing.
    ASSERT_TRUE(Core::Profile::Save(p, folder.string()));
    const std::string before = Bytes(Core::Profile::FilePath(folder.string()));
    for (int way = 0; way < 3; ++way) {
        OpenWith(p);
        // Each way out starts with two changes on the form, so there is something to throw away.
        OptionsClick(OptionsSizeRect(2));
        OptionsClick(O().form.taunts.rect);
        if (way == 0) OptionsClick(O().cancel.rect);
        else if (way == 1) HandleEvent(OptionsKey(SDLK_ESCAPE));
        else OptionsClick(kCloseBox);
        // Cancel and Escape go back to the main screen. The close box leaves the options screen up
        // and asks the program to quit instead.
        EXPECT_EQ(S().screen, way == 2 ? kOptionsScreen : kMainScreen);
        EXPECT_EQ(TakeRequest().kind, way == 2 ? Request::kQuit : Request::kNone);
        EXPECT_EQ(Core::Profile::Current(), p);
        EXPECT_EQ(Bytes(Core::Profile::FilePath(folder.string())), before);
    }
}

TEST_F(OptionsScreen, AFailedSaveIsShownAndTheScreenStays) {
    const fs::path blocked = fm_test::TestFolder() / "blocked";
    // An ordinary file stands where the folder should be, so the save fails whatever rights the
    // test runs with.
    std::ofstream(blocked) << "x";
    OpenWith(Options{});
    O().folder = blocked.string();
    OptionsClick(O().ok.rect);
    EXPECT_EQ(S().screen, kOptionsScreen);
    ASSERT_TRUE(O().notice.open);
    // A find that may start only at position 0 is a test for a prefix. The rest of the message is
    // left unchecked.
    EXPECT_EQ(O().notice.message.rfind(Core::Strings::Get(9530) + ": ", 0), 0u) << O().notice.message;
    const fm_test::Picture shown = Drawn(0, 0);
    OptionsClick(O().cancel.rect);
    EXPECT_EQ(S().screen, kOptionsScreen) << "the notice stands over the screen";
    OptionsClick(O().notice.button.rect);
    EXPECT_FALSE(O().notice.open);
    // The first picture was taken with the notice open, the second after its button closed it,
    // with the pointer at the same place in both.
    EXPECT_GT(fm_test::Differs(shown, Drawn(0, 0)), 5000) << "the notice is drawn over the screen";
}

// The marked size button's label is in the theme's state colour; the others' not, and a profile size
// none of the three marks none.
TEST_F(OptionsScreen, TheChosenSizeIsMarkedOnScreen) {
    Options p;
    p.screen_width = 1280, p.screen_height = 1024;
    OpenWith(p);
    // The colour is read from the loaded theme, so the test holds for whatever colour the sample
    // art gives.
    const uint32_t marked = fm_test::Argb(O().theme.ink_state1.r, O().theme.ink_state1.g, O().theme.ink_state1.b);
    const fm_test::Picture picture = Drawn(5, 590);
    OptionsKeep(picture, "options-screen");
    for (int32_t i = 0; i < 3; ++i) {
        const int64_t inked = fm_test::CountOf(picture, OptionsSizeRect(i), marked);
        if (i == 2) EXPECT_GT(inked, 20) << "the third size is marked";
        else EXPECT_EQ(inked, 0) << "size " << i;
    }
    // The labels of the rows are there: black ink left of the sliders.
    EXPECT_GT(fm_test::CountOf(picture, SDL_Rect{150, 225, 130, 30}, fm_test::Argb(0, 0, 0)), 30);

    // No button stands for this size, so the marking colour must be missing from all three.
    p.screen_width = 1920, p.screen_height = 1080;
    OpenWith(p);
    const fm_test::Picture none = Drawn(5, 590);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(fm_test::CountOf(none, OptionsSizeRect(i), marked), 0) << i;
}

} // namespace
