// The widget gallery over the sample interface archive's styles: what a player would see wrong in a
// widget (a frame not in the theme's bevel colours, a label missing or in the wrong ink, a label that
// cannot be read on its ground, an open list past the screen) fails here.
#include "screens/kit/Gallery.h"

#include "screens/kit/ScreenText.h"
#include "tests/screens/KitFixture.h"
#include "tools/samples/PngWriter.h"

#include <cmath>
#include <cstdlib>

namespace {

using namespace Screens;

uint32_t Argb(SDL_Color c) { return fm_test::Argb(c.r, c.g, c.b); }

double Luminance(uint32_t argb) {
    auto lin = [](uint32_t v) {
        const double c = double(v & 255u) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(argb >> 16) + 0.7152 * lin(argb >> 8) + 0.0722 * lin(argb);
}
double Contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

class GalleryTest : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(800, 600);
        const std::filesystem::path art = KitTest::SampleArt();
        ASSERT_TRUE(InitCache((art / "Data" / "graphics.drs").string(), (art / "interfac_extracted" / "50500.bina").string()));
        ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface((art / "Data" / "interfac.drs").string()));
        ASSERT_TRUE(KitTest::GameFonts(win.renderer));
        HAL::Clock::Hold(200);  // the caret shows
    }
    void TearDown() override {
        KitTest::EndFonts();
        ResetWidgets();
        fm_test::SdlWindow::TearDown();
    }
    fm_test::Picture Draw(const std::function<void()>& draw) {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        draw();
        return GameFrame();
    }
    // For a person to look at: FM_GALLERY_DIR names a folder (the build's gallery target sets it).
    static void Keep(const fm_test::Picture& p, const std::string& name) {
        const char* dir = std::getenv("FM_GALLERY_DIR");
        if (!dir || !*dir) return;
        std::vector<uint8_t> rgba(p.pixels.size() * 4);
        for (size_t i = 0; i < p.pixels.size(); ++i) {
            rgba[4 * i] = uint8_t(p.pixels[i] >> 16), rgba[4 * i + 1] = uint8_t(p.pixels[i] >> 8);
            rgba[4 * i + 2] = uint8_t(p.pixels[i]), rgba[4 * i + 3] = 255;
        }
        std::string why;
        const Samples::Bytes png = Samples::PngBytes(p.width, p.height, rgba, why);
        std::filesystem::create_directories(dir);
        std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.pixels.data()), p.width, p.height, 32,
                                                            p.width * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_SaveBMP(s, (std::string(dir) + "/" + name + ".bmp").c_str());
        SDL_FreeSurface(s);
    }
};

