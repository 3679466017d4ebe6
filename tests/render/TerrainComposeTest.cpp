// Composing a chunk of terrain: the variant pattern, the blend plan by priority, the mask rows, tile
// art laid at whole pixels, blends only beside higher terrains, raised tiles lit and shaded, and the
// fallbacks for unknown terrains and a mask image of the wrong size.
#include "render/Renderer.h"
#include "render/TerrainChunks.h"
#include "render/TerrainCompose.h"
#include "sim/map/Grid.h"
#include "tests/TempFolder.h"
#include "tests/render/GroundArt.h"

#include <gtest/gtest.h>

namespace {

using fm_test::Argb;
using fm_test::Picture;
using Rendering::BlendPlan;

TEST(TerrainVariants, PositionPicksTheVariantInASquarePattern) {
    struct Case {
        int32_t frames, x, y, want;
    };
    for (const Case c : {Case{9, 4, 5, 4}, Case{9, 0, 0, 0}, Case{9, 3, 3, 0}, Case{9, 0, 1, 2}, Case{9, -1, 0, 6},
                         Case{2, 4, 5, 0}, Case{3, 7, 1, 0}, Case{1, 9, 9, 0}, Case{0, 9, 9, 0}, Case{4, 1, 1, 3},
                         Case{16, 5, 2, 6}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(Rendering::VariantIndex(c.frames, c.x, c.y), c.want);
    }
    EXPECT_EQ(Rendering::BlendVariant(1, 2), 1);
    EXPECT_EQ(Rendering::BlendVariant(0, 0), 0);
    EXPECT_EQ(Rendering::BlendVariant(-1, 0), 1);  // never negative
}

TEST(TerrainBlends, MaskRowsComeFromTheImageHeight) {
    struct Case {
        int32_t w, h, sets;
    };
    for (const Case c : {Case{3007, 392, 8}, Case{3007, 98, 2}, Case{3007, 49, 1}, Case{3007, 97, 1}, Case{3007, 4900, 8},
                         Case{100, 392, 0}, Case{3007, 48, 0}, Case{0, 0, 0}})
        EXPECT_EQ(Rendering::MaskSetsOf(c.w, c.h), c.sets) << c.w << " x " << c.h;
    // Every mode is used with 8 rows; with 2 only 0 and 1 stay; with 1 only 0.
    EXPECT_EQ(Rendering::GetBlendMode(0, 5, 8), 6);
    EXPECT_EQ(Rendering::GetBlendMode(3, 3, 8), 0);
    EXPECT_EQ(Rendering::GetBlendMode(7, 1, 8), 3);
    EXPECT_EQ(Rendering::GetBlendMode(0, 5, 2), 0);
    EXPECT_EQ(Rendering::GetBlendMode(0, 3, 2), 1);
    EXPECT_EQ(Rendering::GetBlendMode(0, 3, 1), 0);
    EXPECT_EQ(Rendering::GetBlendMode(-5, 99, 8), Rendering::GetBlendMode(0, 7, 8));  // types clamped
}

TEST(TerrainBlends, HigherNeighboursBlendByEdgesAndLoneCorners) {
    Core::ArtTables art;
    auto terrain = [&](int32_t t, int32_t priority, int32_t type) {
        art.terrain_art[size_t(t)].blend_priority = priority;
        art.terrain_art[size_t(t)].blend_type = type;
    };
    terrain(0, 10, 0);  // the tile's own
    terrain(1, 20, 1);
    terrain(2, 30, 5);
    terrain(3, 5, 0);   // lower
    terrain(4, 10, 0);  // equal
    const int32_t v = Rendering::BlendVariant(3, 7);
    struct Case {
        const char* name;
        std::array<int32_t, 8> around;
        std::vector<BlendPlan> want;
    };
    const int32_t L = 3, E = 4, A = 1, B = 2, O = -1;
    for (const Case& c : std::vector<Case>{
             {"no higher neighbour", {L, E, L, E, 0, O, L, E}, {}},
             {"a higher corner neighbour", {L, L, A, L, L, L, L, L}, {{A, 16, 3}}},
             {"the corner with the edge beside it", {L, A, A, L, L, L, L, L}, {{A, 4 + v, 3}}},
             {"opposite edges", {L, A, L, L, L, A, L, L}, {{A, 20, 3}}},
             {"all four edges and corners", {A, A, A, A, A, A, A, A}, {{A, 30, 3}}},
             {"two corners apart", {A, L, L, L, A, L, L, L}, {{A, 17, 3}, {A, 18, 3}}},
             {"the lower priority first", {B, L, L, A, L, L, L, L}, {{A, v, 3}, {B, 18, 6}}},
             {"off the map", {O, O, O, O, O, O, O, O}, {}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<BlendPlan> got;
        Rendering::PlanBlends(art, 0, c.around.data(), 3, 7, 8, got);
        EXPECT_EQ(got, c.want);
    }
    // Terrains beyond the table have no priority; a tile of such terrain takes blends from all above 0.
    std::vector<BlendPlan> got;
    const int32_t odd[8] = {40, 99, -7, 40, 40, 40, 40, 40};
    Rendering::PlanBlends(art, 40, odd, 0, 0, 8, got);
    EXPECT_TRUE(got.empty());
}

class Compose : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        Open(64, 64);
        ASSERT_TRUE(fm_test::OpenGroundArt(win.renderer));
        const Rendering::ChunkBox box = Rendering::BoxOf(0, 0);
        target = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, box.width, box.height);
        ASSERT_NE(target, nullptr);
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        ASSERT_TRUE(grid.Resize(16, 16));
    }
    void TearDown() override {
        if (target) SDL_DestroyTexture(target);
        Rendering::ResetState();
        fm_test::SdlWindow::TearDown();
    }
    Picture Chunk(int32_t cx = 0, int32_t cy = 0) {
        Rendering::Compose(win.renderer, grid, cx, cy, Rendering::BoxOf(cx, cy), target);
        return Read(target);
    }
    // The top corner of tile (x, y) in chunk (0, 0)'s picture.
    static SDL_Point Top(int32_t x, int32_t y) {
        const Rendering::ChunkBox b = Rendering::BoxOf(0, 0);
        return SDL_Point{int((x - y) * 48 - b.x), int((x + y) * 24 - b.y)};
    }
    static double Luma(uint32_t c) { return 0.3 * ((c >> 16) & 255) + 0.59 * ((c >> 8) & 255) + 0.11 * (c & 255); }
    static double MeanLuma(const Picture& p, SDL_Rect r) {
        double sum = 0;
        int64_t n = 0;
        for (int32_t y = r.y; y < r.y + r.h; ++y)
            for (int32_t x = r.x; x < r.x + r.w; ++x)
                if (p.At(x, y) >> 24) sum += Luma(p.At(x, y)), ++n;
        return n ? sum / double(n) : 0;
    }

    Physics::Grid grid;
    SDL_Texture* target = nullptr;
};

TEST_F(Compose, AFlatMapWithoutBlendsLaysEachTileAsItsArt) {
    const Picture p = Chunk();
    EXPECT_EQ(Rendering::Composer().last_blends, 0);
    EXPECT_EQ(Rendering::Composer().last_raised, 0);
    const Core::ArtTables::TerrainArt& art = Core::ConfigManager::Get().GetTerrainArt(Core::TerrainType::Grass1);
    ASSERT_GT(art.frames, 1);
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetTerrainAtlas(uint32_t(art.slp));
    ASSERT_NE(atlas, nullptr);
    const Picture sheet = fm_test::TexturePixels(win.renderer, atlas->texture);
    int64_t probes = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const HAL::GraphicFrame& f = atlas->frames[size_t(Rendering::VariantIndex(art.frames, x, y))];
            const SDL_Point top = Top(x, y);
            for (const SDL_Point d : {SDL_Point{48, 24}, SDL_Point{30, 20}, SDL_Point{60, 30}, SDL_Point{48, 4}, SDL_Point{10, 24}}) {
                EXPECT_EQ(p.At(top.x - 48 + d.x, top.y + d.y), sheet.At(f.x + d.x, f.y + d.y)) << x << "," << y;
                ++probes;
            }
        }
    EXPECT_EQ(probes, 320);
    // Nothing outside the tiles: the box's corners stay transparent.
    EXPECT_EQ(p.At(2, 2) >> 24, 0u);
    EXPECT_EQ(p.At(860, 525) >> 24, 0u);
}

