// The interface layout, its spaces and hit tests; no window: the interface archive is closed, so the
// hit tests fall back to the bars' rows and the buttons' 25 x 25 default.
#include "ui/InterfaceLayout.h"

#include "core/Profile.h"
#include "platform/GraphicCache.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

namespace {

using namespace Rendering;
using namespace Rendering::UIRenderer;
using namespace Core::Hud;

// The profile options, the frame size and the HUD state are shared by the whole test program, so
// they are put back after each test; otherwise a size set here would change the results of later
// ones.
class Layout : public testing::Test {
protected:
    void SetUp() override {
        saved = Core::Profile::Current();
        ResetInterfaceState();
        HAL::GraphicCache::Get().Reset();
    }
    void TearDown() override {
        Core::Profile::Current() = saved;
        CurrentFrame = FrameSize{};
        ResetInterfaceState();
    }
    // Both settings are percentages and are held between 100 and 150 when used: 50 acts as 100 and
    // 900 as 150.
    void Sizes(int32_t top, int32_t panel) {
        Core::Profile::Current().top_bar_size = top;
        Core::Profile::Current().panel_size = panel;
    }
    Core::Profile::Options saved;
};

TEST_F(Layout, WideFramesMoveTheWidenedFieldsOnly) {
    const HudLayout wide = LayoutFor(1920, 1080);
    // A height of 1080 selects table 2, made for a width of 1280, so a field that moves with the
    // width moves by 1920 - 1280 = 640: the first bar button goes from 978 to 1618.
    const HudLayout& base = kLayouts[2];
    EXPECT_EQ(wide[kWidth], 1920);
    EXPECT_EQ(wide[kBarButton0X], 1618);
    EXPECT_EQ(wide[kMinimapX], 1510);
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_EQ(wide[i], base[i] + (kWidened[size_t(i)] ? 640 : 0)) << "field " << i;
    // The height of the frame being drawn picks the table when none is given.
    CurrentFrame = FrameSize{1920, 1080};
    EXPECT_EQ(LayoutFor(1920).v, wide.v);
}

TEST_F(Layout, TheTableComesFromTheHeightAndNarrowFramesKeepItsValues) {
    struct Case { int32_t w, h, table; };
    const Case cases[] = {{1024, 768, 1}, {900, 768, 1}, {800, 600, 0}, {640, 480, 0}, {1280, 1024, 2}, {700, 5000, 2}};
    // The height alone selects the table, even for 700 x 5000, and a frame narrower than the table
    // moves nothing to the left: 900 x 768 gives the same values as 1024 x 768.
    for (const Case& c : cases) EXPECT_EQ(LayoutFor(c.w, c.h).v, kLayouts[size_t(c.table)].v) << c.w << " x " << c.h;
    // An unknown height picks the table by the width.
    EXPECT_EQ(LayoutFor(1024, 0).v, kLayouts[1].v);
    // A width of 1025 is one past table 1 and takes table 2, whose 1280 is still wider, so no
    // field moves. A negative height counts as unknown too.
    EXPECT_EQ(LayoutFor(1025, -3).v, kLayouts[2].v);
    // A width far outside any table still lays out, without overflow.
    EXPECT_EQ(LayoutFor(INT32_MAX, 1080)[kWidth], 1280 + (1 << 24));
    EXPECT_EQ(LayoutFor(INT32_MIN, 1080).v, kLayouts[2].v);
}

TEST_F(Layout, TheThirteenthWidthReusesTheFirstSlot) {
    // Twelve widths fill the cache; a thirteenth replaces the first, which is then made anew.
    for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(LayoutFor(1300 + i, 1080)[kWidth], 1300 + i);
    EXPECT_EQ(LayoutFor(1300, 1080)[kWidth], 1300);
    EXPECT_EQ(LayoutFor(1312, 1080)[kWidth], 1312);
    EXPECT_EQ(LayoutFor(1301, 1080)[kBarButton0X], 978 + 21);
}

TEST_F(Layout, PanelSpaceScalesByTheSizeSetting) {
    struct Case { int32_t size, width; float scale; };
    const Case cases[] = {{100, 1920, 1.0f}, {150, 1280, 1.5f}, {200, 1280, 1.5f}, {50, 1920, 1.0f}, {900, 1280, 1.5f}};
    for (const Case& c : cases) {
        Sizes(100, c.size);
        const HudSpace space = PanelSpace(1920, 1080);
        EXPECT_EQ(space.width, c.width) << c.size;
        EXPECT_FLOAT_EQ(space.scale, c.scale) << c.size;
        EXPECT_EQ(space.height, 1080);
        EXPECT_EQ(space.bottom, 1);
    }
    // Unequal settings prove that the top space reads the bar's own size and not the panel's: 1920
    // / 1.5 = 1280.
    Sizes(200, 100);
    const HudSpace top = TopSpace(1920, 1080);
    EXPECT_EQ(top.width, 1280);
    EXPECT_EQ(top.bottom, 0);
}

TEST_F(Layout, ToSpaceKeepsTheBottomEdgeOfABottomSpace) {
    const HudSpace bottom{1280, 1080, 1.5f, 1};
    EXPECT_EQ(bottom.ToSpace(1079, 1079).y, 1079);
    // A bottom space is 1080 / 1.5 = 720 rows high and ends at the frame's last row, so frame row
    // 0 falls on 1080 - 720 = 360. Fractions are dropped: 1919 / 1.5 gives 1279.
    EXPECT_EQ(bottom.ToSpace(0, 0).y, 360);
    EXPECT_EQ(bottom.ToSpace(1919, 0).x, 1279);
    const HudSpace top{1280, 1080, 1.5f, 0};
    EXPECT_EQ(top.ToSpace(0, 0).y, 0);
    EXPECT_EQ(top.ToSpace(3, 31).y, 20);
    const HudSpace plain{800, 600, 1.0f, 1};
    EXPECT_EQ(plain.ToSpace(17, 33).x, 17);
    EXPECT_EQ(plain.ToSpace(17, 33).y, 33);
}

TEST_F(Layout, ViewRectLiesBetweenTheScaledPanels) {
    Sizes(100, 100);
    const SDL_Rect small = ViewRect(800, 600);
    EXPECT_EQ(small.x, 0);
    EXPECT_EQ(small.y, 25);
    EXPECT_EQ(small.w, 800);
    EXPECT_EQ(small.h, 430);
    Sizes(150, 150);
    const SDL_Rect big = ViewRect(1920, 1080);
    EXPECT_EQ(big.y, 48);                                 // 32 x 1.5
    EXPECT_EQ(big.y + big.h, 1080 - (1080 - 806) * 3 / 2);  // the panel's band from the bottom
}

TEST_F(Layout, HitTestsWithoutArtUseTheBarsAndButtons) {
    CurrentFrame = FrameSize{800, 600};
    struct Case { int32_t x, y; bool over; };
    const Case cases[] = {{10, 10, true}, {10, 24, true}, {10, 25, false}, {400, 300, false}, {400, 455, true},
                          {799, 599, true}, {800, 10, false}, {-1, 10, false}};
    // At 800 x 600 the view takes rows 25 to 454, so row 24 is still bar and row 455 already
    // panel; x 800 and -1 lie outside the frame.
    for (const Case& c : cases) EXPECT_EQ(OverInterface(800, 600, c.x, c.y), c.over) << c.x << ", " << c.y;
    EXPECT_EQ(BarButtonAt(800, 506, 3), 0);
    EXPECT_EQ(BarButtonAt(800, 555, 19), 0);
    EXPECT_EQ(BarButtonAt(800, 556, 3), -1);
    EXPECT_EQ(BarButtonAt(800, 745 + 49, 3 + 16), 4);
    EXPECT_EQ(BarButtonAt(800, 745, 20), -1);
}

TEST_F(Layout, MinimapButtonsHideTheAdvancedOnes) {
    CurrentFrame = FrameSize{800, 600};
    // Button 0 at (516, 477), button 1 at (516, 554), 25 x 25 without art.
    EXPECT_EQ(MinimapButtonAt(800, 516, 477), 0);
    // 516 + 24 = 540 and 554 + 24 = 578 are the last pixel of button 1; one further to the right
    // misses.
    EXPECT_EQ(MinimapButtonAt(800, 540, 578), 1);
    EXPECT_EQ(MinimapButtonAt(800, 541, 578), -1);
    HudState().advanced = 0;
    EXPECT_EQ(MinimapButtonAt(800, 516, 477), -1);
    EXPECT_EQ(MinimapButtonAt(800, 516, 554), 1);
    EXPECT_EQ(MinimapButtonAt(800, 749, 477), 3);
    EXPECT_EQ(MinimapButtonAt(800, 719, 477), -1);
}

TEST_F(Layout, MinimapButtonsSetTheInterfaceState) {
    HudStateRecord& s = HudState();
    EXPECT_EQ(ActivateMinimapButton(1), 1);
    EXPECT_EQ(ActivateMinimapButton(2), 0);
    EXPECT_EQ(s.show_scores, 1);
    ActivateMinimapButton(3);
    EXPECT_EQ(s.captions, 0);
    ActivateMinimapButton(4);
    EXPECT_EQ(s.advanced, 0);
    struct Case { int32_t button, mode; };
    // Each case sets a mode other than the case before it, so a button that does nothing cannot
    // pass.
    for (const Case c : {Case{6, 2}, Case{7, 1}, Case{5, 0}}) {
        ActivateMinimapButton(c.button);
        EXPECT_EQ(s.minimap_mode, c.mode) << c.button;
    }
    // A copy is needed: s refers to the live record, which would compare equal to itself.
    const HudStateRecord before = s;
    for (int32_t other : {0, 8, -1, 1000}) EXPECT_EQ(ActivateMinimapButton(other), 0);
    EXPECT_EQ(s.show_scores, before.show_scores);
    EXPECT_EQ(s.advanced, before.advanced);
    EXPECT_EQ(s.minimap_mode, before.minimap_mode);
}

} // namespace
