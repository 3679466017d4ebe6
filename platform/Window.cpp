/*
 * Fits a fixed-size game frame into the real window and maps positions back the other way.
 * Letterbox is the shared geometry: Present uses it in output pixels, while ToGame and
 * ConfineMouse use it in window coordinates. SetGameSize has to succeed before Present has a
 * picture to copy or CaptureFrame one to save. Shutdown tears down frame, renderer and window in
 * that order.
 */
#include "platform/Window.h"

#include "platform/GraphicCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace HAL {

Window* g_main = nullptr;

namespace {

// Appends SDL's current error text directly, so what brings its own separator, and other SDL calls
// should not come between a failure and its report.
void LogSdl(const char* what) {
    std::fprintf(stderr, "[HAL] %s%s\n", what, SDL_GetError());
}

} // namespace

SDL_Rect Letterbox(int32_t window_w, int32_t window_h, int32_t game_w, int32_t game_h) {
    if (window_w <= 0 || window_h <= 0 || game_w <= 0 || game_h <= 0) return SDL_Rect{0, 0, 0, 0};
    // The tighter axis decides: an 800 x 600 frame in a 1920 x 1080 window has ratios 1.8 and 2.4,
    // so s = 1.8, the picture is 1440 x 1080 and its origin (240, 0).
    const double s = std::min(static_cast<double>(window_h) / game_h, static_cast<double>(window_w) / game_w);
    // std::lround rounds halves away from zero.
    const auto pw = static_cast<int32_t>(std::lround(game_w * s));
    const auto ph = static_cast<int32_t>(std::lround(game_h * s));
    return SDL_Rect{(window_w - pw) / 2, (window_h - ph) / 2, pw, ph};
}

bool WholeScale(const SDL_Rect& picture, int32_t game_w, int32_t game_h) {
    // The size tests come first because % by zero is undefined. A shrunken picture fails too: 400
    // % 800 leaves 400.
    return game_w > 0 && game_h > 0 && picture.w > 0 && picture.h > 0 && picture.w % game_w == 0 &&
           picture.h % game_h == 0;
}

int32_t WideWidthFor(int32_t height, int32_t display_w, int32_t display_h) {
    const int32_t minimum = height * 4 / 3;
    if (display_w <= 0 || display_h <= 0) return minimum;
    // The product is taken in 64 bits before dividing: height 768 on 1920 x 1080 gives 1365, and
    // clearing the lowest bit makes it 1364.
    const int64_t width = static_cast<int64_t>(display_w) * height / display_h;
    const auto even = static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX) & ~int64_t{1});
    // A narrow display falls back to the minimum: 1280 x 1024 at height 768 gives 960, raised to
    // 1024.
    return std::max(even, minimum);
}

