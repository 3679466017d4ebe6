// The menus over the sample set: the screen shell and its requests, the main menu's signs and sub-menus
// on the sample art, the setup screen's settings and Start, the saved-game list. A sign whose art sits
// elsewhere than its layout, a label that cannot be read on its sign, a drag that starts a game, or a
// setup that does not reproduce from its seed fails here.
#include "screens/FileList.h"
#include "screens/MainMenu.h"
#include "screens/Screens.h"
#include "screens/Setup.h"

#include "core/ScreenStyleTable.h"
#include "platform/Music.h"
#include "screens/kit/ScreenText.h"
#include "screens/techtree/TechTree.h"
#include "tests/screens/KitFixture.h"
#include "tools/samples/PngWriter.h"
#include "ui/TextRenderer.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace {

using namespace Screens;

// Drives the menu screens as a player would: SDL events go into HandleEvent, and the outcome is
// read from shared state such as S(), Menu(), Setup::State() and Files(), from the request
// TakeRequest hands over, or from the pixels of a drawn frame. The fixture opens the sample art
// and fonts, points the preference folder into the test's folder and calls Init last, so that Init
// sees all of it. Since the state is global, tests that change it set the values they depend on
// first, and two reset hooks are registered for the screens and the technology tree.
static fm_test::ResetHook menus_reset_screens{&Screens::ResetState};
static fm_test::ResetHook reset_tree{&Screens::TechTree::Reset};

// The event type is a parameter so that a release is built the same way as a press. Fields not set
// here stay zero.
SDL_Event MenusPress(int32_t x, int32_t y, uint32_t type = SDL_MOUSEBUTTONDOWN) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MenusRelease(int32_t x, int32_t y) { return MenusPress(x, y, SDL_MOUSEBUTTONUP); }
SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}
// Press and release fall on the same point, which is what signs and buttons need to act. Tests of
// a drag send the two halves themselves with different points.
void Click(int32_t x, int32_t y) {
    HandleEvent(MenusPress(x, y));
    HandleEvent(MenusRelease(x, y));
}

