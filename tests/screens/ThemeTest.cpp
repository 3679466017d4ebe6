// Themes over an interface archive of the test's own: pictures of known sizes, a second palette, a
// missing one; the background drawn whole, tiled, centred and under rectangles.
#include "screens/kit/Theme.h"

#include "tests/screens/KitFixture.h"

namespace {

using namespace KitTest;
using Screens::MakeTheme;
using Screens::Theme;

class Themes : public KitWindow {};

TEST_F(Themes, PictureForTheWidthCentredOrTiled) {
    struct Case {
        uint32_t style;
        int32_t w, h;
        bool centre;
        int32_t offset_x, offset_y;
        bool tiled;
    };
    const Case cases[] = {
        {1, 800, 600, false, 0, 0, false},  // a whole picture: neither centred nor tiled
        {1, 800, 600, true, 0, 0, false},
        {2, 800, 600, false, 0, 0, true},   // 640 x 480, position 2: tiled
        {2, 800, 600, true, 80, 60, false},
        {3, 800, 600, false, 0, 0, false},  // position 0: never tiled
        {1, 640, 480, false, 0, 0, false},  // a larger picture on a smaller screen
        {1, 640, 480, true, -80, -60, false},
        {6, 800, 600, false, 0, 0, false},  // a picture of 0 x 0
        {5, 800, 600, true, 400, 300, false},  // a picture the archive lacks
        {77, 800, 600, true, 400, 300, false}, // no such style
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + " centre " + std::to_string(c.centre));
        const Theme t = MakeTheme(c.style, c.w, c.h, c.centre);
        EXPECT_EQ(t.offset_x, c.offset_x);
        EXPECT_EQ(t.offset_y, c.offset_y);
        EXPECT_EQ(t.tiled, c.tiled);
        EXPECT_EQ(t.width, c.w);
        EXPECT_EQ(t.height, c.h);
    }
    Screens::Style s;
    s.backgrounds = {7, 8, 9};
    for (const auto& [width, picture] : {std::pair{640, 7}, {800, 7}, {801, 8}, {1024, 8}, {1025, 9}, {1920, 9}})
        EXPECT_EQ(Screens::MakeThemeFrom(s, width, 600, false).background, picture) << width;
    EXPECT_EQ(Screens::BackgroundSize(MakeTheme(2, 800, 600, false)).w, 640);
    EXPECT_EQ(Screens::BackgroundSize(MakeTheme(6, 800, 600, false)).w, 0);
}

// Every screen's theme is made at the start: its picture's size is read without painting the picture,
// which is painted the first time the background is drawn.
TEST_F(Themes, APictureIsPaintedWhenFirstDrawnNotWhenItsThemeIsMade) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    ASSERT_TRUE(cache.interface_atlases.empty());
    const Theme t = MakeTheme(2, 800, 600, true);
    EXPECT_EQ(t.offset_x, 80);
    EXPECT_EQ(t.offset_y, 60);
    EXPECT_TRUE(cache.interface_atlases.empty());
    Screens::DrawBackground(win.renderer, t);
    EXPECT_EQ(cache.interface_atlases.size(), 1u);
    EXPECT_EQ(Screens::BackgroundSize(t).w, 640);
    EXPECT_EQ(Screens::BackgroundSize(t).h, 480);
}

TEST_F(Themes, BevelsAndInksFromTheStylesPalette) {
    const HAL::Palette& main = HAL::GraphicCache::Get().main_palette;
    auto colour = [](const HAL::PaletteColor& p) { return fm_test::Argb(p); };
    auto argb = [](SDL_Color c) { return fm_test::Argb(c.r, c.g, c.b, c.a); };
    const Theme t1 = MakeTheme(1, 800, 600, false);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(argb(t1.bevel[i]), colour(main[10 + i])) << i;
    EXPECT_EQ(argb(t1.ink_text1), argb(Screens::Snap(main, {217, 208, 176, 255})));
    EXPECT_EQ(argb(t1.ink_grey), argb(Screens::Snap(main, {145, 135, 140, 255})));
    // Palette 200 is the main one reversed.
    const Theme t4 = MakeTheme(4, 800, 600, false);
    EXPECT_EQ(argb(t4.bevel[0]), colour(main[254]));
    EXPECT_EQ(argb(t4.bevel[5]), colour(main[0]));
    // A palette the archive lacks: black bevels and the style's own colours.
    const Theme t5 = MakeTheme(5, 800, 600, false);
    for (const SDL_Color& b : t5.bevel) EXPECT_EQ(argb(b), fm_test::Argb(0, 0, 0));
    EXPECT_EQ(argb(t5.ink_text1), fm_test::Argb(1, 2, 3));
    EXPECT_EQ(argb(t5.ink_focus1), fm_test::Argb(202, 207, 1));
}

