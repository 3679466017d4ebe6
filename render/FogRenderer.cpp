#include "render/FogRenderer.h"

#include "core/LocalPlayer.h"
#include "render/EdgeTables.h"
#include "render/Ground.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "sim/world/Simulation.h"
#include "sim/map/Grid.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace Rendering::FogRenderer {

namespace {

constexpr int32_t kDx[8] = {-1, 1, 1, -1, 0, 1, 0, -1};
constexpr int32_t kDy[8] = {1, 1, -1, -1, 1, 0, -1, 0};

// The file whole, at most kEdgeTableLimit + 1 bytes (a longer one is refused by the reader); false
// when it cannot be opened.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.clear();
    std::vector<char> buffer(64 * 1024);
    while (in && out.size() <= kEdgeTableLimit) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        out.insert(out.end(), buffer.begin(), buffer.begin() + in.gcount());
    }
    return !in.bad();
}

void MakeAtlas(SDL_Renderer* sdl, State& s) {
    s.tables_tried = 1;
    EdgeTable fog, black;
    std::vector<uint8_t> bytes;
    bool ok = ReadFile(s.data_dir + "TileEdge.Dat", bytes) && ReadEdgeTable(std::move(bytes), kFogLists, fog).empty();
    ok = ok && ReadFile(s.data_dir + "BlkEdge.Dat", bytes) && ReadEdgeTable(std::move(bytes), kBlackLists, black).empty();
    s.tables_loaded = ok ? 1 : 0;
    if (!ok) std::fprintf(stderr, "[Fog] TileEdge.Dat/BlkEdge.Dat unreadable; fog edges will be stepped\n");
    std::vector<uint32_t> pixels = MaskAtlasPixels(ok ? &fog : nullptr, ok ? &black : nullptr);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kMaskAtlasWidth, kMaskAtlasHeight, 32,
                                                              kMaskAtlasWidth * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return;
    s.atlas = SDL_CreateTextureFromSurface(sdl, surface);
    SDL_FreeSurface(surface);
    if (!s.atlas) return;
    SDL_SetTextureBlendMode(s.atlas, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s.atlas, SDL_ScaleModeNearest);
}

uint8_t StateAt(const State& s, int32_t x, int32_t y) {
    const int32_t gw = s.x1 - s.x0 + 2, gh = s.y1 - s.y0 + 2;
    const int32_t gx = x - (s.x0 - 1), gy = y - (s.y0 - 1);
    if (gx < 0 || gy < 0 || gx >= gw || gy >= gh) return kOffMap;
    return s.grid[size_t(gx) + size_t(gy) * size_t(gw)];
}

int32_t LevelOf(const Physics::Grid& grid, int32_t x, int32_t y) {
    if (grid.width <= 0 || grid.height <= 0) return 0;
    return grid.GetTile(std::clamp(x, 0, grid.width - 1), std::clamp(y, 0, grid.height - 1)).elevation;
}

// The lowest and highest ground level of the drawn range (0 counts, as flat ground off the map).
std::pair<int32_t, int32_t> LevelSpan(const std::vector<int32_t>& levels) {
    int32_t low = 0, high = 0;
    for (size_t i = 4; i < levels.size(); ++i) low = std::min(low, levels[i]), high = std::max(high, levels[i]);
    return {low, high};
}

// The fog's own layer at w x h, made or remade; false when it cannot be.
bool EnsureDrawn(SDL_Renderer* sdl, State& s, int32_t w, int32_t h) {
    if (s.drawn && s.drawn_width == w && s.drawn_height == h) return true;
    if (s.drawn) SDL_DestroyTexture(s.drawn);
    s.drawn = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    s.drawn_width = s.drawn ? w : 0;
    s.drawn_height = s.drawn ? h : 0;
    if (!s.drawn) return false;
    SDL_SetTextureBlendMode(s.drawn, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s.drawn, SDL_ScaleModeNearest);
    return true;
}