// Relative luminance as the web contrast guidelines define it, from 0 for black to 1 for white; a
// grey of 128 gives about 0.216. The contrast and dark-ink checks below rest on it.
double MenusLuminance(uint32_t argb) {
    auto lin = [](uint32_t v) {
        const double c = double(v & 255u) / 255.0;
        // Channel values up to 10 take the straight branch (10 / 255 = 0.0392), and larger ones
        // the power curve.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The shifts leave higher channels in place; the mask inside lin drops them, so alpha never
    // counts.
    return 0.2126 * lin(argb >> 16) + 0.7152 * lin(argb >> 8) + 0.0722 * lin(argb);
}
uint32_t MenusArgb(SDL_Color c) { return fm_test::Argb(c.r, c.g, c.b); }

// For a person to look at: FM_GALLERY_DIR names a folder (the build's gallery target sets it).
void Keep(const fm_test::Picture& p, const std::string& name) {
    // Without the variable, or with it empty, nothing is written, so an ordinary test run leaves
    // no pictures behind.
    const char* dir = std::getenv("FM_GALLERY_DIR");
    if (!dir || !*dir) return;
    std::vector<uint8_t> rgba(p.pixels.size() * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        // Pixels are packed as ARGB and the PNG writer is given the bytes in RGBA order:
        // 0xFF102030 becomes 16, 32, 48, 255. Alpha is set to 255 whatever the frame holds, so the
        // picture is opaque.
        rgba[4 * i] = uint8_t(p.pixels[i] >> 16), rgba[4 * i + 1] = uint8_t(p.pixels[i] >> 8);
        rgba[4 * i + 2] = uint8_t(p.pixels[i]), rgba[4 * i + 3] = 255;
    }
    std::string why;
    const Samples::Bytes png = Samples::PngBytes(p.width, p.height, rgba, why);
    // An output stream does not create folders, so the folder has to exist before the file is
    // opened.
    std::filesystem::create_directories(dir);
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// The sample set's interface archive and fonts in an 800 x 600 frame, the screens prepared by Init.
class MenusTest : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        const std::filesystem::path art = KitTest::SampleArt();
        ASSERT_TRUE(InitCache((art / "Data" / "graphics.drs").string(), (art / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((art / "Data" / "interfac.drs").string()));
        // GameFonts also loads the string table and moves the working directory to the game's run
        // folder. It has to come before Init, which looks for its files from there.
        ASSERT_TRUE(KitTest::GameFonts(win.renderer));
        // The preference folders Init looks into lie in the test's folder.
        const char* before = std::getenv("XDG_DATA_HOME");
        // The value is copied at once, because setenv may invalidate the pointer getenv returned.
        // The separate flag tells a variable that was unset from one that was set but empty, so
        // TearDown can restore either.
        xdg_before_ = before ? before : "";
        had_xdg_ = before != nullptr;
        // Must precede Init; otherwise the saved games of whoever runs the tests could decide what
        // the menu offers.
        setenv("XDG_DATA_HOME", (fm_test::TestFolder() / "xdg").c_str(), 1);
        Init();
    }
    void TearDown() override {
        if (had_xdg_) setenv("XDG_DATA_HOME", xdg_before_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        // Puts back the string table and the working directory that GameFonts changed, before the
        // base class's own teardown.
        KitTest::EndFonts();
        fm_test::SdlWindow::TearDown();
    }
    // Draws one frame with the pointer state set directly, so a hover or a held button can be
    // shown without sending events. The frame is first cleared to a fixed colour, so that nothing
    // from an earlier drawing is counted in this one.
    fm_test::Picture Drawn(int32_t x, int32_t y, bool held = false) {
        S().x = x, S().y = y, S().held = held;
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        Draw(win.renderer);
        return GameFrame();
    }
    std::string xdg_before_;
    bool had_xdg_ = false;
};

// ---------------------------------------------------------------------------------------------------
// The shell
// ---------------------------------------------------------------------------------------------------

TEST_F(MenusTest, ARequestIsTakenOnceAndThePointerFollowsTheEvents) {
    S().request.kind = Request::kLoadGame;
    S().request.path = "x.gam";
    S().request.index = 3;
    const Request first = TakeRequest();
    EXPECT_EQ(first.kind, Request::kLoadGame);
    EXPECT_EQ(first.path, "x.gam");
    // Taking a request also resets it to its defaults, with index -1 and an empty path. A second
    // take therefore cannot start the same game again.
    const Request second = TakeRequest();
    EXPECT_EQ(second.kind, Request::kNone);
    EXPECT_EQ(second.index, -1);
    EXPECT_EQ(second.path, "");

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 120, motion.motion.y = 130;
    HandleEvent(motion);
    HandleEvent(MenusPress(120, 130));
    EXPECT_TRUE(S().held);
    // The release ends the hold although it lies outside the 800 x 600 frame, but its coordinates
    // are not taken over: the pointer stays at 120, 130. If it were ignored altogether, the button
    // would count as held after the player had let go.
    HandleEvent(MenusRelease(-40, 900));  // outside the window
    EXPECT_FALSE(S().held);
    EXPECT_EQ(S().x, 120);
    EXPECT_EQ(S().y, 130);
}

TEST_F(MenusTest, TextInputFollowsTheScreenOpened) {
    Screens::Open(kOptionsScreen);
    EXPECT_TRUE(SDL_IsTextInputActive());
    Screens::Open(kHistoryScreen);
    EXPECT_FALSE(SDL_IsTextInputActive());
    Screens::Open(kOptionsScreen);
    // The lobby is opened from a screen that has text input on, and leaves it on. The main screen
    // opened next turns it off, so the setting does not leak out of the lobby.
    Screens::Open(kLobbyScreen);
    EXPECT_TRUE(SDL_IsTextInputActive()) << "the lobby keeps what it found";
    Screens::Open(kMainScreen);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Needs no window, since the scan works on text alone. It asks for a quoted key, a colon and a
// quoted value. It is no full JSON parser: the fifth case lacks its closing brace and is still
// found. An empty name in quotes counts as found, while a number or a bare key does not.
TEST(Connections, TheTcpNameIsFoundByItsQuotes) {
    struct Case {
        const char* text;
        bool found;
        const char* name;
    };
    for (const Case& c : {Case{R"({"tcp": "Internet TCP/IP", "lan": "x"})", true, "Internet TCP/IP"},
                          Case{R"({"tcp":"", "lan": "x"})", true, ""},
                          Case{R"({"tcp" "no colon anywhere"})", false, ""},
                          Case{R"({"tcp": 12})", false, ""},
                          Case{R"({"udp": "x", "tcp": "Two Words" )", true, "Two Words"},
                          Case{R"({tcp: "bare"})", false, ""},
                          Case{"", false, ""}}) {
        SCOPED_TRACE(c.text);
        // Starting from a non-empty name makes the case with an empty value prove that the scan
        // really wrote "". Where nothing is found, the name is not compared.
        std::string name = "unchanged";
        EXPECT_EQ(ScanConnectionName(c.text, name), c.found);
        if (c.found) EXPECT_EQ(name, c.name);
    }
}

TEST_F(MenusTest, InitFindsTheTcpNameAndTheSavedGames) {
    EXPECT_EQ(Multiplayer::M().tcp_name, "Internet TCP/IP") << "the sample connections.json";
    EXPECT_FALSE(Menu().have_saves) << "an empty saved-games folder";
    EXPECT_FALSE(Menu().have_custom);
    // The folder is looked at when Init runs, so a second call is needed before the flag turns
    // true.
    std::ofstream(SavedGamesDir() + "one.gam") << "x";
    Init();
    EXPECT_TRUE(Menu().have_saves);
    // A connections.json past the size limit is not scanned: the local network only.
    const std::filesystem::path run = std::filesystem::current_path();
    // A stand-alone game folder with run beside assets. Making its run the working directory sends
    // Init to this connections.json instead of the sample one.
    const std::filesystem::path fake = fm_test::TestFolder() / "game";
    std::filesystem::create_directories(fake / "run");
    std::filesystem::create_directories(fake / "assets" / "extracted_data");
    {
        // The name stands at the very start and the padding alone equals the limit, so the file is
        // 19 bytes too long. A scan of even the first part would find "Far Away", so an empty name
        // shows that the size was checked first. The enclosing block closes the file before Init
        // reads it.
        std::ofstream big(fake / "assets" / "extracted_data" / "connections.json", std::ios::binary);
        big << "{\"tcp\": \"Far Away\"}";
        big << std::string(kConnectionsLimit, ' ');
    }
    std::filesystem::current_path(fake / "run");
    Init();
    // The name from the first Init is gone as well: a failed read clears it rather than keeping
    // the old one.
    EXPECT_EQ(Multiplayer::M().tcp_name, "");
    std::filesystem::remove(fake / "assets" / "extracted_data" / "connections.json");
    Init();
    EXPECT_EQ(Multiplayer::M().tcp_name, "") << "a missing file";
    std::filesystem::current_path(run);
}

TEST_F(MenusTest, AGameSavedAfterInitIsOfferedWhenTheSubMenuOpens) {
    ASSERT_FALSE(Menu().have_saves);
    // The save appears after Init has already recorded that there are none. Only a fresh look when
    // the sub-menu opens can enable row 6.
    std::ofstream(SavedGamesDir() + "later.gam") << "x";
    Click(370, 100);
    ASSERT_TRUE(Menu().single_open);
    EXPECT_TRUE(SubEnabled(6)) << "the saved games found as the sub-menu opened";
    Click(600, 440);
    EXPECT_EQ(S().screen, kFilesScreen);
}

TEST_F(MenusTest, OnlyTheLocalRowsNewCivilisationPlaysItsTheme) {
    Setup::OpenSingle(0);
    Setup::Setup& s = Setup::State();
    // The music mode serves as the probe. It is set to kMenus before each choice, and starting a
    // civilisation's theme turns it to kOnce.
    Audio::Music::S().mode = Audio::Music::kMenus;
    // Picks an item as a player does: a click opens the list, then a press and release land on the
    // item's row. The row is computed for a frame 600 high, since the place of the open list
    // depends on the frame's height.
    auto choose = [&](DropDown& d, int32_t item) {
        Click(d.rect.x + 5, d.rect.y + 5);
        ASSERT_TRUE(d.open);
        const SDL_Rect r = DropDownItemRect(d, item, 600);
        HandleEvent(MenusPress(r.x + 4, r.y + r.h / 2));
        HandleEvent(MenusRelease(r.x + 4, r.y + r.h / 2));
        EXPECT_EQ(d.selected, item);
    };
    choose(s.rows[1].civ, 4);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kMenus) << "a computer row's change plays nothing";
    choose(s.rows[0].civ, 4);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kOnce) << "the local row's theme";
    Audio::Music::S().mode = Audio::Music::kMenus;
    choose(s.rows[0].civ, 4);
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kMenus) << "the same item again plays nothing";
    // Leaves the shared music state at its defaults instead of the mode this test put there.
    Audio::Music::S() = Audio::Music::State{};
}

TEST_F(MenusTest, TheLoadingBarIsClampedAndFilledInTheFocusInk) {
    // The percentage is clamped to 0 to 100 and scaled to the bar's 294 pixels: 150 counts as 100
    // and gives 294, and 50 gives 294 * 50 / 100 = 147.
    EXPECT_EQ(LoadingFill(150), 294);
    EXPECT_EQ(LoadingFill(-5), 0);
    EXPECT_EQ(LoadingFill(50), 147);
    Screens::Open(kLoadingScreen);
    const Theme theme = MakeTheme(50051, 800, 600, false);
    S().loading = 150;
    fm_test::Picture full = Drawn(0, 0);
    // At full, every pixel of the bar's 294 x 14 inside must be in the focus ink. One unfilled
    // column would already take 14 from the count.
    EXPECT_EQ(fm_test::CountOf(full, {253, 323, 294, 14}, MenusArgb(theme.ink_focus1)), 294 * 14);
    S().loading = -5;
    fm_test::Picture empty = Drawn(0, 0);
    EXPECT_EQ(fm_test::CountOf(empty, {253, 323, 294, 14}, MenusArgb(theme.ink_focus1)), 0);
}

// ---------------------------------------------------------------------------------------------------
// The main menu
// ---------------------------------------------------------------------------------------------------

TEST_F(MenusTest, TheSignArtLiesWhereTheLayoutPutsIt) {
    namespace St = Core::ScreenStyles;
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Two tables describe each sign: kSigns where its art lies, kMainItems where the menu
        // draws and labels it. Moving one without the other puts clicks and labels beside the
        // picture, which the comparisons below catch.
        const St::Sign& art = St::kSigns[i];
        const MainItem& item = kMainItems[size_t(i)];
        EXPECT_EQ(art.x, item.x);
        EXPECT_EQ(art.y, item.y);
        EXPECT_EQ(art.base, item.frame);
        // The middle of the sign and its label's point are on it; the cut corner of its box is not.
        EXPECT_EQ(SignAt(art.left + art.w / 2, art.top + art.h / 2 - 4), i);
        // ly is the top of the label, so 6 pixels further down lies within its letters.
        EXPECT_EQ(SignAt(item.lx, item.ly + 6), i);
        // The corner lies inside the sign's box, so a plain rectangle test would report the sign
        // here. The answer has to follow the art's opaque pixels.
        EXPECT_EQ(SignAt(art.left + art.w - 1, art.top), -1) << "a transparent corner";
        EXPECT_EQ(HelpAt(art.left + art.w - 1, art.top), 0) << "no help over a transparent corner";
    }
    // The clicks of the named screens: sign 0, then the single-player rows 1 to 3.
    EXPECT_EQ(SignAt(370, 100), 0);
    // Set directly because the places of the sub-menu's rows are all that is tested here; the
    // click that opens it is tested elsewhere.
    Menu().single_open = true;
    EXPECT_EQ(SubAt(600, 160), 1);
    EXPECT_EQ(SubAt(600, 210), 2);
    EXPECT_EQ(SubAt(600, 260), 3);
}

