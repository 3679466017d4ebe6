/*
 * Keeps the camera within the map and draws the world's layers into the window's game frame.
 * Render records the frame size, clamps the camera, sets clip and zoom, then runs the passes from
 * the ground up and times them. SetZoom and Render share g_clip: Render fills it before the
 * passes, and SetZoom reapplies it whenever the game frame is the target. ZoomBy only changes the
 * camera's numbers; the next Render brings them within the map through ClampCamera.
 */
#include "render/Renderer.h"

#include "platform/Window.h"
#include "render/EntityDrawList.h"
#include "render/FogRenderer.h"
#include "render/Sprites.h"
#include "render/StandingPass.h"
#include "render/TerrainChunks.h"
#include "sim/world/Simulation.h"
#include "sim/map/Grid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace Rendering {

FrameSize CurrentFrame;

// The camera and zoom are not touched: they belong to the Renderer object, not to the process.
void ResetState() {
    CurrentFrame = FrameSize{};
    TerrainRenderer::Reset();
    ResetCompose();
    FogRenderer::Forget();
    ResetLayers();
    ResetEntityState();
    g_registry = nullptr;
    g_viewer = 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// Part microseconds are cut off: 1999 ns counts as 1.
int64_t Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count() / 1000;
}

// A zoom within range; anything else (NaN included) becomes the nearest end, or 1 for NaN.
float InRange(float z) {
    // NaN alone differs from itself, and std::clamp would hand it straight back. Infinities go on
    // to the clamp and end at the nearest limit.
    if (!(z == z)) return 1.0f;
    return std::clamp(z, Renderer::kZoomOut, Renderer::kZoomIn);
}

// Should lo exceed hi, lo wins, a case std::clamp leaves undefined. NaN gives lo too.
float Within(float v, float lo, float hi) {
    if (!(v == v)) return lo;
    return std::max(lo, std::min(v, hi));
}

// The world's clip in game-frame pixels while Render draws into that frame.
struct WorldClip {
    // Null means no clip is in force.
    SDL_Texture* frame = nullptr;
    SDL_Rect rect{};
};
WorldClip g_clip;

} // namespace

void SetZoom(SDL_Renderer* sdl, float zoom) {
    if (!sdl) return;
    int w = 0, h = 0;
    SDL_Texture* target = SDL_GetRenderTarget(sdl);
    if (target) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    else SDL_GetRendererOutputSize(sdl, &w, &h);
    // Other targets are left without this clip, as its rectangle is in the game frame's pixels.
    if (target && target == g_clip.frame) {
        // Set at scale 1, where SDL keeps it in pixels whatever the scale after.
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_RenderSetClipRect(sdl, &g_clip.rect);
    }
    SDL_RenderSetScale(sdl, zoom, zoom);
    // The viewport is given in scaled units and rounded up so the last part pixel stays covered:
    // 1601 wide at zoom 1.25 is 1280.8, so 1281.
    const SDL_Rect view{0, 0, int(std::ceil(float(w) / zoom)), int(std::ceil(float(h) / zoom))};
    SDL_RenderSetViewport(sdl, &view);
}

void ClampCamera(Renderer& r, int32_t map_w, int32_t map_h) {
    // Zoom comes first because the half view below divides by it; in range it cannot be zero.
    r.zoom = InRange(r.zoom);
    r.target_zoom = InRange(r.target_zoom);
    const float hw = r.view_width / r.zoom / 2;
    const float hh = r.view_height / r.zoom / 2;
    const float w = float(std::max(map_w, 0));
    const float h = float(std::max(map_h, 0));
    // The limits apply to the view's corner, so half the view is taken off. A 100 x 100 map in a
    // 1600 x 900 view at zoom 1 allows x from -5600 to 4000 and y from -450 to 4350. The target
    // shares these limits, which use the current zoom rather than target_zoom.
    const float x_lo = -48 * h - hw, x_hi = 48 * w - hw;
    const float y_lo = -hh, y_hi = 24 * (w + h) - hh;
    r.camera_x = Within(r.camera_x, x_lo, x_hi);
    r.camera_y = Within(r.camera_y, y_lo, y_hi);
    r.target_x = Within(r.target_x, x_lo, x_hi);
    r.target_y = Within(r.target_y, y_lo, y_hi);
}

void DrawGridOutline(const Renderer& r, const Physics::Grid& grid, SDL_Renderer* sdl) {
    if (!sdl || grid.width <= 0 || grid.height <= 0 ||
        grid.tiles.size() < size_t(grid.width) * size_t(grid.height))
        return;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, 255, 0, 0, 255);
    // Tiles are centred on whole numbers, so corners lie half a tile away; the fifth point repeats
    // the first to close the outline.
    static constexpr float kCorner[5][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
    SDL_FPoint points[5];
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            if (grid.tiles[size_t(x) + size_t(y) * size_t(grid.width)].landPassable != 0) continue;
            for (int i = 0; i < 5; ++i) {
                const float fx = float(x) + kCorner[i][0], fy = float(y) + kCorner[i][1];
                points[i] = SDL_FPoint{(fx - fy) * 48 - r.camera_x, (fx + fy) * 24 - r.camera_y};
            }
            SDL_RenderDrawLinesF(sdl, points, 5);
        }
    }
}

