// Rendering::TerrainRenderer — the terrain, the first layer of every world frame: composed once per
// block of 8 x 8 tiles (a chunk, render/TerrainCompose.h) into a cached texture and drawn from the cache.
// Each frame: follow the grid's edit log and the fog memory's ground log (dropping chunks whose 3 x 3
// neighbourhood changed), draw the chunks near the view, compose the missing ones within a budget of
// 4 ms (8 ms while more than a quarter of the visible ones are missing), compose chunks within 768 px
// of the view ahead, keep a low-resolution overview of the whole map under chunks not composed yet, and
// evict the least recently used beyond max(64, 1.5 x used). Below zoom 0.6 chunks are composed at half
// resolution, a cache entry of their own. A frame asked to show the whole view (a game's first) composes
// every missing visible chunk whatever the budget. Chunks the fog's opaque black will cover whole
// (FogRenderer::Veiled) are neither drawn nor composed; the overview still takes them in.
//
// The cache remembers the grid it was composed for: another grid (a second world drawn in turn) empties
// it first. Main thread only.
#pragma once

#include "render/TerrainCompose.h"

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ECS { struct Simulation; }
namespace Physics { struct Grid; }

namespace Rendering {

struct Renderer;

struct TerrainChunk {
    SDL_Texture* texture = nullptr;
    int32_t cx = 0, cy = 0;
    float x = 0, y = 0, width = 0, height = 0;  // the box; a half-resolution texture is stretched to it
    uint64_t last_used = 0;
    // Box pixels the chunk's ground reaches above and below its flat diamond (raised and lowered
    // tiles); -1 when unknown, and the whole box is drawn.
    int32_t rise = -1, sink = -1;
    // Level ground wholly laid with art: its diamond inset by a few pixels (Inside) is opaque, so it is
    // drawn without blending at zoom 1.
    uint8_t solid = 0;
};

// The part of a chunk's box its ground can cover, in box pixels: its diamond widened by a margin and
// stretched by its rise and sink, cut to the box; a convex polygon of up to ten points. The rest of the
// box is transparent, so a software rasteriser need not blend it.
int32_t ChunkOutline(const TerrainChunk& c, SDL_FPoint* points);

// The opaque inside of a solid chunk, in box pixels: its flat diamond inset by kInset rows (twice that
// across), clear of the semi-transparent pixels along tile edges at the chunk's border.
inline constexpr float kInset = 4;
void Inside(SDL_FPoint points[4]);

// The key of chunk (cx, cy) at low zoom (half resolution) or not.
constexpr uint64_t ChunkKey(int32_t cx, int32_t cy, bool low) {
    return uint64_t(uint32_t(cx)) << 32 | uint32_t(cy) | uint64_t(low ? 1 : 0) << 63;
}

struct Overview {
    SDL_Texture* texture = nullptr;
    int32_t divisor = 8;
    float origin_x = 0, origin_y = 0;
    int32_t width = 0, height = 0;
    uint32_t grid = 0;                // serial of the grid it was made for; 0 none
    int32_t cw = 0, ch = 0;
    std::vector<uint8_t> composed;    // by cy x cw + cx
    uint64_t cursor = 0;
};

namespace TerrainRenderer {

struct State {
    std::unordered_map<uint64_t, TerrainChunk> chunks;
    uint64_t frame = 0;               // the cache's clock, one tick a DrawTerrain
    uint32_t seen_revision = 0;       // the grid's edit counter last taken into account
    uint32_t seen_remembered = 0;     // the fog memory's last ground-change number taken into account
    uint32_t grid = 0;                // serial of the grid the cached chunks were composed for
    bool whole_view = false;          // the next frame composes every missing visible chunk; cleared by it
    Overview overview;
    SDL_Texture* scratch = nullptr;   // full-size scratch target
    int32_t scratch_w = 0, scratch_h = 0;
    // The performance counter and its ticks a second; tests inject a clock of their own.
    uint64_t (*counter)() = &SDL_GetPerformanceCounter;
    uint64_t frequency = 0;           // 0: SDL_GetPerformanceFrequency
    // What the last frame did.
    uint64_t last_budget = 0;
    int32_t last_visible = 0, last_missing = 0, last_composed = 0, last_used = 0;
    int32_t last_hidden = 0;             // visible chunks left out under the fog's black
    bool skip_veiled = true;             // false: every chunk drawn, as if no fog followed (tests)
    int32_t last_overview_composed = 0;  // chunks drawn into the overview
    uint8_t last_overview_drawn = 0;
};
State& Get();

// Draws the terrain near the view into the current target, which the caller has scaled to the zoom
// (SetZoom); target, scale, viewport and draw blend mode are the caller's again afterwards.
void DrawTerrain(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl);

// Chunk (cx, cy) composed into a new texture the caller owns, full size or, at low zoom, at half
// resolution through the scratch; texture null when a texture could not be made. Restores the caller's
// render target, scale and draw blend mode.
TerrainChunk ComposeChunk(SDL_Renderer* sdl, const Physics::Grid& grid, int32_t cx, int32_t cy, bool low);

// Destroys every chunk texture and the overview (reset to divisor 8, nothing composed). The seen
// counters stay.
void InvalidateChunks();

// Applies a terrain-change log (counter, x, y entries in rising counter order, count now) seen up to
// seen: drops the chunks of each newer entry's 3 x 3 tiles (both variants) and clears their overview
// flags, or everything when the log cannot be followed. seen becomes count.
void FollowLog(const std::vector<std::pair<uint32_t, std::pair<int32_t, int32_t>>>& log, uint32_t count, uint32_t& seen);

// Evicts down to max(64, used + used / 2) entries, least recently used first (then by key), never one
// used in this frame.
void Evict(int32_t used);

// Destroys the scratch and everything InvalidateChunks does, and sets every counter back (tests).
void Reset();

} // namespace TerrainRenderer
} // namespace Rendering
