/*
 * Draws one 8 x 8 chunk of ground into a texture in four passes that share the state behind
 * Composer(). Compose first walks the chunk's tiles, picks each tile's art and plans the blends of
 * higher-priority neighbours over it. It then cuts those blends to shape in one sheet, and
 * composes each raised tile flat in a cell of a second sheet. Last it clears the target and draws
 * the tiles, flat ones as plain copies and raised ones as lit geometry. The masks are looked for
 * once until ResetCompose.
 */
#include "render/TerrainCompose.h"

#include "core/ConfigManager.h"
#include "platform/GraphicCache.h"
#include "render/Ground.h"
#include "render/Sprites.h"
#include "sim/map/Grid.h"
#include "sim/sight/Fog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Rendering {

ECS::Registry* g_registry = nullptr;
uint8_t g_viewer = 0;

namespace {

// Neighbour i is also bit i of the sets in PlanBlends. Even i are the diagonal neighbours, which
// touch the tile at a corner; odd i share an edge with it, hence the 0xAA filter there.
constexpr int32_t kNeighbourDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int32_t kNeighbourDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
// Pairs with kCornerMask by position: a lone corner at bit 2 takes mask 16, bit 4 mask 17, bit 0
// mask 18 and bit 6 mask 19.
constexpr int32_t kCornerBit[4] = {2, 4, 0, 6};
constexpr int32_t kCornerMask[4] = {16, 17, 18, 19};
// Four triangles round vertex 4, the tile's centre; vertices 0 to 3 are its top, right, bottom and
// left corners.
constexpr int32_t kFan[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
// Row by the tile's own blend type, column by the neighbour's: own 0 under neighbour 5 gives mode
// 6.
constexpr int32_t kLookup[8][8] = {
    {2, 3, 2, 1, 1, 6, 5, 4}, {3, 3, 3, 1, 1, 6, 5, 4}, {2, 3, 2, 1, 1, 6, 1, 4}, {1, 1, 1, 0, 7, 6, 5, 4},
    {1, 1, 1, 7, 7, 6, 5, 4}, {6, 6, 6, 6, 6, 6, 5, 4}, {5, 5, 1, 5, 5, 5, 5, 4}, {4, 3, 4, 4, 4, 4, 4, 4},
};

// The edge mask by the edge bits of one neighbour terrain; -1 for none.
int32_t EdgeMask(uint8_t edges, int32_t v) {
    // A single edge has four variants, chosen by v (0 to 3); combinations have one mask each. The
    // cases cover all fifteen non-empty sets of the odd bits, so -1 comes back only when no edge
    // is set or another bit is left in. Bits 1 and 3 (0x0A) give 25.
    switch (edges) {
    case 0x08: return v;
    case 0x02: return 4 + v;
    case 0x20: return 8 + v;
    case 0x80: return 12 + v;
    case 0x22: return 20;
    case 0x88: return 21;
    case 0xA0: return 22;
    case 0x82: return 23;
    case 0x28: return 24;
    case 0x0A: return 25;
    case 0x2A: return 26;
    case 0xA8: return 27;
    case 0xA2: return 28;
    case 0x8A: return 29;
    case 0xAA: return 30;
    default: return -1;
    }
}

// The % of C++ keeps the sign of a, so m is added and the remainder taken again: -3 by 4 goes -3,
// 1, 1. The result lies in 0 to m - 1 for a positive m.
int32_t Mod(int64_t a, int32_t m) { return int32_t(((a % m) + m) % m); }

// An unknown type yields the shared empty record, so callers can read priority and blend type
// without a check of their own.
const Core::ArtTables::TerrainArt& ArtOf(const Core::ArtTables& art, int32_t type) {
    if (type < 0 || type >= Core::kTerrainTypeCount) return Core::ArtTables::TerrainArt::kNone;
    return art.GetTerrainArt(Core::TerrainType(type));
}

struct Blend {
    TerrainTile tile;
    int32_t mask = 0;
    int32_t mode = 0;
};

// A tile's blends are a run in the blends list, held as start and length because that list still
// grows while tiles are laid. The hill cell means something only when flat is 0.
struct LaidTile {
    int32_t x = 0, y = 0;
    TerrainTile base;
    float sx = 0, sy = 0;
    uint8_t flat = 1;
    size_t first_blend = 0, blends = 0;
    SDL_Rect hill{0, 0, 0, 0};
};

int32_t TerrainAt(const Physics::Grid& grid, int32_t x, int32_t y) {
    Core::TerrainType t = grid.GetTile(x, y).terrain;
    if (g_registry) t = ECS::Fog::GroundSeen(*g_registry, g_viewer, x, y, t);
    return int32_t(t);
}

void LoadMasks(ComposeState& s, SDL_Renderer* sdl) {
    // Set before the work, so a missing or misshapen image is not tried again at each chunk.
    s.masks_tried = 1;
    HAL::TextureManager& tm = HAL::TextureManager::Get();
    if (!tm.renderer) tm.renderer = sdl;
    const std::string name = "terrain_blendmasks";
    tm.LoadTexture(name, s.masks_path);
    SDL_Texture* t = tm.Find(name);
    // The second name is the part before the last underscore with a 0 behind it, here terrain0.
    if (!t) t = tm.Find(name.substr(0, name.rfind('_')) + "0");
    if (!t) return;
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    const int32_t sets = MaskSetsOf(w, h);
    if (sets <= 0) {
        std::fprintf(stderr, "[Render] blend masks of %d x %d hold no 31 masks of 97 x 49; no blends\n", w, h);
        return;
    }
    // Set only once the image is known to hold a full row of masks; a null masks pointer is what
    // turns blending off in Compose.
    s.masks = t;
    s.mask_sets = sets;
}

SDL_Texture* Sheet(SDL_Renderer* sdl, int32_t w, int32_t h) {
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    // Cells are later copied out over other tiles, so their alpha must count. A null sheet is let
    // through: Compose then leaves out blends, or lays raised tiles flat, and tries again next
    // time.
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// Changing a texture's modulation or blend mode while queued copies use it flushes the renderer's
// queue, so the modulation is set only when it is not full already.
void CopyTile(SDL_Renderer* sdl, const TerrainTile& tile, const SDL_Rect& to) {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(tile.texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(tile.texture, &a);
    if (r != 255 || g != 255 || b != 255) SDL_SetTextureColorMod(tile.texture, 255, 255, 255);
    if (a != 255) SDL_SetTextureAlphaMod(tile.texture, 255);
    SDL_RenderCopy(sdl, tile.texture, &tile.source, &to);
}

// Twenty cells to a row, 98 x 50 apart, which leaves a pixel between the 97 x 49 tiles. Cell 25
// lies at (490, 50). The sheet holds 26 rows, 520 cells, enough for kMaxBlends.
SDL_Rect BlendCell(size_t k) { return SDL_Rect{int(k % 20) * 98, int(k / 20) * 50, kTileW, kTileH}; }

} // namespace

ChunkBox BoxOf(int32_t cx, int32_t cy) {
    const int64_t x0 = int64_t{cx} * 8, x1 = x0 + 8, y0 = int64_t{cy} * 8, y1 = y0 + 8;
    // The left end comes from the smallest x with the largest y. Chunk (0, 0) spans -384 to 384
    // across and 0 to 384 down, giving a box at (-384, -96) of 864 x 528. The 96 pixels above
    // leave room for tiles lifted 12 pixels a level.
    const int64_t min_sx = (x0 - y1) * 48, max_sx = (x1 - y0) * 48;
    const int64_t min_sy = (x0 + y0) * 24, max_sy = (x1 + y1) * 24;
    return ChunkBox{float(min_sx), float(min_sy - 96), int32_t(max_sx - min_sx + 96), int32_t(max_sy - min_sy + 144)};
}

int32_t VariantIndex(int32_t frames, int32_t x, int32_t y) {
    if (frames <= 1) return 0;
    int32_t f = 1;
    while (int64_t{f + 1} * (f + 1) <= frames) ++f;
    // The index stays below f x f, so frames past the largest square go unused. With 100 frames f
    // is 10, and (13, 4) gives 3 x 10 + 6 = 36. Mod keeps it in range for negative positions too.
    return Mod(x, f) * f + Mod(-int64_t{y}, f);
}

int32_t BlendVariant(int32_t x, int32_t y) { return Mod(int64_t{7} * x + int64_t{13} * y, 4); }

int32_t GetBlendMode(int32_t own_type, int32_t neighbour_type, int32_t mask_sets) {
    const int32_t mode = kLookup[std::clamp(own_type, 0, 7)][std::clamp(neighbour_type, 0, 7)];
    // Row 0 is there whenever the image holds any set, so it serves for a mode the image lacks.
    return mode < mask_sets ? mode : 0;
}

int32_t MaskSetsOf(int32_t width, int32_t height) {
    // The width needed is 31 x 97 = 3007. More than eight rows are cut to eight, since the lookup
    // gives modes 0 to 7.
    if (width < kMasks * kTileW || height < kTileH) return 0;
    return height > kTileW ? std::min(height / kTileH, 8) : 1;
}

void PlanBlends(const Core::ArtTables& art, int32_t own, const int32_t neighbours[8], int32_t x, int32_t y,
                int32_t mask_sets, std::vector<BlendPlan>& out) {
    const Core::ArtTables::TerrainArt& mine = ArtOf(art, own);
    struct Entry {
        int32_t terrain;
        int32_t priority;
        uint8_t set;
    };
    // One entry per distinct terrain, with a bit for each neighbour that has it; eight neighbours
    // cannot overfill it.
    Entry list[8];
    int32_t n = 0;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t t = neighbours[i];
        if (t < 0) continue;
        const int32_t p = ArtOf(art, t).blend_priority;
        // Only a strictly higher priority blends, so of two tiles side by side at most one is
        // drawn over by the other, and equal priorities meet in a hard edge.
        if (p <= mine.blend_priority) continue;
        int32_t j = 0;
        while (j < n && list[j].terrain != t) ++j;
        if (j < n) list[j].set |= uint8_t(1u << i);
        else list[n++] = Entry{t, p, uint8_t(1u << i)};
    }
    // Stable, so terrains of equal priority keep the order in which the neighbours were met and
    // the plan does not vary between runs.
    std::stable_sort(list, list + n, [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
    const int32_t v = BlendVariant(x, y);
    for (int32_t e = 0; e < n; ++e) {
        const int32_t mode = GetBlendMode(mine.blend_type, ArtOf(art, list[e].terrain).blend_type, mask_sets);
        const uint8_t edges = list[e].set & 0xAA;
        if (edges) out.push_back(BlendPlan{list[e].terrain, EdgeMask(edges, v), mode});
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t b = kCornerBit[c];
            if (!(list[e].set >> b & 1)) continue;
            // A corner is left out when the same terrain lies on an edge beside it, as the edge
            // blend already reaches there. With bits 1 and 2 set, the corner at 2 is dropped; the
            // + 7 wraps corner 0 round to edge 7.
            if ((edges >> ((b + 7) % 8) & 1) || (edges >> ((b + 1) % 8) & 1)) continue;
            out.push_back(BlendPlan{list[e].terrain, kCornerMask[c], mode});
        }
    }
}

TerrainTile TerrainRenderer::GetTerrainTile(int32_t type, int32_t x, int32_t y) {
    if (type < 0 || type >= Core::kTerrainTypeCount) return {};
    const Core::ArtTables::TerrainArt& art = ArtOf(Core::ConfigManager::Get(), type);
    if (art.slp <= 0 || art.frames <= 0) return {};
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    if (!cache.terrain_open) return {};
    const HAL::GraphicAtlas* atlas = cache.GetTerrainAtlas(uint32_t(art.slp));
    if (!atlas || !atlas->texture) return {};
    const int32_t index = VariantIndex(art.frames, x, y);
    // The rules' frame count and the frames in the loaded atlas are separate figures, so the index
    // is held against the atlas as well.
    if (size_t(index) >= atlas->frames.size()) return {};
    const HAL::GraphicFrame& f = atlas->frames[size_t(index)];
    return TerrainTile{atlas->texture, SDL_Rect{f.x, f.y, f.width, f.height}};
}

ComposeState& Composer() {
    static ComposeState state;
    return state;
}

void ResetCompose() {
    ComposeState& s = Composer();
    if (s.blend_sheet) SDL_DestroyTexture(s.blend_sheet);
    if (s.hill_sheet) SDL_DestroyTexture(s.hill_sheet);
    // The path outlives the reset, so one set by a caller is used again when the next Compose
    // looks for the masks.
    const std::string path = s.masks_path;
    s = ComposeState{};
    s.masks_path = path;
}

void Compose(SDL_Renderer* sdl, const Physics::Grid& grid, int32_t cx, int32_t cy, const ChunkBox& box,
             SDL_Texture* target) {
    // Kept between calls to reuse their memory; this makes Compose unfit for nested calls.
    static std::vector<LaidTile> laid;
    static std::vector<Blend> blends;
    static std::vector<BlendPlan> plans;
    laid.clear();
    blends.clear();
    ComposeState& s = Composer();
    s.last_laid = s.last_bare = 0;
    if (!sdl || !target) return;
    if (!s.masks_tried) LoadMasks(s, sdl);
    if (s.masks && !s.blend_sheet) s.blend_sheet = Sheet(sdl, kBlendSheetW, kBlendSheetH);
    if (!s.hill_sheet) s.hill_sheet = Sheet(sdl, kHillSheetW, kHillSheetH);

    const Core::ArtTables& art = Core::ConfigManager::Get();
    // A grid without its full tile array lays no tiles; the target is still cleared.
    const bool tiles_ok = grid.width > 0 && grid.height > 0 && grid.tiles.size() >= size_t(grid.width) * size_t(grid.height);
    int32_t raised = 0;
    for (int32_t y = cy * 8; tiles_ok && y < cy * 8 + 8 && y < grid.height; ++y) {
        if (y < 0) continue;
        for (int32_t x = cx * 8; x < cx * 8 + 8 && x < grid.width; ++x) {
            if (x < 0) continue;
            LaidTile t;
            t.x = x, t.y = y;
            const int32_t own = TerrainAt(grid, x, y);
            t.base = TerrainRenderer::GetTerrainTile(own, x, y);
            // The tile's top corner in target pixels. Tile (0, 0) of chunk (0, 0) comes to (384,
            // 96).
            t.sx = float(x - y) * 48 - box.x;
            t.sy = float(x + y) * 24 - box.y;
            // The tile's own elevation counts beside the corners because it lifts the centre
            // vertex. Without a hill sheet each tile is flat.
            t.flat = !s.hill_sheet || (Ground::CornerLevel(grid, x, y) == 0 && Ground::CornerLevel(grid, x + 1, y) == 0 &&
                                       Ground::CornerLevel(grid, x + 1, y + 1) == 0 && Ground::CornerLevel(grid, x, y + 1) == 0 &&
                                       grid.GetTile(x, y).elevation == 0);
            t.first_blend = blends.size();
            if (s.blend_sheet) {
                int32_t around[8];
                for (int32_t i = 0; i < 8; ++i) {
                    const int32_t nx = x + kNeighbourDx[i], ny = y + kNeighbourDy[i];
                    around[i] = grid.OnMap(nx, ny) ? TerrainAt(grid, nx, ny) : -1;
                }
                plans.clear();
                PlanBlends(art, own, around, x, y, s.mask_sets, plans);
                for (const BlendPlan& p : plans) {
                    const TerrainTile tile = TerrainRenderer::GetTerrainTile(p.terrain, x, y);
                    // Blends without art are dropped here, so they take no cell of the sheet.
                    if (tile.texture) blends.push_back(Blend{tile, p.mask, p.mode});
                }
            }
            t.blends = blends.size() - t.first_blend;
            if (!t.flat) {
                // Eight cells to a row, 99 x 51 apart: 64 raised tiles, a whole chunk, just fill
                // the 792 x 408 sheet. The tenth (raised = 9) lands at (99, 51).
                t.hill = SDL_Rect{(raised % 8) * 99, (raised / 8) * 51, kTileW, kTileH};
                ++raised;
            }
            laid.push_back(t);
        }
    }
    s.last_blends = int32_t(blends.size());
    s.last_raised = raised;
    s.last_laid = int32_t(laid.size());
    s.last_bare = int32_t(std::count_if(laid.begin(), laid.end(), [](const LaidTile& t) { return !t.base.texture; }));
    const size_t drawn = std::min(blends.size(), size_t(kMaxBlends));

    // Blends cut to shape once, into cells of the shared sheet.
    if (drawn && s.blend_sheet) {
        // The sheet is not cleared: a copy with blending off overwrites its cell whole, alpha
        // included, so the last chunk's blends do not show through.
        SDL_SetRenderTarget(sdl, s.blend_sheet);
        SDL_RenderSetScale(sdl, 1, 1);
        // All tile copies first, then all masks (the cells lie apart): a blend mode changed between
        // copies of one texture would flush the queue at each blend.
        for (size_t k = 0; k < drawn; ++k) SDL_SetTextureBlendMode(blends[k].tile.texture, SDL_BLENDMODE_NONE);
        for (size_t k = 0; k < drawn; ++k) CopyTile(sdl, blends[k].tile, BlendCell(k));
        // Put back before anything else is drawn, since the same atlases supply the base tiles.
        for (size_t k = 0; k < drawn; ++k) SDL_SetTextureBlendMode(blends[k].tile.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(s.masks, MultiplyAlphaMode());
        for (size_t k = 0; k < drawn; ++k) {
            const SDL_Rect mask{blends[k].mask * kTileW, blends[k].mode * kTileH, kTileW, kTileH};
            const SDL_Rect cell = BlendCell(k);
            SDL_RenderCopy(sdl, s.masks, &mask, &cell);
        }
        SDL_SetTextureBlendMode(s.masks, SDL_BLENDMODE_BLEND);
    }
    auto blends_of = [&](const LaidTile& t, const SDL_Rect& to) {
        // The bound on drawn leaves out blends that got no cell.
        for (size_t k = t.first_blend; k < t.first_blend + t.blends && k < drawn; ++k) {
            const SDL_Rect cell = BlendCell(k);
            SDL_RenderCopy(sdl, s.blend_sheet, &cell, &to);
        }
    };
    if (raised) {
        SDL_SetRenderTarget(sdl, s.hill_sheet);
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderClear(sdl);
        for (const LaidTile& t : laid)
            if (!t.flat) {
                if (t.base.texture) CopyTile(sdl, t.base, t.hill);
                blends_of(t, t.hill);
            }
    }

    SDL_SetRenderTarget(sdl, target);
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const float sw = float(kHillSheetW), sh = float(kHillSheetH);
    for (const LaidTile& t : laid) {
        if (t.flat) {
            const SDL_Rect to{int(std::lround(t.sx - 48)), int(std::lround(t.sy)), kTileW, kTileH};
            if (t.base.texture) CopyTile(sdl, t.base, to);
            blends_of(t, to);
            continue;
        }
        const int32_t x = t.x, y = t.y;
        // Corners run top, right, bottom, left, the order of pos, uv and lights below.
        const float c0 = Ground::CornerLevel(grid, x, y), c1 = Ground::CornerLevel(grid, x + 1, y);
        const float c2 = Ground::CornerLevel(grid, x + 1, y + 1), c3 = Ground::CornerLevel(grid, x, y + 1);
        const float e = float(grid.GetTile(x, y).elevation);
        const float L[4] = {Ground::Light(grid, x, y), Ground::Light(grid, x + 1, y), Ground::Light(grid, x + 1, y + 1),
                            Ground::Light(grid, x, y + 1)};
        const float Lc = (L[0] + L[1] + L[2] + L[3]) * 0.25f;
        const float hx = float(t.hill.x), hy = float(t.hill.y);
        // Each level lifts a vertex by 12 pixels: a right corner at level 2 rises 24. The shape
        // reaches 1 or 2 pixels past the true diamond, so neighbouring tiles overlap at their
        // seams.
        const SDL_FPoint pos[5] = {{t.sx, t.sy - 12 * c0 - 1},
                                   {t.sx + 50, t.sy + 24 - 12 * c1},
                                   {t.sx, t.sy + 48 - 12 * c2 + 1},
                                   {t.sx - 50, t.sy + 24 - 12 * c3},
                                   {t.sx, t.sy + 24 - 12 * e}};
        const SDL_FPoint uv[5] = {{(hx + 48) / sw, hy / sh},
                                  {(hx + 96) / sw, (hy + 24) / sh},
                                  {(hx + 48) / sw, (hy + 48) / sh},
                                  {hx / sw, (hy + 24) / sh},
                                  {(hx + 48) / sw, (hy + 24) / sh}};
        const float lights[5] = {L[0], L[1], L[2], L[3], Lc};
        SDL_Vertex v[5];
        for (int32_t i = 0; i < 5; ++i) {
            const float l = lights[i];
            // Negative light darkens: -1 gives 255 x 0.55, cut to 140. The floor at 0 keeps a very
            // low light from going negative before the cast to a byte.
            const uint8_t g = l < 0 ? uint8_t(255 * std::max(0.0f, 1 + 0.45f * l)) : 255;
            v[i] = SDL_Vertex{pos[i], SDL_Color{g, g, g, 255}, uv[i]};
        }
        SDL_RenderGeometry(sdl, s.hill_sheet, v, 5, kFan, 12);
        // Vertex colours can only darken a texture, so positive light is added in a second,
        // untextured pass: 0.5 adds 35, and 1 or more adds 70. Corners in shade add nothing.
        if (L[0] > 0 || L[1] > 0 || L[2] > 0 || L[3] > 0) {
            for (int32_t i = 0; i < 5; ++i) {
                const float l = lights[i];
                const uint8_t h = l <= 0 ? 0 : uint8_t(70 * std::min(l, 1.0f));
                v[i].color = SDL_Color{h, h, h, 255};
            }
            // Geometry without a texture takes the renderer's draw blend mode, so it is switched
            // for this call and put back.
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_ADD);
            SDL_RenderGeometry(sdl, nullptr, v, 5, kFan, 12);
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        }
    }
}

} // namespace Rendering
