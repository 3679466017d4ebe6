// The campaign book and maps: the layout resource's reading, what the progress book unlocks, the slot
// clicks that start a mission (and the ones that must not), the shared difficulty, and the pictures on
// the sample set, where a locked place must not show its marker and every present campaign its picture.
// The campaign editor: its edits, the names it refuses, the saves that fail with a notice and the one that
// reads back, and leaving with and without changes. The briefing: which tabs a scenario's texts give, its title, scrolling, the picture's decoding, and the
// sample trials' briefing as drawn (its text inside the box, its picture at its place).
#include "screens/Aftermath.h"
#include "screens/Briefing.h"
#include "screens/CampaignEditor.h"
#include "screens/CampaignLists.h"
#include "screens/Campaigns.h"
#include "screens/Screens.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "scenario/file/Reader.h"
#include "tests/screens/KitFixture.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace {

using namespace Screens;
using namespace Screens::Campaigns;
using Entry = LayoutEntry;

// The screens keep their state in globals such as S(), TheMap(), TheMission() and g_difficulty,
// and the tests here write to them directly. Registering ResetState with the test support gives
// that state a way back to its start.
static fm_test::ResetHook reset_screens{&Screens::ResetState};

// One builder serves both halves of a click, because SDL uses the same button structure for down
// and up events and only the type tells them apart. Whatever is not set here stays zero.
SDL_Event Mouse(int32_t x, int32_t y, uint32_t type) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// Press and Release are separate because the screens act on different halves of a click: a
// drop-down opens on the press, a scroll arrow moves on the release, and a map place needs both.
// Events go straight to HandleEvent, so SDL's own queue plays no part.
void Press(int32_t x, int32_t y) { HandleEvent(Mouse(x, y, SDL_MOUSEBUTTONDOWN)); }
void Release(int32_t x, int32_t y) { HandleEvent(Mouse(x, y, SDL_MOUSEBUTTONUP)); }

// What an entry holds when no line gave its number. A text that starts at number 3 leaves entries
// 1 and 2 like this, so the list has no gaps and the position minus one still finds a number's
// entry.
constexpr Entry kEmpty{-1, -1, 0, 0, 0, 0, 0, 0};

