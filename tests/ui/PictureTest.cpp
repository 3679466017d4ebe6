// The interface frame drawn on the headless GL renderer with the game folder's sample art and fonts:
// the bars hold their art in the rectangles the layout gives, the world view between them stays
// clear, the clock lies in its rectangle, and the cursor sits on the mouse.
#include "tests/SdlWindow.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "render/Renderer.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/match/Victory.h"
#include "tests/sim/match/MatchFixture.h"
#include "tests/ui/PanelFixture.h"
#include "sim/Players.h"
#include "tools/samples/SamplePalette.h"
#include "ui/InterfaceFrame.h"
#include "ui/TextRenderer.h"

#include <filesystem>

namespace {

using namespace Rendering;
using namespace Rendering::UIRenderer;

fm_test::ResetHook picture_interface_hook{&Rendering::ResetInterfaceState};
fm_test::ResetHook picture_text_hook{&Rendering::Text::ResetState};

constexpr uint32_t kClear = fm_test::Argb(1, 2, 3);
constexpr uint32_t kPictureWhite = fm_test::Argb(255, 255, 255);

class InterfacePicture : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        saved_options = Core::Profile::Current();
        saved_texts = Core::Strings::Texts();
        before = std::filesystem::current_path();
    }
    void TearDown() override {
        CurrentFrame = FrameSize{};
        std::filesystem::current_path(before);
        Core::Strings::Texts() = saved_texts;
        Core::Profile::Current() = saved_options;
        fm_test::SdlWindow::TearDown();
    }

    // A game frame of w x h with the sample archives (the interface one when asked) and fonts.
    void Start(int32_t w, int32_t h, bool interface_art) {
        OpenFrame(w, h);
        const std::filesystem::path data = std::filesystem::path(FM_GAME_DIR) / "assets" / "original";
        ASSERT_TRUE(InitCache((data / "Data" / "graphics.drs").string(),
                              (data / "interfac_extracted" / "50500.bina").string()));
        if (interface_art) ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((data / "Data" / "interfac.drs").string()));
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json"));
        std::filesystem::current_path(std::filesystem::path(FM_GAME_DIR) / "run");
        Text::Init(win.renderer);
        CurrentFrame = FrameSize{w, h};
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
    }

    void DrawFrame() {
        DrawClock(world, win.renderer);
        DrawBottomPanel(world, renderer, win.renderer);
        DrawTopBar(world, win.renderer);
    }

    // The bars are painted from their art over every pixel of their rectangles and nowhere in the view.
    void CheckBars(const fm_test::Picture& p, int32_t w, int32_t h, const SDL_Rect& clock) {
        // The view but for its edge rows: a bar's text may hang a row below the bar, and a bar scaled by
        // a fraction blends its last row into the next.
        const SDL_Rect whole = ViewRect(w, h);
        const SDL_Rect view{0, whole.y + 3, w, whole.h - 4};
        const SDL_Rect top{0, 0, w, whole.y};
        const SDL_Rect bottom{0, whole.y + whole.h, w, h - whole.y - whole.h};
        ASSERT_GT(top.h, 0);
        ASSERT_GT(bottom.h, 0);
        EXPECT_EQ(fm_test::CountOf(p, top, kClear), 0) << w << " x " << h;
        EXPECT_EQ(fm_test::CountOf(p, bottom, kClear), 0) << w << " x " << h;
        // The sample art's stone, wells and parchment.
        using namespace Samples::Ink8;
        const std::vector<uint32_t> art = fm_test::PaletteColours(HAL::GraphicCache::Get().main_palette,
                                                                  {kPanel, kPanelDark, kPanelLight, kParchment, kButton});
        EXPECT_GT(fm_test::ShareOf(p, top, art), 0.6) << w << " x " << h;
        EXPECT_GT(fm_test::ShareOf(p, bottom, art), 0.6) << w << " x " << h;
        EXPECT_EQ(fm_test::ShareOf(p, view, art), 0.0) << w << " x " << h;
        const int64_t white = fm_test::CountOf(p, view, kPictureWhite);
        EXPECT_GT(white, 0);
        EXPECT_EQ(fm_test::CountOf(p, clock, kPictureWhite), white) << "clock text outside its rectangle";
        EXPECT_EQ(fm_test::CountOf(p, view, kClear),
                  int64_t(view.w) * view.h - (int64_t(clock.w) * clock.h - fm_test::CountOf(p, clock, kClear)))
            << "something drawn in the view beside the clock";
    }

    SDL_Rect ClockRect(int32_t w, int32_t h) {
        const int32_t font = Text::Scaled(kPanelFont, 100);
        const std::string text = ClockText(world.tick, HudState().game_speed);
        // A glyph may reach a pixel left of its pen; the black copy lies one right and down.
        return SDL_Rect{2, ViewRect(w, h).y + 4, Text::Width(font, text) + 4, Text::Height(font) + 2};
    }

    Core::Profile::Options saved_options;
    Core::Strings::Table saved_texts;
    std::filesystem::path before;
    ECS::Simulation world;
    Rendering::Renderer renderer;
};

