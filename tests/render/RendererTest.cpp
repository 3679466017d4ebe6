/*
 * Checks the camera arithmetic on bare Renderer values, then whole frames drawn into
 * win.game_frame and read back as pixels. The camera tests call ClampCamera and ZoomBy directly
 * and need no window. The frame tests go through one fixture, which paints the target, runs Render
 * and then DrawInterface on it, and leaves the result for GameFrame to read. Those tests compare
 * both the pixels and the values the frame writes back into the Renderer. CurrentFrame is shared
 * outside the Renderer and goes back to a zero width through ResetState.
 */
#include "render/Renderer.h"
#include "sim/world/Simulation.h"
#include "sim/map/Grid.h"
#include "ui/InterfaceFrame.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fm_test::Argb;
using Rendering::Renderer;

// ResetState clears state that belongs to no Renderer: after it CurrentFrame has width 0, as a
// later test checks.
fm_test::ResetHook reset_render{&Rendering::ResetState};

constexpr uint32_t kRendererBlack = Argb(0, 0, 0);
constexpr uint32_t kRed = Argb(255, 0, 0);

// The bounds follow from tiles of 96 x 48 pixels. The map's corners lie at x = -5760 and 5760 (120
// * 48) and at y = 0 and 5760 (240 * 24). The camera is the view's top left corner, so half the
// view comes off each: 5760 - 800 = 4960 and -5760 - 800 = -6560, then 0 - 450 = -450 and 5760 -
// 450 = 5310.
TEST(Camera, ClampKeepsTheViewCentreOverTheMap) {
    struct Case {
        float x, y, want_x, want_y;
    };
    // 120 x 120 tiles at zoom 1 in 1600 x 900: x in [-6560, 4960], y in [-450, 5310].
    for (const Case c : {Case{1e6f, 1e6f, 4960, 5310}, Case{-1e6f, -1e6f, -6560, -450}, Case{100, 200, 100, 200},
                         Case{-6560, 5310, -6560, 5310}, Case{std::nanf(""), 7, -6560, 7}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Renderer r;
        // Camera and target start equal because both have to be clamped. The NaN case matters
        // here: NaN compares false with either bound, yet has to end on a finite value, the lower
        // bound.
        r.camera_x = r.target_x = c.x;
        r.camera_y = r.target_y = c.y;
        Rendering::ClampCamera(r, 120, 120);
        EXPECT_FLOAT_EQ(r.camera_x, c.want_x);
        EXPECT_FLOAT_EQ(r.camera_y, c.want_y);
        EXPECT_FLOAT_EQ(r.target_x, c.want_x);
        EXPECT_FLOAT_EQ(r.target_y, c.want_y);
    }
    // Zoomed in, the view is smaller and may go further: hw = 1600 / 1.25 / 2 = 640.
    Renderer in;
    in.zoom = 1.25f;
    in.camera_x = 1e6f;
    Rendering::ClampCamera(in, 120, 120);
    EXPECT_FLOAT_EQ(in.camera_x, 5760 - 640);
    // Zooms outside their range are brought back into it; a map without tiles pins the view's centre.
    Renderer odd;
    odd.zoom = 7;
    odd.target_zoom = std::nanf("");
    odd.camera_x = 300;
    Rendering::ClampCamera(odd, 0, 0);
    EXPECT_FLOAT_EQ(odd.zoom, Renderer::kZoomIn);
    EXPECT_FLOAT_EQ(odd.target_zoom, 1);
    // These two values show that the zoom is corrected before the position: at 1.25 half the view
    // is 1600 / 1.25 / 2 = 640 by 900 / 1.25 / 2 = 360. Half sizes taken from the zoom of 7 would
    // put the camera elsewhere.
    EXPECT_FLOAT_EQ(odd.camera_x, -640);
    EXPECT_FLOAT_EQ(odd.camera_y, -360);
}

TEST(Camera, ZoomByStaysInRangeAndKeepsThePointUnderTheMouse) {
    Renderer r;
    r.ZoomBy(2, 0, 0, true);
    EXPECT_FLOAT_EQ(r.target_zoom, 1.25f);  // not 2
    EXPECT_FLOAT_EQ(r.zoom, 1.25f);

    r.camera_x = r.target_x = 10;
    r.ZoomBy(1.1f, 800, 450, true);  // already at the top: nothing moves
    EXPECT_FLOAT_EQ(r.target_zoom, 1.25f);
    EXPECT_FLOAT_EQ(r.camera_x, 10);
    EXPECT_FLOAT_EQ(r.target_x, 10);

    Renderer m;
    // The map point under the mouse is camera + mouse / zoom, and it has to stay the same. At x it
    // was 0 + 800 / 1 = 800 and the new view reaches 800 / 1.25 = 640, so the target moves to 160;
    // at y it moves to 450 - 360 = 90.
    m.ZoomBy(1.25f, 800, 450);  // the target alone
    EXPECT_FLOAT_EQ(m.target_zoom, 1.25f);
    EXPECT_FLOAT_EQ(m.target_x, 160);
    EXPECT_FLOAT_EQ(m.target_y, 90);
    EXPECT_FLOAT_EQ(m.zoom, 1);
    EXPECT_FLOAT_EQ(m.camera_x, 0);
    EXPECT_FLOAT_EQ(m.camera_y, 0);

    Renderer now;
    // With the last argument true the camera and zoom jump along with their targets. Zooming out
    // moves the camera up and left: 800 / 1 - 800 / 0.5 = -800.
    now.ZoomBy(0.5f, 800, 450, true);
    EXPECT_FLOAT_EQ(now.zoom, 0.5f);
    EXPECT_FLOAT_EQ(now.camera_x, 800 - 1600);
    EXPECT_FLOAT_EQ(now.camera_y, 450 - 900);
    now.ZoomBy(0.01f, 0, 0, true);
    EXPECT_FLOAT_EQ(now.zoom, Renderer::kZoomOut);
    // A factor that is not finite has to leave both zooms as they were; infinity must not count as
    // a very large step that ends at the upper limit.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        now.ZoomBy(bad, 1, 1, true);
        EXPECT_FLOAT_EQ(now.zoom, Renderer::kZoomOut);
        EXPECT_FLOAT_EQ(now.target_zoom, Renderer::kZoomOut);
    }
}