// A line is a number counted from 1, then up to eight values for that entry. With only two values
// the entry takes them as x and y, and the other six become 100, 100, 0, 0, 50, 50.
TEST(CampaignLayout, LinesFillTheirEntriesAndBadLinesChangeNothing) {
    struct Case {
        const char* text;
        std::vector<Entry> want;
    };
    const Entry nine{1, 2, 3, 4, 5, 6, 7, 8};
    // Numbers 0, -2 and 1000000 are dropped without growing the list, as is a line that starts
    // with a letter. Values past the eighth are ignored. "7x" is read as 7 and ends the line's
    // reading, so the two nines after it are lost and the usual sizes stand. When a number comes
    // twice the later line wins, and a last line needs no newline.
    const Case cases[] = {
        {"3 10 20\n", {kEmpty, kEmpty, {10, 20, 100, 100, 0, 0, 50, 50}}},
        {"0 1 2 3\nx 1 2\n-2 5 5\n", {}},
        {"1 1 2 3 4 5 6 7 8 9 10\n", {nine}},
        {"1 5 7x 9 9\n", {{5, 7, 100, 100, 0, 0, 50, 50}}},
        {"1000000 1 2\n2 4 4\n", {kEmpty, {4, 4, 100, 100, 0, 0, 50, 50}}},
        {"2 1 1\n1 2 2\n2 3 3", {{2, 2, 100, 100, 0, 0, 50, 50}, {3, 3, 100, 100, 0, 0, 50, 50}}},
        {"  +1\t-5  6 ", {{-5, 6, 100, 100, 0, 0, 50, 50}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLayout(c.text), c.want) << c.text;
}

TEST(CampaignProgress, TheBookUnlocksButNeverTheTutorialNorPastTheCount) {
    // Each line of the book holds player, campaign, places unlocked and a bit mask of places won,
    // parted by tabs. Ann has one place unlocked in cam8 with mask 5, and four in cam2 with mask
    // 3.
    const Scenario::Progress::Book book = Scenario::Progress::Parse("Ann\tcam8\t1\t5\nAnn\tcam2\t4\t3\n");
    struct Case {
        int32_t number, count;
        const char* player;
        const char* campaign;
        int32_t want;
    };
    // Campaign 8 gives 7 both with Ann's record of 1 and with no record for Bob, cut to 5 when it
    // has only five members. Campaign 2 follows the record: Ann's 4 is cut to 3 by a count of 3
    // and stands with a count of 6, while Bob, who has no record, gets the first place. A count of
    // 0 unlocks nothing.
    const Case cases[] = {
        {8, 9, "Ann", "cam8", 7}, {8, 5, "Ann", "cam8", 5}, {8, 9, "Bob", "cam8", 7},
        {2, 3, "Ann", "cam2", 3}, {2, 6, "Ann", "cam2", 4}, {2, 6, "Bob", "cam2", 1},
        {1, 6, "Ann", "cam1", 1}, {1, 0, "Ann", "cam1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnlockedOf(c.number, c.count, book, c.player, c.campaign), c.want) << c.number << " " << c.player;
    // The mask is read from its lowest bit, one bit a member: 5 is 1 + 4, so members 0 and 2 are
    // won. The result is as long as the count asked for, and a player without a record gets the
    // same length filled with false.
    EXPECT_EQ(WonOf(4, book, "Ann", "cam8"), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(WonOf(2, book, "Bob", "cam8"), (std::vector<bool>{false, false}));
}

TEST(CampaignDifficulty, TheDropDownShowsAndSetsTheSharedDifficulty) {
    // The list runs opposite to the stored value, so the row is 4 minus the difficulty: 3 selects
    // row 1 and 0 selects row 4. Values outside 0 to 4 are clamped first, which is why 9 gives row
    // 0 and -2 gives row 4.
    for (const auto& [difficulty, index] : {std::pair{3, 1}, {0, 4}, {4, 0}, {9, 0}, {-2, 4}}) {
        g_difficulty = difficulty;
        const DropDown d = DifficultyList({607, 444, 130, 24});
        EXPECT_EQ(d.selected, index) << difficulty;
        EXPECT_EQ(d.items.size(), 5u);
    }
    // The loop ends with -2 in the shared difficulty, so a value within the range is put back.
    g_difficulty = 3;
}

// A map by hand: three places in a row, two unlocked.
Map& HandMap(int32_t number) {
    // The reference is to the one global map. A second call therefore rebuilds the same object,
    // and a reference kept from an earlier call shows the new contents.
    Map& map = TheMap();
    map = Map{};
    map.number = number;
    map.campaign.path = "camp.cpn";
    map.campaign.members.resize(3);
    // Place i covers x from 100 + 100 * i to 139 + 100 * i and y from 100 to 139. With two
    // unlocked, the places at x 100 and 200 are open and the one at x 300 is locked. The label
    // rectangles are left empty.
    map.layout = {{100, 100, 40, 40, 0, 0, 0, 0}, {200, 100, 40, 40, 0, 0, 0, 0}, {300, 100, 40, 40, 0, 0, 0, 0}};
    map.unlocked = 2;
    map.won.assign(3, false);
    map.difficulty = DifficultyList({607, 444, 130, 24});
    map.back = Screens::Button{{292, 550, 195, 37}, "Back", 0, true, true};
    // HandleEvent serves whichever screen is current, so without this the clicks would not reach
    // the map.
    S().screen = kMapScreen;
    return map;
}

TEST(CampaignMap, OnlyAPressAndReleaseOnOneOpenPlaceStartsItsMission) {
    HandMap(2);
    EXPECT_EQ(MapSlotAt(TheMap(), 310, 110), -1) << "the third place is locked";
    // Pressed on place 1 and let go on place 0. The release must also clear the remembered press,
    // or a later release over place 1 could start a mission that nobody clicked.
    Press(210, 110);
    Release(110, 110);
    EXPECT_EQ(TakeRequest().kind, Request::kNone);
    EXPECT_EQ(TheMap().pressed, -1);
    Press(310, 110);
    Release(310, 110);
    EXPECT_EQ(TakeRequest().kind, Request::kNone) << "a locked place starts nothing";
    // A difficulty other than the usual 3, so that the check on the request's setup cannot pass on
    // a value that was there anyway.
    g_difficulty = 1;
    TheMap().tutorial = false;
    Press(210, 110);
    // (239, 139) is the last pixel of place 1, whose 40 by 40 rectangle starts at (200, 100). The
    // press and the release need not be at the same point, only on the same place.
    Release(239, 139);
    // TakeRequest hands the request over and leaves none behind. The last check of this test
    // depends on that, since it expects kNone after a mission was asked for here.
    const Request r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kMission);
    EXPECT_EQ(r.path, "camp.cpn");
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.setup.difficulty, 1);
    // Starting a mission also records where it came from: the screen, the campaign's number and
    // whether it was the tutorial.
    EXPECT_EQ(g_origin.screen, kMapScreen);
    EXPECT_EQ(g_origin.campaign, 2);
    EXPECT_FALSE(g_origin.tutorial);
    // With nothing unlocked even the first place is closed, although its rectangle is still in the
    // layout.
    HandMap(2).unlocked = 0;
    Press(110, 110);
    Release(110, 110);
    EXPECT_EQ(TakeRequest().kind, Request::kNone);
}

TEST(CampaignMap, TheDifficultyIsChosenExceptOnTheTutorialMap) {
    Map& map = HandMap(2);
    g_difficulty = 3;
    // The point lies within the drop-down's 130 by 24 box at (607, 444). The press alone opens the
    // list; no release follows.
    Press(650, 450);  // opens the list
    ASSERT_TRUE(map.difficulty.open);
    // The item's place is asked for rather than written out, with 600 as the height of the screen.
    // Row 0 stands for difficulty 4, so choosing it must move the shared value from 3 to 4.
    const SDL_Rect first = DropDownItemRect(map.difficulty, 0, 600);
    Press(first.x + 4, first.y + 4);
    EXPECT_EQ(g_difficulty, 4);
    EXPECT_FALSE(map.difficulty.open);
    // The tutorial map has no choice: a place lying where the drop-down would be takes the click.
    Map& tutorial = HandMap(8);
    // The flag makes a map the tutorial's, not the number 8: the difficulty list is shut off by
    // this line alone.
    tutorial.tutorial = true;
    // Place 0 is moved onto the drop-down's left end, so the press at (610, 450) lies on both. The
    // mission starting at index 0 proves that the place got the click.
    tutorial.layout[0] = {607, 444, 40, 24, 0, 0, 0, 0};
    Press(610, 450);
    EXPECT_FALSE(tutorial.difficulty.open);
    Release(610, 450);
    const Request r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kMission);
    EXPECT_EQ(r.index, 0);
    EXPECT_TRUE(g_origin.tutorial);
    // Back from the tutorial goes to the main menu, from another map to the book.
    HandMap(8).tutorial = true;
    // The point is on the Back button, which covers x 292 to 486 and y 550 to 586. The comma keeps
    // the press before the release.
    Press(300, 560), Release(300, 560);
    EXPECT_EQ(S().screen, kMainScreen);
    // HandMap starts from a fresh Map, so the tutorial flag set just before is gone, and Escape
    // has to lead to the book instead of the main menu.
    HandMap(3);
    HandleEvent([] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        return e;
    }());
    EXPECT_EQ(S().screen, kBookScreen);
}

// The scenario's order of texts is not the order of the tabs. Texts 4, 0 and 1 are history,
// instructions and hints, and they fill tabs 0, 1 and 2. Texts 2 and 3 are left alone here; the
// aftermath shows those for a victory and a defeat.
Scenario::File Briefed(const std::string& history, const std::string& instructions, const std::string& hints) {
    Scenario::File file;
    file.texts[4].text = history;
    file.texts[0].text = instructions;
    file.texts[1].text = hints;
    return file;
}

TEST(Briefing, TheScenariosTextsGiveItsTabsAndTheFirstOneShown) {
    struct Case {
        const char* name;
        Scenario::File file;
        bool tabs, text;
        int32_t tab;
        std::array<bool, 3> visible;
    };
    // The tab row appears only when two texts or more are there to choose from. The instructions
    // open first when present, otherwise the history, otherwise the hints. With no text at all the
    // tab stays at 1 and nothing is shown.
    const Case cases[] = {
        {"only the instructions", Briefed("", "Hold.", ""), false, true, 1, {false, true, false}},
        {"instructions and hints", Briefed("", "Hold.", "Wade."), true, true, 1, {false, true, true}},
        {"only the history", Briefed("Long ago.", "", ""), false, true, 0, {true, false, false}},
        {"only the hints", Briefed("", "", "Wade."), false, true, 2, {false, false, true}},
        {"history and hints", Briefed("Long ago.", "", "Wade."), true, true, 0, {true, false, true}},
        {"nothing", Briefed("", "", ""), false, false, 1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareMission(c.file);
        const Mission& m = TheMission();
        // A tab button's own visible flag follows its text even when the row as a whole is not
        // shown: with only instructions, tabs_shown is false while button 1 is visible.
        EXPECT_EQ(m.tabs_shown, c.tabs);
        EXPECT_EQ(m.text_shown, c.text);
        EXPECT_EQ(m.tab, c.tab);
        for (size_t t = 0; t < 3; ++t) EXPECT_EQ(m.tab_buttons[t].visible, c.visible[t]) << "tab " << t;
        EXPECT_EQ(m.texts[1], c.file.texts[0].text) << "tab 1 is the instructions";
    }
    Scenario::File file;
    // A name longer than three characters loses its last four, whatever they are: "Map1.scn"
    // becomes "Map1", and "abcd" becomes empty although it has no extension. "abc" is too short to
    // cut and is kept.
    const std::pair<const char*, const char*> titles[] = {{"abc", "abc"}, {"abcd", ""}, {"Map1.scn", "Map1"}, {"", ""}};
    for (const auto& [recorded, title] : titles) {
        file.name = recorded;
        PrepareMission(file);
        EXPECT_EQ(TheMission().title, title) << recorded;
    }
}

TEST(Briefing, APictureIsDecodedBottomUpOrNotAtAll) {
    Scenario::Bitmap good;
    good.width = 2, good.height = 2;
    // Palette entries are plain RGB, and decoding adds the opaque alpha byte, so 0x102030 comes
    // out as 0xFF102030.
    good.palette = {0x102030, 0x405060};
    good.pixels = {0, 1, 7, 7, 1, 0, 9, 9};  // rows of 4 bytes, the bottom row first; 7 is past the palette
    std::vector<uint32_t> argb;
    ASSERT_TRUE(PicturePixels(good, argb));
    // The stored bottom row 0, 1 becomes the second row of the result, and the stored top row 1, 0
    // becomes the first. The bytes 7, 7 and 9, 9 only pad the rows to four bytes; had they been
    // read as pixels, black would show up here.
    EXPECT_EQ(argb, (std::vector<uint32_t>{0xFF405060, 0xFF102030, 0xFF102030, 0xFF405060}));
    // The first stored byte is the left pixel of the bottom row, which is index 2 of the upright 2
    // by 2 result.
    good.pixels[0] = 7;
    ASSERT_TRUE(PicturePixels(good, argb));
    EXPECT_EQ(argb[2], 0xFF000000u) << "an index past the palette is black";
    struct Case {
        const char* name;
        int32_t w, h;
        size_t bytes;
    };
    // Each case breaks one demand: both sizes above zero, and enough bytes for the rows. Two rows
    // of width 3 need at least six bytes, so five are refused.
    const Case bad[] = {{"no width", 0, 2, 8}, {"no height", 2, 0, 8}, {"no pixels", 2, 2, 0},
                        {"rows shorter than the width", 3, 2, 5}, {"negative", -2, 2, 8}};
    for (const Case& c : bad) {
        Scenario::Bitmap b;
        b.width = c.w, b.height = c.h;
        b.palette = {0xFFFFFF};
        b.pixels.assign(c.bytes, 0);
        // Filled beforehand, so the check after the refusal shows that a failed decoding leaves
        // the caller's pixels as they were.
        std::vector<uint32_t> out{1, 2, 3};
        EXPECT_FALSE(PicturePixels(b, out)) << c.name;
        EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 3})) << c.name;
    }
}