TEST_F(InterfacePicture, WideFrameHoldsTheBarsWhereTheLayoutPutsThem) {
    Start(1920, 1080, true);
    world.tick = 3600000 / 16;
    HudState().show_clock = 1;
    ASSERT_GT(Text::Width(Text::Scaled(kPanelFont, 100), "01"), 0) << "no panel font";
    DrawFrame();
    CheckBars(GameFrame(), 1920, 1080, ClockRect(1920, 1080));
}

TEST_F(InterfacePicture, SmallFrameHoldsTheBarsWhereTheLayoutPutsThem) {
    Start(800, 600, true);
    HudState().show_clock = 1;
    DrawFrame();
    CheckBars(GameFrame(), 800, 600, ClockRect(800, 600));
}

TEST_F(InterfacePicture, LargerPanelsAreScaledIntoTheirBands) {
    Core::Profile::Current().top_bar_size = 150;
    Core::Profile::Current().panel_size = 150;
    Start(1920, 1080, true);
    HudState().show_clock = 1;
    DrawFrame();
    const SDL_Rect view = ViewRect(1920, 1080);
    EXPECT_EQ(view.y, 48);
    EXPECT_EQ(view.y + view.h, 669);
    CheckBars(GameFrame(), 1920, 1080, ClockRect(1920, 1080));
    // The target, scale and draw state are the frame's again.
    EXPECT_EQ(SDL_GetRenderTarget(win.renderer), win.game_frame);
}

TEST_F(InterfacePicture, HitTestsFollowTheArtsCoverage) {
    Start(800, 600, true);
    struct Case { int32_t x, y; bool over; };
    // The overlay is transparent over the view and drawn over both bars.
    const Case cases[] = {{400, 300, false}, {10, 10, true}, {10, 24, true}, {10, 25, false}, {400, 454, false},
                          {400, 455, true}, {799, 599, true}};
    for (const Case c : cases) EXPECT_EQ(OverInterface(800, 600, c.x, c.y), c.over) << c.x << ", " << c.y;
    // The sample minimap buttons are 25 x 25 frames.
    EXPECT_EQ(MinimapButtonSize(800, 1).x, 25);
}

TEST_F(InterfacePicture, CursorIsTheKindsFrameOrAWhiteCross) {
    Start(320, 240, false);
    win.scripted_pointer = 1;
    win.scripted_x = 100;
    win.scripted_y = 80;
    DrawCursor(world, win.renderer, 7);
    fm_test::Picture p = GameFrame();
    // No interface archive: the cross of 21 pixels each way through the mouse.
    EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{90, 80, 21, 1}, kPictureWhite), 21);
    EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{100, 70, 1, 21}, kPictureWhite), 21);
    EXPECT_EQ(fm_test::CountOf(p, p.All(), kPictureWhite), 41);
}

TEST_F(InterfacePicture, CursorFrameSitsOnItsHotspot) {
    Start(320, 240, true);
    win.scripted_pointer = 1;
    win.scripted_x = 100;
    win.scripted_y = 80;
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(kCursorSlp);
    ASSERT_NE(atlas, nullptr);
    ASSERT_GT(atlas->frames.size(), 18u);
    const HAL::GraphicFrame f = atlas->frames[18];
    DrawCursor(world, win.renderer, 12);
    fm_test::Picture p = GameFrame();
    const SDL_Rect place{100 - f.hotspot_x, 80 - f.hotspot_y, f.width, f.height};
    EXPECT_GT(int64_t(place.w) * place.h - fm_test::CountOf(p, place, kClear), 0);
    EXPECT_EQ(fm_test::CountOf(p, p.All(), kClear), int64_t(p.width) * p.height -
                                                         (int64_t(place.w) * place.h - fm_test::CountOf(p, place, kClear)));
    EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{110, 80, 1, 1}, kPictureWhite), 0);  // no cross
}