TEST_F(Compose, HigherTerrainBlendsOnlyIntoItsNeighbours) {
    const Picture plain = Chunk();
    grid.SetTerrain(4, 4, Core::TerrainType::Stone1);  // priority 70 over grass at 40
    const Picture blended = Chunk();
    EXPECT_EQ(Rendering::Composer().last_blends, 8);  // one a neighbour: edge or lone corner
    auto tile = [](int32_t x, int32_t y) {
        const SDL_Point t = Top(x, y);
        return SDL_Rect{t.x - 40, t.y + 6, 81, 37};
    };
    for (const auto& [x, y] : {std::pair{3, 4}, std::pair{5, 4}, std::pair{4, 3}, std::pair{4, 5}})
        EXPECT_GT(fm_test::Differs(plain, blended, tile(x, y)), 50) << x << "," << y;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{7, 7}, std::pair{1, 6}, std::pair{6, 1}})
        EXPECT_EQ(fm_test::Differs(plain, blended, tile(x, y)), 0) << x << "," << y;
}

TEST_F(Compose, ARaisedTileIsShadedOnItsRisingSideAndLitOnTheOther) {
    const Picture flat = Chunk();
    grid.tiles[4 + 4 * 16].elevation = 2;
    const Picture raised = Chunk();
    EXPECT_EQ(Rendering::Composer().last_raised, 9);  // the tile and the eight whose corners it lifts
    const SDL_Point t = Top(4, 4);
    const double base = MeanLuma(flat, SDL_Rect{t.x - 30, t.y + 10, 61, 29});
    // Corner (4, 4) at the top rises away from the viewer (shaded), corner (5, 5) at the bottom falls
    // towards him (lit); the centre is lifted by 24 pixels to the tile's top corner.
    const double top = MeanLuma(raised, SDL_Rect{t.x - 10, t.y - 12, 21, 7});
    const double bottom = MeanLuma(raised, SDL_Rect{t.x - 10, t.y + 33, 21, 10});
    EXPECT_LT(top, base * 0.85);
    EXPECT_GT(bottom, base * 1.1);
    // The raised tile covers ground above its flat place.
    EXPECT_GT(fm_test::Differs(flat, raised, SDL_Rect{t.x - 20, t.y - 10, 41, 10}), 100);
}