// Each test gets a new fixture object, so the camera, the zoom and the show_ switches set on the
// Renderer in one test do not reach the next.
class Frame : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        OpenFrame(400, 300);
    }

    // The frame painted green first, so that a cleared frame shows; then the world and the interface, as
    // the game loop draws them.
    void Draw(float alpha = 0) {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 0, 255, 0, 255);
        SDL_RenderClear(win.renderer);
        renderer.Render(world, win, alpha);
        Rendering::UIRenderer::DrawInterface(world, renderer, win);
    }

    ECS::Simulation world;
    Renderer renderer;
};

// The viewport is the target's size divided by the zoom, rounded up: 1001 / 1.25 = 800.8 gives
// 801. Rounded down, 800 units would cover just 1000 pixels and leave the last column outside the
// viewport.
TEST_F(Frame, SetZoomScalesAndRoundsTheViewportUp) {
    struct Case {
        int w, h;
        float zoom;
        int vw, vh;
    };
    for (const Case c : {Case{1001, 701, 1.25f, 801, 561}, Case{1000, 700, 1.25f, 800, 560}, Case{1000, 700, 0.4f, 2500, 1750},
                         Case{999, 333, 0.5f, 1998, 666}, Case{3, 3, 1, 3, 3}}) {
        SCOPED_TRACE(std::to_string(c.w) + " at " + std::to_string(c.zoom));
        // Each case needs its own texture because the viewport depends on the size of the current
        // target, and SDL accepts only a texture made with target access there.
        SDL_Texture* t = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h);
        SDL_SetRenderTarget(win.renderer, t);
        Rendering::SetZoom(win.renderer, c.zoom);
        float sx = 0, sy = 0;
        SDL_RenderGetScale(win.renderer, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, c.zoom);
        EXPECT_FLOAT_EQ(sy, c.zoom);
        SDL_Rect view{};
        SDL_RenderGetViewport(win.renderer, &view);
        EXPECT_EQ(view.x, 0);
        EXPECT_EQ(view.w, c.vw);
        EXPECT_EQ(view.h, c.vh);
        Rendering::SetZoom(win.renderer, 1);
        // The target is detached before its texture is destroyed, so the renderer is not left
        // pointing at it.
        SDL_SetRenderTarget(win.renderer, nullptr);
        SDL_DestroyTexture(t);
    }
}