TEST_F(InterfacePicture, CountdownsAndScoresSitAtTheViewsRightEdge) {
    Start(800, 600, false);
    Core::GameSetup setup;
    setup.players[0] = MatchTest::Seat(0);
    for (uint8_t p = 1; p <= 3; ++p) setup.players[p] = MatchTest::Seat(1);
    const auto data = MatchTest::MatchData();
    ASSERT_TRUE(data);
    ASSERT_TRUE(ECS::Start::ForTest(world, setup, data));
    ECS::Victory::Setup(world.registry, setup);
    ECS::Score::Setup(world.registry);
    ECS::Score::Start(world.registry);
    ECS::Score::Update(world.registry);
    ECS::Victory::State& v = *world.registry.Ctx().Find<ECS::Victory::State>();
    v.wonderRunning = 1 << 2;
    v.wonderMs[2] = 5001;
    v.defeated = 1 << 3;
    // A format with conversions the text does not give arguments for prints them as they stand.
    Core::Strings::Texts()[11301] = "%d years %n%s%x";
    HudState().show_scores = 1;
    DrawTimePanels(world, win.renderer);
    DrawScores(world, win.renderer);
    const fm_test::Picture p = GameFrame();

    const int32_t font = Text::Scaled(kPanelFont, 100);
    const SDL_Rect view = ViewRect(800, 600);
    const std::string count = "2 years %n%s%x";
    const int32_t width = Text::Width(font, count);
    ASSERT_GT(width, 0);
    const uint32_t red = fm_test::Argb(255, 64, 64);  // player 2's text
    const SDL_Rect line{800 - 4 - width - 1, view.y + 24, width + 2, Text::Height(font) + 1};
    const SDL_Rect upper{0, view.y, 800, view.h / 2};
    EXPECT_GT(fm_test::CountOf(p, line, red), 0);
    EXPECT_EQ(fm_test::CountOf(p, line, red), fm_test::CountOf(p, upper, red)) << "countdown outside its line";

    // The scores stack up from the view's bottom; player 3 is out, so a bar strikes through its line.
    const uint32_t green = fm_test::Argb(64, 255, 64);  // player 3's text
    const SDL_Rect lower{0, view.y + view.h / 2, 800, view.h / 2};
    const SDL_Rect box = fm_test::BoundingBox(p, green);
    EXPECT_GE(box.y, lower.y);
    EXPECT_LE(box.y + box.h, view.y + view.h);
    EXPECT_LE(box.x + box.w, 800 - 4 - 3 + 1);
    int32_t widest = 0;
    for (int32_t y = box.y; y < box.y + box.h; ++y) {
        int32_t run = 0;
        for (int32_t x = box.x; x < box.x + box.w; ++x) run += p.At(x, y) == green;
        widest = std::max(widest, run);
    }
    EXPECT_GE(widest, box.w - 2) << "no strike bar across the defeated player's line";
    for (const uint32_t other : {red, fm_test::Argb(64, 128, 255)}) {  // players 2 and 1 are not struck
        const SDL_Rect b = fm_test::BoundingBox(p, other);
        int32_t most = 0;
        for (int32_t y = b.y; y < b.y + b.h; ++y) {
            int32_t run = 0;
            for (int32_t x = b.x; x < b.x + b.w; ++x) run += p.At(x, y) == other && y >= lower.y;
            most = std::max(most, run);
        }
        EXPECT_LT(most, b.w / 2);
    }
}