TEST_F(MenusTest, ASignActsOnlyOnPressAndReleaseOverIt) {
    const MainItem& history = kMainItems[5];
    const MainItem& options = kMainItems[6];
    HandleEvent(MenusPress(history.lx, history.ly + 6));
    HandleEvent(MenusRelease(options.lx, options.ly + 6));
    EXPECT_EQ(S().screen, kMainScreen) << "pressed on 5, released on 6";
    Click(options.lx, options.ly + 6);
    EXPECT_EQ(S().screen, kOptionsScreen);
    HandleEvent(Key(SDLK_ESCAPE));
    EXPECT_EQ(S().screen, kMainScreen) << "a screen not built yet goes back";

    Click(370, 100);
    EXPECT_TRUE(Menu().single_open);
    // Cleared after the click, since opening the sub-menu looks for saves anew and would overwrite
    // a value set earlier.
    Menu().have_saves = false;
    Click(600, 440);  // row 6, the saved games
    EXPECT_EQ(S().screen, kMainScreen) << "a disabled row does nothing";
    EXPECT_FALSE(SubEnabled(6));
    Click(kMainItems[4].lx, kMainItems[4].ly + 6);
    EXPECT_TRUE(Menu().editor_open);
    EXPECT_FALSE(Menu().single_open) << "the sub-menus exclude each other";
    // 130 falls in the gap between two rows and 140 on row 1, so a click between rows picks
    // neither neighbour.
    EXPECT_EQ(SubAt(480, 130), -1) << "between the editor's rows";
    EXPECT_EQ(SubAt(480, 140), 1);
    Click(600, 100);
    EXPECT_EQ(TakeRequest().kind, Request::kEditorNew);
    EXPECT_FALSE(Menu().editor_open);

    // The exception to the rule that press and release must match: the press is on sign 0, yet the
    // release over the close box alone asks to quit.
    HandleEvent(MenusPress(370, 100));
    HandleEvent(MenusRelease(kCloseBox.x + 3, kCloseBox.y + 3));
    EXPECT_EQ(TakeRequest().kind, Request::kQuit) << "the close box ends the program whatever was pressed";
    HandleEvent(Key(SDLK_ESCAPE));
    EXPECT_FALSE(Menu().single_open || Menu().editor_open);
}

