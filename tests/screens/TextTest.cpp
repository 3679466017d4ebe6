// Placing screen text, measured with a font that has a face and with one that has none.
#include "screens/kit/ScreenText.h"

#include "tests/screens/KitFixture.h"

#include "ui/TextRenderer.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kFaceless = -1;

TEST(ScreenText, PanelLinesKeepInnerEmptyLinesAndDropTrailingOnes) {
    struct Case {
        const char* text;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"a\n\nb\n\n", {"a", "", "b"}},
        {"a", {"a"}},
        {"", {}},
        {"\n\n", {}},
        {"\na", {"", "a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Screens::PanelLines(kFaceless, c.text, 100, false), c.lines) << c.text;
}

TEST(ScreenText, PanelPlacementWithoutAFace) {
    // Without a face the pitch is 3: a 10-line text in 9 pixels shows three lines.
    const std::string ten = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9";
    struct Case {
        int32_t first;
        std::vector<int32_t> shown;
    };
    for (const Case& c : {Case{0, {0, 1, 2}}, Case{8, {8, 9}}, Case{9, {9}}, Case{10, {}}, Case{-4, {0, 1, 2}}}) {
        const Screens::PanelPlan plan = Screens::PlanPanelText(kFaceless, {0, 20, 200, 9}, ten, 0, 0, false, c.first, 0);
        EXPECT_EQ(plan.lines.size(), 10u);
        std::vector<int32_t> shown;
        for (const Screens::PanelLine& l : plan.shown) shown.push_back(l.index);
        EXPECT_EQ(shown, c.shown) << "first " << c.first;
        for (size_t i = 0; i < plan.shown.size(); ++i) {
            EXPECT_EQ(plan.shown[i].y, 20 + 3 * int32_t(i)) << "each line one pitch of 3 lower";
            EXPECT_EQ(plan.shown[i].x, 5) << "left-aligned 5 pixels in";
        }
    }
    EXPECT_EQ(Screens::DrawPanelText(nullptr, kFaceless, {0, 0, 200, 9}, ten, 0, 0, false, Screens::kBlackInk, 10, 0), 10)
        << "nothing drawn from past the end, but the count of the whole text";
    // Centred: a block of two lines of pitch 3 in (0, 100, 200, 50) starts at 100 + 25 - (6 - 3) / 2.
    const Screens::PanelPlan centred = Screens::PlanPanelText(kFaceless, {0, 100, 200, 50}, "a\nb", 1, 1, false, 0, 0);
    ASSERT_EQ(centred.shown.size(), 2u);
    EXPECT_EQ(centred.shown[0].y, 124);
    EXPECT_EQ(centred.shown[0].x, 100) << "a line of no width centred on the middle";
    EXPECT_EQ(Screens::AlignedX(kFaceless, 100, "abc", 1), 100);
}

// With the game folder's fonts: the alignment and the panel's pitch follow the font's metrics.
class ScreenTextFonts : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
};

void ScreenTextFonts::SetUp() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(KitTest::GameFonts(sdl));
}
void ScreenTextFonts::TearDown() {
    KitTest::EndFonts();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
}

TEST_F(ScreenTextFonts, AlignmentAndPitchFollowTheFont) {
    const int32_t font = 0;
    const int32_t w = Rendering::Text::Width(font, "abc");
    ASSERT_GT(w, 0);
    EXPECT_EQ(Screens::AlignedX(font, 100, "abc", 0), 100);
    EXPECT_EQ(Screens::AlignedX(font, 100, "abc", 1), 100 - w / 2);
    EXPECT_EQ(Screens::AlignedX(font, 100, "abc", 2), 100 - w);
    const int32_t pitch = Rendering::Text::GdiHeight(font) + 3;
    ASSERT_GT(pitch, 3);
    const std::string ten = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9";
    const Screens::PanelPlan plan = Screens::PlanPanelText(font, {0, 0, 200, 3 * pitch + pitch / 2}, ten, 0, 0, false, 0, 0);
    ASSERT_EQ(plan.shown.size(), 3u);
    const int32_t lift = Rendering::Text::GdiAscent(font) - Rendering::Text::Ascent(font);
    EXPECT_EQ(plan.shown[0].y, lift);
    EXPECT_EQ(plan.shown[2].y - plan.shown[0].y, 2 * pitch);
    // Wrapped to the rectangle less the insets: no line wider than the room.
    const Screens::PanelPlan wrapped = Screens::PlanPanelText(
        font, {0, 0, 120, 400}, "the quick brown fox jumps over the lazy dog again and again", 0, 0, true, 0, 4);
    EXPECT_GT(wrapped.lines.size(), 2u);
    for (std::string_view line : wrapped.lines) EXPECT_LE(Rendering::Text::Width(font, line), 120 - 8 - 12) << line;
}

} // namespace

namespace {

// The sample fonts in the boxes the screens set them in: a label that stands taller than its box runs
// into the widget beside it.
TEST_F(ScreenTextFonts, ScreenFontsFitTheirBoxes) {
    struct Case {
        int32_t font;
        int32_t box;
        const char* where;
    };
    const Case cases[] = {
        {0, 30, "a button's label: the notice's button"},
        {7, 15, "the close box's X"},
        {20, 20, "a size slider's label, in the 20 pixels above its track"},
    };
    for (const Case& c : cases) {
        EXPECT_GT(Rendering::Text::Height(c.font), 0) << c.where;
        EXPECT_LE(Rendering::Text::Height(c.font), c.box) << "font " << c.font << ": " << c.where;
    }
}

} // namespace