bool Window::FullScreen() const {
    if (!window) return false;
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::RenewConfinement() const {
    if (!window) return;
    if (FullScreen()) {
        ConfineMouse();
    } else {
        SDL_SetWindowMouseRect(window, nullptr);
    }
}

bool Window::SetGameSize(int32_t width, int32_t height) {
    if (game_frame) {
        SDL_DestroyTexture(game_frame);
        game_frame = nullptr;
    }
    // Drops any older error, so the line logged below tells of this attempt.
    SDL_ClearError();
    if (renderer && width > 0 && height > 0) {
        game_frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    }
    if (!game_frame) {
        if (!renderer) SDL_SetError("no renderer");
        else if (width <= 0 || height <= 0) SDL_SetError("size %dx%d", width, height);
        LogSdl("Game frame failed: ");
        return false;
    }
    // Stored only on success, and before RenewConfinement, whose letterbox reads them. After a
    // failure the former size stays while game_frame is null.
    game_width = width;
    game_height = height;
    if (window && !FullScreen()) SDL_SetWindowSize(window, width, height);
    RenewConfinement();
    return true;
}

void Window::Present() {
    if (!renderer) return;
    // Must precede the clear and copy, which would otherwise land in whatever target was left set,
    // possibly the game frame itself.
    SDL_SetRenderTarget(renderer, nullptr);
    int32_t out_w = 0;
    int32_t out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const SDL_Rect picture = game_frame ? Letterbox(out_w, out_h, game_width, game_height) : SDL_Rect{0, 0, 0, 0};
    // Every loop clears the frame opaque, so it is copied rather than blended, and the bars are cleared
    // only where the picture leaves any: two full-window passes fewer for a software rasteriser.
    if (picture.x > 0 || picture.y > 0 || picture.w < out_w || picture.h < out_h) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (game_frame) {
        SDL_SetTextureScaleMode(game_frame, WholeScale(picture, game_width, game_height) ? SDL_ScaleModeNearest
                                                                                        : SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(game_frame, SDL_BLENDMODE_NONE);
        if (picture.w > 0 && picture.h > 0) SDL_RenderCopy(renderer, game_frame, nullptr, &picture);
    }
    SDL_RenderPresent(renderer);
    // Textures replaced during the frame may have been drawn in it; only now are they free to go.
    GraphicCache::Get().DestroyRetired();
}

void Window::ToGame(int32_t x, int32_t y, int32_t& gx, int32_t& gy) const {
    int32_t w = 0;
    int32_t h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    const SDL_Rect picture = Letterbox(w, h, game_width, game_height);
    if (picture.w <= 0 || picture.h <= 0) {
        gx = x;
        gy = y;
        return;
    }
    // Floor keeps the left bar outside the frame: with the picture at x 240 and 1440 wide for 800,
    // position 239 gives -0.56 and so -1, where truncation would give column 0.
    gx = static_cast<int32_t>(std::floor(static_cast<double>(x - picture.x) * game_width / picture.w));
    gy = static_cast<int32_t>(std::floor(static_cast<double>(y - picture.y) * game_height / picture.h));
}

void Window::ConfineMouse() const {
    if (!window) return;
    int32_t w = 0;
    int32_t h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const SDL_Rect picture = Letterbox(w, h, game_width, game_height);
    if (picture.w <= 0 || picture.h <= 0) return;
    if (SDL_SetWindowMouseRect(window, &picture) != 0) LogSdl("Mouse not confined to the picture: ");
}

int32_t Window::WideWidth(int32_t height) const {
    if (!window) return WideWidthFor(height, 0, 0);
    // A 4:3 shape that stands if the desktop mode cannot be read, giving the minimum width.
    int32_t dw = 4;
    int32_t dh = 3;
    if (FullScreen()) {
        SDL_GetWindowSize(window, &dw, &dh);
    } else {
        int display = SDL_GetWindowDisplayIndex(window);
        if (display < 0) display = 0;
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
            dw = mode.w;
            dh = mode.h;
        }
    }
    return WideWidthFor(height, dw, dh);
}

bool Window::CaptureFrame(const std::string& path) {
    if (!renderer || !game_frame) {
        SDL_SetError("no game frame");
        LogSdl("Capture failed: ");
        return false;
    }
    SDL_Texture* const previous = SDL_GetRenderTarget(renderer);
    bool ok = false;
    SDL_Surface* surface = nullptr;
    // Each step runs only if the one before succeeded, and the target is set first because the
    // pixels are read from the current target.
    if (SDL_SetRenderTarget(renderer, game_frame) == 0 &&
        (surface = SDL_CreateRGBSurfaceWithFormat(0, game_width, game_height, 32, SDL_PIXELFORMAT_ARGB8888)) &&
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0) {
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
        ok = file && SDL_SaveBMP_RW(surface, file, 1) == 0;  // closes the file in every case
    }
    // Logged before the clean-up calls, which could replace SDL's error text.
    if (!ok) LogSdl("Capture failed: ");
    SDL_FreeSurface(surface);
    SDL_SetRenderTarget(renderer, previous);
    return ok;
}

void Window::Shutdown() {
    if (g_main == this) g_main = nullptr;
    if (game_frame) SDL_DestroyTexture(game_frame);
    game_frame = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    // Both caches receive the old pointer value, so renderer is set to null only after them.
    GraphicCache::Get().RendererGone(renderer);
    TextureManager::Get().RendererGone(renderer);
    renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

} // namespace HAL
