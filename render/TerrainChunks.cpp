#include "render/TerrainChunks.h"

#include "core/LocalPlayer.h"
#include "render/FogRenderer.h"
#include "render/Renderer.h"
#include "sim/world/Simulation.h"
#include "sim/map/Grid.h"
#include "sim/sight/Fog.h"

#include <algorithm>
#include <cmath>

namespace Rendering::TerrainRenderer {

namespace {

using Log = std::vector<std::pair<uint32_t, std::pair<int32_t, int32_t>>>;

struct Spot {
    int32_t cx, cy;
    uint8_t visible;
    uint8_t veiled;  // under the fog's opaque black: neither drawn nor composed
};

void DestroyChunk(TerrainChunk& c) {
    if (c.texture) SDL_DestroyTexture(c.texture);
    c.texture = nullptr;
}

void Erase(State& s, uint64_t key) {
    const auto found = s.chunks.find(key);
    if (found == s.chunks.end()) return;
    DestroyChunk(found->second);
    s.chunks.erase(found);
}

// The caller's target, scale and draw blend mode, put back after an off-screen step.
struct Saved {
    SDL_Texture* target = nullptr;
    float scale = 1;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    explicit Saved(SDL_Renderer* sdl) {
        target = SDL_GetRenderTarget(sdl);
        float sy = 1;
        SDL_RenderGetScale(sdl, &scale, &sy);
        SDL_GetRenderDrawBlendMode(sdl, &blend);
    }
    void Restore(SDL_Renderer* sdl) const {
        SDL_SetRenderTarget(sdl, target);
        SetZoom(sdl, scale);
        SDL_SetRenderDrawBlendMode(sdl, blend);
    }
};

SDL_Texture* Target(SDL_Renderer* sdl, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Texture* Scratch(State& s, SDL_Renderer* sdl, int32_t w, int32_t h) {
    if (s.scratch && s.scratch_w == w && s.scratch_h == h) return s.scratch;
    if (s.scratch) SDL_DestroyTexture(s.scratch);
    s.scratch = Target(sdl, w, h);
    s.scratch_w = s.scratch ? w : 0;
    s.scratch_h = s.scratch ? h : 0;
    return s.scratch;
}

void Clear(SDL_Renderer* sdl) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

} // namespace

namespace {

// How far, in box pixels, the chunk's tiles and the corners they share with the tiles round it rise
// above and sink below level ground.
void Relief(const Physics::Grid& grid, int32_t cx, int32_t cy, TerrainChunk& chunk) {
    if (grid.width <= 0 || grid.height <= 0 || grid.tiles.size() < size_t(grid.width) * size_t(grid.height)) {
        chunk.rise = chunk.sink = 0;
        return;
    }
    int64_t hi = 0, lo = 0;
    for (int64_t y = int64_t{cy} * 8 - 1; y <= int64_t{cy} * 8 + 8; ++y)
        for (int64_t x = int64_t{cx} * 8 - 1; x <= int64_t{cx} * 8 + 8; ++x) {
            const int32_t tx = int32_t(std::clamp<int64_t>(x, 0, grid.width - 1));
            const int32_t ty = int32_t(std::clamp<int64_t>(y, 0, grid.height - 1));
            const int64_t level = grid.GetTile(tx, ty).elevation;
            hi = std::max(hi, level), lo = std::min(lo, level);
        }
    chunk.rise = int32_t(std::min<int64_t>(hi * 12 + 2, 1 << 20));
    chunk.sink = int32_t(std::min<int64_t>(-lo * 12 + 2, 1 << 20));
}

// The polygon cut to one side of an axis: keep points whose coordinate (x when on_x) is at least
// (or, with below, at most) the limit.
int32_t Cut(const SDL_FPoint* in, int32_t n, SDL_FPoint* out, bool on_x, bool below, float limit) {
    const auto inside = [&](const SDL_FPoint& p) {
        const float v = on_x ? p.x : p.y;
        return below ? v <= limit : v >= limit;
    };
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
        const SDL_FPoint& a = in[i];
        const SDL_FPoint& b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            const float va = on_x ? a.x : a.y, vb = on_x ? b.x : b.y;
            const float t = (limit - va) / (vb - va);
            out[m++] = on_x ? SDL_FPoint{limit, a.y + (b.y - a.y) * t} : SDL_FPoint{a.x + (b.x - a.x) * t, limit};
        }
    }
    return m;
}

} // namespace

} // namespace Rendering::TerrainRenderer