// The sign beside Multiplayer opens the credits; the main menu, come back to with its sub-menu still
// open (as after a game), offers a game saved meanwhile without the sub-menu being opened again.
TEST_F(MenusTest, TheCreditsHaveASignAndTheMenuComingBackLooksForSaves) {
    Click(kMainItems[2].lx, kMainItems[2].ly + 6);
    EXPECT_EQ(S().screen, kCreditsScreen);
    HandleEvent(Key(SDLK_SPACE));
    ASSERT_EQ(S().screen, kMainScreen);

    Click(370, 100);
    ASSERT_TRUE(Menu().single_open);
    ASSERT_FALSE(SubEnabled(6));
    std::ofstream(SavedGamesDir() + "meanwhile.gam") << "x";
    // Opening the main screen keeps the sub-menu open but looks for saves again. Without that
    // second look, row 6 would stay disabled until the player closed and reopened the sub-menu.
    Screens::Open(kMainScreen);
    EXPECT_TRUE(Menu().single_open);
    EXPECT_TRUE(SubEnabled(6)) << "the save made while the menu was away";
    Click(600, 440);
    EXPECT_EQ(S().screen, kFilesScreen);
}

// What a player sees: the signs where they belong with legible labels, the hovered sign's look and
// help, the sub-menu's rows, and a ground that is a picture, not a flat fill.
TEST_F(MenusTest, TheMainMenuPictureShowsItsSignsLabelsAndHelp) {
    namespace St = Core::ScreenStyles;
    const Theme& theme = Menu().theme;
    ASSERT_GT(theme.background, 0);
    const St::Sign& hovered = St::kSigns[1];
    const int32_t hx = hovered.left + hovered.w / 2, hy = hovered.top + hovered.h - 6;
    // Two drawings that differ only in the pointer: the first away from the signs, the second on
    // sign 1. Comparing them isolates what hovering changes.
    const fm_test::Picture away = Drawn(760, 300);
    const fm_test::Picture over = Drawn(hx, hy);
    Keep(over, "menus-main");
    EXPECT_GT(fm_test::ColourCounts(away, {0, 0, 800, 600}).size(), 40u) << "the background is a picture";
    // The hovered sign is drawn over the background's; nothing else changes outside the help board.
    EXPECT_NE(away.At(hx, hy), over.At(hx, hy));
    EXPECT_EQ(away.At(20, 300), over.At(20, 300));
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const MainItem& item = kMainItems[size_t(i)];
        const std::string& text = Core::Strings::Get(item.label);
        ASSERT_FALSE(text.empty());
        const int32_t w = Rendering::Text::Width(3, text), h = Rendering::Text::Height(3);
        // The box the label should fill: centred on lx, with its top at ly, as wide as the text in
        // font 3. The bounds and ink checks below hold only if the menu draws its labels by the
        // same rule.
        const SDL_Rect label{item.lx - w / 2, item.ly, w, h};
        const St::Sign& art = St::kSigns[i];
        EXPECT_GE(label.x, art.left + 2);
        EXPECT_LE(label.x + label.w, art.left + art.w - 2) << "the label lies on its sign";
        EXPECT_LE(label.y + label.h, art.top + art.h);
        for (const fm_test::Picture* p : {&away, &over}) {
            // Fewer than 16 pixels in the exact ink colour would mean that the label is missing,
            // covered or drawn in another colour.
            EXPECT_GT(fm_test::CountOf(*p, label, MenusArgb(theme.ink_text1)), 15) << "the label in its ink";
            // The sign under the label: its pixels that are neither the ink nor the shadow.
            double sum = 0;
            int64_t n = 0;
            for (int32_t y = label.y; y < label.y + label.h; ++y)
                for (int32_t x = label.x; x < label.x + label.w; ++x) {
                    const uint32_t c = p->At(x, y);
                    if (c == MenusArgb(theme.ink_text1) || c == MenusArgb(theme.ink_text2)) continue;
                    sum += MenusLuminance(c), ++n;
                }
            // Guards the division below, in case the whole box were ink and shadow.
            ASSERT_GT(n, 0);
            const double ink = MenusLuminance(MenusArgb(theme.ink_text1)), ground = sum / double(n);
            // The contrast ratio of the web guidelines, with the ink on top, so the ink has to be
            // the lighter of the two. An ink of 0.80 on a ground of 0.15 gives 0.85 / 0.20 = 4.25
            // and passes; on a ground of 0.20 it gives 3.4 and fails.
            EXPECT_GE((ink + 0.05) / (ground + 0.05), 4.0) << "the label against its sign";
        }
    }
    const SDL_Rect help{395, 505, 372, 60};
    EXPECT_EQ(fm_test::CountOf(away, help, MenusArgb(theme.ink_text1)), 0) << "no help away from the signs";
    EXPECT_GT(fm_test::CountOf(over, help, MenusArgb(theme.ink_text1)), 40) << "the hovered sign's help";

    Menu().single_open = true;
    const fm_test::Picture sub = Drawn(600, 170);
    Keep(sub, "menus-single");
    for (size_t i = 0; i < kSingleItems.size(); ++i) {
        SCOPED_TRACE(i);
        const SDL_Rect r{kSubX, kSingleItems[i].y, kSubW, kSubH};
        // An available row is raised; a disabled one etched.
        EXPECT_EQ(sub.At(r.x + r.w / 2, r.y), MenusArgb(theme.bevel[SubEnabled(int32_t(i)) ? 0 : 5]));
    }
    const St::Sign& single = St::kSigns[0];
    EXPECT_NE(sub.At(single.left + single.w / 2, single.top + 60), away.At(single.left + single.w / 2, single.top + 60))
        << "the open sub-menu's sign look";
}