TEST_F(Compose, UnknownTerrainsLeaveTheirTilesTransparent) {
    for (const int32_t type : {23, 200, -1}) EXPECT_EQ(Rendering::TerrainRenderer::GetTerrainTile(type, 1, 1).texture, nullptr);
    EXPECT_NE(Rendering::TerrainRenderer::GetTerrainTile(0, 1, 1).texture, nullptr);
    grid.tiles[2 + 2 * 16].terrain = static_cast<Core::TerrainType>(77);
    const Picture p = Chunk();
    const SDL_Point t = Top(2, 2);
    EXPECT_EQ(p.At(t.x, t.y + 24) >> 24, 0u);
    EXPECT_NE(p.At(Top(3, 3).x, Top(3, 3).y + 24) >> 24, 0u);
    // Without the terrain archive nothing has art: a fully transparent chunk.
    HAL::GraphicCache::Get().terrain_open = false;
    const Picture none = Chunk();
    EXPECT_EQ(fm_test::ShareOf(none, none.All(), {0u}), 1.0);
}

TEST_F(Compose, AMaskImageOfTheWrongSizeMeansNoBlends) {
    const std::filesystem::path path = fm_test::TestFolder() / "masks.bmp";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 49, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0xFFFFFFFF);
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    Rendering::Composer().masks_path = path.string();
    grid.SetTerrain(4, 4, Core::TerrainType::Stone1);
    testing::internal::CaptureStderr();
    Chunk();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Render] blend masks of 100 x 49"), std::string::npos) << err;
    EXPECT_EQ(Rendering::Composer().masks, nullptr);
    EXPECT_EQ(Rendering::Composer().last_blends, 0);
    testing::internal::CaptureStderr();
    Chunk();  // tried once
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace

namespace {

// Whether the point lies within the convex outline (either winding), its edges included.
bool Within(const SDL_FPoint* outline, int32_t n, float x, float y) {
    bool below = false, above = false;
    for (int32_t i = 0; i < n; ++i) {
        const SDL_FPoint a = outline[i], b = outline[(i + 1) % n];
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        below = below || cross < -1e-3f;
        above = above || cross > 1e-3f;
    }
    return !(below && above);
}

struct Relief {
    const char* name;
    std::vector<std::pair<SDL_Point, int32_t>> raised;  // tile, elevation
    bool stone;                                         // a blended tile at the chunk's edge
};

} // namespace

// A chunk is drawn through its outline only: every pixel its ground covers, raised at any corner of the
// chunk or lifted by a neighbour outside it, at full and half resolution, must lie within.
TEST_F(Compose, EveryPixelOfAChunksGroundLiesWithinItsOutline) {
    const std::vector<Relief> reliefs = {
        {"flat", {}, false},
        {"blended edge", {}, true},
        {"corners raised", {{{0, 0}, 3}, {{7, 0}, 3}, {{0, 7}, 3}, {{7, 7}, 3}}, true},
        {"neighbours raised", {{{8, 3}, 4}, {{3, 8}, 4}, {{8, 8}, 2}}, false},
        {"one high tile", {{{4, 4}, 7}}, false},
    };
    for (const Relief& r : reliefs) {
        Physics::Grid ground;
        ASSERT_TRUE(ground.Resize(16, 16));
        for (const auto& [tile, level] : r.raised) ground.tiles[size_t(tile.x + tile.y * 16)].elevation = level;
        if (r.stone) ground.SetTerrain(7, 3, Core::TerrainType::Stone1);
        for (const bool low : {false, true}) {
            Rendering::TerrainChunk c = Rendering::TerrainRenderer::ComposeChunk(win.renderer, ground, 0, 0, low);
            ASSERT_NE(c.texture, nullptr) << r.name;
            SDL_FPoint outline[10];
            const int32_t n = Rendering::ChunkOutline(c, outline);
            ASSERT_GE(n, 3) << r.name;
            const Picture p = fm_test::TexturePixels(win.renderer, c.texture);
            const float sx = c.width / float(p.width), sy = c.height / float(p.height);
            int64_t covered = 0, outside = 0;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) {
                    if (!(p.At(x, y) >> 24)) continue;
                    ++covered;
                    if (!Within(outline, n, (float(x) + 0.5f) * sx, (float(y) + 0.5f) * sy)) ++outside;
                }
            EXPECT_GT(covered, 1000) << r.name << (low ? " low" : "");
            EXPECT_EQ(outside, 0) << r.name << (low ? " low" : "");
            SDL_DestroyTexture(c.texture);
        }
        if (r.raised.empty()) {
            // Level ground: the outline is its diamond and a margin, well under half the box.
            const Rendering::TerrainChunk flat = Rendering::TerrainRenderer::ComposeChunk(win.renderer, ground, 0, 0, false);
            SDL_FPoint outline[10];
            const int32_t n = Rendering::ChunkOutline(flat, outline);
            double area = 0;
            for (int32_t i = 0; i < n; ++i)
                area += double(outline[i].x) * outline[(i + 1) % n].y - double(outline[(i + 1) % n].x) * outline[i].y;
            EXPECT_LT(std::abs(area) / 2, 0.4 * double(flat.width) * flat.height) << r.name;
            if (flat.texture) SDL_DestroyTexture(flat.texture);
        }
    }
}