TEST_F(Frame, RenderPullsCameraAndTargetBackInTheSameFrame) {
    // This size replaces the fixture's 400 x 300 so that the bounds worked out for 1600 x 900 hold
    // here too.
    ASSERT_TRUE(win.SetGameSize(1600, 900));
    ASSERT_EQ(world.grid.width, 120);
    // Camera and target go to opposite corners, so a clamp that copied one onto the other would
    // show.
    renderer.camera_x = 1e6f;
    renderer.camera_y = -1e6f;
    renderer.target_x = -1e6f;
    renderer.target_y = 1e6f;
    Draw();
    EXPECT_FLOAT_EQ(renderer.camera_x, 4960);
    EXPECT_FLOAT_EQ(renderer.camera_y, -450);
    EXPECT_FLOAT_EQ(renderer.target_x, -6560);
    EXPECT_FLOAT_EQ(renderer.target_y, 5310);
    EXPECT_EQ(Rendering::CurrentFrame.width, 1600);
    EXPECT_EQ(Rendering::CurrentFrame.height, 900);
    EXPECT_FLOAT_EQ(renderer.view_width, 1600);
    // Durations differ from run to run, so only their sign can be checked.
    EXPECT_GE(renderer.terrain_us, 0);
    EXPECT_GE(renderer.interface_us, 0);
    // The frame leaves the interface's scale behind.
    float sx = 0, sy = 0;
    SDL_RenderGetScale(win.renderer, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 1);
    Rendering::ResetState();
    EXPECT_EQ(Rendering::CurrentFrame.width, 0);
}