// The credits: a picture with our own credits written into it, left by any key or click.
TEST_F(MenusTest, TheCreditsShowTheirPictureUntilAKeyOrClick) {
    Screens::Open(kCreditsScreen);
    const fm_test::Picture p = Drawn(0, 0);
    Keep(p, "menus-credits");
    const std::map<uint32_t, int64_t> colours = fm_test::ColourCounts(p, {0, 0, 800, 600});
    EXPECT_GT(colours.size(), 20u) << "a picture, not a flat fill";
    const Theme theme = MakeTheme(50059, 800, 600, false);
    ASSERT_GT(theme.background, 0);
    EXPECT_NE(theme.background, MakeTheme(50051, 800, 600, false).background) << "a picture of its own";
    // The title's letters: dark ink in the title's band, none in the margin beside it.
    int64_t title = 0, margin = 0;
    // Sums the pixels of dark colours; for a grey, a luminance below 0.05 means a level of 63 or
    // less. The margin is measured over the same rows, so its zero shows that the dark pixels in
    // the title's band are letters and not a dark part of the picture.
    for (const auto& [colour, n] : fm_test::ColourCounts(p, {200, 70, 400, 49}))
        if (MenusLuminance(colour) < 0.05) title += n;
    for (const auto& [colour, n] : fm_test::ColourCounts(p, {30, 70, 100, 49}))
        if (MenusLuminance(colour) < 0.05) margin += n;
    EXPECT_GT(title, 2000);
    EXPECT_EQ(margin, 0);
    HandleEvent(Key(SDLK_SPACE));
    EXPECT_EQ(S().screen, kMainScreen);
}

// ---------------------------------------------------------------------------------------------------
// The setup screen
// ---------------------------------------------------------------------------------------------------