// In the game's 1024 x 768 frame: five-digit stocks stand right of their icons (a smaller face where the
// bar's own is too wide), and the age's name stays within the bar.
TEST_F(InterfacePicture, TopBarFiguresClearTheirIconsAndTheAgeStaysInTheBar) {
    constexpr int32_t w = 1024, h = 768;
    ASSERT_NO_FATAL_FAILURE(Start(w, h, true));
    ASSERT_TRUE(PanelTest::LoadSample());
    Core::GameSetup setup;
    for (uint8_t p = 0; p <= 1; ++p) setup.players[p].present = 1;
    ASSERT_TRUE(ECS::Start::ForTest(world, setup, ECS::Data::Make(Core::Tables::Current())));
    Core::g_local = 1;
    ECS::Players::Player& me = *ECS::Players::Find(world.registry, 1);
    for (int slot = 0; slot < 4; ++slot) ECS::Players::SetResource(me, slot, Core::Fixed32::FromInt(88888));
    DrawTopBar(world, win.renderer);
    const fm_test::Picture p = GameFrame();
    const HudSpace top = TopSpace(w, h);
    ASSERT_EQ(top.scale, 1.0f) << "the checks read the bar's layout in frame pixels";
    const HudLayout layout = LayoutFor(top.width, h);
    const HAL::GraphicAtlas* icons = HAL::GraphicCache::Get().GetInterfaceAtlas(kStockpileIconSlp);
    ASSERT_TRUE(icons && icons->frames.size() >= 4);
    for (int32_t slot = 0; slot < 4; ++slot) {
        const int32_t left = slot == 0 ? 2 : layout[Core::Hud::kWoodRight + slot - 1] + 4;
        const int32_t right = layout[Core::Hud::kWoodRight + slot];
        const int32_t icon_end = left + icons->frames[size_t(slot)].width;
        int32_t first_white = -1;
        for (int32_t x = left; x <= right && first_white < 0; ++x)
            for (int32_t y = 0; y < layout[Core::Hud::kTopBarHeight]; ++y)
                if (p.At(x, y) == kPictureWhite) {
                    first_white = x;
                    break;
                }
        ASSERT_GE(first_white, 0) << "slot " << slot << " shows no figure";
        EXPECT_GE(first_white, icon_end) << "slot " << slot << ": the figure runs over its icon";
    }
    const SDL_Rect age{layout[Core::Hud::kAgeLeft], 0, layout[Core::Hud::kAgeRight] - layout[Core::Hud::kAgeLeft], 60};
    const int64_t all = fm_test::CountOf(p, age, kPictureWhite);
    EXPECT_GT(all, 20) << "no age name";
    const SDL_Rect below{age.x, layout[Core::Hud::kTopBarHeight], age.w, 60 - layout[Core::Hud::kTopBarHeight]};
    EXPECT_EQ(fm_test::CountOf(p, below, kPictureWhite), 0) << "the age's name hangs below the bar";
}

// In the game's 1024 x 768 frame the score lines stand one above the other, each whole within the view.
TEST_F(InterfacePicture, ScoreLinesStackWithinTheViewAtTheGamesSize) {
    constexpr int32_t w = 1024, h = 768;
    Start(w, h, false);
    Core::GameSetup setup;
    setup.players[0] = MatchTest::Seat(0);
    for (uint8_t p = 1; p <= 3; ++p) setup.players[p] = MatchTest::Seat(1);
    const auto data = MatchTest::MatchData();
    ASSERT_TRUE(data);
    ASSERT_TRUE(ECS::Start::ForTest(world, setup, data));
    ECS::Victory::Setup(world.registry, setup);
    ECS::Score::Setup(world.registry);
    ECS::Score::Start(world.registry);
    ECS::Score::Update(world.registry);
    HudState().show_scores = 1;
    DrawScores(world, win.renderer);
    const fm_test::Picture p = GameFrame();
    const SDL_Rect view = ViewRect(w, h);
    std::vector<SDL_Rect> boxes;
    for (const uint32_t colour : {fm_test::Argb(64, 128, 255), fm_test::Argb(255, 64, 64), fm_test::Argb(64, 255, 64)}) {
        const SDL_Rect box = fm_test::BoundingBox(p, colour);
        ASSERT_GT(box.h, 0);
        EXPECT_GE(box.y, view.y);
        EXPECT_LE(box.y + box.h, view.y + view.h) << "a score line runs into the panel";
        boxes.push_back(box);
    }
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_TRUE(boxes[a].y + boxes[a].h <= boxes[b].y || boxes[b].y + boxes[b].h <= boxes[a].y)
                << "score lines " << a << " and " << b << " overlap";
}

} // namespace