TEST_F(GalleryTest, EveryWidgetInItsThemesColours) {
    const Theme theme = MakeTheme(kGalleryStyle, 800, 600, false);
    const Theme notice = MakeTheme(kGalleryNoticeStyle, 800, 600, true);
    ASSERT_GT(theme.background, 0) << "the sample archive holds the gallery's style";
    const Gallery g = MakeGallery(notice);
    std::vector<GalleryLabel> labels;
    const fm_test::Picture p = Draw([&] { labels = DrawGallery(win.renderer, theme, g); });
    Keep(p, "gallery");

    // Bevels: the outer ring of a raised frame is bevel colour 0 on the top and 5 on the left; pressed swaps.
    for (size_t i = 0; i < g.buttons.size(); ++i) {
        SCOPED_TRACE(g.buttons[i].label);
        const SDL_Rect& r = g.buttons[i].rect;
        const bool pressed = State(i) == kPressed;
        if (State(i) == kDisabled) {
            EXPECT_EQ(p.At(r.x + r.w / 2, r.y), Argb(theme.bevel[5])) << "etched outer line";
            EXPECT_EQ(p.At(r.x + r.w / 2, r.y + 1), Argb(theme.bevel[0])) << "etched inner line";
        } else {
            EXPECT_EQ(p.At(r.x + r.w / 2, r.y), Argb(theme.bevel[pressed ? 5 : 0]));
            EXPECT_EQ(p.At(r.x, r.y + r.h / 2), Argb(theme.bevel[pressed ? 0 : 5]));
            EXPECT_EQ(p.At(r.x + r.w / 2, r.y + 2), Argb(theme.bevel[pressed ? 3 : 2]));
        }
    }
    // Labels: drawn in their state's ink, inside their button, and legible on the ground under them.
    ASSERT_EQ(labels.size(), 5u);
    for (size_t i = 0; i < labels.size(); ++i) {
        const GalleryLabel& l = labels[i];
        SCOPED_TRACE(l.text);
        const int64_t ink = fm_test::CountOf(p, l.rect, Argb(l.ink));
        EXPECT_GT(ink, 20) << "the label is drawn in its ink";
        EXPECT_LE(l.rect.w, g.buttons[i].rect.w - 8) << "the label fits its button";
        if (State(i) == kDisabled) {
            EXPECT_EQ(fm_test::CountOf(p, g.buttons[i].rect, Argb(theme.ink_text1)), 0) << "no normal ink when disabled";
        }
        // The ground: the pixels of the label's box that are neither its ink nor its shadow.
        double sum = 0;
        int64_t n = 0;
        for (int32_t y = l.rect.y; y < l.rect.y + l.rect.h; ++y)
            for (int32_t x = l.rect.x; x < l.rect.x + l.rect.w; ++x) {
                const uint32_t c = p.At(x, y);
                if (c == Argb(l.ink) || c == Argb(theme.ink_text2)) continue;
                sum += Luminance(c), ++n;
            }
        ASSERT_GT(n, 0);
        const double ground = sum / double(n);
        const double contrast = Contrast(ground, Luminance(Argb(l.ink)));
        EXPECT_GE(contrast, State(i) == kDisabled ? 2.0 : 3.0) << "label ink against the ground under it";
    }
    // The open drop-down: every shown row inside the 600-pixel screen, in the open list's fill.
    const DropDown& open = g.drops.back();
    ASSERT_TRUE(open.open);
    const int32_t rows = DropDownRows(open, 600);
    ASSERT_EQ(rows, 8);
    const SDL_Rect first = DropDownItemRect(open, 0, 600), last = DropDownItemRect(open, rows - 1, 600);
    EXPECT_GE(first.y, 0);
    EXPECT_LE(last.y + last.h, 600);
    EXPECT_EQ(p.At(first.x + first.w / 2, first.y), Argb(theme.bevel[0])) << "the list's raised bevel";
    EXPECT_EQ(p.At(first.x, last.y + last.h / 2), Argb(theme.bevel[5]));
    EXPECT_GT(fm_test::CountOf(p, last, Argb(theme.bevel[5])), int64_t(last.w) * last.h / 2) << "rows filled with bevel colour 5";
    // The list that overflows shows its arrows from the widget art; the short one does not.
    const ListBox& longlist = g.lists[1];
    const SDL_Rect up{longlist.rect.x + longlist.rect.w - 22, longlist.rect.y + 2, 20, 20};
    const SDL_Rect shortarrows{g.lists[0].rect.x + g.lists[0].rect.w - 22, g.lists[0].rect.y + 2, 20, 20};
    const fm_test::Picture without = Draw([&] {
        Gallery short_only = g;
        short_only.lists[1].items.resize(3);
        DrawGallery(win.renderer, theme, short_only);
    });
    EXPECT_GT(fm_test::Differs(p, without, up), 100) << "the arrows are the art's frames, not the ground";
    EXPECT_EQ(fm_test::Differs(p, without, shortarrows), 0);
    // The ticked boxes show the widget art's tick; the empty ones do not.
    EXPECT_GT(fm_test::Differs(p, Draw([&] {
                  Gallery unticked = g;
                  for (CheckBox& b : unticked.boxes) b.checked = false;
                  DrawGallery(win.renderer, theme, unticked);
              }),
                               g.boxes[1].rect),
              40);
    // The active field's caret, and none half a second later.
    const TextField& active = g.fields[0];
    const int32_t caret_x = active.rect.x + Rendering::Text::Width(active.font, active.text) + 7;
    const SDL_Rect caret{caret_x, active.rect.y, 1, active.rect.h};
    EXPECT_GT(fm_test::CountOf(p, caret, Argb(theme.ink_text1)), 5);
    HAL::Clock::Advance(500);
    const fm_test::Picture later = Draw([&] { DrawGallery(win.renderer, theme, g); });
    EXPECT_EQ(fm_test::CountOf(later, caret, Argb(theme.ink_text1)), 0);
    HAL::Clock::Advance(500);
    EXPECT_EQ(fm_test::Differs(p, Draw([&] { DrawGallery(win.renderer, theme, g); })), 0) << "the same frame each second";
}