TEST_F(MenusTest, TheSettingsGiveTheSetup) {
    // Each case edits the controls in change and inspects the resulting GameSetup in check. Plain
    // function pointers suffice because the lambdas capture nothing.
    struct Case {
        const char* name;
        void (*change)(Setup::Setup&);
        void (*check)(const Core::GameSetup&);
    };
    const Case cases[] = {
        {"defaults", [](Setup::Setup&) {},
         [](const Core::GameSetup& g) {
             EXPECT_EQ(g.map_script, "Arabia");
             EXPECT_EQ(g.map_tiles, 120);
             EXPECT_EQ(g.population_limit, 75);
             EXPECT_EQ(g.difficulty, 3);
             EXPECT_EQ(g.starting_resources, 0);
             EXPECT_EQ(g.victory_kind, Core::VictoryKind::Standard);
             EXPECT_EQ(g.lock_teams, 1);
             EXPECT_EQ(g.cheats, 1) << "always on for a single-player game";
             EXPECT_EQ(g.regicide + g.death_match, 0);
         }},
        {"every index", [](Setup::Setup& s) {
             s.map.selected = 14, s.map_size.selected = 5, s.resources.selected = 2, s.population.selected = 18;
             s.reveal.selected = 2, s.age.selected = 3, s.difficulty.selected = 0, s.lock_teams.checked = false;
             s.all_techs.checked = true, s.record.checked = true;
         },
         [](const Core::GameSetup& g) {
             EXPECT_EQ(g.map_script, "Team Islands");
             EXPECT_EQ(g.map_tiles, 240);
             // Entry 2 of the resources list becomes the value 3, so the selected index is not
             // stored as it is.
             EXPECT_EQ(g.starting_resources, 3);
             EXPECT_EQ(g.population_limit, 1000);
             EXPECT_EQ(g.reveal, Core::Reveal::All);
             EXPECT_EQ(g.starting_age, 3);
             EXPECT_EQ(g.difficulty, 0);
             EXPECT_EQ(g.lock_teams, 0);
             EXPECT_EQ(g.all_techs, 1);
             EXPECT_EQ(g.record, 1);
         }},
        {"clamped", [](Setup::Setup& s) { s.map_size.selected = 99, s.population.selected = -4, s.victory.selected = 9; },
         [](const Core::GameSetup& g) {
             // Indices outside a list are pulled to its nearest end: size 99 gives the same 240
             // tiles as entry 5, population -4 gives the smallest limit, and victory 9 gives the
             // same kind as entry 3.
             EXPECT_EQ(g.map_tiles, 240);
             EXPECT_EQ(g.population_limit, 25);
             EXPECT_EQ(g.victory_kind, Core::VictoryKind::Score);
         }},
        {"map 15 and past: a random map", [](Setup::Setup& s) { s.map.selected = 15; },
         [](const Core::GameSetup& g) { EXPECT_EQ(g.map_script, ""); }},
        {"death match: resources 4 whatever is shown", [](Setup::Setup& s) { s.mode = 2, s.resources.selected = 1; },
         [](const Core::GameSetup& g) {
             EXPECT_EQ(g.starting_resources, 4);
             EXPECT_EQ(g.death_match, 1);
         }},
        {"regicide", [](Setup::Setup& s) { s.mode = 1; }, [](const Core::GameSetup& g) { EXPECT_EQ(g.regicide, 1); }},
        {"time limit", [](Setup::Setup& s) { s.victory.selected = 2, s.time_limit.selected = 6, s.score.selected = 0; },
         [](const Core::GameSetup& g) {
             EXPECT_EQ(g.victory_kind, Core::VictoryKind::TimeLimit);
             EXPECT_EQ(g.time_limit, 3000);
             // The score list was changed too, but it does not belong to this victory kind, so the
             // goal keeps its default. The next case shows the same for the time limit.
             EXPECT_EQ(g.score_goal, Core::DefaultSetup().score_goal);
         }},
        {"score", [](Setup::Setup& s) { s.victory.selected = 3, s.score.selected = 0; },
         [](const Core::GameSetup& g) {
             EXPECT_EQ(g.score_goal, 14000);
             EXPECT_EQ(g.time_limit, Core::DefaultSetup().time_limit);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Setup::Setup& s = Setup::State();
        // The cases share one state, and the death match and regicide cases leave their mode
        // behind. The mode is set back before ResetSetup so that each case starts from the same
        // defaults.
        s.mode = 0;
        Setup::ResetSetup(s);
        c.change(s);
        c.check(Setup::Settings(s));
    }
    // The extra row of victories 2 and 3, and the resources hidden in death match.
    Setup::Setup& s = Setup::State();
    Setup::ResetSetup(s);
    // Looks for the drop-down by its address among those the setup offers at the moment. The list
    // is fetched anew on each call, because it changes with the victory and the mode.
    auto has = [&](const DropDown* d) {
        const std::vector<DropDown*> all = Setup::SetupDropDowns(s);
        return std::find(all.begin(), all.end(), d) != all.end();
    };
    EXPECT_FALSE(has(&s.time_limit) || has(&s.score));
    s.victory.selected = 2;
    EXPECT_TRUE(has(&s.time_limit) && !has(&s.score));
    s.victory.selected = 3;
    EXPECT_TRUE(has(&s.score) && !has(&s.time_limit));
    s.mode = 2;
    EXPECT_FALSE(has(&s.resources));
}

TEST_F(MenusTest, StartDrawsTheSameGameFromTheSameSeedInSlotOrder) {
    Setup::Setup& s = Setup::State();
    s.mode = 0;
    Setup::ResetSetup(s);
    s.opponents.selected = 6;  // "7"
    // Row k belongs to slot k + 1. Even rows get the fixed civilisation k + 1, so slot 3 plays 3
    // and slot 5 plays 5, while the odd rows, slots 2, 4, 6 and 8, stay at 0, which means random.
    for (int32_t k = 0; k < 8; ++k) s.rows[size_t(k)].civ.selected = k % 2 ? 0 : 1 + k;  // rows 1, 3, 5, 7 random
    const Core::GameSetup a = Setup::StartSetup(s, 1234, "Me");
    EXPECT_EQ(a, Setup::StartSetup(s, 1234, "Me"));
    EXPECT_EQ(a.seed, 1234u);
    for (size_t slot = 1; slot <= 8; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(a.players[slot].present, 1);
        EXPECT_EQ(a.players[slot].computer, slot == 1 ? 0 : 1);
        EXPECT_EQ(a.players[slot].colour, int32_t(slot) - 1);
        EXPECT_GE(a.players[slot].civilisation, 1);
        EXPECT_LE(a.players[slot].civilisation, 13);
    }
    EXPECT_EQ(a.players[1].name, "Me");
    // The random rows take the sequence's values in slot order; the fixed rows never advance it.
    uint32_t state = 1234u * 0x9E3779B1u;
    for (size_t slot = 2; slot <= 8; slot += 2) {
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat quickly in a generator of this kind. For
        // seed 1234 the first state is 752782569; shifted it is 2940556, which leaves 8 modulo 13,
        // so slot 2 plays civilisation 9.
        EXPECT_EQ(a.players[slot].civilisation, int32_t((state >> 8) % 13u) + 1) << slot;
        // Slot 8 is the last, so there is no fixed neighbour to look at after it.
        if (slot + 1 <= 8) EXPECT_EQ(a.players[slot + 1].civilisation, int32_t(slot + 1)) << "fixed";
    }
    // A random map is drawn from the seed.
    s.map.selected = 15;
    const Core::GameSetup b = Setup::StartSetup(s, 99, "Me");
    // The first draw of the same sequence with its two multiplications folded into one: 93762557
    // is 0x9E3779B1 * 1664525 in 32 bits. For seed 99 the state is 1706462774; shifted it is
    // 6665870, which leaves 5 modulo 15, so script 5 is expected.
    EXPECT_EQ(b.map_script, Core::kMapScripts[((99u * 93762557u + 1013904223u) >> 8) % 15u]);
    EXPECT_EQ(b, Setup::StartSetup(s, 99, "Me"));
    // The first entry means one opponent, so slot 2 is filled and slot 3 is empty.
    s.opponents.selected = 0;
    const Core::GameSetup one = Setup::StartSetup(s, 5, "Me");
    EXPECT_EQ(one.players[2].present, 1);
    EXPECT_EQ(one.players[3].present, 0);
}

TEST_F(MenusTest, OnlyPressAndReleaseOverStartStartTheGame) {
    Setup::OpenSingle(0);
    Keep(Drawn(700, 150), "menus-setup");
    // Replaces the source of the seed with a fixed one, so that the request's setup can be checked
    // for exactly 777.
    Setup::g_seed = [] { return 777u; };
    EXPECT_EQ(S().screen, kSetupScreen);
    HandleEvent(MenusPress(300, 560));  // over Cancel
    HandleEvent(MenusRelease(100, 560));  // over Start
    EXPECT_EQ(TakeRequest().kind, Request::kNone) << "a drag onto Start starts nothing";
    EXPECT_EQ(S().screen, kSetupScreen);
    Click(100, 560);
    const Request r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kNewGame);
    EXPECT_EQ(r.setup.seed, 777u);
    // An open drop-down takes the next press whatever lies under it.
    Setup::Setup& s = Setup::State();
    Click(700, s.map.rect.y + 5);
    ASSERT_TRUE(s.map.open);
    const SDL_Rect item = DropDownItemRect(s.map, 3, 600);
    const fm_test::Picture p = Drawn(0, 0);
    for (int32_t i = 0; i < int32_t(s.map.items.size()); ++i) {
        // Each item is checked, not just the first and last, so no part of a long list may hang
        // off the top or bottom of the frame.
        const SDL_Rect r2 = DropDownItemRect(s.map, i, 600);
        EXPECT_GE(r2.y, 0);
        EXPECT_LE(r2.y + r2.h, 600) << "the open list inside the frame";
    }
    EXPECT_GT(fm_test::CountOf(p, item, MenusArgb(s.theme.bevel[5])), item.w * item.h / 3) << "the open list drawn";
    // The press alone selects the item and closes the list; no release is sent.
    HandleEvent(MenusPress(item.x + 4, item.y + item.h / 2));
    EXPECT_EQ(s.map.selected, 3);
    EXPECT_FALSE(s.map.open);
    HandleEvent(Key(SDLK_ESCAPE));
    EXPECT_EQ(S().screen, kMainScreen);
}

// Setup opened again keeps the map, the difficulty and the computer players' civilisations of the last
// visit, in every mode (Reset drops them); the tree button of a Random player shows no civilisation as
// the player's: the chooser says Random, its list open, until one is picked.
TEST_F(MenusTest, SetupRemembersItsChoicesAndTheTreeOfARandomPlayerSaysSo) {
    // Mode 0 and mode 2 take the same path, so the choices have to survive in death match too.
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        Setup::OpenSingle(mode);
        // The reference stays good across the second OpenSingle below, because State() is one
        // shared object that is refilled.
        Setup::Setup& s = Setup::State();
        s.map.selected = 5;
        s.difficulty.selected = 1;
        s.rows[1].civ.selected = 7;
        s.rows[0].colour.selected = 4;
        HandleEvent(Key(SDLK_ESCAPE));
        ASSERT_EQ(S().screen, kMainScreen);
        Setup::OpenSingle(mode);
        EXPECT_EQ(s.map.selected, 5);
        EXPECT_EQ(s.difficulty.selected, 1);
        EXPECT_EQ(s.rows[1].civ.selected, 7);
        // The colour was changed along with the others but returns to its default, which shows
        // that reopening does not simply keep the whole screen.
        EXPECT_EQ(s.rows[0].colour.selected, 0) << "only those three are kept";
        // Reset drops the remembered choices as well: the map goes back to 0, the difficulty to 3
        // and the computer's civilisation to random.
        Click(s.reset.rect.x + 5, s.reset.rect.y + 5);
        EXPECT_EQ(s.map.selected, 0);
        EXPECT_EQ(s.difficulty.selected, 3);
        EXPECT_EQ(s.rows[1].civ.selected, 0);
    }
    Setup::Setup& s = Setup::State();
    s.rows[0].civ.selected = 0;
    Click(s.tech_tree.rect.x + 10, s.tech_tree.rect.y + 10);
    ASSERT_TRUE(TechTree::S().open);
    EXPECT_TRUE(TechTree::S().random);
    EXPECT_TRUE(TechTree::S().list_open) << "the list asks which tree to see";
    // Closes the tree between the two halves; while it is open, it takes the clicks meant for the
    // setup.
    TechTree::Reset();
    s.rows[0].civ.selected = 6;
    Click(s.tech_tree.rect.x + 10, s.tech_tree.rect.y + 10);
    EXPECT_EQ(TechTree::S().civ, 6);
    EXPECT_FALSE(TechTree::S().random);
    EXPECT_FALSE(TechTree::S().list_open);
    TechTree::Reset();
}