void DrawSelectionBox(SDL_Renderer* sdl, SDL_Point start, SDL_Point mouse) {
    if (!sdl || std::abs(int64_t{mouse.x} - start.x) <= 2 || std::abs(int64_t{mouse.y} - start.y) <= 2) return;
    // Taking the smaller coordinate lets the drag run in any direction: from 50 to 20 gives x 20
    // and width 30.
    const SDL_Rect box{std::min(start.x, mouse.x), std::min(start.y, mouse.y), std::abs(mouse.x - start.x),
                       std::abs(mouse.y - start.y)};
    SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
    SDL_RenderDrawRect(sdl, &box);
}

void Renderer::ZoomBy(float factor, float sx, float sy, bool now) {
    if (!std::isfinite(factor) || !std::isfinite(sx) || !std::isfinite(sy)) return;
    const float next = InRange(target_zoom * factor);
    if (next == target_zoom) return;
    const float old = target_zoom;
    target_zoom = next;
    // The world point under sx is target_x + sx / zoom, and this shift keeps it equal. With sx
    // 800, going from 1 to 1.25 moves the target by 800 - 640 = 160.
    target_x += sx / old - sx / next;
    target_y += sy / old - sy / next;
    if (now) {
        // The shown zoom may still be on its way to the target, so the camera's shift is worked
        // out from its own old value.
        const float before = zoom;
        zoom = next;
        camera_x += sx / before - sx / next;
        camera_y += sy / before - sy / next;
    }
}

void Renderer::Render(ECS::Simulation& world, HAL::Window& window, float alpha) {
    // 1. The frame size, for this frame and the interface layout.
    const int32_t w = std::max(window.game_width, 0);
    const int32_t h = std::max(window.game_height, 0);
    CurrentFrame = FrameSize{w, h};
    // Each frame's caller says it anew: a drawing without the interface over it gets the whole frame.
    const SDL_Rect area = world_area;
    // Emptied before the early return below, so an undrawn frame cannot pass its area on to the
    // next.
    world_area = SDL_Rect{};
    // ClampCamera reads the view size, so it must be set before that call.
    view_width = float(w);
    view_height = float(h);

    // 2. The camera within the map.
    const Physics::Grid& grid = world.grid;
    const bool has_map = grid.width > 0 && grid.height > 0;
    ClampCamera(*this, grid.width, grid.height);

    SDL_Renderer* sdl = window.renderer;
    // By now the frame size and camera are up to date, even when nothing can be drawn.
    if (!sdl || !window.game_frame) return;

    // 3. A black frame at the world's zoom.
    SDL_SetRenderTarget(sdl, window.game_frame);
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_RenderSetViewport(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    // Rows the interface paints over are left black.
    shown_area = SDL_Rect{0, 0, w, h};
    // Only an area smaller than the frame needs a clip. g_clip must be filled before the SetZoom
    // below, which applies it.
    if (area.w > 0 && area.h > 0 && (area.x > 0 || area.y > 0 || area.w < w || area.h < h)) {
        g_clip = WorldClip{window.game_frame, area};
        shown_area = area;
    }
    SetZoom(sdl, zoom);

    // 4. The world layers, each timed.
    g_frame_part = kWorldPasses;
    Clock::time_point mark = Clock::now();
    // Zeroed first so a world without a map does not report an earlier frame's times.
    terrain_us = ground_us = fog_us = standing_us = 0;
    if (has_map) {
        TerrainRenderer::DrawTerrain(world, *this, sdl);
        Clock::time_point next = Clock::now();
        terrain_us = Micros(mark, next);
        mark = next;
        EntityRenderer::DrawGroundLevel(world, *this, sdl, alpha);
        next = Clock::now();
        ground_us = Micros(mark, next);
        mark = next;
        // Drawn between the two entity passes, the fog covers the ground level while standing
        // entities are painted over it.
        FogRenderer::Draw(world, *this, sdl);
        next = Clock::now();
        fog_us = Micros(mark, next);
        mark = next;
        EntityRenderer::DrawStanding(*this, sdl);
        next = Clock::now();
        standing_us = Micros(mark, next);
        mark = next;

        // 5. The grid outline.
        if (show_grid) DrawGridOutline(*this, grid, sdl);
    }

    // 6. Scale 1 and no clip for what is drawn over the world (the interface, UIRenderer::DrawInterface).
    if (g_clip.frame) SDL_RenderSetClipRect(sdl, nullptr);
    // Emptied before SetZoom, which would otherwise put the world's clip back on the game frame
    // and cut off the interface.
    g_clip = WorldClip{};
    shown_area = SDL_Rect{};
    SetZoom(sdl, 1);
    g_frame_part = kOtherWork;
}

} // namespace Rendering