// The sample set's game folder, its archives and fonts, with the progress book in the test's folder.
class CampaignScreens : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        const std::filesystem::path art = KitTest::SampleArt();
        ASSERT_TRUE(InitCache((art / "Data" / "graphics.drs").string(), (art / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((art / "Data" / "interfac.drs").string()));
        ASSERT_TRUE(KitTest::GameFonts(win.renderer));
        // The value is copied into a string because the pointer from getenv may not survive the
        // setenv that follows. The flag keeps a variable that was unset apart from one that was
        // set but empty, and TearDown needs to know which it was.
        const char* before = std::getenv("XDG_DATA_HOME");
        xdg_before_ = before ? before : "";
        had_xdg_ = before != nullptr;
        setenv("XDG_DATA_HOME", (fm_test::TestFolder() / "xdg").c_str(), 1);
        // The game names its data relative to the folder it runs in, as in
        // "../assets/original/Campaign/cam3.cpn", so the test has to stand in run/. The old folder
        // is kept for TearDown.
        was_ = std::filesystem::current_path();
        std::filesystem::current_path(KitTest::GameDir() / "run");
        Init();
    }
    // The working folder and the environment belong to the whole process, so tests run later would
    // inherit them if they were not put back. The fonts were made with the window's renderer, so
    // they are ended before the window's own TearDown.
    void TearDown() override {
        std::filesystem::current_path(was_);
        if (had_xdg_) setenv("XDG_DATA_HOME", xdg_before_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        KitTest::EndFonts();
        fm_test::SdlWindow::TearDown();
    }
    // Draws the current screen with the pointer at the given point and no button held. The frame
    // is first cleared to one fixed colour, so pixels the screen leaves alone are equal in every
    // picture and any difference comes from Draw. The callers pass (0, 0) to point at nothing.
    fm_test::Picture Drawn(int32_t x, int32_t y) {
        S().x = x, S().y = y, S().held = false;
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        Draw(win.renderer);
        return GameFrame();
    }
    // The share of a rectangle's pixels that differ between two pictures.
    static double Changed(const fm_test::Picture& a, const fm_test::Picture& b, const SDL_Rect& r) {
        // The rectangle is clipped to the first picture, and the inner loop's step counts the
        // pixels really compared. For a 40 by 40 rectangle with 480 differing pixels the result is
        // 480 / 1600 = 0.3.
        int64_t changed = 0, all = 0;
        for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.h, a.height); ++y)
            for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.w, a.width); ++x, ++all)
                changed += a.At(x, y) != b.At(x, y) ? 1 : 0;
        // A rectangle wholly outside the picture gives 0 instead of a division by zero. A check
        // that something was drawn then fails on it, but a check for no change would pass.
        return all ? double(changed) / double(all) : 0.0;
    }
    std::filesystem::path was_;
    std::string xdg_before_;
    bool had_xdg_ = false;
};

TEST_F(CampaignScreens, TheBookShowsEachPresentCampaignAndOpensItsMap) {
    Screens::Open(kBookScreen);
    const Book& book = TheBook();
    ASSERT_GE(book.layout.size(), 8u) << "the sample archive's book layout";
    // present is indexed by the campaign's number, from 1 to 8, while the layout counts from 0,
    // hence the k - 1 below. The sample set has campaigns 1 to 4 and 8.
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(book.present[k], k <= 4 || k == 8) << "campaign " << k;
    const fm_test::Picture shown = Drawn(0, 0);
    // Copied first because book is a reference to the global book, whose layout is emptied on the
    // next line. Drawing without a layout gives the book with no pictures on it, and comparing the
    // two drawings isolates the pictures alone.
    const std::vector<Entry> layout = book.layout;
    TheBook().layout.clear();
    const fm_test::Picture bare = Drawn(0, 0);
    TheBook().layout = layout;
    std::vector<fm_test::Picture> pictures;
    for (int32_t k = 1; k <= 8; ++k) {
        const Entry& e = layout[size_t(k - 1)];
        const double changed = Changed(shown, bare, {e.x, e.y, e.w, e.h});
        if (book.present[k]) EXPECT_GT(changed, 0.6) << "campaign " << k << "'s picture";
        else EXPECT_EQ(changed, 0.0) << "campaign " << k << " has no file";
        // BookSlotAt answers with the campaign's number and 0 for none, unlike MapSlotAt, which
        // counts places from 0 and gives -1 for none.
        EXPECT_EQ(BookSlotAt(book, e.x + 1, e.y + 1), book.present[k] ? k : 0);
    }
    // Two campaigns' pictures differ, and the pointer lights one and describes it.
    const Entry& a = layout[0];
    const Entry& b = layout[1];
    // Counts the pixels that are equal at the same offset in both pictures, over the first one's
    // size. Campaigns that all drew one shared picture would give a share near 1 and fail the
    // limit of 0.7.
    int64_t same = 0;
    for (int32_t y = 0; y < a.h; ++y)
        for (int32_t x = 0; x < a.w; ++x) same += shown.At(a.x + x, a.y + y) == shown.At(b.x + x, b.y + y) ? 1 : 0;
    EXPECT_LT(double(same) / double(a.w * a.h), 0.7) << "the campaigns read as distinct pictures";
    // With nothing pointed at, the lower left page is bare parchment, like the page above it.
    int64_t off_page = 0;
    // Samples every seventh pixel and compares it with row 345 of the same column, just above the
    // area. Comparing within a column allows for parchment that changes from left to right.
    for (int32_t y = 360; y < 530; y += 7)
        for (int32_t x = 60; x < 380; x += 7) off_page += shown.At(x, y) != shown.At(x, 345) ? 1 : 0;
    EXPECT_EQ(off_page, 0) << "a box over the book's lower left page";
    // The title on the dark leather above the pages is set in light ink.
    EXPECT_GT(fm_test::CountOf(shown, SDL_Rect{300, 12, 200, 25}, fm_test::Argb(236, 222, 184)), 30) << "the book's title";
    const fm_test::Picture lit = Drawn(a.x + 5, a.y + 5);
    EXPECT_GT(Changed(lit, shown, {a.x, a.y, a.w, a.h}), 0.05) << "the hovered picture is lit";
    EXPECT_GT(Changed(lit, shown, {56, 354, 330, 186}), 0.01) << "the hovered campaign's description";
    // A full click on the first campaign. The map it opens is then loaded from the campaign's
    // file, with the unlocked count worked out on the way in.
    Press(a.x + 5, a.y + 5);
    Release(a.x + 5, a.y + 5);
    EXPECT_EQ(S().screen, kMapScreen);
    EXPECT_EQ(TheMap().number, 1);
    EXPECT_TRUE(TheMap().loaded);
    EXPECT_EQ(TheMap().unlocked, 1) << "no progress book: the first scenario";
}