TEST_F(MenusTest, TheTreeButtonOpensTheTreeOverTheSetupUntilItCloses) {
    Setup::OpenSingle(0);
    Setup::g_seed = [] { return 5u; };
    Setup::Setup& s = Setup::State();
    // Taken before the tree opens, as the picture the tree is compared with below.
    const fm_test::Picture setup = Drawn(0, 0);
    s.rows[0].civ.selected = 4;
    Click(s.tech_tree.rect.x + 10, s.tech_tree.rect.y + 10);
    ASSERT_TRUE(TechTree::S().open);
    EXPECT_EQ(TechTree::S().civ, 4) << "the local row's civilisation";
    // While the tree shows, the screen under it sees nothing: not Start, not Escape's first press.
    Click(100, 560);
    EXPECT_EQ(TakeRequest().kind, Request::kNone);
    const fm_test::Picture tree = Drawn(0, 0);
    int32_t differing = 0;
    // Each comparison adds 1 for a differing pixel. More than half of the 480000 have to differ,
    // so a small panel over the setup would not pass.
    for (size_t i = 0; i < tree.pixels.size(); ++i) differing += tree.pixels[i] != setup.pixels[i];
    EXPECT_GT(differing, int32_t(tree.pixels.size() / 2)) << "the tree is drawn in place of the setup";
    HandleEvent(Key(SDLK_ESCAPE));
    EXPECT_FALSE(TechTree::S().open);
    EXPECT_EQ(S().screen, kSetupScreen) << "the Escape that closed the tree stays with it";
    HandleEvent(Key(SDLK_ESCAPE));
    EXPECT_EQ(S().screen, kMainScreen);

    Setup::OpenSingle(0);
    Setup::State().rows[0].civ.selected = 0;  // random: the tree shows the first civilisation
    Click(Setup::State().tech_tree.rect.x + 10, Setup::State().tech_tree.rect.y + 10);
    EXPECT_EQ(TechTree::S().civ, 1);
}

