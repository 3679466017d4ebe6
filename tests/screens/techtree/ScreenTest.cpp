// The tree screen opened on its own: its state and controls, and what a player sees of it at three sizes
// on the sample archive (nodes where the plan puts them with the right frame and icon, names inside their
// nodes, black connectors, the legend's marks, a ground that is not blank) and in a game (the local
// player's marks and civilisation).
#include "screens/techtree/TechTree.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Rules.h"
#include "core/Tables.h"
#include "sim/Players.h"
#include "sim/match/Diplomacy.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "tests/screens/KitFixture.h"
#include "tools/samples/PngWriter.h"
#include "tools/samples/SamplePalette.h"
#include "tools/samples/TechTreeArt.h"

#include <cstdlib>

namespace {

namespace Screen = Screens::TechTree;
namespace Layout = Screens::TechTreeLayout;
namespace Art = Samples::TechTreeArt;

SDL_Event Button(uint32_t type, int32_t x, int32_t y) {
    // The braces zero the whole event, so fields that are not set here hold zero rather than
    // leftovers.
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}
// Sends both halves of a click to the centre of the rectangle, since the scroll buttons act on the
// release. The results are dropped, so a test that needs one calls HandleEvent itself.
void Click(const SDL_Rect& r, int32_t w, int32_t h) {
    Screen::HandleEvent(Button(SDL_MOUSEBUTTONDOWN, r.x + r.w / 2, r.y + r.h / 2), w, h);
    Screen::HandleEvent(Button(SDL_MOUSEBUTTONUP, r.x + r.w / 2, r.y + r.h / 2), w, h);
}

bool LoadTables() {
    // The static runs its initialiser once per process. A failure is remembered as well, so later
    // tests fail in SetUp without reading the files again.
    static const bool loaded = [] {
        const std::string dir = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
        std::string why;
        const bool ok = Core::Rules::Load(dir + "rules.json", &why) &&
                        Core::ConfigManager::Get().LoadInterfaceData(dir + "interface.json", &why) &&
                        Core::Hotkeys::Load(dir + "hotkeys.json", &why);
        if (!ok) std::fprintf(stderr, "[Test] sample tables: %s\n", why.c_str());
        return ok;
    }();
    return loaded;
}

const std::string kSampleTree = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/techtree.json";

// The screen's state and the master tree belong to the process, not to the fixture, so both are
// cleared before and after a test. A test that draws calls Window first for the frame, archive and
// fonts; the others work on the state alone.
class TreeScreen : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        ASSERT_TRUE(LoadTables());
        Screen::Reset();
        Layout::ResetMaster();
        Layout::LoadMaster(kSampleTree);
        ASSERT_FALSE(Layout::Master().ages.empty());
    }
    void TearDown() override {
        Screen::Reset();
        Layout::ResetMaster();
        // The fonts were made with the window's renderer, so they are ended before the base class
        // takes the window down. Tests that did not call Window have none to end.
        if (fonts) KitTest::EndFonts();
        fm_test::SdlWindow::TearDown();
    }
    // A w x h frame over the sample archive and fonts.
    void Window(int32_t w, int32_t h) {
        OpenFrame(w, h);
        const std::filesystem::path art = KitTest::SampleArt();
        ASSERT_TRUE(InitCache((art / "Data" / "graphics.drs").string(), (art / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((art / "Data" / "interfac.drs").string()));
        ASSERT_TRUE(KitTest::GameFonts(win.renderer));
        // ASSERT leaves this helper and not the calling test, so the flag is set last, once the
        // fonts are really there.
        fonts = true;
    }
    fm_test::Picture Draw(const ECS::Registry* world, int32_t w, int32_t h, const std::string& name) {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        // Drawing also builds the layout when the state is dirty and completes an opening in a
        // game, so tests need one frame before they read the layout.
        Screen::Draw(win.renderer, world, w, h);
        fm_test::Picture p = GameFrame();
        Keep(p, name);
        return p;
    }
    // For a person to look at: FM_TECHTREE_SHOTS names a folder.
    static void Keep(const fm_test::Picture& p, const std::string& name) {
        const char* dir = std::getenv("FM_TECHTREE_SHOTS");
        if (!dir || !*dir) return;
        std::vector<uint8_t> rgba(p.pixels.size() * 4);
        for (size_t i = 0; i < p.pixels.size(); ++i) {
            // A pixel is one ARGB word, while the writer takes bytes in RGBA order: 0xFF102030
            // becomes 16, 32, 48 and 255. Alpha is forced to full.
            rgba[4 * i] = uint8_t(p.pixels[i] >> 16), rgba[4 * i + 1] = uint8_t(p.pixels[i] >> 8);
            rgba[4 * i + 2] = uint8_t(p.pixels[i]), rgba[4 * i + 3] = 255;
        }
        std::string why;
        const Samples::Bytes png = Samples::PngBytes(p.width, p.height, rgba, why);
        std::filesystem::create_directories(dir);
        std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Gives the pixel value that Picture::At is compared with, so expected colours follow the
    // loaded palette. Window has to come first, because it opens the cache with that palette.
    static uint32_t Ink(uint8_t index) { return fm_test::Argb(HAL::GraphicCache::Get().GetPaletteColor(index)); }

    // TearDown ends the fonts when this is set, so a test that ends them itself must clear it.
    bool fonts = false;
};

TEST_F(TreeScreen, OpeningClampsTheCivilisationAndNamesThemAll) {
    // 0 lies below the range and becomes 1, 20 lies above it and becomes 13, and the tree is made
    // for the clamped number.
    Screen::OpenPregame(0);
    EXPECT_TRUE(Screen::S().open);
    EXPECT_EQ(Screen::S().civ, 1);
    EXPECT_EQ(Screen::S().tree.civ, 1);
    EXPECT_EQ(Screen::S().civ_names.size(), 13u);
    EXPECT_TRUE(Screen::S().dirty);
    Screen::OpenPregame(20);
    EXPECT_EQ(Screen::S().civ, 13);
    Screen::OpenInGame();
    EXPECT_TRUE(Screen::S().open && Screen::S().in_game && Screen::S().needs_setup);
    // HandleEvent gives 2 when the screen closes, 1 when it used the event and stays open, and 0
    // when it did not use it.
    EXPECT_EQ(Screen::HandleEvent(Key(SDLK_ESCAPE), 800, 600), 2);
    EXPECT_FALSE(Screen::S().open);
    EXPECT_EQ(Screen::HandleEvent(Key(SDLK_ESCAPE), 800, 600), 0) << "closed: the event is not used";
}

TEST_F(TreeScreen, TheChooserFoldsOnTheShownCivilisationAndRebuildsOnAnother) {
    Window(800, 600);
    Screen::OpenPregame(4);
    // This frame builds the layout and clears dirty. Without it the later check that nothing needs
    // rebuilding would fail, and Scroll would have no tree width to work with.
    Draw(nullptr, 800, 600, "chooser");
    Screen::Scroll(-300, 800, 600);
    const int32_t scrolled = Screen::S().scroll_x;
    // The offset must be a real one, or the later check that it is kept would pass for 0 too.
    ASSERT_LT(scrolled, 0);
    Click(Screen::ChooserRect(600), 800, 600);
    EXPECT_TRUE(Screen::S().list_open);
    Draw(nullptr, 800, 600, "chooser-open");
    EXPECT_EQ(Screen::HandleEvent(Key(SDLK_ESCAPE), 800, 600), 1) << "Escape folds the list first";
    EXPECT_FALSE(Screen::S().list_open);
    EXPECT_TRUE(Screen::S().open);
    Click(Screen::ChooserRect(600), 800, 600);
    // Rows count from 0 and civilisations from 1, so row 3 is civilisation 4, the one shown. The
    // press alone makes the choice; no release is sent.
    Screen::HandleEvent(Button(SDL_MOUSEBUTTONDOWN, Screen::ListRowRect(600, 3).x + 5, Screen::ListRowRect(600, 3).y + 5), 800, 600);
    EXPECT_FALSE(Screen::S().list_open);
    EXPECT_FALSE(Screen::S().dirty) << "the shown civilisation: no rebuild";
    EXPECT_EQ(Screen::S().scroll_x, scrolled);
    Click(Screen::ChooserRect(600), 800, 600);
    const SDL_Rect row = Screen::ListRowRect(600, 5);
    Screen::HandleEvent(Button(SDL_MOUSEBUTTONDOWN, row.x + 5, row.y + 5), 800, 600);
    EXPECT_EQ(Screen::S().civ, 6);
    EXPECT_EQ(Screen::S().tree.civ, 6);
    EXPECT_TRUE(Screen::S().dirty);
    EXPECT_EQ(Screen::S().scroll_x, 0);
}

TEST_F(TreeScreen, ScrollButtonsMoveOnReleaseOverThemAndStopAtTheEnd) {
    Window(800, 600);
    Screen::OpenPregame(1);
    Draw(nullptr, 800, 600, "scroll");
    const SDL_Rect right = Screen::ScrollRightRect(800, 600);
    Screen::HandleEvent(Button(SDL_MOUSEBUTTONDOWN, right.x + 3, right.y + 3), 800, 600);
    Screen::HandleEvent(Button(SDL_MOUSEBUTTONUP, 10, 10), 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, 0) << "released elsewhere";
    Click(right, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, -512);
    const int32_t end = 800 - Screen::S().layout.width;
    // The tree must be more than two steps of 512 wider than the frame, so that the step back from
    // the end is not cut off at 0.
    ASSERT_LT(end, -1024);
    // Twenty clicks ask for 10240 pixels, and what goes past the end is dropped. The step back
    // then counts 512 from the end itself, not from an offset that ran on.
    for (int32_t i = 0; i < 20; ++i) Click(right, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, end) << "never past the right end";
    Click(Screen::ScrollLeftRect(800, 600), 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, end + 512);
    Click(Screen::CloseRect(800, 600), 800, 600);
    EXPECT_FALSE(Screen::S().open);
}

TEST_F(TreeScreen, HeldArrowKeysStepByTheTimeSinceTheLastStep) {
    Screen::OpenPregame(1);
    // No frame is drawn in this test, so the layout is built by hand; KeyScroll needs its width to
    // know how far it may go.
    Screen::S().layout = Layout::Build(Screen::S().tree, Screen::GeometryFor(600).metrics, {1, -1, nullptr});
    Screen::KeyScroll(false, true, 1000, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, 0) << "the first frame only starts the clock";
    // Nothing moves after 26 ms, and the clock is not restarted either: the call at 1027 counts 27
    // ms from 1000 and moves 32. A restart here would have left it 1 ms.
    Screen::KeyScroll(false, true, 1026, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, 0) << "within 26 ms";
    Screen::KeyScroll(false, true, 1027, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, -32);
    Screen::KeyScroll(false, true, 1227, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, -32 - 128) << "at most 128";
    // The capped step restarted the clock at its own time, so 1280 - 1227 = 53 ms count here. The
    // left key moves the content back by 62.
    Screen::KeyScroll(true, false, 1280, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, -32 - 128 + 62);
    Screen::KeyScroll(false, false, 1300, 800, 600);
    EXPECT_FALSE(Screen::S().key_scrolling);
}

TEST_F(TreeScreen, ANarrowTreeNeverScrolls) {
    Layout::ResetMaster();
    const std::string path = fm_test::TestFile("small.json");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when LoadMaster reads it.
    std::ofstream(path) << R"({"ages": [{"id": 1}], "buildings": [{"id": 87, "slots": [[0, 1]]}]})";
    Layout::LoadMaster(path);
    Window(800, 600);
    Screen::OpenPregame(1);
    Draw(nullptr, 800, 600, "narrow");
    // 800 less a smaller width is positive, so the usual end of the scroll range lies on the wrong
    // side of 0 and the offset has to stay at 0.
    EXPECT_LT(Screen::S().layout.width, 800);
    Click(Screen::ScrollRightRect(800, 600), 800, 600);
    // The call at 0 starts the clock, and the one at 100 comes late enough to step on a wide tree.
    Screen::KeyScroll(false, true, 0, 800, 600);
    Screen::KeyScroll(false, true, 100, 800, 600);
    EXPECT_EQ(Screen::S().scroll_x, 0);
}

TEST_F(TreeScreen, WithoutATreeFileTheControlsStillWork) {
    Layout::ResetMaster();
    Window(800, 600);
    const std::filesystem::path missing = fm_test::TestFolder();
    std::filesystem::current_path(missing);  // no ../assets/extracted_data/techtree.json from here
    // Opening with no master tree gives an empty plan, and the chooser, Escape and the close
    // button have to work without a single column.
    Screen::OpenPregame(2);
    const fm_test::Picture p = Draw(nullptr, 800, 600, "no-tree");
    EXPECT_TRUE(Screen::S().layout.columns.empty());
    Click(Screen::ChooserRect(600), 800, 600);
    EXPECT_TRUE(Screen::S().list_open);
    EXPECT_EQ(Screen::HandleEvent(Key(SDLK_ESCAPE), 800, 600), 1);
    Click(Screen::CloseRect(800, 600), 800, 600);
    EXPECT_FALSE(Screen::S().open);
}

// An icon frame drawn alone, as the screen draws it (its player layer in player 1's colour).
fm_test::Picture IconAlone(SDL_Renderer* renderer, uint32_t sheet, int32_t icon) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const HAL::GraphicAtlas* atlas = cache.GetInterfaceAtlas(sheet);
    const HAL::GraphicFrame& f = atlas->frames[size_t(icon)];
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, f.width, f.height);
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    // This colour shows where the icon is transparent. CheckPicture leaves those pixels out
    // through Covers, so it does not enter the comparison.
    SDL_SetRenderDrawColor(renderer, 1, 2, 3, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect src{f.x, f.y, f.width, f.height}, dst{0, 0, f.width, f.height};
    SDL_RenderCopy(renderer, atlas->texture, &src, &dst);
    if (SDL_Texture* layer = cache.GetInterfacePlayerLayer(sheet, 1)) SDL_RenderCopy(renderer, layer, &src, &dst);
    fm_test::Picture p = fm_test::ReadBack(renderer, target);
    // The earlier target is put back before the texture goes, so the renderer is not left pointing
    // at a destroyed one.
    SDL_SetRenderTarget(renderer, before);
    SDL_DestroyTexture(target);
    return p;
}

// Where each drawn node of the plan should be, and whether the picture shows it so.
void CheckPicture(SDL_Renderer* renderer, const fm_test::Picture& p, int32_t w, int32_t h, const std::string& where) {
    const Screen::State& s = Screen::S();
    const auto ink = [](uint8_t i) { return fm_test::Argb(HAL::GraphicCache::Get().GetPaletteColor(i)); };
    const Core::ConfigManager& cm = Core::ConfigManager::Get();
    std::vector<SDL_Rect> drawn;
    int32_t checked = 0;
    const auto check = [&](const Layout::Node& n) {
        const int32_t x = s.scroll_x + n.x, y = s.scroll_y + n.y;
        // Skips nodes without a place and those not wholly inside the frame above the 24-pixel
        // bar, whose pixels may be cut off or covered.
        if (n.y < 0 || x < 0 || y < 0 || x + 64 > w || y + 64 > h - 24) return;
        drawn.push_back({x, y, 64, 64});
        // The status wins over the kind: a unit with status 2 and line_mode 2 has the dim rim.
        // line_mode picks the rim for the remaining statuses.
        const bool dim = n.status == 2 || n.status == 3 || n.status == 4;
        const uint8_t rim = dim ? Art::kDimRim
                          : n.line_mode == 2 || n.line_mode == 3 ? Art::kUnitRim
                          : n.line_mode == 4 ? Art::kResearchRim : Art::kBuildingRim;
        EXPECT_EQ(p.At(x + 1, y + 1), ink(rim)) << where << ": the frame of node " << n.id << " at " << x << "," << y;
        // The icon: the sheet's frame its record names, pixel for pixel where the frame is drawn.
        uint32_t sheet = 0;
        int32_t icon = -1;
        if (n.kind == Layout::kBuildingNode) {
            sheet = uint32_t(cm.building_icon_slp), icon = Layout::FirstBuilding(s.tree, n.id)->icon;
        } else if (n.kind == Layout::kResearchNode) {
            sheet = uint32_t(cm.research_icon_slp), icon = Layout::FirstResearch(s.tree, n.id)->icon;
        } else {
            sheet = uint32_t(cm.unit_icon_slp), icon = Layout::FirstUnit(s.tree, n.id)->icon;
        }
        const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(sheet);
        // Inside the lambda ASSERT ends the check of this node alone. It has to come before the
        // frame is indexed, since icon may be -1 or past the end of the sheet.
        ASSERT_TRUE(atlas && icon >= 0 && size_t(icon) < atlas->frames.size()) << n.id;
        const HAL::GraphicFrame& f = atlas->frames[size_t(icon)];
        const fm_test::Picture alone = IconAlone(renderer, sheet, icon);
        int32_t same = 0, covered = 0;
        for (int32_t j = 0; j < f.height; ++j)
            for (int32_t i = 0; i < f.width; ++i) {
                if (!atlas->Covers(icon, i, j)) continue;
                ++covered;
                // The frame's hotspot lies at 14, 3 inside the node. With a node at 100, 78 and a
                // hotspot of 0, 0, frame pixel 5, 7 is looked for at 119, 88.
                same += p.At(x + 14 - f.hotspot_x + i, y + 3 - f.hotspot_y + j) == alone.At(i, j);
            }
        EXPECT_GT(covered, 100);
        // The cross of what a civilisation lacks and the name's first line may lie over a few pixels.
        EXPECT_GT(same * 100, covered * (n.status == 3 ? 70 : 90)) << where << ": the icon of node " << n.id;
        // The name stays inside its node: no white pixel in the gap right of it.
        int32_t out = 0;
        // Columns of 67 with nodes of 64 leave 3 free pixels, which are searched from row 34 of
        // the node to its last.
        for (int32_t j = y + 34; j < y + 64; ++j)
            for (int32_t i = x + 64; i < x + 67; ++i) out += p.At(i, j) == 0xFFFFFFFFu;
        EXPECT_EQ(out, 0) << where << ": the name of node " << n.id << " runs out of it";
        ++checked;
    };
    for (const Layout::Column& c : s.layout.columns) {
        if (c.main) check(c.node);
        for (const Layout::Node& n : c.cells)
            if (n.kind == Layout::kUnitNode || n.kind == Layout::kResearchNode) check(n);
    }
    // Nodes are skipped without a word, so this count makes sure that enough of them were really
    // looked at.
    EXPECT_GT(checked, 8) << where;
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_FALSE(SDL_HasIntersection(&drawn[i], &drawn[j])) << where << ": two nodes overlap";
    // Connectors are black where they show.
    const SDL_Rect bar{0, h - 24, w, 24};
    int32_t lines = 0;
    for (const Layout::LineRect& l : s.layout.lines) {
        // Both corners belong to the line, hence the + 1: x from 542 to 543 is 2 wide. Sorting
        // them keeps the rectangle's origin at the top left.
        const SDL_Rect r{std::min(l.x1, l.x2) + s.scroll_x, std::min(l.y1, l.y2) + s.scroll_y, std::abs(l.x2 - l.x1) + 1,
                         std::abs(l.y2 - l.y1) + 1};
        // Lines cut by the frame or reaching under the bar are left out, as their middle pixel may
        // not show.
        if (r.x < 0 || r.y < 0 || r.x + r.w > w || r.y + r.h > h || SDL_HasIntersection(&r, &bar)) continue;
        EXPECT_EQ(p.At(r.x + r.w / 2, r.y + r.h / 2), 0xFF000000u) << where << ": a connector at " << r.x << "," << r.y;
        ++lines;
    }
    EXPECT_GT(lines, 4) << where;
    // The ground is the tile's parchment, not a blank frame.
    const int64_t ground = fm_test::CountOf(p, p.All(), ink(Samples::Ink8::kParchment)) +
                           fm_test::CountOf(p, p.All(), ink(122));
    // At 800x600 the two ground colours must cover more than 96000 of the 480000 pixels. The cast
    // comes first so that the product is worked out in 64 bits.
    EXPECT_GT(ground, int64_t(w) * h / 5) << where;
}

TEST_F(TreeScreen, BeforeAGameNodesFramesIconsAndLinesAreWhereThePlanPutsThem) {
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1280, 1024}, std::pair{1920, 1080}}) {
        Window(w, h);
        Screen::OpenPregame(6);
        const std::string name = "pregame-" + std::to_string(w) + "x" + std::to_string(h);
        fm_test::Picture p = Draw(nullptr, w, h, name);
        CheckPicture(win.renderer, p, w, h, name);
        // The legend's marks: the unit and building samples and the cross, each its own colour.
        const Screen::Geometry g = Screen::GeometryFor(h);
        // The tile's bands and the overlay's plates lie where the plan puts the ages, for every civilisation.
        for (int32_t civ = 1; civ <= 13; ++civ) {
            // The plans are built without drawing them, using the metrics of this height, so the
            // age tops of all 13 civilisations can be held against one band pitch.
            Layout::Tree tree = Layout::ForCiv(Layout::Master(), civ, Layout::RulesFor(Core::Rules::Get(), civ));
            Layout::MarkViewer(tree, false, {}, {});
            const Layout::Plan plan = Layout::Build(tree, g.metrics, {civ, -1, nullptr});
            for (int32_t k = 1; k <= 4; ++k)
                EXPECT_NEAR(plan.age_top[size_t(k)], k * Art::kBandPitch[g.frame], 3) << name << " civilisation " << civ << " age " << k;
        }
        EXPECT_EQ(p.At(g.legend_left_x + 1, g.legend_top_y - 67), Ink(Art::kUnitRim)) << name;
        EXPECT_EQ(p.At(g.legend_right_x + 1, g.legend_top_y - 67), Ink(Art::kBuildingRim)) << name;
        EXPECT_GT(fm_test::CountOf(p, {g.legend_x - 18, g.legend_y[2], 18, 20}, Ink(Art::kCross)), 10) << name;
        // Scrolled: the same checks hold with the content moved.
        Screen::Scroll(-700, w, h);
        p = Draw(nullptr, w, h, name + "-scrolled");
        CheckPicture(win.renderer, p, w, h, name + " scrolled");
        Screen::Reset();
        // The fonts end before the window whose renderer made them, in the order TearDown keeps.
        // Clearing the flag then stops TearDown from ending them a second time.
        KitTest::EndFonts();
        fonts = false;
        win.Shutdown();
        fm_test::ResetProcessState();
    }
}