TEST_F(GalleryTest, NoticeCentredWithItsMessageAndButton) {
    const Theme notice = MakeTheme(kGalleryNoticeStyle, 800, 600, true);
    const Size bg = BackgroundSize(notice);
    ASSERT_GT(bg.w, 0);
    const Gallery g = MakeGallery(notice);
    const fm_test::Picture p = Draw([&] { DrawGalleryNotice(win.renderer, notice, g); });
    Keep(p, "gallery-notice");
    EXPECT_EQ(p.At(notice.offset_x - 1, notice.offset_y + 10), fm_test::Argb(1, 2, 3)) << "the margin stays";
    EXPECT_NE(p.At(notice.offset_x + 1, notice.offset_y + 10), fm_test::Argb(1, 2, 3));
    const SDL_Rect& b = g.notice.button.rect;
    EXPECT_GE(b.x, notice.offset_x);
    EXPECT_LE(b.x + b.w, notice.offset_x + bg.w);
    EXPECT_LE(b.y + b.h, notice.offset_y + bg.h);
    EXPECT_GT(fm_test::CountOf(p, b, Argb(notice.ink_text1)), 10) << "the button's label";
    const SDL_Rect text{notice.offset_x + 24, notice.offset_y + 24, bg.w - 48, bg.h - 102};
    EXPECT_GT(fm_test::CountOf(p, text, Argb(notice.ink_text1)), 200) << "the message";
}

} // namespace

namespace {

// Records a screen may hold for a moment: selections and first rows outside the items, values past
// the maximum. They draw as the empty cases, inside their rectangles, and never read past the items.
TEST_F(GalleryTest, OutOfRangeRecordsDrawAsTheEmptyCases) {
    const Theme theme = MakeTheme(kGalleryStyle, 800, 600, false);
    DropDown drop{{100, 100, 200, 24}, {"a", "b"}, 99, true};
    drop.first = -3;
    ListBox list{{100, 200, 200, 100}, {"a", "b", "c"}, 40, -5, 0};
    Slider slider{{100, 350, 200, 20}, 500, 0};
    const fm_test::Picture p = Draw([&] {
        DrawDropDown(win.renderer, theme, drop, 0, 0, false, 600);
        DrawListBox(win.renderer, theme, list, 0, 0);
        DrawSlider(win.renderer, theme, slider);
        drop.first = 50;
        DrawDropDown(win.renderer, theme, drop, 0, 0, true, 600);
    });
    const SDL_Rect text{106, 100, 174, 24};
    EXPECT_EQ(fm_test::CountOf(p, text, Argb(theme.ink_text1)), 0) << "no item's text for a selection past the items";
    const SDL_Rect knob{100 + 188, 350, 12, 20};
    EXPECT_GT(fm_test::CountOf(p, knob, Argb(theme.bevel[0])), 0) << "the knob held at the track's end";
}

} // namespace