TEST_F(CampaignScreens, AMapDrawsItsOpenPlacesAndHidesTheLockedOnes) {
    // The record gives the current player three unlocked places in cam2 and mask 1, so only the
    // first is won. It must be saved before the map is opened, because opening is when the count
    // and the victories are taken from the book.
    ASSERT_TRUE(Scenario::Progress::Save(
        Scenario::Progress::Parse(Core::Profile::Current().name + "\tcam2\t3\t1\n"), Scenario::Progress::DefaultPath()));
    OpenCampaignMap(2, false);
    ASSERT_EQ(S().screen, kMapScreen);
    const Map& map = TheMap();
    ASSERT_TRUE(map.loaded);
    ASSERT_GE(map.layout.size(), map.campaign.members.size());
    EXPECT_EQ(map.unlocked, 3);
    EXPECT_TRUE(map.won[0]);
    const fm_test::Picture shown = Drawn(0, 0);
    // With nothing unlocked the map draws only its landscape, so whatever differs from the full
    // drawing is a marker or a label. The count is then restored, as the checks below speak of
    // three open places.
    TheMap().unlocked = 0;
    const fm_test::Picture bare = Drawn(0, 0);
    TheMap().unlocked = 3;
    for (size_t i = 0; i < map.campaign.members.size(); ++i) {
        const Entry& e = map.layout[i];
        const double changed = Changed(shown, bare, {e.x, e.y, e.w, e.h});
        // A locked place must give exactly 0: a single changed pixel would reveal it. The limit
        // for labels further down is far lower than for markers, since thin letters cover little
        // of their rectangle.
        if (i < 3) EXPECT_GT(changed, 0.3) << "place " << i << "'s marker";
        else EXPECT_EQ(changed, 0.0) << "place " << i << " is locked";
        if (i < 3) EXPECT_GT(Changed(shown, bare, {e.label_x, e.label_y, e.label_w, e.label_h}), 0.005) << "label " << i;
    }
    // Each map is a landscape of its own.
    const fm_test::Picture two = bare;
    // Campaign 3 is also drawn with nothing unlocked, so the two pictures are compared as bare
    // landscapes and markers at different places cannot make up the difference.
    OpenCampaignMap(3, false);
    TheMap().unlocked = 0;
    EXPECT_GT(Changed(Drawn(0, 0), two, {20, 60, 760, 480}), 0.3);
    // The first place of campaign 3 starts the mission from its file.
    OpenCampaignMap(3, false);
    // The map was opened anew before this, because the count had been forced to 0 and a click on a
    // locked place would ask for nothing.
    const Entry& first = TheMap().layout[0];
    Press(first.x + 2, first.y + 2);
    Release(first.x + 2, first.y + 2);
    const Request r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kMission);
    EXPECT_EQ(r.path, "../assets/original/Campaign/cam3.cpn");
    EXPECT_EQ(r.index, 0);
}

TEST_F(CampaignScreens, AMissingCampaignOffersNoPlace) {
    OpenCampaignMap(5, false);
    EXPECT_FALSE(TheMap().loaded);
    EXPECT_EQ(TheMap().unlocked, 0);
    // The layout can be there even though the campaign's file is not, so a point inside the first
    // place is tried when there is one. An empty layout falls back to (0, 0) instead of being
    // indexed.
    EXPECT_EQ(MapSlotAt(TheMap(), TheMap().layout.empty() ? 0 : TheMap().layout[0].x + 1,
                        TheMap().layout.empty() ? 0 : TheMap().layout[0].y + 1), -1);
    (void)Drawn(0, 0);
}

TEST_F(CampaignScreens, TheAftermathShowsTheOutcomesTextScrollsWithinItAndContinues) {
    Scenario::File file;
    // A string number found in the string table supplies the text. Message 2 is shown after a
    // victory and message 3 after a defeat, which the two calls below tell apart.
    file.texts[2].string_id = 36018;
    file.texts[3].text = "Lost.";
    EXPECT_TRUE(OpenAftermath(file, true));
    EXPECT_EQ(TheAftermath().text, Core::Strings::Get(36018));
    EXPECT_TRUE(OpenAftermath(file, false));
    EXPECT_EQ(TheAftermath().text, "Lost.");
    // Set by hand to a different screen, so that the refused opening can be seen not to switch to
    // the aftermath.
    S().screen = kMainScreen;
    file.texts[3] = Scenario::Text{};
    EXPECT_FALSE(OpenAftermath(file, false));
    EXPECT_EQ(S().screen, kMainScreen) << "nothing to show: the screen stays";
    std::string saga;
    for (int32_t i = 0; i < 60; ++i) saga += "Line " + std::to_string(i) + " of the long tale.\n";
    // The number set earlier has to go, or its string from the table would be shown in place of
    // the long text.
    file.texts[2].string_id = -1;
    file.texts[2].text = saga;
    ASSERT_TRUE(OpenAftermath(file, true));
    ASSERT_EQ(S().screen, kAftermathScreen);
    const fm_test::Picture top = Drawn(0, 0);
    const int32_t most = AftermathMaxScroll(TheAftermath());
    ASSERT_GT(most, 0);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Far more than the text is long, so the scroll must be clamped to its limit and not merely
    // moved by the wheel's amount.
    wheel.wheel.y = -1000;
    HandleEvent(wheel);
    EXPECT_EQ(TheAftermath().scroll, most);
    Release(695, 495);
    EXPECT_EQ(TheAftermath().scroll, most) << "the down arrow stops at the end";
    EXPECT_GT(Changed(Drawn(0, 0), top, {89, 89, 600, 420}), 0.005) << "the text moved";
    // Starting from the end, three more clicks on the up arrow than the scroll's whole range, so
    // the last ones fall at the top and must leave 0 rather than go below it.
    for (int32_t i = 0; i < most + 3; ++i) Release(695, 92);
    EXPECT_EQ(TheAftermath().scroll, 0);
    EXPECT_EQ(TakeRequest().kind, Request::kNone);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    HandleEvent(key);
    EXPECT_EQ(TakeRequest().kind, Request::kContinue);
    // The button continues on its release alone, as Return does on its key press. The request from
    // Return was already taken, so this one comes from the click.
    Release(400, 560);
    EXPECT_EQ(TakeRequest().kind, Request::kContinue);
}

