/*
 * Tests the game window: how a frame of one size is fitted into a window of another, and what
 * reaches the screen, the BMP file and the mouse mapping. The first tests call the arithmetic
 * alone or use a Window with nothing opened, so they need no renderer. The later ones open an SDL
 * window through the fixture and follow one path: SetGameSize makes the frame texture, a pattern
 * is drawn into it, and Present or CaptureFrame carries it out for a pixel comparison. The render
 * target is state shared by these steps, so several tests check where it points afterwards.
 */
#include "platform/Window.h"
#include "tests/SdlWindow.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using fm_test::SdlWindow;

// The four sizes are the inputs of Letterbox and picture is the rectangle it must return. The flag
// nearest is the answer wanted from WholeScale: true in the rows whose scale is exactly 2, false
// for 1.8, for 0.5 and for empty sizes.
struct LetterboxCase {
    const char* name;
    int32_t window_w, window_h, game_w, game_h;
    SDL_Rect picture;
    bool nearest;
};

TEST(Letterbox, PictureAndFilteringForWindowAndFrameSizes) {
    const LetterboxCase cases[] = {
        {"scale 1.8 leaves side bars", 1920, 1080, 800, 600, {240, 0, 1440, 1080}, false},
        {"exact double fills the window", 1600, 1200, 800, 600, {0, 0, 1600, 1200}, true},
        {"half-pixel origin truncates", 1601, 1200, 800, 600, {0, 0, 1600, 1200}, true},
        {"a half rounds away from zero", 10, 100, 4, 1, {0, 48, 10, 3}, false},
        {"a fraction below a half rounds down", 1024, 700, 800, 600, {45, 0, 933, 700}, false},
        {"bars above and below", 800, 1000, 400, 300, {0, 200, 800, 600}, true},
        {"smaller window shrinks the picture", 400, 300, 800, 600, {0, 0, 400, 300}, false},
        {"no window size", 0, 0, 800, 600, {0, 0, 0, 0}, false},
        {"no frame", 800, 600, 0, 0, {0, 0, 0, 0}, false},
    };
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The smaller of the two ratios is the scale. For 1024 x 700 they are 1.28 and 1.1667, so
        // the width is 933.33, rounded to 933, and the left bar is (1024 - 933) / 2 = 45.5, cut to
        // 45.
        const SDL_Rect r = HAL::Letterbox(c.window_w, c.window_h, c.game_w, c.game_h);
        EXPECT_EQ(r.x, c.picture.x);
        EXPECT_EQ(r.y, c.picture.y);
        EXPECT_EQ(r.w, c.picture.w);
        EXPECT_EQ(r.h, c.picture.h);
        EXPECT_EQ(HAL::WholeScale(r, c.game_w, c.game_h), c.nearest);
    }
}

TEST(WideWidth, FillsTheDisplayAtEvenWidthsNeverBelowFourThirds) {
    struct Case { int32_t height, display_w, display_h, width; };
    const Case cases[] = {
        {600, 1920, 1080, 1066},  // 1066.67 down
        {601, 1920, 1080, 1068},  // 1068.4 down to even
        {768, 2560, 1080, 1820},
        {600, 1280, 1024, 800},   // narrower than 4:3: the minimum
        {600, 0, 1080, 800},
        {600, 1920, 0, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display_w);
        // The width is height * display_w / display_h cut down to an even number, but at least
        // height * 4 / 3: 600 on 1280 x 1024 gives 750, so 800 is wanted. A zero display side must
        // give the same minimum.
        EXPECT_EQ(HAL::WideWidthFor(c.height, c.display_w, c.display_h), c.width);
    }
    // A Window that has opened nothing has no display to measure, so the 4:3 minimum comes back.
    EXPECT_EQ(HAL::Window{}.WideWidth(600), 800);
}