TEST_F(TreeScreen, InAGameTheLocalPlayersCivilisationAndMarksAreShown) {
    Window(1280, 1024);
    Core::GameSetup setup;
    setup.lock_teams = 0;
    // Indexed by player: player 1 has civilisation 2, player 2 has 5, player 3 has 7 and player 4
    // has 9.
    const int32_t civs[5] = {0, 2, 5, 7, 9};
    for (uint8_t p = 0; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = civs[p];
    }
    // The shared team makes players 1 and 2 allies both ways, which the name of civilisation 5
    // shows below.
    setup.players[1].team = setup.players[2].team = 1;
    ECS::Simulation world;
    ASSERT_TRUE(ECS::Start::ForTest(world, setup, ECS::Data::Make(Core::Tables::Current())));
    ASSERT_TRUE(ECS::Diplomacy::SetStance(world.registry, 3, 1, ECS::Diplomacy::Stance::Ally)) << "player 3 allied to 1 one way only";
    ECS::Players::Player* me = ECS::Players::Find(world.registry, 1);
    ASSERT_NE(me, nullptr);
    ASSERT_GT(me->techs.size(), 103u);
    me->techs[101].state = 2;  // researched
    me->techs[102].state = 1;  // being researched
    ECS::Players::SetResource(*me, 6, Core::Fixed32::FromInt(1));
    // This decides whose civilisation and marks appear, so it is set before the first frame, which
    // does the setup.
    Core::g_local = 1;
    Screen::OpenInGame();
    const fm_test::Picture p = Draw(&world.registry, 1280, 1024, "ingame-1280x1024");
    // A reference to the live state, so the checks at the end see the civilisation chosen there.
    const Screen::State& s = Screen::S();
    EXPECT_EQ(s.civ, 2);
    EXPECT_EQ(s.player_civ, 2);
    EXPECT_EQ(s.player_age, 1);
    // Names are indexed by civilisation less 1 and their strings by 10230 plus the civilisation: 2
    // gives index 1 and string 10232. The local player's own name gets 20126 added and a mutual
    // ally's 20127.
    EXPECT_EQ(s.civ_names[1], Core::Strings::Get(10232) + Core::Strings::Get(20126));
    EXPECT_EQ(s.civ_names[4], Core::Strings::Get(10235) + Core::Strings::Get(20127)) << "a mutual ally";
    EXPECT_EQ(s.civ_names[6], Core::Strings::Get(10237)) << "an ally one way only";
    EXPECT_EQ(s.civ_names[8], Core::Strings::Get(10239));
    // State 2 set above comes out as status 5, which is drawn bright, and state 1 as status 4,
    // which is drawn dim.
    EXPECT_EQ(Layout::FirstResearch(s.tree, 101)->status, 5);
    EXPECT_EQ(Layout::FirstResearch(s.tree, 102)->status, 4);
    EXPECT_EQ(Layout::FirstBuilding(s.tree, 109)->status, 5);
    CheckPicture(win.renderer, p, 1280, 1024, "in game");
    // The age research being researched is drawn dim, the town centre (always available) bright.
    const Layout::Node* castle_age = nullptr;
    // Both pointers lead into the laid-out columns and hold until the layout is rebuilt, so their
    // last use comes before another civilisation is chosen.
    const Layout::Column* centre = nullptr;
    for (const Layout::Column& c : s.layout.columns) {
        if (c.building == 109) centre = &c;
        for (const Layout::Node& n : c.cells)
            if (n.kind == Layout::kResearchNode && n.id == 102) castle_age = &n;
    }
    ASSERT_TRUE(castle_age && centre);
    // Scroll adds to the offset, which is still 0: a node at 1500 gets -1100 and lands at 400,
    // unless the end of the tree stops it sooner.
    Screen::Scroll(-(castle_age->x - 400), 1280, 1024);
    const fm_test::Picture q = Draw(&world.registry, 1280, 1024, "ingame-1280x1024-centre");
    EXPECT_EQ(q.At(s.scroll_x + castle_age->x + 1, s.scroll_y + castle_age->y + 1), Ink(Art::kDimRim));
    EXPECT_EQ(q.At(s.scroll_x + centre->node.x + 1, s.scroll_y + centre->node.y + 1), Ink(Art::kBuildingRim));
    CheckPicture(win.renderer, q, 1280, 1024, "in game, the town centre");
    // Another civilisation chosen in the game: no marks of the player's.
    Click(Screen::ChooserRect(1024), 1280, 1024);
    const SDL_Rect row = Screen::ListRowRect(1024, 0);
    Screen::HandleEvent(Button(SDL_MOUSEBUTTONDOWN, row.x + 5, row.y + 5), 1280, 1024);
    EXPECT_EQ(s.civ, 1);
    EXPECT_EQ(Layout::FirstResearch(s.tree, 102)->status, 5);
    // g_local belongs to the whole process, so it is reset for the tests that follow.
    Core::ResetLocalPlayer();
}

} // namespace