// The rectangles of the layer's blocks that any triangle's bounding box touches, row by row, as one
// list of quads textured by the layer itself. With `more`, the blocks kept from the last drawing stay
// and those of the lists are added: a part drawn again over the layer keeps every pixel it had, and a
// block left with none lays only clear pixels.
void MakeCover(State& s, int32_t w, int32_t h, bool more, const Geometry& g) {
    s.cover_vertices.clear();
    s.cover_indices.clear();
    const int32_t k = State::kBlock;
    const int32_t bw = (w + k - 1) / k, bh = (h + k - 1) / k;
    if (bw <= 0 || bh <= 0) return;
    std::vector<uint8_t>& touched = s.cover_blocks;
    if (!more || touched.size() != size_t(bw) * size_t(bh)) touched.assign(size_t(bw) * size_t(bh), 0);
    const auto mark = [&](const std::vector<SDL_Vertex>& vertices, const std::vector<int32_t>& indices) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (size_t j = i; j < i + 3; ++j) {
                const SDL_FPoint& p = vertices[size_t(indices[j])].position;
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            // A pixel to spare on every side: what a triangle's edge touches is decided by its centre.
            const auto block = [&](float v, int32_t hi) { return int32_t(std::clamp(std::floor(v / float(k)), 0.0f, float(hi - 1))); };
            if (!(x1 >= -1) || !(y1 >= -1) || !(x0 <= float(w) + 1) || !(y0 <= float(h) + 1)) continue;
            const int32_t bx0 = block(x0 - 1, bw), bx1 = block(x1 + 1, bw), by0 = block(y0 - 1, bh), by1 = block(y1 + 1, bh);
            for (int32_t by = by0; by <= by1; ++by)
                std::fill(touched.begin() + ptrdiff_t(by) * bw + bx0, touched.begin() + ptrdiff_t(by) * bw + bx1 + 1, uint8_t(1));
        }
    };
    mark(g.fog_vertices, g.fog_indices);
    mark(g.black_vertices, g.black_indices);
    const float fw = float(w), fh = float(h);
    for (int32_t by = 0; by < bh; ++by)
        for (int32_t bx = 0; bx < bw;) {
            if (!touched[size_t(by) * size_t(bw) + size_t(bx)]) {
                ++bx;
                continue;
            }
            const int32_t first = bx;
            while (bx < bw && touched[size_t(by) * size_t(bw) + size_t(bx)]) ++bx;
            const float x0 = float(first * k), x1 = float(std::min(bx * k, w));
            const float y0 = float(by * k), y1 = float(std::min((by + 1) * k, h));
            const int32_t base = int32_t(s.cover_vertices.size());
            for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}})
                s.cover_vertices.push_back(SDL_Vertex{SDL_FPoint{x, y}, SDL_Color{255, 255, 255, 255}, SDL_FPoint{x / fw, y / fh}});
            for (int32_t i : {0, 1, 2, 0, 2, 3}) s.cover_indices.push_back(base + i);
        }
}

// The drawn layer over the frame at scale 1, where it has any pixel.
void LayOver(SDL_Renderer* sdl, State& s) {
    if (!s.cover_indices.empty())
        SDL_RenderGeometry(sdl, s.drawn, s.cover_vertices.data(), int(s.cover_vertices.size()), s.cover_indices.data(),
                           int(s.cover_indices.size()));
}