namespace Rendering {

int32_t ChunkOutline(const TerrainChunk& c, SDL_FPoint* points) {
    const float w = c.width, h = c.height;
    if (c.rise < 0 || c.sink < 0 || !(w > 0) || !(h > 0)) {
        points[0] = {0, 0}, points[1] = {w, 0}, points[2] = {w, h}, points[3] = {0, h};
        return 4;
    }
    // The flat diamond of the 8 x 8 tiles within the box (see BoxOf), with a margin wider than a tile's
    // overlap onto its neighbours and a half-resolution texture's smear.
    constexpr float kLeft = 0, kRight = 768, kMiddle = 384, kTop = 96, kBottom = 480, kSide = 288;
    constexpr float kMarginX = 8, kMarginY = 4;
    const float up = float(c.rise), down = float(c.sink);
    SDL_FPoint a[10] = {{kMiddle, kTop - kMarginY - up},   {kRight + kMarginX, kSide - up},
                        {kRight + kMarginX, kSide + down}, {kMiddle, kBottom + kMarginY + down},
                        {kLeft - kMarginX, kSide + down},  {kLeft - kMarginX, kSide - up}};
    SDL_FPoint b[10];
    using TerrainRenderer::Cut;
    int32_t n = Cut(a, 6, b, true, false, 0);
    n = Cut(b, n, a, true, true, w);
    n = Cut(a, n, b, false, false, 0);
    n = Cut(b, n, points, false, true, h);
    return n;
}

void Inside(SDL_FPoint points[4]) {
    points[0] = {384, 96 + kInset}, points[1] = {768 - 2 * kInset, 288};
    points[2] = {384, 480 - kInset}, points[3] = {2 * kInset, 288};
}

} // namespace Rendering