// The sample trials as the game loop briefs them: the picture at its place in its own colours, the title
// and the text inked, every text pixel inside the text box, the tabs drawn, scrolling within the text.
TEST_F(CampaignScreens, TheTrialsBriefingShowsItsPictureAndKeepsItsTextInItsBox) {
    Scenario::File trials;
    std::string why;
    ASSERT_TRUE(Scenario::Load((KitTest::GameDir() / "assets" / "scenario" / "trials.scn").string(), -1, trials, &why))
        << why;
    PrepareMission(trials);
    Screens::Open(kBriefingScreen);
    ASSERT_EQ(S().screen, kBriefingScreen);
    // A reference to the global mission: each later PrepareMission changes what m shows, and
    // writes through m reach the drawn screen.
    Mission& m = TheMission();
    EXPECT_EQ(m.title, "trials");
    // A message with a string of the table shows that string; one without keeps its own text.
    Scenario::File ids = Briefed("", "stored", "");
    // The first message has both a string number and a text, and the table wins over "stored". The
    // second has a number with no string in the table, so its own "kept" remains.
    ids.texts[0].string_id = 36018;
    ids.texts[1].text = "kept";
    ids.texts[1].string_id = 999999;
    PrepareMission(ids);
    // Without this an empty string table would let the comparison that follows pass with two empty
    // strings.
    ASSERT_FALSE(Core::Strings::Get(36018).empty());
    EXPECT_EQ(m.texts[1], Core::Strings::Get(36018));
    EXPECT_EQ(m.texts[2], "kept");
    // The mission was replaced by the two made-up texts, so the trials have to be prepared again
    // before anything is drawn.
    PrepareMission(trials);
    ASSERT_TRUE(m.tabs_shown) << "the trials have history, instructions and hints";
    for (const std::string& text : m.texts) EXPECT_FALSE(text.empty());
    const fm_test::Picture shown = Drawn(0, 0);

    std::vector<uint32_t> argb;
    // The expected pixels come from the decoder that an earlier test checks on its own. The
    // comparison below wants every pixel equal, so scaling, tinting or a shift by one pixel would
    // fail it.
    ASSERT_TRUE(PicturePixels(trials.instructions_map, argb));
    const int32_t w = trials.instructions_map.width, h = trials.instructions_map.height;
    int64_t same = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) same += shown.At(kPictureX + x, kPictureY + y) == argb[size_t(y * w + x)];
    EXPECT_EQ(same, int64_t(w) * h) << "the picture upright in its own colours";

    // The text alone: what differs from the same screen without it lies inside the text box or on its
    // scroll arrows, and there is ink enough to read.
    const std::array<std::string, 3> texts = m.texts;
    m.texts[1].clear();
    const fm_test::Picture bare = Drawn(0, 0);
    m.texts = texts;
    // The scroll arrows are left out of the count of strays because they may differ along with the
    // text: emptying the text also leaves nothing to scroll.
    int64_t inside = 0, outside = 0;
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            if (shown.At(x, y) == bare.At(x, y)) continue;
            if (Hit(kMissionText, x, y)) ++inside;
            else if (!Hit({675, 405, 20, 20}, x, y) && !Hit({675, 507, 20, 20}, x, y)) ++outside;
        }
    // The bounds of the stray pixels serve only the failure message. They start reversed, at
    // 800,600 and -1,-1, so the first stray pixel sets all four.
    int32_t x0 = 800, y0 = 600, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x)
            if (shown.At(x, y) != bare.At(x, y) && !Hit(kMissionText, x, y) && !Hit({675, 405, 20, 20}, x, y) &&
                !Hit({675, 507, 20, 20}, x, y))
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    EXPECT_EQ(outside, 0) << "text drawn over its box: " << x0 << "," << y0 << " to " << x1 << "," << y1;
    EXPECT_GT(inside, 400) << "the instructions are not shown";
    int64_t dark = 0;
    for (int32_t y = kMissionText.y; y < kMissionText.y + kMissionText.h; ++y)
        for (int32_t x = kMissionText.x; x < kMissionText.x + kMissionText.w; ++x) {
            // Dark means red, green and blue all below 60. Counting that apart from the changed
            // pixels makes sure that the text is in black ink and not just different from its
            // background.
            const uint32_t p = shown.At(x, y);
            dark += ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60 ? 1 : 0;
        }
    EXPECT_GT(dark, 200) << "the text's black ink";
    const std::string title = m.title;
    m.title.clear();
    EXPECT_GT(Changed(shown, Drawn(0, 0), {3, 12, 794, 40}), 0.005) << "the title";
    m.title = title;
    m.tabs_shown = false;
    EXPECT_GT(Changed(shown, Drawn(0, 0), {205, 560, 390, 37}), 0.3) << "the hints and instructions tabs";
    m.tabs_shown = true;

    // A text of many lines stays in its box and scrolls to its end and no further; a tab starts at the top.
    std::string saga;
    for (int32_t i = 0; i < 40; ++i) saga += "Line " + std::to_string(i) + " of the long history of the ford.\n";
    // The text goes straight into the mission without PrepareMission, so the tab is chosen by hand
    // too. Tab 0 is the history.
    m.texts[0] = saga;
    m.tab = 0;
    const fm_test::Picture long_text = Drawn(0, 0);
    m.texts[0].clear();
    const fm_test::Picture no_text = Drawn(0, 0);
    m.texts[0] = saga;
    // Looks from the lower edge of the text box down to y 560, where the row of tabs begins,
    // across the full width of the screen.
    int64_t below = 0;
    for (int32_t y = kMissionText.y + kMissionText.h; y < 560; ++y)
        for (int32_t x = 0; x < 800; ++x) below += long_text.At(x, y) != no_text.At(x, y) ? 1 : 0;
    EXPECT_EQ(below, 0) << "lines past the box are not drawn under it";
    const int32_t most = MissionMaxScroll(m);
    ASSERT_GT(most, 0);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1000;
    HandleEvent(wheel);
    EXPECT_EQ(m.scroll, most);
    // The point is on the down arrow, the 20 by 20 square at (675, 507). At the end of the text it
    // must change nothing.
    Release(680, 510);
    EXPECT_EQ(m.scroll, most) << "the down arrow stops at the end";
    EXPECT_GT(Changed(Drawn(0, 0), long_text, kMissionText), 0.005) << "the text moved";
    // A release on the instructions tab while the history is scrolled to its end. Carried over,
    // the old scroll could leave a shorter text out of sight, so changing the tab also returns to
    // the first line.
    Release(300, 575);
    EXPECT_EQ(m.tab, 1);
    EXPECT_EQ(m.scroll, 0) << "a tab starts at its first line";
    Release(680, 410);
    EXPECT_EQ(m.scroll, 0);
    EXPECT_EQ(TakeRequest().kind, Request::kNone);
    Release(700, 575);
    EXPECT_EQ(TakeRequest().kind, Request::kContinue);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    HandleEvent(key);
    EXPECT_EQ(TakeRequest().kind, Request::kContinue);
}

// A game folder of the test's own: run/ to start in, the installed scenario and campaign folders.
class CampaignLists : public CampaignScreens {
protected:
    // The base comes first: it needs the sample folder for the archives and fonts, and it notes
    // the working folder that TearDown returns to. Only then does the test move to its own folder.
    // x.scn is made as a folder, to show that the extension alone does not make a scenario.
    void SetUp() override {
        CampaignScreens::SetUp();
        root_ = fm_test::TestFolder() / "game";
        for (const char* dir : {"run", "assets/original/Scenario/x.scn", "assets/original/Campaign"})
            std::filesystem::create_directories(root_ / dir);
        std::filesystem::current_path(root_ / "run");
    }
    // The folder of the path must exist already. The stream is a temporary, so the file is written
    // out and closed by the end of the statement, ready for whatever reads it next.
    void Put(const std::string& path, const std::string& text) {
        std::ofstream(root_ / path, std::ios::binary) << text;
    }
    std::filesystem::path root_;
};