TEST_F(Frame, GridOutlinesOnlyTilesLandUnitsCannotEnter) {
    renderer.show_grid = 1;
    struct Case {
        const char* name;
        int x, y;
        bool water;
    };
    for (const Case c : {Case{"grass", -1, -1, false}, Case{"water", 2, 2, true}, Case{"obstructed", 4, 1, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world.grid.Resize(8, 8));
        if (c.x >= 0 && c.water) world.grid.SetTerrain(c.x, c.y, Core::TerrainType::DeepWater);
        else if (c.x >= 0) world.grid.SetWalkable(c.x, c.y, false);
        // This puts the map's origin at pixel (200, 100). The view's centre then lies at (0, 50),
        // inside the 8 x 8 map, so the clamp leaves the camera alone and the pixel positions below
        // hold.
        renderer.camera_x = -200;
        renderer.camera_y = -100;
        Draw();
        const fm_test::Picture frame = GameFrame();
        if (c.x < 0) {
            // All 120000 pixels black means that no outline was drawn and also that none of the
            // green from Draw was left uncleared.
            EXPECT_EQ(fm_test::CountOf(frame, frame.All(), kRendererBlack), int64_t{400} * 300);
            continue;
        }
        // The diamond of 96 x 48 pixels around the tile centre, less the camera.
        const double px = (c.x - c.y) * 48 + 200, py = (c.x + c.y) * 24 + 100;
        const SDL_Rect box = fm_test::BoundingBox(frame, kRed);
        EXPECT_NEAR(box.x, px - 48, 2);
        EXPECT_NEAR(box.y, py - 24, 2);
        EXPECT_NEAR(box.w, 97, 3);
        EXPECT_NEAR(box.h, 49, 3);
        double cx = 0, cy = 0;
        ASSERT_TRUE(fm_test::Centroid(frame, kRed, cx, cy));
        EXPECT_NEAR(cx, px + 0.5, 1.5);
        EXPECT_NEAR(cy, py + 0.5, 1.5);
        // An outline, not a filled tile; nothing else is red.
        EXPECT_LT(fm_test::CountOf(frame, frame.All(), kRed), 400);
        // Two colours, black and red, mean that the lines are not blended at their edges. A filled
        // diamond would hold about 96 * 48 / 2 = 2304 red pixels, far above the limit of 400.
        EXPECT_EQ(fm_test::ColourCounts(frame, frame.All()).size(), 2u);
    }
    // Off: the same water tile draws nothing.
    renderer.show_grid = 0;
    Draw();
    const fm_test::Picture off = GameFrame();
    EXPECT_EQ(fm_test::CountOf(off, off.All(), kRendererBlack), int64_t{400} * 300);
}

TEST_F(Frame, AnEmptyStatusAndAWorldWithoutMapDrawAClearedFrame) {
    ASSERT_TRUE(world.grid.Resize(8, 8));
    renderer.status.clear();
    Draw();
    const fm_test::Picture status = GameFrame();
    EXPECT_EQ(fm_test::CountOf(status, status.All(), kRendererBlack), int64_t{400} * 300);

    // Before its start a world may have no map: a black frame, the clamp at the view's centre, no read
    // of the grid, whatever the zoom says.
    ASSERT_TRUE(world.grid.Resize(0, 0));
    renderer.show_grid = 1;
    renderer.show_fps = 1;
    renderer.zoom = 40;
    renderer.target_zoom = -2;
    renderer.camera_x = 1e9f;
    Draw(0.5f);
    const fm_test::Picture empty = GameFrame();
    EXPECT_EQ(fm_test::CountOf(empty, empty.All(), kRendererBlack), int64_t{400} * 300);
    EXPECT_FLOAT_EQ(renderer.zoom, Renderer::kZoomIn);
    EXPECT_FLOAT_EQ(renderer.target_zoom, Renderer::kZoomOut);
    // The zoom of 40 is first brought down to 1.25, so half the view is 400 / 1.25 / 2 = 160 wide
    // and 300 / 1.25 / 2 = 120 high.
    EXPECT_FLOAT_EQ(renderer.camera_x, -160);
    EXPECT_FLOAT_EQ(renderer.camera_y, -120);
    // Without a map the frame has to report no time for these passes, not the figures left by the
    // frame before it.
    EXPECT_EQ(renderer.terrain_us + renderer.ground_us + renderer.fog_us + renderer.standing_us, 0);
}

// Both sides have to exceed two pixels: 3 x 3 is drawn, while 2 x 30 and 30 x 2 are not, however
// long the other side is.
TEST_F(Frame, SelectionBoxNeedsBothSidesLongerThanTwoPixels) {
    struct Case {
        SDL_Point start, mouse;
        bool drawn;
    };
    for (const Case c : {Case{{10, 10}, {13, 13}, true}, Case{{10, 10}, {12, 40}, false}, Case{{50, 50}, {20, 52}, false},
                         Case{{50, 50}, {20, 20}, true}}) {
        SCOPED_TRACE(std::to_string(c.mouse.x) + "," + std::to_string(c.mouse.y));
        // The box is drawn without Render, so the target is cleared by hand; otherwise the box of
        // the case before would still be there.
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
        SDL_RenderClear(win.renderer);
        Rendering::DrawSelectionBox(win.renderer, c.start, c.mouse);
        const fm_test::Picture p = GameFrame();
        const SDL_Rect box = fm_test::BoundingBox(p, Argb(255, 255, 255));
        if (!c.drawn) {
            EXPECT_EQ(box.w, 0);
            continue;
        }
        // The drag may run in any direction: from (50, 50) to (20, 20) the box starts at (20, 20)
        // and is 30 x 30.
        EXPECT_EQ(box.x, std::min(c.start.x, c.mouse.x));
        EXPECT_EQ(box.y, std::min(c.start.y, c.mouse.y));
        EXPECT_EQ(box.w, std::abs(c.mouse.x - c.start.x));
        EXPECT_EQ(box.h, std::abs(c.mouse.y - c.start.y));
    }
}

} // namespace