// The layer's pixels that a change of the tiles in `changed` (indices into the state grid) may alter:
// the screen boxes of those tiles and their neighbours, whose edge shapes read them, at the drawn
// range's lowest and highest ground. Empty (w = 0) when nothing changed.
SDL_Rect ChangedPixels(const State& s, const std::vector<int32_t>& levels, float cam_x, float cam_y, float z, int32_t vw,
                       int32_t vh) {
    const int32_t gw = s.x1 - s.x0 + 2;
    const auto [low, high] = LevelSpan(levels);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < s.grid.size() && i < s.drawn_grid.size(); ++i) {
        if (s.grid[i] == s.drawn_grid[i]) continue;
        const int32_t x = s.x0 - 1 + int32_t(i % size_t(gw)), y = s.y0 - 1 + int32_t(i / size_t(gw));
        x0 = std::min(x0, float(x - y - 2) * 48 - 51), x1 = std::max(x1, float(x - y + 2) * 48 + 51);
        y0 = std::min(y0, float(x + y - 2) * 24 - 26 - 12 * float(high)), y1 = std::max(y1, float(x + y + 2) * 24 + 26 - 12 * float(low));
    }
    if (x0 > x1) return SDL_Rect{0, 0, 0, 0};
    // The flat tiles' overlap at other zooms, and a pixel to spare on every side.
    const float e = z != 1.0f ? 1.0f / z : 0.0f;
    const float px0 = std::floor((x0 - e - cam_x) * z) - 2, px1 = std::ceil((x1 + e - cam_x) * z) + 2;
    const float py0 = std::floor((y0 - e - cam_y) * z) - 2, py1 = std::ceil((y1 + e - cam_y) * z) + 2;
    const int32_t l = int32_t(std::clamp(px0, 0.0f, float(vw))), r = int32_t(std::clamp(px1, 0.0f, float(vw)));
    const int32_t t = int32_t(std::clamp(py0, 0.0f, float(vh))), b = int32_t(std::clamp(py1, 0.0f, float(vh)));
    return SDL_Rect{l, t, r - l, b - t};
}

} // namespace

State& Get() {
    static State state;
    return state;
}

int32_t NeighbourShape(const State& s, int32_t x, int32_t y, uint8_t set, bool edge_off, bool corner_off) {
    uint8_t pattern = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const uint8_t st = StateAt(s, x + kDx[i], y + kDy[i]);
        const bool on = st == kOffMap ? (i >= 4 ? edge_off : corner_off) : ((set >> st) & 1) != 0;
        if (on) pattern |= uint8_t(1u << i);
    }
    return ShapeIndex(pattern);
}