namespace Rendering::TerrainRenderer {

TerrainChunk ComposeChunk(SDL_Renderer* sdl, const Physics::Grid& grid, int32_t cx, int32_t cy, bool low) {
    State& s = Get();
    const ChunkBox box = BoxOf(cx, cy);
    TerrainChunk chunk{nullptr, cx, cy, box.x, box.y, float(box.width), float(box.height), s.frame};
    Relief(grid, cx, cy, chunk);
    const Saved saved(sdl);
    if (!low) {
        chunk.texture = Target(sdl, box.width, box.height);
        if (chunk.texture) {
            Compose(sdl, grid, cx, cy, box, chunk.texture);
            const ComposeState& composed = Composer();
            chunk.solid = uint8_t(chunk.rise == 2 && chunk.sink == 2 && composed.last_laid == 64 && composed.last_bare == 0);
        }
        saved.Restore(sdl);
        return chunk;
    }
    chunk.texture = Target(sdl, (box.width + 1) / 2, (box.height + 1) / 2);
    SDL_Texture* scratch = chunk.texture ? Scratch(s, sdl, box.width + 1, box.height + 1) : nullptr;
    if (!scratch) {
        if (chunk.texture) SDL_DestroyTexture(chunk.texture);
        chunk.texture = nullptr;
        saved.Restore(sdl);
        return chunk;
    }
    Compose(sdl, grid, cx, cy, box, scratch);
    SDL_SetRenderTarget(sdl, chunk.texture);
    SDL_RenderSetScale(sdl, 1, 1);
    Clear(sdl);
    static constexpr int32_t kSamples[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (const auto& o : kSamples) {
        const SDL_Rect from{o[0], o[1], box.width, box.height};
        SDL_RenderCopy(sdl, scratch, &from, nullptr);
    }
    saved.Restore(sdl);
    return chunk;
}

namespace {

uint64_t Now(const State& s) { return s.counter ? s.counter() : 0; }

bool Meets(float ax0, float ax1, float ay0, float ay1, float bx0, float bx1, float by0, float by1) {
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

void ResetOverview(Overview& o) {
    if (o.texture) SDL_DestroyTexture(o.texture);
    o = Overview{};
}

} // namespace

State& Get() {
    static State state;
    return state;
}

void InvalidateChunks() {
    State& s = Get();
    for (auto& [key, chunk] : s.chunks) DestroyChunk(chunk);
    s.chunks.clear();
    ResetOverview(s.overview);
}

void FollowLog(const Log& log, uint32_t count, uint32_t& seen) {
    State& s = Get();
    if (seen == count) return;
    if (log.empty()) {
        if (seen != 0) InvalidateChunks();
        seen = count;
        return;
    }
    if (seen != 0 && uint64_t{seen} + 1 < log.front().first) {
        InvalidateChunks();
        seen = count;
        return;
    }
    Overview& o = s.overview;
    for (const auto& [counter, at] : log) {
        if (counter <= seen) continue;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int64_t tx = int64_t{at.first} + dx, ty = int64_t{at.second} + dy;
                if (tx < 0 || ty < 0 || tx > INT32_MAX || ty > INT32_MAX) continue;
                const int32_t cx = int32_t(tx >> 3), cy = int32_t(ty >> 3);
                if (cx < o.cw && cy < o.ch && !o.composed.empty()) o.composed[size_t(cy) * size_t(o.cw) + size_t(cx)] = 0;
                Erase(s, ChunkKey(cx, cy, false));
                Erase(s, ChunkKey(cx, cy, true));
            }
    }
    seen = count;
}

void Evict(int32_t used) {
    State& s = Get();
    const size_t n = size_t(std::max(used, 0));
    const size_t capacity = std::max<size_t>(64, n + n / 2);
    if (s.chunks.size() <= capacity) return;
    std::vector<std::pair<uint64_t, uint64_t>> aged;
    aged.reserve(s.chunks.size());
    for (const auto& [key, chunk] : s.chunks) aged.emplace_back(chunk.last_used, key);
    std::sort(aged.begin(), aged.end());
    for (const auto& [last, key] : aged) {
        if (s.chunks.size() <= capacity || last == s.frame) break;
        Erase(s, key);
    }
}

void Reset() {
    State& s = Get();
    InvalidateChunks();
    if (s.scratch) SDL_DestroyTexture(s.scratch);
    s = State{};
}

namespace {

// One drawing of the ground as the steps of DrawTerrain below share it.
struct GroundPass {
    State& s;
    const Physics::Grid& grid;
    SDL_Renderer* sdl;
    float vx, vy, vw, vh;   // the view, in world pixels
    bool low;               // zoomed out far enough for the half-size chunks
    int32_t cw, ch;         // the grid in chunks
    uint64_t budget = 0;    // performance-counter ticks this frame may spend composing
    uint64_t spent = 0;
    bool whole = false;     // every missing visible chunk composed, whatever the budget
    FogRenderer::Veil veil;
    bool zoom1 = false;     // drawn at scale 1
};

// 1-2. The chunks the grid's edits and the fog's remembered changes made stale, dropped; all of them for
// another grid than the cache was made for, whose chunks would show the other world's ground.
void FollowChanges(State& s, const Physics::Grid& grid, const ECS::Fog::Memory* memory) {
    if (grid.serial != s.grid) {
        InvalidateChunks();
        s.grid = grid.serial;
        s.seen_revision = uint32_t(grid.editCount);
        s.seen_remembered = memory ? uint32_t(memory->changeNumber) : 0;
    }
    static Log log;
    log.clear();
    for (const Physics::TerrainEdit& e : grid.editLog) log.push_back({uint32_t(e.edit), {e.x, e.y}});
    FollowLog(log, uint32_t(grid.editCount), s.seen_revision);
    if (memory) {
        log.clear();
        for (const ECS::Fog::Change& c : memory->changes) log.push_back({uint32_t(c.number), {c.x, c.y}});
        FollowLog(log, uint32_t(memory->changeNumber), s.seen_remembered);
    }
}

// Whether the fog's black covers all a chunk could draw: its tiles and two tiles round them, wider than
// any tile's art, blend or raised ground reaches beyond its own diamond, which the black repeats.
bool UnderVeil(const GroundPass& g, int32_t cx, int32_t cy) {
    const int64_t x0 = int64_t{cx} * 8 - 2, y0 = int64_t{cy} * 8 - 2;
    return g.veil.map && FogRenderer::Veiled(g.veil, g.grid, int32_t(x0), int32_t(y0), int32_t(x0 + 12), int32_t(y0 + 12));
}

// 4. The chunks near the view, in row order, each marked whether it shows and whether the veil hides
// it; counts the visible, the missing and the hidden ones (hidden ones are neither missing nor visible).
void FindSpots(GroundPass& g, std::vector<Spot>& spots) {
    State& s = g.s;
    const float vx = g.vx, vy = g.vy, vw = g.vw, vh = g.vh;
    auto cached = [&](int32_t cx, int32_t cy, bool l) { return s.chunks.count(ChunkKey(cx, cy, l)) != 0; };
    for (int32_t cy = 0; cy < g.ch; ++cy)
        for (int32_t cx = 0; cx < g.cw; ++cx) {
            const ChunkBox b = BoxOf(cx, cy);
            const float x0 = b.x, x1 = b.x + 768 + 96, y0 = b.y + 96, y1 = b.y + 96 + 384 + 48;
            if (!Meets(x0, x1, y0, y1, vx - 768, vx + vw + 768, vy - 768, vy + vh + 768)) continue;
            const bool visible = Meets(x0, x1, y0, y1, vx - 144, vx + vw + 144, vy - 144, vy + vh + 144);
            const bool veiled = UnderVeil(g, cx, cy);
            spots.push_back(Spot{cx, cy, uint8_t(visible), uint8_t(veiled)});
            if (veiled) {
                s.last_hidden += visible;
            } else if (visible) {
                ++s.last_visible;
                if (!cached(cx, cy, false) && !cached(cx, cy, true)) ++s.last_missing;
            }
        }
}

// 5. The frame's composing budget: 4 ms, twice that while most of the view is missing.
void SetBudget(GroundPass& g) {
    State& s = g.s;
    const uint64_t freq = s.frequency ? s.frequency : SDL_GetPerformanceFrequency();
    uint64_t budget = freq * 4000 / 1000000;
    if (g.ch > 0 && s.last_visible < 4 * s.last_missing) budget *= 2;
    s.last_budget = budget;
    g.budget = budget;
}

// One chunk composed, its time counted against the budget.
TerrainChunk ComposeCounted(GroundPass& g, int32_t cx, int32_t cy) {
    State& s = g.s;
    const uint64_t before = Now(s);
    TerrainChunk c = ComposeChunk(g.sdl, g.grid, cx, cy, g.low);
    g.spent += Now(s) - before;
    ++s.last_composed;
    return c;
}

// 6. The overview texture, made afresh (cleared, nothing composed) when the grid or its size changed.
void MakeOverview(GroundPass& g) {
    Overview& o = g.s.overview;
    SDL_Renderer* sdl = g.sdl;
    const Physics::Grid& grid = g.grid;
    const int32_t cw = g.cw, ch = g.ch;
    if (cw > 0 && ch > 0 && !(o.texture && o.grid == grid.serial && o.cw == cw && o.ch == ch)) {
        ResetOverview(o);
        const ChunkBox left = BoxOf(0, ch - 1), right = BoxOf(cw - 1, 0), top = BoxOf(0, 0), bottom = BoxOf(cw - 1, ch - 1);
        const float span_w = right.x + float(right.width) - left.x, span_h = bottom.y + float(bottom.height) - top.y;
        SDL_RendererInfo info{};
        int32_t limit = 4096;
        if (SDL_GetRendererInfo(sdl, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
            limit = std::min(info.max_texture_width, info.max_texture_height);
        int32_t d = 8;
        while (std::ceil(span_w / float(d)) > float(limit) || std::ceil(span_h / float(d)) > float(limit)) d *= 2;
        const int32_t tw = int32_t(std::ceil(span_w / float(d))), th = int32_t(std::ceil(span_h / float(d)));
        o.texture = Target(sdl, tw, th);
        if (o.texture) {
            SDL_SetTextureScaleMode(o.texture, SDL_ScaleModeLinear);
            const Saved saved(sdl);
            SDL_SetRenderTarget(sdl, o.texture);
            SDL_RenderSetScale(sdl, 1, 1);
            Clear(sdl);
            saved.Restore(sdl);
            o.divisor = d;
            o.origin_x = left.x;
            o.origin_y = top.y;
            o.width = tw;
            o.height = th;
            o.grid = grid.serial;
            o.cw = cw;
            o.ch = ch;
            o.composed.assign(size_t(cw) * size_t(ch), 0);
        }
    }
}

// The angle of (x, y) round the middle of a chunk's diamond, 0 .. 2 pi, for merging two loops round it.
float AngleOf(const SDL_FPoint& p) {
    const float a = std::atan2(p.y - 288.0f, p.x - 384.0f);
    return a < 0 ? a + 6.28318531f : a;
}

// Whether drawing at offset v of the view samples every texel at its middle: at zoom 1 an offset within
// a hair of half a pixel would leave the texel each pixel takes to the rounding of each triangle.
bool OnTexelMiddles(float v) {
    const float f = v - std::floor(v);
    return std::fabs(f - 0.5f) > 0.01f;
}

// One chunk at (x, y) of the view: only the part of its box its ground can cover. A solid chunk at
// zoom 1 draws its opaque inside without blending (the same pixels: it covers what is under it) and
// the ring round it blended; any other, one blended geometry call.
void DrawChunk(SDL_Renderer* sdl, const TerrainChunk& c, float x, float y, bool zoom1) {
    SDL_FPoint outline[10];
    const int32_t n = ChunkOutline(c, outline);
    if (n < 3) return;
    SDL_Vertex vertices[14];
    const auto vertex = [&](const SDL_FPoint& p) {
        return SDL_Vertex{SDL_FPoint{x + p.x, y + p.y}, SDL_Color{255, 255, 255, 255}, SDL_FPoint{p.x / c.width, p.y / c.height}};
    };
    for (int32_t i = 0; i < n; ++i) vertices[i] = vertex(outline[i]);
    int32_t indices[48];
    int32_t k = 0;
    if (!(c.solid && zoom1 && OnTexelMiddles(x) && OnTexelMiddles(y))) {
        for (int32_t i = 1; i + 1 < n; ++i) indices[k++] = 0, indices[k++] = i, indices[k++] = i + 1;
        SDL_RenderGeometry(sdl, c.texture, vertices, n, indices, k);
        return;
    }
    SDL_FPoint inside[4];
    Inside(inside);
    for (int32_t i = 0; i < 4; ++i) vertices[n + i] = vertex(inside[i]);
    const int32_t inner[6] = {n, n + 1, n + 2, n, n + 2, n + 3};
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(sdl, c.texture, vertices, n + 4, inner, 6);
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    // The ring: both loops walked once round in the order of their angles, each step a triangle of the
    // two current points and the next one of the loop whose next point comes first.
    float outer_angle[10], inner_angle[4];
    for (int32_t i = 0; i < n; ++i) outer_angle[i] = AngleOf(outline[i]);
    for (int32_t i = 0; i < 4; ++i) inner_angle[i] = AngleOf(inside[i]);
    int32_t o = int32_t(std::min_element(outer_angle, outer_angle + n) - outer_angle);
    int32_t in = int32_t(std::min_element(inner_angle, inner_angle + 4) - inner_angle);
    const bool rising = AngleOf(outline[(o + 1) % n]) > outer_angle[o];  // the outline's turning sense
    const auto next_o = [&](int32_t i) { return rising ? (i + 1) % n : (i + n - 1) % n; };
    int32_t done_o = 0, done_in = 0;
    float turn_o = outer_angle[o], turn_in = inner_angle[in];
    while (done_o < n || done_in < 4) {
        const int32_t no = next_o(o), ni = (in + 1) % 4;
        float ao = outer_angle[no], ai = inner_angle[ni];
        if (ao < turn_o) ao += 6.28318531f;
        if (ai < turn_in) ai += 6.28318531f;
        if (done_in == 4 || (done_o < n && ao <= ai)) {
            indices[k++] = o, indices[k++] = no, indices[k++] = n + in;
            o = no, turn_o = ao, ++done_o;
        } else {
            indices[k++] = o, indices[k++] = n + ni, indices[k++] = n + in;
            in = ni, turn_in = ai, ++done_in;
        }
    }
    SDL_RenderGeometry(sdl, c.texture, vertices, n + 4, indices, k);
}

// 8-9. The chunks near the view drawn where they show, the missing visible ones composed within the
// budget (the other size standing in meanwhile), the missing hidden ones put ahead; answers how many
// chunks were used.
int32_t DrawChunks(GroundPass& g, const std::vector<Spot>& spots, std::vector<std::pair<int32_t, int32_t>>& ahead) {
    State& s = g.s;
    int32_t used = 0;
    for (const Spot& p : spots) {
        if (p.veiled) continue;
        const uint64_t key = ChunkKey(p.cx, p.cy, g.low), other = ChunkKey(p.cx, p.cy, !g.low);
        auto found = s.chunks.find(key);
        if (found == s.chunks.end()) {
            if (p.visible && (g.whole || g.spent < g.budget)) {
                TerrainChunk c = ComposeCounted(g, p.cx, p.cy);
                if (c.texture) found = s.chunks.emplace(key, c).first;
            } else if (!p.visible) {
                ahead.emplace_back(p.cx, p.cy);
            }
            if (found == s.chunks.end()) found = s.chunks.find(other);
        }
        if (found == s.chunks.end()) continue;
        TerrainChunk& c = found->second;
        c.last_used = s.frame;
        ++used;
        if (p.visible) DrawChunk(g.sdl, c, c.x - g.vx, c.y - g.vy - 24, g.zoom1);
    }
    return used;
}

// 10. The chunks just outside the view composed while the budget lasts; answers how many were.
int32_t ComposeAhead(GroundPass& g, const std::vector<std::pair<int32_t, int32_t>>& ahead) {
    int32_t used = 0;
    for (const auto& [cx, cy] : ahead) {
        if (g.spent >= g.budget) break;
        TerrainChunk c = ComposeCounted(g, cx, cy);
        if (!c.texture) continue;
        g.s.chunks[ChunkKey(cx, cy, g.low)] = c;
        ++used;
    }
    return used;
}

// 11. The overview filled in while the budget lasts, a chunk at a time from where it stopped last frame.
void ComposeOverview(GroundPass& g) {
    State& s = g.s;
    Overview& o = s.overview;
    SDL_Renderer* sdl = g.sdl;
    const uint64_t all = uint64_t(o.cw) * uint64_t(o.ch);
    for (uint64_t step = 0; step < all && g.spent < g.budget; ++step) {
        const uint64_t p = o.cursor;
        o.cursor = (p + 1) % all;
        if (o.composed[size_t(p)]) continue;
        const int32_t cx = int32_t(p % uint64_t(o.cw)), cy = int32_t(p / uint64_t(o.cw));
        const ChunkBox box = BoxOf(cx, cy);
        const uint64_t before = Now(s);
        const Saved saved(sdl);
        if (SDL_Texture* scratch = Scratch(s, sdl, box.width + 1, box.height + 1)) {
            Compose(sdl, g.grid, cx, cy, box, scratch);
            SDL_SetRenderTarget(sdl, o.texture);
            SDL_RenderSetScale(sdl, 1, 1);
            SDL_SetTextureScaleMode(scratch, SDL_ScaleModeLinear);
            const SDL_Rect from{0, 0, box.width, box.height};
            const float d = float(o.divisor);
            const SDL_FRect to{(box.x - o.origin_x) / d, (box.y - o.origin_y) / d, float(box.width) / d, float(box.height) / d};
            SDL_RenderCopyF(sdl, scratch, &from, &to);
            SDL_SetTextureScaleMode(scratch, SDL_ScaleModeNearest);
        }
        saved.Restore(sdl);
        g.spent += Now(s) - before;
        o.composed[size_t(p)] = 1;
        ++s.last_overview_composed;
    }
}

} // namespace

void DrawTerrain(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl) {
    State& s = Get();
    const Physics::Grid& grid = world.grid;
    s.frame += 1;
    s.last_composed = s.last_used = s.last_overview_composed = 0;
    s.last_visible = s.last_missing = s.last_hidden = 0;
    s.last_overview_drawn = 0;
    FollowChanges(s, grid, ECS::Fog::Read(world.registry));
    g_registry = &world.registry;
    g_viewer = Core::g_local;
    if (!sdl) return;

    // 3. View rectangles.
    const float z = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    const float vx = renderer.camera_x, vy = renderer.camera_y;
    const float vw = renderer.view_width / z, vh = renderer.view_height / z;
    if (!std::isfinite(vx) || !std::isfinite(vy) || !std::isfinite(vw) || !std::isfinite(vh)) return;
    const bool has_tiles = grid.width > 0 && grid.height > 0;
    GroundPass g{s, grid, sdl, vx, vy, vw, vh, z < 0.6f, has_tiles ? (grid.width + 7) / 8 : 0,
                 has_tiles ? (grid.height + 7) / 8 : 0, 0, 0, false, {}, z == 1.0f};
    if (s.skip_veiled) g.veil = FogRenderer::VeilOf(world, sdl);

    static std::vector<Spot> spots;
    static std::vector<std::pair<int32_t, int32_t>> ahead;
    spots.clear();
    ahead.clear();
    FindSpots(g, spots);
    SetBudget(g);
    g.whole = s.whole_view;
    s.whole_view = false;
    MakeOverview(g);

    // 7. The overview under missing chunks.
    const Overview& o = s.overview;
    if (s.last_missing > 0 && o.texture) {
        const SDL_FRect to{o.origin_x - vx, o.origin_y - vy - 24, float(o.width) * float(o.divisor),
                           float(o.height) * float(o.divisor)};
        SDL_RenderCopyF(sdl, o.texture, nullptr, &to);
        s.last_overview_drawn = 1;
    }

    int32_t used = DrawChunks(g, spots, ahead);
    used += ComposeAhead(g, ahead);
    if (o.texture) ComposeOverview(g);

    // 12. Eviction.
    s.last_used = used;
    Evict(used);
}

} // namespace Rendering::TerrainRenderer