TEST_F(CampaignLists, TheScenarioListTakesScenarioFilesOnlyAndPlaysTheChosenOne) {
    Screens::Open(kScenarioScreen);
    EXPECT_TRUE(TheSelect().list.items.empty());
    EXPECT_EQ(TheSelect().list.selected, -1);
    // Clicks the button that starts the chosen scenario while the list is empty and its selection
    // is -1.
    Press(300, 560), Release(300, 560);
    EXPECT_EQ(TakeRequest().kind, Request::kNone) << "nothing to play";
    // The extension counts in capitals too. The content is a single letter, so the list goes by
    // the names of the files without reading them as scenarios.
    Put("assets/original/Scenario/Map.SCX", "x");
    Put("assets/original/Scenario/notes.txt", "x");
    for (int32_t i = 0; i < 30; ++i) Put("assets/original/Scenario/s" + std::to_string(10 + i) + ".scn", "x");
    Put(std::string("assets/original/Scenario/") + kTestPlayFile, "x");
    // The list is made when the screen opens, so files put down since then need a new opening.
    // Thirty numbered files and Map make 31.
    Screens::Open(kScenarioScreen);
    Select& s = TheSelect();
    ASSERT_EQ(s.list.items.size(), 31u) << "the editor's test-play copy is no scenario to choose";
    EXPECT_EQ(s.list.items[0], "Map");
    for (const std::string& item : s.list.items) EXPECT_NE(item, "notes");
    EXPECT_EQ(std::count(s.list.items.begin(), s.list.items.end(), "x"), 0) << "a folder is no scenario";
    // The wheel stops at the last full page and at the first row.
    const int32_t last = int32_t(s.list.items.size()) - ListBoxRows(s.list);
    ASSERT_GT(last, 0);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -100;
    HandleEvent(wheel);
    EXPECT_EQ(s.list.top, last);
    wheel.wheel.y = 100;
    HandleEvent(wheel);
    EXPECT_EQ(s.list.top, 0);
    g_difficulty = 2;
    Press(300, 560), Release(300, 560);
    const Request r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kMission);
    EXPECT_EQ(r.path, "../assets/original/Scenario/Map.SCX");
    // An index of -1 marks a scenario file of its own, as opposed to a member of a campaign. The
    // path keeps the file's real name, although the list showed it without the extension.
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(r.setup.difficulty, 2);
    EXPECT_EQ(g_origin.screen, kScenarioScreen);
}

TEST_F(CampaignLists, TheCustomListOffersTheUnlockedMembersOfCustomCampaignsOnly) {
    std::vector<Scenario::CampaignScenario> members;
    // The three bytes are no scenario. The list needs only the names in the campaign file, so the
    // members are never decoded here.
    for (int32_t i = 0; i < 5; ++i) members.push_back({"Tale " + std::to_string(i), "t.scn", {1, 2, 3}});
    ASSERT_TRUE(Scenario::WriteCampaign((root_ / "assets/original/Campaign/mine.cpn").string(), "Mine", members));
    ASSERT_TRUE(Scenario::WriteCampaign((root_ / "assets/original/Campaign/other.cpn").string(), "Other", members));
    ASSERT_TRUE(Scenario::WriteCampaign((root_ / "assets/original/Campaign/cam3.cpn").string(), "cam3", members));
    Put("assets/original/Campaign/junk.cpn", "1.00 not much of a campaign");
    const std::vector<std::string> custom = CustomCampaigns();
    ASSERT_EQ(custom.size(), 2u) << "neither the standard campaign nor the broken file";
    Screens::Open(kCustomScreen);
    Custom& c = TheCustom();
    ASSERT_EQ(c.campaigns.items, (std::vector<std::string>{"mine", "other"}));
    EXPECT_EQ(c.scenarios.items, std::vector<std::string>{"Tale 0"}) << "no record: the first member";
    EXPECT_EQ(c.scenarios.selected, 0);
    // The record calls the campaign "Other", the name written inside the file, while the list
    // shows the file's name, "other". It is saved after the screen opened, and the click on the
    // second row is what brings it into play.
    ASSERT_TRUE(Scenario::Progress::Save(Scenario::Progress::Parse(Core::Profile::Current().name + "\tOther\t3\t0\n"),
                                         Scenario::Progress::DefaultPath()));
    const SDL_Rect rows = c.campaigns.rect;
    // The second row: the box's rows are one font line apart from its top.
    int32_t second_y = -1;
    // Goes down the box one pixel at a time until a click selects row 1, so the test does not
    // depend on the font's height. Each click is made on a copy, which leaves the real list on its
    // first row.
    for (int32_t y = rows.y; y < rows.y + rows.h && second_y < 0; ++y) {
        ListBox probe = c.campaigns;
        ClickListBox(probe, rows.x + 20, y);
        if (probe.selected == 1) second_y = y;
    }
    ASSERT_GE(second_y, 0);
    Press(rows.x + 20, second_y);
    EXPECT_EQ(c.loaded, 1);
    EXPECT_EQ(c.scenarios.items, (std::vector<std::string>{"Tale 0", "Tale 1", "Tale 2"}));
    // Three members are unlocked, so the last of them, index 2, is preselected.
    EXPECT_EQ(c.scenarios.selected, 2) << "the newest unlocked member";
    // Moved by hand as a mark: loading the campaign again would put the selection back on 2.
    c.scenarios.selected = 0;
    Press(rows.x + 20, second_y);
    EXPECT_EQ(c.scenarios.selected, 0) << "the same row again does not reload";
    Press(300, 560), Release(300, 560);
    const Request r = TakeRequest();
    EXPECT_EQ(r.kind, Request::kMission);
    EXPECT_EQ(r.path, custom[1]);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(g_origin.screen, kCustomScreen);
    // Reopened after the game, the list comes back on the same campaign.
    Screens::Open(kCustomScreen);
    EXPECT_EQ(TheCustom().campaigns.selected, 1);
}

TEST_F(CampaignLists, WithoutAPreferenceFolderNoFolderIsReadTwice) {
    Put("blocker", "a file where the preference folders would go");
    // Both variables now point at an ordinary file. No folder can be created beneath it, so the
    // game gets no preference folder and falls back to the installed one.
    setenv("XDG_DATA_HOME", (root_ / "blocker").c_str(), 1);
    const char* home = std::getenv("HOME");
    const std::string home_before = home ? home : "";
    setenv("HOME", (root_ / "blocker").c_str(), 1);
    const std::string dir = ScenariosDir();
    Put("assets/original/Scenario/one.scn", "x");
    std::vector<Scenario::CampaignScenario> members{{"A", "a.scn", {1}}};
    ASSERT_TRUE(Scenario::WriteCampaign((root_ / "assets/original/Campaign/mine.cpn").string(), "Mine", members));
    // Both lists are taken before HOME is restored, and HOME is restored before the first
    // assertion, since a failed ASSERT leaves the test at once. TearDown takes care of
    // XDG_DATA_HOME.
    const std::vector<std::string> files = ScenarioFiles();
    const std::vector<std::string> custom = CustomCampaigns();
    setenv("HOME", home_before.c_str(), 1);
    ASSERT_EQ(dir.rfind("../assets/original/Scenario", 0), 0u) << "the preference folder was not refused: " << dir;
    // The player's folder and the installed one are now the same place. Reading both would list
    // each file twice, so the counts must be 1.
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(custom.size(), 1u);
}