// ---------------------------------------------------------------------------------------------------
// The saved-game list
// ---------------------------------------------------------------------------------------------------

TEST_F(MenusTest, TheSavedGameListChoosesLoadOrPlayBack) {
    const std::string dir = SavedGamesDir();
    ASSERT_FALSE(dir.empty());
    // Four of the five names are to be listed: both .gam and .MGL count, whatever the case of the
    // extension, and notes.txt is left out. The names are appended to dir directly, so dir has to
    // end in a separator.
    for (const char* name : {"b.gam", "A.MGL", "a.gam", "notes.txt", "bad\x01name.gam"})
        std::ofstream(dir + name) << "x";
    OpenFileList(false);
    EXPECT_EQ(S().screen, kFilesScreen);
    FileList& f = Files();
    ASSERT_EQ(f.files.size(), 4u);
    EXPECT_EQ(f.list.items[0], "A");
    EXPECT_EQ(f.list.items[1], "a");
    EXPECT_EQ(f.list.items[2], "b");
    // The three bytes are U+FFFD in UTF-8. Only the shown name is altered; the paths are kept
    // apart in files.
    EXPECT_EQ(f.list.items[3], "bad\xEF\xBF\xBDname") << "a control character is shown replaced";
    EXPECT_EQ(KindOfFile("x/A.MGL"), Request::kPlayRecording);
    EXPECT_EQ(KindOfFile("x/b.gam"), Request::kLoadGame);
    // Only the file's own extension decides: a folder called x.mgl does not turn the file b inside
    // it into a recording.
    EXPECT_EQ(KindOfFile("x.mgl/b"), Request::kLoadGame);
    // Nothing has been picked by hand, so this also shows that the list opens with its first entry
    // selected.
    Click(100, 565);
    Request r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kPlayRecording);
    EXPECT_EQ(r.path, f.files[0]);
    f.list.selected = 2;
    // Pressed beside OK and released on it. As with Start on the setup screen, this must not act.
    HandleEvent(MenusPress(300, 565));
    HandleEvent(MenusRelease(100, 565));
    EXPECT_EQ(TakeRequest().kind, Request::kNone) << "a drag onto OK";
    Click(100, 565);
    r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kLoadGame);
    EXPECT_EQ(r.index, -1);
    OpenFileList(true);
    // Entry 0 is still A.MGL. The file's kind decides before the mode does, so a recording is
    // played back and not offered as a multiplayer game.
    Files().list.selected = 0;
    Click(100, 565);
    EXPECT_EQ(TakeRequest().kind, Request::kPlayRecording) << "a recording in multiplayer mode still plays";
    const fm_test::Picture p = Drawn(0, 0);
    Keep(p, "menus-files");
    EXPECT_GT(fm_test::ColourCounts(p, {0, 0, 800, 600}).size(), 40u);

    // With the folder itself gone, the list comes up empty with -1 selected. OK must then do
    // nothing instead of reading an entry that does not exist.
    std::filesystem::remove_all(dir);
    OpenFileList(false);
    EXPECT_TRUE(Files().files.empty());
    EXPECT_EQ(Files().list.selected, -1);
    Click(100, 565);
    EXPECT_EQ(TakeRequest().kind, Request::kNone) << "OK with nothing listed";
}

} // namespace