void AddTile(std::vector<SDL_Vertex>& vertices, std::vector<int32_t>& indices, const Physics::Grid& grid, int32_t x,
             int32_t y, int32_t cell, float camera_x, float camera_y, float zoom) {
    const float tu = float((cell % kMaskColumns) * kMaskCellWidth + 1);
    const float tv = float((cell / kMaskColumns) * kMaskCellHeight + 1);
    const float C = float(x - y) * 48, B = float(x + y) * 24;
    const float l0 = Ground::CornerLevel(grid, x, y), l1 = Ground::CornerLevel(grid, x + 1, y);
    const float l2 = Ground::CornerLevel(grid, x + 1, y + 1), l3 = Ground::CornerLevel(grid, x, y + 1);
    const int32_t own = LevelOf(grid, x, y);
    const int32_t base = int32_t(vertices.size());
    auto vertex = [&](float wx, float wy, float u, float v) {
        vertices.push_back(SDL_Vertex{SDL_FPoint{(wx - camera_x) * zoom, (wy - camera_y) * zoom}, SDL_Color{0, 0, 0, 255},
                                      SDL_FPoint{u / float(kMaskAtlasWidth), v / float(kMaskAtlasHeight)}});
    };
    if (l0 == 0 && l1 == 0 && l2 == 0 && l3 == 0 && own == 0) {
        const float e = zoom != 1.0f ? 1.0f / zoom : 0.0f;
        vertex(C - 48 - e, B - 24 - e, tu, tv);
        vertex(C + 49 + e, B - 24 - e, tu + 97, tv);
        vertex(C + 49 + e, B + 25 + e, tu + 97, tv + 49);
        vertex(C - 48 - e, B + 25 + e, tu, tv + 49);
        for (int32_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
        return;
    }
    vertex(C, B - 24 - 12 * l0 - 1, tu + 48, tv);
    vertex(C + 50, B - 12 * l1, tu + 96, tv + 24);
    vertex(C, B + 24 - 12 * l2 + 1, tu + 48, tv + 48);
    vertex(C - 50, B - 12 * l3, tu, tv + 24);
    vertex(C, B - 12 * float(own), tu + 48, tv + 24);
    for (int32_t i : {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}) indices.push_back(base + i);
}

namespace {

// Draw's test for the black over ground never explored.
bool Blacked(const ECS::Vision::Map& map, uint8_t me) {
    const uint16_t bit = me < 16 ? uint16_t(1u << me) : 0;
    return !(map.reveal == Core::Reveal::Explored || (bit & (map.exploredEverywhere | map.visibleEverywhere)));
}

} // namespace

Veil VeilOf(ECS::Simulation& world, SDL_Renderer* sdl) {
    State& s = Get();
    const ECS::Vision::Map* map = ECS::Vision::MapOf(world.registry);
    if (!sdl || !map || map->reveal == Core::Reveal::All || world.grid.width <= 0 || world.grid.height <= 0) return {};
    if (!Blacked(*map, Core::g_local)) return {};
    if (!s.tables_tried) MakeAtlas(sdl, s);
    if (!s.atlas || s.unlaid) return {};
    return Veil{map, Core::g_local};
}

bool Veiled(const Veil& veil, const Physics::Grid& grid, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const ECS::Vision::Map* map = veil.map;
    if (!map) return false;
    const uint8_t me = veil.player;
    const uint16_t bit = me < 16 ? uint16_t(1u << me) : 0;
    const bool whole_map = map->width == grid.width && map->height == grid.height &&
                           map->visible.size() >= size_t(map->width) * size_t(map->height);
    for (int32_t y = std::max(y0, 0); y < y1 && y < grid.height; ++y)
        for (int32_t x = std::max(x0, 0); x < x1 && x < grid.width; ++x) {
            const int32_t level = grid.GetTile(x, y).elevation;
            if (level < 0 || level > 8) return false;
            if (bit && whole_map && (map->visible[size_t(x) + size_t(y) * size_t(map->width)] & bit)) return false;
            if (ECS::Vision::Explored(map, me, x, y)) return false;
        }
    return true;
}

namespace {

// The geometry into the fog's layer: over a cleared layer, or, with a part, over that part cleared and
// clipped to it (the geometry then holds every triangle that reaches into the part, in their order,
// so its pixels come out as a whole drawing's).
void Paint(SDL_Renderer* sdl, State& s, const Geometry& g, const SDL_Rect* part) {
    const FogLayer& layer = FogLayerState();
    SDL_Texture* before = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, s.drawn);
    SetZoom(sdl, 1);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    if (part) {
        SDL_RenderSetClipRect(sdl, part);
        SDL_RenderFillRect(sdl, part);
    } else {
        SDL_RenderClear(sdl);
    }
    if (!g.fog_indices.empty()) {
        SDL_RenderGeometry(sdl, s.atlas, g.fog_vertices.data(), int(g.fog_vertices.size()), g.fog_indices.data(),
                           int(g.fog_indices.size()));
        // The pattern is the layer's size: a part takes its own pixels of it.
        SDL_RenderCopy(sdl, layer.pattern, part, part);
    }
    if (!g.black_indices.empty())
        SDL_RenderGeometry(sdl, s.atlas, g.black_vertices.data(), int(g.black_vertices.size()), g.black_indices.data(),
                           int(g.black_indices.size()));
    if (part) SDL_RenderSetClipRect(sdl, nullptr);
    s.drawn_whole = 1;
    s.redrawn_part += part ? 1 : 0;
    SDL_SetRenderTarget(sdl, before);
}

// The triangles of the drawn range's tiles, in tile order; with `only`, of the tiles whose box (at the
// range's lowest and highest ground) reaches into those pixels, and no others.
void Build(State& s, const Physics::Grid& grid, const Renderer& renderer, bool black, const SDL_Rect* only,
           std::pair<int32_t, int32_t> span, Geometry& g) {
    g.fog_vertices.clear(), g.fog_indices.clear(), g.black_vertices.clear(), g.black_indices.clear();
    const float z = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    const float left = renderer.camera_x, top = renderer.camera_y;
    const float right = left + renderer.view_width / z, bottom = top + renderer.view_height / z;
    auto on_screen = [&](int32_t x, int32_t y) {
        const float cx = float(x - y) * 48, cy = float(x + y) * 24;
        if (left > cx + 50 || right < cx - 50 || top > cy + 26 || bottom < cy - 26 - 96) return false;
        if (!only) return true;
        // A tile's triangles lie within 51 pixels across and 26 up and down of its centre at its levels
        // (with the flat tiles' overlap at other zooms); two pixels spare.
        const float e = z != 1.0f ? 1.0f / z : 0.0f;
        const float x0 = (cx - 51 - e - left) * z - 2, x1 = (cx + 51 + e - left) * z + 2;
        const float y0 = (cy - 26 - e - 12 * float(span.second) - top) * z - 2;
        const float y1 = (cy + 26 + e - 12 * float(span.first) - top) * z + 2;
        return !(x1 < float(only->x) || x0 > float(only->x + only->w) || y1 < float(only->y) || y0 > float(only->y + only->h));
    };
    // The tiles a part may reach: x - y and x + y within its pixels' columns and rows, a tile to spare.
    int32_t across0 = INT32_MIN / 2, across1 = INT32_MAX / 2, down0 = INT32_MIN / 2, down1 = INT32_MAX / 2;
    if (only) {
        const auto tile = [](float v) { return int32_t(std::clamp(v, -1e6f, 1e6f)); };
        across0 = tile(std::floor((float(only->x) / z + left) / 48)) - 3;
        across1 = tile(std::ceil((float(only->x + only->w) / z + left) / 48)) + 3;
        down0 = tile(std::floor((float(only->y) / z + top + 12 * float(span.first)) / 24)) - 3;
        down1 = tile(std::ceil((float(only->y + only->h) / z + top + 12 * float(span.second)) / 24)) + 3;
    }
    const auto row = [&](int32_t y, int32_t from, int32_t to) {
        return std::pair{std::max({from, y + across0, down0 - y}), std::min({to, y + across1 + 1, down1 - y + 1})};
    };
    const float cam_x = renderer.camera_x, cam_y = renderer.camera_y;
    for (int32_t y = s.y0; y < s.y1; ++y)
        for (int32_t x = row(y, s.x0, s.x1).first, end = row(y, s.x0, s.x1).second; x < end; ++x) {
            if (!on_screen(x, y)) continue;
            const uint8_t st = StateAt(s, x, y);
            if (st == kUnexplored) {
                AddTile(g.black_vertices, g.black_indices, grid, x, y, 0, cam_x, cam_y, z);
                continue;
            }
            if (st == kExplored) AddTile(g.fog_vertices, g.fog_indices, grid, x, y, 0, cam_x, cam_y, z);
            else if (const int32_t shape = NeighbourShape(s, x, y, 0b011, false, false))
                AddTile(g.fog_vertices, g.fog_indices, grid, x, y, shape, cam_x, cam_y, z);
            if (black && s.tables_loaded)
                if (const int32_t shape = NeighbourShape(s, x, y, 0b001, true, false))
                    AddTile(g.black_vertices, g.black_indices, grid, x, y, 47 + shape, cam_x, cam_y, z);
        }
    if (black)
        for (int32_t y = s.y0 - 1; y <= s.y1; ++y)
            for (int32_t x = row(y, s.x0 - 1, s.x1 + 1).first, end = row(y, s.x0 - 1, s.x1 + 1).second; x < end; ++x)
                if (StateAt(s, x, y) == kOffMap && on_screen(x, y))
                    AddTile(g.black_vertices, g.black_indices, grid, x, y, 0, cam_x, cam_y, z);
}

} // namespace