// The campaign editor over the test's game folder: three copies of a sample scenario and a file that is
// none, with the player's folder under the test's own.
class CampaignEditorScreen : public CampaignLists {
protected:
    void SetUp() override {
        CampaignLists::SetUp();
        const std::filesystem::path sample = KitTest::GameDir() / "assets" / "scenario" / "skirmish.scn";
        for (const char* name : {"a.scn", "b.scn", "c.scn"})
            std::filesystem::copy_file(sample, root_ / "assets/original/Scenario" / name);
        Put("assets/original/Scenario/bad.scn", "1.21 but nothing of a scenario follows");
        Screens::Open(kCampaignEditorScreen);
        // The rows given to Add throughout these tests rest on this order: 0 is a, 1 is b, 2 is
        // bad and 3 is c. The broken file is offered because the list goes by name; it is refused
        // when it is added.
        ASSERT_EQ(TheEditor().available.items, (std::vector<std::string>{"a", "b", "bad", "c"}));
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const Scenario::CampaignScenario& e : TheEditor().entries) names.push_back(e.name);
        return names;
    }
    // Sets the row directly and calls the edit itself, so these tests do not depend on where the
    // rows and buttons are drawn.
    static void Add(int32_t row) {
        TheEditor().available.selected = row;
        AddScenario(TheEditor());
    }
    std::filesystem::path Own() const { return fm_test::TestFolder() / "xdg" / "Fieldmarch" / "Campaign"; }
    // The campaign files anywhere under the test's folders.
    static int32_t Campaigns() {
        // Counts regular files only, so a folder whose name ends in .cpn does not count as a
        // campaign.
        int32_t n = 0;
        for (const auto& f : std::filesystem::recursive_directory_iterator(fm_test::TestFolder()))
            n += f.is_regular_file() && f.path().extension() == ".cpn" ? 1 : 0;
        return n;
    }
    static void Type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds a small array of fixed size, and snprintf cuts longer text to fit while
        // keeping the closing zero.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        HandleEvent(e);
    }
    static void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        HandleEvent(e);
    }
};