TEST_F(Themes, BackgroundWholeTiledAndUnderRectangles) {
    const HAL::Palette& main = HAL::GraphicCache::Get().main_palette;
    auto band = [&](int32_t x, int32_t y) { return fm_test::Argb(main[Band(x, y)]); };
    SDL_Renderer* r = win.renderer;

    Clear();
    Screens::DrawBackground(r, MakeTheme(1, 800, 600, false));
    fm_test::Picture p = GameFrame();
    for (const auto& [x, y] : {std::pair{0, 0}, {799, 599}, {403, 211}}) EXPECT_EQ(p.At(x, y), band(x, y)) << x << "," << y;

    Clear();
    Screens::DrawBackground(r, MakeTheme(2, 800, 600, false));
    p = GameFrame();
    EXPECT_EQ(p.At(700, 500), band(60, 20)) << "the second tile";
    EXPECT_EQ(p.At(639, 479), band(639, 479));

    Clear();
    Screens::DrawBackground(r, MakeTheme(2, 800, 600, true));
    p = GameFrame();
    EXPECT_EQ(p.At(79, 59), kCleared) << "a centred picture leaves the margin";
    EXPECT_EQ(p.At(80, 60), band(0, 0));
    EXPECT_EQ(p.At(719, 539), band(639, 479));
    EXPECT_EQ(p.At(720, 540), kCleared);

    // 64 x 32 with hotspot (10, 5), centred: its corner at (368 - 10, 284 - 5).
    const Theme small = MakeTheme(3, 800, 600, true);
    Clear();
    Screens::BlitBackground(r, small, uint32_t(small.palette_file), {340, 285, 30, 10});
    p = GameFrame();
    EXPECT_EQ(p.At(357, 290), kCleared) << "left of the picture nothing is drawn";
    EXPECT_EQ(p.At(358, 285), band(0, 6));
    EXPECT_EQ(p.At(369, 294), band(11, 15));
    EXPECT_EQ(p.At(370, 290), kCleared) << "right of the rectangle";
    EXPECT_EQ(p.At(360, 284), kCleared) << "above the rectangle";
    Clear();
    Screens::BlitBackground(r, small, uint32_t(small.palette_file), {400, 300, 50, 50});
    p = GameFrame();
    EXPECT_EQ(p.At(421, 310), band(63, 31)) << "the picture's last pixel";
    EXPECT_EQ(p.At(422, 310), kCleared);
    EXPECT_EQ(p.At(421, 311), kCleared);

    // Tiled, across a tile corner, and in the shaded palette.
    const Theme tiled = MakeTheme(2, 800, 600, false);
    Clear();
    Screens::DrawShaded(r, tiled, {630, 470, 20, 20});
    p = GameFrame();
    const HAL::Palette& shaded = HAL::GraphicCache::Get().InterfacePalette(Screens::ShadedKey(tiled));
    ASSERT_EQ(shaded.size(), 256u);
    EXPECT_EQ(p.At(635, 475), fm_test::Argb(shaded[Band(635, 475)]));
    EXPECT_EQ(p.At(645, 485), fm_test::Argb(shaded[Band(5, 5)]));
    EXPECT_NE(fm_test::Argb(shaded[Band(5, 5)]), band(5, 5)) << "the shade darkens";
    EXPECT_EQ(p.At(629, 475), kCleared);
    EXPECT_EQ(p.At(650, 475), kCleared);

    // Nothing at all for a picture that is missing or empty.
    Clear();
    for (uint32_t style : {5u, 6u, 77u}) {
        const Theme none = MakeTheme(style, 800, 600, false);
        Screens::DrawBackground(r, none);
        Screens::DrawShaded(r, none, {0, 0, 800, 600});
    }
    p = GameFrame();
    EXPECT_EQ(fm_test::CountOf(p, p.All(), kCleared), 800 * 600);
}

TEST_F(Themes, ClosedArchiveGivesTheDefaults) {
    HAL::GraphicCache::Get().interface_open = false;
    const Theme t = MakeTheme(1, 800, 600, false);
    EXPECT_EQ(t.background, 0);
    EXPECT_EQ(t.palette_file, 50500);
    EXPECT_EQ(Screens::BackgroundSize(t).w, 0);
}

} // namespace
