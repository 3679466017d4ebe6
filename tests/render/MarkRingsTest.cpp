#include "render/EntityDrawList.h"
#include "render/MarkRings.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fm_test::Picture;
using Rendering::SelectionMark;

// The benchmark's and a large window's frame: the driver's rounding grows with the distance from the corner.
constexpr int32_t kMarkRingsW = 1920, kMarkRingsH = 1080;

class MarkRingsTest : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(kMarkRingsW, kMarkRingsH);
        Rendering::MarkRings::Release();
        Rendering::MarkRings::TakeCounts();
    }
    void TearDown() override {
        Rendering::MarkRings::Release();
        fm_test::SdlWindow::TearDown();
    }

    void Clear(float zoom) {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        Rendering::SetZoom(win.renderer, 1);
        SDL_SetRenderDrawColor(win.renderer, 20, 30, 40, 255);
        SDL_RenderClear(win.renderer);
        Rendering::SetZoom(win.renderer, zoom);
    }
    // The rings as the dots draw them, one after another.
    Picture Dots(const std::vector<SelectionMark>& marks, float zoom) {
        Clear(zoom);
        std::vector<SDL_Point> scratch;
        for (const SelectionMark& m : marks) Rendering::DrawOutline(win.renderer, m, scratch);
        Rendering::SetZoom(win.renderer, 1);
        return GameFrame();
    }
    // The rings queued into a reordered pass, as the entity passes queue them.
    Picture Quads(const std::vector<SelectionMark>& marks, float zoom) {
        Clear(zoom);
        Rendering::MarkRings::NewFrame();
        Rendering::SpriteBatch::Begin(SDL_FRect{0, 0, float(kMarkRingsW) / zoom, float(kMarkRingsH) / zoom});
        std::vector<SDL_Point> scratch;
        for (const SelectionMark& m : marks) {
            if (Rendering::MarkRings::Queue(win.renderer, m, zoom)) continue;
            Rendering::SpriteBatch::QueueStep(
                SDL_FRect{0, 0, float(kMarkRingsW) / zoom, float(kMarkRingsH) / zoom},
                [](SDL_Renderer* sdl, const void* what) {
                    std::vector<SDL_Point> points;
                    Rendering::DrawOutline(sdl, *static_cast<const SelectionMark*>(what), points);
                },
                &m);
        }
        Rendering::MarkRings::Upload(win.renderer);
        Rendering::SpriteBatch::Draw(win.renderer);
        Rendering::SetZoom(win.renderer, 1);
        return GameFrame();
    }
};

size_t Differ(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size()) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// Rings of many sizes at every sub-pixel place a zoom gives their centres, some over one another in
// other colours, and a diamond (always the dots').
std::vector<SelectionMark> Crowd(float zoom) {
    std::vector<SelectionMark> marks;
    const float sizes[] = {0.1f, 0.15f, 0.2f, 0.25f, 0.33f, 0.5f, 0.7f, 1.0f};
    for (int32_t i = 0; i < 96; ++i) {
        SelectionMark m;
        m.x = int32_t(float(30 + (i % 12) * 158) / zoom) + i % 5;
        m.y = int32_t(float(40 + (i / 12) * 130) / zoom) + (i / 5) % 5;
        m.size_a = m.size_b = sizes[size_t(i) % 8] / 2;
        m.r = uint8_t(255 - i * 3);
        m.g = uint8_t(i * 5);
        m.b = 255;
        marks.push_back(m);
        if (i % 7 == 0) {
            m.x += 3;
            m.y += 2;
            m.r = 0;
            marks.push_back(m);  // the same ring a little aside, over the first
        }
    }
    SelectionMark diamond;
    diamond.x = int32_t(960 / zoom);
    diamond.y = int32_t(1060 / zoom);
    diamond.size_a = diamond.size_b = 0.5f;
    diamond.ellipse = 0;
    marks.push_back(diamond);
    return marks;
}

TEST_F(MarkRingsTest, RingsAsQuadsLightTheDotsOwnPixelsAtEveryZoom) {
    for (const float zoom : {1.0f, 0.4f, 0.5f, 0.73f, 0.8f, 1.1f, 1.25f}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        const std::vector<SelectionMark> marks = Crowd(zoom);
        const Picture dots = Dots(marks, zoom);
        // Twice: the pictures made, then the same pictures found again.
        for (int32_t round = 0; round < 2; ++round) {
            const Picture quads = Quads(marks, zoom);
            EXPECT_EQ(Differ(quads, dots), 0u) << "round " << round;
            const Rendering::MarkRings::Counts counts = Rendering::MarkRings::TakeCounts();
            // The diamond keeps the dots, and so does a ring with an edge too near a snapping midpoint: at a
            // zoom of a few sub-pixel places (the default, the nearest and the farthest) there is none.
            EXPECT_GE(counts.dots, 1);
            if (zoom == 1.0f || zoom == 0.4f || zoom == 0.5f || zoom == 1.25f) EXPECT_EQ(counts.quads, int32_t(marks.size()) - 1);
        }
    }
}

TEST_F(MarkRingsTest, AFullPageLeavesRingsToTheDotsUntilTheNextFrame) {
    // Rings of ever other sizes, 80 to 123 pixels wide, soon fill the page.
    std::vector<SelectionMark> marks;
    for (int32_t i = 0; i < 240; ++i) {
        SelectionMark m;
        m.x = 100 + (i % 16) * 100;
        m.y = 100 + (i / 16) * 60;
        m.size_a = m.size_b = 0.6f + float(i) * 0.00125f;
        marks.push_back(m);
    }
    const Picture dots = Dots(marks, 1);
    const Picture quads = Quads(marks, 1);
    EXPECT_EQ(Differ(quads, dots), 0u);
    const Rendering::MarkRings::Counts full = Rendering::MarkRings::TakeCounts();
    EXPECT_GT(full.quads, 0);
    EXPECT_GT(full.dots, 0);
    // The next frame starts on an empty page: the first rings are quads again, the picture the same.
    const std::vector<SelectionMark> first(marks.begin(), marks.begin() + 3);
    EXPECT_EQ(Differ(Quads(first, 1), Dots(first, 1)), 0u);
    const Rendering::MarkRings::Counts next = Rendering::MarkRings::TakeCounts();
    EXPECT_EQ(next.quads, 3);
    EXPECT_EQ(next.dots, 0);
}

} // namespace