TEST_F(CampaignEditorScreen, EditsGoAfterTheSelectionAndStopAtTheEnds) {
    CampaignEditor& e = TheEditor();
    // The empty editor's picture is the measure for the buttons: exactly equal pixels mean that a
    // button is still drawn disabled.
    const fm_test::Picture empty = Drawn(0, 0);
    Add(0);
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
    // The chosen row shows, and remove is drawn enabled while up and down (one row) stay as they were.
    const fm_test::Picture one = Drawn(0, 0);
    EXPECT_GT(Changed(one, empty, e.chosen.rect), 0.01) << "the chosen row";
    EXPECT_GT(Changed(one, empty, e.remove.rect), 0.02) << "remove enabled";
    EXPECT_EQ(Changed(one, empty, e.up.rect), 0.0);
    EXPECT_EQ(Changed(one, empty, e.down.rect), 0.0);
    e.chosen.selected = -1;
    Add(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"})) << "none selected: appended";
    EXPECT_EQ(e.chosen.selected, 1) << "and selected";
    e.chosen.selected = 0;
    // With row 0 selected, b goes in at row 1 between a and c, and the selection moves to it.
    // Repeated additions therefore keep the order in which they were made.
    Add(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"})) << "after row 0";
    EXPECT_EQ(e.chosen.selected, 1);
    EXPECT_EQ(e.entries[1].file_name, "b.scn");
    EXPECT_EQ(e.chosen.items, Names());
    EXPECT_TRUE(e.modified);
    e.chosen.selected = 0;
    // A move past either end returns false. A move that succeeds takes the selection along, so the
    // same entry can be moved again.
    EXPECT_FALSE(MoveEntry(e, -1)) << "up on the first row";
    e.chosen.selected = 2;
    EXPECT_FALSE(MoveEntry(e, 1)) << "down on the last row";
    e.chosen.selected = 1;
    EXPECT_TRUE(MoveEntry(e, -1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(e.chosen.selected, 0);
    e.chosen.selected = 2;
    // Removing row 2 of three leaves two rows, and the selection falls back to row 1. When the
    // last entry goes it becomes -1, and a further removal is refused.
    EXPECT_TRUE(RemoveEntry(e));
    EXPECT_EQ(e.chosen.selected, 1) << "removing the last selects the new last";
    EXPECT_TRUE(RemoveEntry(e));
    EXPECT_TRUE(RemoveEntry(e));
    EXPECT_EQ(e.chosen.selected, -1) << "removing the only one";
    EXPECT_FALSE(RemoveEntry(e));
    EXPECT_EQ(Changed(Drawn(0, 0), empty, e.remove.rect), 0.0) << "remove drawn disabled again";
    // A file that is no scenario is refused with a notice, not added with no bytes.
    Add(2);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(e.notice.open);
    EXPECT_EQ(e.notice.message, Core::Strings::Get(11225));
    // The list still shows c in row 3, because it was made before the file was deleted. Adding has
    // to notice the failed reading by itself.
    std::filesystem::remove(root_ / "assets/original/Scenario/c.scn");
    e.notice.open = false;
    Add(3);
    EXPECT_TRUE(Names().empty()) << "a file gone since the list was made";
    EXPECT_TRUE(e.notice.open);
    (void)Drawn(0, 0);
}

TEST_F(CampaignEditorScreen, ASaveWritesAPlainNameIntoThePlayersFolderOrSaysWhyNot) {
    CampaignEditor& e = TheEditor();
    struct Refusal {
        const char* name;
        bool entries;
        int32_t notice;
    };
    // The notices tell apart an empty name, a campaign without scenarios and a name that is not
    // plain. The last covers separators, "..", a drive's colon, a leading space and a trailing
    // dot, so a name can neither lead out of the folder nor be unfit as a file name on Windows.
    const Refusal refused[] = {{"", true, 11212},        {"Mine", false, 11211},   {"../Mine", true, 11223},
                               {"a/b", true, 11223},     {"a\\b", true, 11223},    {" Mine", true, 11223},
                               {"Mine.", true, 11223},   {"..", true, 11223},      {"C:x", true, 11223}};
    for (const Refusal& r : refused) {
        SCOPED_TRACE(r.name);
        e.entries.clear();
        if (r.entries) Add(0);
        e.name.text = r.name;
        e.notice.open = false;
        EXPECT_FALSE(SaveCampaign(e));
        EXPECT_TRUE(e.notice.open);
        EXPECT_EQ(e.notice.message, Core::Strings::Get(r.notice));
    }
    EXPECT_EQ(Campaigns(), 0) << "nothing written anywhere";

    e.entries.clear();
    // The entries were emptied directly, which leaves the selection untouched, so it is reset to
    // match before anything is added.
    e.chosen.selected = -1;
    Add(0), Add(1), Add(3);
    e.entries[1].bytes.push_back(7);  // members are kept as added, whatever they hold
    e.name.text = "Mine";
    e.notice.open = false;
    ASSERT_TRUE(SaveCampaign(e));
    EXPECT_FALSE(e.notice.open);
    EXPECT_FALSE(e.modified);
    const std::string path = (Own() / "Mine.cpn").string();
    Scenario::Campaign back;
    ASSERT_TRUE(Scenario::LoadCampaign(path, back));
    EXPECT_EQ(back.name, "Mine");
    ASSERT_EQ(back.members.size(), 3u);
    // Each member is read back from the written file and compared byte for byte, including the 7
    // added to the second one. A save that decoded and encoded its members again would fail here.
    for (int32_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Scenario::ReadCampaignScenario(path, i, bytes));
        EXPECT_EQ(bytes, e.entries[size_t(i)].bytes) << "member " << i;
        EXPECT_EQ(back.members[size_t(i)].name, e.entries[size_t(i)].name);
        EXPECT_EQ(back.members[size_t(i)].file_name, e.entries[size_t(i)].file_name);
    }
    EXPECT_EQ(e.campaigns.items, std::vector<std::string>{"Mine"}) << "the saved campaign is offered";

    // A write that fails: a folder where the file would go. The folder stays and the screen says so.
    std::filesystem::create_directories(Own() / "Blocked.cpn");
    e.name.text = "Blocked";
    // The failed write is reported twice, by a line on the error stream and by a notice on the
    // screen, and both are checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveCampaign(e));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[App] "), std::string::npos);
    EXPECT_EQ(e.notice.message, Core::Strings::Get(2403));
    EXPECT_TRUE(std::filesystem::is_directory(Own() / "Blocked.cpn"));

    // Without a folder of the player's, nothing is written into the installed data.
    Put("blocker", "a file where the preference folders would go");
    const char* home = std::getenv("HOME");
    const std::string home_before = home ? home : "";
    setenv("XDG_DATA_HOME", (root_ / "blocker").c_str(), 1);
    setenv("HOME", (root_ / "blocker").c_str(), 1);
    e.name.text = "Homeless";
    e.notice.open = false;
    testing::internal::CaptureStderr();
    // The result and the output are kept while HOME still points at the blocker, and checked only
    // after it is restored, so a failure cannot leave the variable changed.
    const bool saved = SaveCampaign(e);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("HOME", home_before.c_str(), 1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(e.notice.message, Core::Strings::Get(11224));
    EXPECT_NE(said.find("[App] "), std::string::npos);
    EXPECT_EQ(Campaigns(), 1) << "only Mine.cpn";
}

TEST_F(CampaignEditorScreen, CancelAndEscapeAskOnlyAfterAChange) {
    const SDL_Rect cancel = TheEditor().cancel.rect;
    // Cancel acts on the release alone. The rectangle was copied beforehand, so it can still be
    // used after the editor has been closed and opened again.
    Release(cancel.x + 5, cancel.y + 5);
    EXPECT_EQ(S().screen, kMainScreen) << "nothing changed: out at once";
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        Screens::Open(kCampaignEditorScreen);
        // Typing into the name counts as a change just as editing the scenarios does.
        Type("x");
        EXPECT_TRUE(TheEditor().modified);
        if (escape) Key(SDLK_ESCAPE);
        else Release(cancel.x + 5, cancel.y + 5);
        const CampaignEditor& e = TheEditor();
        ASSERT_TRUE(e.notice.open);
        EXPECT_TRUE(e.question);
        EXPECT_EQ(S().screen, kCampaignEditorScreen);
        EXPECT_EQ(e.second.rect.x - e.notice.button.rect.x, e.notice.button.rect.w + 16) << "side by side";
        EXPECT_NE(e.notice.message.find(e.name.text), std::string::npos) << "the question names the campaign";
        // Both keys are tried while the question is open. Return must not count as Yes, nor Escape
        // as No or as a second wish to leave.
        Key(SDLK_RETURN);
        Key(SDLK_ESCAPE);
        EXPECT_TRUE(e.notice.open) << "only a click answers";
        (void)Drawn(0, 0);
        Release(e.second.rect.x + 5, e.second.rect.y + 5);
        EXPECT_EQ(S().screen, kMainScreen) << "No leaves without writing";
    }
    EXPECT_EQ(Campaigns(), 0);
    // Yes with no scenario in the campaign says so and stays; with one it writes and leaves.
    Screens::Open(kCampaignEditorScreen);
    Type("x");
    Release(cancel.x + 5, cancel.y + 5);
    // The notice's own button is Yes, and the second button, used above, is No. Yes tries to save,
    // and as there is no scenario the question gives way to the notice that says so.
    Release(TheEditor().notice.button.rect.x + 5, TheEditor().notice.button.rect.y + 5);
    EXPECT_EQ(S().screen, kCampaignEditorScreen);
    EXPECT_EQ(TheEditor().notice.message, Core::Strings::Get(11211));
    // The same button now only closes the notice. The editor stays open with the typed name, so a
    // scenario can be added and the leaving tried again.
    Release(TheEditor().notice.button.rect.x + 5, TheEditor().notice.button.rect.y + 5);
    EXPECT_FALSE(TheEditor().notice.open);
    Add(0);
    Key(SDLK_ESCAPE);
    Release(TheEditor().notice.button.rect.x + 5, TheEditor().notice.button.rect.y + 5);
    EXPECT_EQ(S().screen, kMainScreen);
    // The name field starts with a default from the string table, and the typed x was added to its
    // end. The saved file carries the two together.
    EXPECT_TRUE(std::filesystem::exists(Own() / (Core::Strings::Get(11210) + "x.cpn")));
}

TEST_F(CampaignEditorScreen, AnOpenedCampaignBringsItsMembersAndTheSameOneNothing) {
    std::vector<uint8_t> sample;
    // The limit is 1 << 26 bytes, which is 64 MiB. The bytes are kept to compare with what the
    // opened campaign brings in.
    ASSERT_TRUE(Scenario::ReadWhole((root_ / "assets/original/Scenario/a.scn").string(), 1 << 26, sample));
    std::filesystem::create_directories(Own());
    ASSERT_TRUE(Scenario::WriteCampaign((Own() / "tales.cpn").string(), "Tales",
                                        {{"One", "one.scn", sample}, {"Two", "two.scn", sample}}));
    Screens::Open(kCampaignEditorScreen);
    CampaignEditor& e = TheEditor();
    ASSERT_EQ(e.campaigns.items, std::vector<std::string>{"tales"});
    Press(470, 130);
    ASSERT_TRUE(e.campaigns.open);
    // The open list is asked where its first row lies. The rectangle is used again further down,
    // as the list holds the same single campaign both times.
    const SDL_Rect item = DropDownItemRect(e.campaigns, 0, 600);
    Press(item.x + 5, item.y + item.h / 2);
    EXPECT_FALSE(e.campaigns.open);
    EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(e.entries[0].bytes, sample);
    EXPECT_EQ(e.name.text, "Tales");
    EXPECT_EQ(e.chosen.selected, 0);
    EXPECT_FALSE(e.modified);
    // An entry is dropped as a mark: if choosing the same campaign again loaded it, "Two" would
    // come back and the edit would be lost.
    e.entries.pop_back();
    Press(470, 130);
    Press(item.x + 5, item.y + item.h / 2);
    EXPECT_EQ(Names(), std::vector<std::string>{"One"}) << "the campaign already chosen is not loaded again";
    // A campaign that will not load leaves the edited one as it was.
    Put("junk.cpn", "1.00 nothing more");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadEntries(e, (root_ / "junk.cpn").string()));
    // Ends the capture begun before the load. The text itself is not checked, only kept out of the
    // test's output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Names(), std::vector<std::string>{"One"});
    EXPECT_EQ(e.name.text, "Tales");
}

} // namespace