void Draw(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl) {
    if (!sdl) return;
    State& s = Get();
    const ECS::Vision::Map* map = ECS::Vision::MapOf(world.registry);
    if (!map || map->reveal == Core::Reveal::All) return;
    if (!s.tables_tried) MakeAtlas(sdl, s);
    if (!s.atlas) return;
    const Physics::Grid& grid = world.grid;
    if (grid.width <= 0 || grid.height <= 0) return;

    const uint8_t me = Core::g_local;
    const uint16_t bit = me < 16 ? uint16_t(1u << me) : 0;
    const bool black = Blacked(*map, me);

    // The view's tiles, with a margin for raised ground and partly shown tiles.
    const float z = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    const float left = renderer.camera_x, top = renderer.camera_y;
    const float right = left + renderer.view_width / z, bottom = top + renderer.view_height / z;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return;
    float min_tx = 1e30f, max_tx = -1e30f, min_ty = 1e30f, max_ty = -1e30f;
    for (const auto& [sx, sy] : {std::pair{left, top}, std::pair{right, top}, std::pair{right, bottom}, std::pair{left, bottom}}) {
        const float tx = (sx / 48 + sy / 24) / 2, ty = (sy / 24 - sx / 48) / 2;
        min_tx = std::min(min_tx, tx), max_tx = std::max(max_tx, tx);
        min_ty = std::min(min_ty, ty), max_ty = std::max(max_ty, ty);
    }
    auto clamp_tile = [](float v) { return int32_t(std::clamp(v, -1e6f, 1e6f)); };
    s.x0 = std::max(0, clamp_tile(std::floor(min_tx)) - 2);
    s.y0 = std::max(0, clamp_tile(std::floor(min_ty)) - 2);
    s.x1 = std::min(grid.width, clamp_tile(std::ceil(max_tx)) + 5);
    s.y1 = std::min(grid.height, clamp_tile(std::ceil(max_ty)) + 5);
    s.grid.clear();
    if (s.x0 >= s.x1 || s.y0 >= s.y1) {
        s.whole = Geometry{};
        s.drawn_grid.clear();
        return;
    }

    const int32_t gw = s.x1 - s.x0 + 2, gh = s.y1 - s.y0 + 2;
    s.grid.resize(size_t(gw) * size_t(gh));
    const bool sees_all = (bit & map->visibleEverywhere) != 0;
    const bool whole_map = map->width == grid.width && map->height == grid.height &&
                           map->visible.size() >= size_t(map->width) * size_t(map->height);
    for (int32_t gy = 0; gy < gh; ++gy)
        for (int32_t gx = 0; gx < gw; ++gx) {
            const int32_t x = s.x0 - 1 + gx, y = s.y0 - 1 + gy;
            uint8_t st = kOffMap;
            if (grid.OnMap(x, y)) {
                const bool seen = bit && (sees_all || (whole_map && (map->visible[size_t(x) + size_t(y) * size_t(map->width)] & bit)));
                st = seen ? kInSight : ECS::Vision::Explored(map, me, x, y) ? kExplored : kUnexplored;
            }
            s.grid[size_t(gx) + size_t(gy) * size_t(gw)] = st;
        }

    // The ground's levels under the range (the corners read one tile beyond it).
    std::vector<int32_t>& levels = s.levels;
    levels.assign({s.x0, s.y0, s.x1, s.y1});  // the range first, then the levels
    if (grid.tiles.size() >= size_t(grid.width) * size_t(grid.height)) {
        // Row by row, each clamped to the map as LevelOf clamps.
        for (int32_t y = s.y0 - 1; y <= s.y1 + 1; ++y) {
            const Physics::Tile* tiles = grid.tiles.data() + size_t(std::clamp(y, 0, grid.height - 1)) * size_t(grid.width);
            for (int32_t x = s.x0 - 1; x <= s.x1 + 1; ++x) levels.push_back(tiles[std::clamp(x, 0, grid.width - 1)].elevation);
        }
    } else {
        for (int32_t y = s.y0 - 1; y <= s.y1 + 1; ++y)
            for (int32_t x = s.x0 - 1; x <= s.x1 + 1; ++x) levels.push_back(LevelOf(grid, x, y));
    }
    const int32_t vw = int32_t(renderer.view_width), vh = int32_t(renderer.view_height);
    const bool same_view = s.drawn && s.drawn_width == vw && s.drawn_height == vh && s.drawn_camera_x == renderer.camera_x &&
                           s.drawn_camera_y == renderer.camera_y && s.drawn_zoom == z && s.drawn_black == uint8_t(black) &&
                           s.drawn_levels == levels;
    const bool same = same_view && s.drawn_grid == s.grid;
    // Only tile states changed over a layer drawn whole: the pixels they may alter are drawn again.
    SDL_Rect changed{0, 0, 0, 0};
    if (same_view && !same && s.drawn_whole && s.drawn_grid.size() == s.grid.size())
        changed = ChangedPixels(s, levels, renderer.camera_x, renderer.camera_y, z, vw, vh);
    if (same) {
        if (s.drawn_empty) return;
        SetZoom(sdl, 1);
        LayOver(sdl, s);
        SetZoom(sdl, renderer.zoom);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        return;
    }
    // A part of less than half the layer is drawn again from its own tiles' triangles alone.
    const bool part = changed.w > 0 && changed.h > 0 && int64_t{changed.w} * changed.h * 2 < int64_t{vw} * vh;
    Geometry& g = part ? s.part : s.whole;
    Build(s, grid, renderer, black, part ? &changed : nullptr, LevelSpan(levels), g);

    s.drawn_grid = s.grid;
    s.drawn_levels.swap(levels);
    s.drawn_camera_x = renderer.camera_x;
    s.drawn_camera_y = renderer.camera_y;
    s.drawn_zoom = z;
    s.drawn_black = uint8_t(black);
    // A part is drawn over a layer that had triangles; its cover keeps theirs.
    s.drawn_empty = !part && g.fog_indices.empty() && g.black_indices.empty();
    ++s.redrawn;
    if (s.drawn_empty) {
        s.drawn_whole = 0;
        return;
    }
    s.unlaid = 0;
    if (!EnsureLayer(sdl, vw, vh) || !EnsureDrawn(sdl, s, vw, vh)) {
        s.drawn_grid.clear();
        s.unlaid = 1;
        s.drawn_whole = 0;
        return;
    }
    Paint(sdl, s, g, part ? &changed : nullptr);
    SetZoom(sdl, 1);
    MakeCover(s, vw, vh, part, g);
    LayOver(sdl, s);
    SetZoom(sdl, renderer.zoom);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

void Forget() {
    State& s = Get();
    if (s.atlas) SDL_DestroyTexture(s.atlas);
    s.atlas = nullptr;
    if (s.drawn) SDL_DestroyTexture(s.drawn);
    s.drawn = nullptr;
    s.drawn_width = s.drawn_height = 0;
    s.drawn_whole = 0;
    s.redrawn_part = 0;
    s.drawn_grid.clear();
    s.drawn_levels.clear();
    s.redrawn = 0;
    s.unlaid = 0;
    ReleaseFogLayer();
    s.tables_tried = s.tables_loaded = 0;
    s.grid.clear();
    s.whole = Geometry{};
    s.part = Geometry{};
    s.cover_vertices.clear(), s.cover_indices.clear(), s.cover_blocks.clear();
    s.x0 = s.y0 = s.x1 = s.y1 = 0;
}

} // namespace Rendering::FogRenderer