TEST(Window, WithoutARendererThereIsNoGameFrame) {
    HAL::Window w;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(w.SetGameSize(800, 600));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the reason printed after the prefix is left open.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[HAL] Game frame failed: ", 0), 0u);
    EXPECT_EQ(w.game_frame, nullptr);
    int32_t gx = 0, gy = 0;
    w.ToGame(17, -4, gx, gy);  // no picture: unchanged
    EXPECT_EQ(gx, 17);
    EXPECT_EQ(gy, -4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(w.CaptureFrame("never.bmp"));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[HAL] Capture failed: ", 0), 0u);
}

// A pattern in which every pixel differs from its neighbours.
uint32_t WindowColour(int32_t x, int32_t y) {
    // Red steps by 37 per column and green by 53 per row, modulo 256, so a picture shifted by one
    // pixel or blended with its neighbour shows up. Pixel (1, 0) is 0xFF250007.
    return 0xFF000000u | uint32_t(x * 37 % 256) << 16 | uint32_t(y * 53 % 256) << 8 | uint32_t((x * y * 11 + 7) % 256);
}

// Leaves the game frame as the render target, which callers must allow for. The ASSERT ends only
// this helper when it fails, not the test that called it.
void DrawPattern(HAL::Window& w) {
    ASSERT_EQ(SDL_SetRenderTarget(w.renderer, w.game_frame), 0) << SDL_GetError();
    for (int32_t y = 0; y < w.game_height; ++y) {
        for (int32_t x = 0; x < w.game_width; ++x) {
            const uint32_t c = WindowColour(x, y);
            SDL_SetRenderDrawColor(w.renderer, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255);
            SDL_RenderDrawPoint(w.renderer, x, y);
        }
    }
}

std::vector<uint32_t> ReadWindow(HAL::Window& w, int32_t width, int32_t height) {
    // Width and height must be the size of the current render target: the null rectangle below
    // asks for the whole of it, and the buffer and the row pitch are worked out from these two
    // numbers.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    EXPECT_EQ(SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4), 0)
        << SDL_GetError();
    return pixels;
}

TEST_F(SdlWindow, SetGameSizeMakesTheFrameAndFitsTheWindowToIt) {
    // Opened at a size other than the frame's, so that the window size checked at the end can only
    // come from SetGameSize.
    Open(640, 480);
    ASSERT_TRUE(win.SetGameSize(320, 200));
    ASSERT_NE(win.game_frame, nullptr);
    uint32_t format = 0;
    int access = 0, w = 0, h = 0;
    SDL_QueryTexture(win.game_frame, &format, &access, &w, &h);
    EXPECT_EQ(format, uint32_t(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(access, int(SDL_TEXTUREACCESS_TARGET));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(win.game_width, 320);
    EXPECT_EQ(win.game_height, 200);
    SDL_GetWindowSize(win.window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(SDL_GetWindowMouseRect(win.window), nullptr);  // not full-screen: not confined
}

TEST_F(SdlWindow, PresentShowsExactTwoByTwoBlocksInsideBlackBars) {
    // 8 x 6 in 20 x 12: scale 2, picture 16 x 12 at (2, 0), nearest sampling.
    Open(20, 12);
    ASSERT_TRUE(win.SetGameSize(8, 6));
    // SetGameSize has just fitted the window to 8 x 6; without this resize there would be no bars
    // and no scaling to look at.
    Resize(20, 12);
    DrawPattern(win);
    win.Present();
    EXPECT_EQ(SDL_GetRenderTarget(win.renderer), nullptr);
    const std::vector<uint32_t> pixels = ReadWindow(win, 20, 12);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const bool bar = x < 2 || x >= 18;
            // Takes a screen pixel back to its frame pixel: (5, 7) lies in the picture and comes
            // from ((5 - 2) / 2, 7 / 2) = (1, 3).
            const uint32_t want = bar ? 0xFF000000u : WindowColour((x - 2) / 2, y / 2);
            EXPECT_EQ(pixels[size_t(y * 20 + x)], want) << "at " << x << "," << y;
        }
    }
}

TEST_F(SdlWindow, PresentWithoutAGameFrameShowsBlack) {
    Open(8, 8);
    win.Present();
    for (const uint32_t p : ReadWindow(win, 8, 8)) EXPECT_EQ(p, 0xFF000000u);
}

TEST_F(SdlWindow, CaptureFrameWritesTheFrameAsABmpAndKeepsTheTarget) {
    Open(64, 48);
    ASSERT_TRUE(win.SetGameSize(13, 7));  // odd sizes: rows need no padding to survive
    DrawPattern(win);
    // DrawPattern left the frame as the target. Moving it back to the window first lets the check
    // after the capture tell whether CaptureFrame restored what it found.
    SDL_SetRenderTarget(win.renderer, nullptr);
    const std::filesystem::path path = fm_test::TestFile("capture.bmp");
    ASSERT_TRUE(win.CaptureFrame(path.string()));
    EXPECT_EQ(SDL_GetRenderTarget(win.renderer), nullptr);

    SDL_Surface* loaded = SDL_LoadBMP(path.string().c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    // The loaded surface may have another pixel layout than the pattern, so it is converted before
    // comparing. Both surfaces belong to the test and are freed here.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    ASSERT_EQ(argb->w, 13);
    ASSERT_EQ(argb->h, 7);
    for (int32_t y = 0; y < 7; ++y) {
        // The pitch is counted in bytes and may be more than 13 * 4, so the row is found with byte
        // arithmetic before the cast to pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int32_t x = 0; x < 13; ++x) EXPECT_EQ(row[x], WindowColour(x, y)) << "at " << x << "," << y;
    }
    SDL_FreeSurface(argb);
    std::filesystem::remove(path);

    // Drawing into the frame when the capture fails: the frame stays the target.
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(win.CaptureFrame((fm_test::TestFolder() / "no/such/folder/x.bmp").string()));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[HAL] Capture failed: ", 0), 0u);
    EXPECT_EQ(SDL_GetRenderTarget(win.renderer), win.game_frame);
}

TEST_F(SdlWindow, ToGameMapsThroughTheLetterboxWithoutClamping) {
    // 800 x 600 in 1920 x 1080: picture 1440 x 1080 at (240, 0).
    Open(1920, 1080);
    ASSERT_TRUE(win.SetGameSize(800, 600));
    Resize(1920, 1080);
    struct Case { int32_t x, y, gx, gy; };
    // The mapping is floor((x - 240) / 1.8) and floor(y / 1.8). At x = 100 that is floor(-77.8) =
    // -78, where cutting towards zero would give -77; points in the bars keep coordinates outside
    // the frame.
    const Case cases[] = {
        {960, 540, 400, 300},   // window centre, frame centre
        {240, 0, 0, 0},         // picture corner
        {1679, 1079, 799, 599}, // last picture pixel
        {100, 540, -78, 300},   // left bar: floor(-140 / 1.8)
        {1800, 540, 866, 300},  // right bar: beyond the width, floor(1560 / 1.8)
    };
    for (const Case& c : cases) {
        int32_t gx = 0, gy = 0;
        win.ToGame(c.x, c.y, gx, gy);
        EXPECT_EQ(gx, c.gx) << c.x;
        EXPECT_EQ(gy, c.gy) << c.y;
    }
}

TEST_F(SdlWindow, FullScreenSetGameSizeKeepsTheWindowAndConfinesTheMouse) {
    Open(1024, 768);
    // Desktop full-screen keeps the display's resolution. A driver that refuses it, or does not
    // report it, makes the test skip instead of fail.
    if (SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 || !win.FullScreen()) {
        GTEST_SKIP() << "this video driver has no full-screen windows: " << SDL_GetError();
    }
    int32_t w0 = 0, h0 = 0;
    SDL_GetWindowSize(win.window, &w0, &h0);
    ASSERT_TRUE(win.SetGameSize(400, 300));
    int32_t w = 0, h = 0;
    SDL_GetWindowSize(win.window, &w, &h);
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
    // The mouse must be held to the picture, not to the whole window, so the expected rectangle
    // comes from Letterbox, whose own results are pinned by the table test above.
    const SDL_Rect want = HAL::Letterbox(w, h, 400, 300);
    const SDL_Rect* got = SDL_GetWindowMouseRect(win.window);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->x, want.x);
    EXPECT_EQ(got->y, want.y);
    EXPECT_EQ(got->w, want.w);
    EXPECT_EQ(got->h, want.h);
    EXPECT_EQ(win.WideWidth(300), HAL::WideWidthFor(300, w, h));  // full-screen: the window's own size
}

TEST_F(SdlWindow, WideWidthOfAWindowUsesItsDesktop) {
    // This window is itself 4:3, so measuring it instead of the desktop would give 800; on a wider
    // desktop the two answers differ.
    Open(320, 240);
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0) << SDL_GetError();
    EXPECT_EQ(win.WideWidth(600), HAL::WideWidthFor(600, mode.w, mode.h));
}

TEST_F(SdlWindow, ShutdownReleasesEverythingAndClearsTheMainWindow) {
    Open(32, 32);
    ASSERT_TRUE(win.SetGameSize(16, 16));
    HAL::Window other;
    HAL::g_main = &other;
    win.Shutdown();  // another window is the main one: it stays
    EXPECT_EQ(HAL::g_main, &other);
    EXPECT_EQ(win.window, nullptr);
    EXPECT_EQ(win.renderer, nullptr);
    EXPECT_EQ(win.game_frame, nullptr);
    HAL::g_main = &other;
    // This window never opened anything, so Shutdown must also work with null handles. It must
    // clear g_main too, which would otherwise keep pointing at a local object after the test.
    other.Shutdown();
    EXPECT_EQ(HAL::g_main, nullptr);
}

} // namespace
