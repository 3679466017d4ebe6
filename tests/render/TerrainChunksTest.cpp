// The chunk cache: boxes, following the edit log, eviction, the compose budget with the overview under
// chunks not composed yet (on an injected clock), maps of no rows and of widths not a multiple of 8, and
// two worlds drawn in turn.
#include "core/LocalPlayer.h"
#include "render/FogRenderer.h"
#include "render/Renderer.h"
#include "render/TerrainChunks.h"
#include "sim/world/Simulation.h"
#include "sim/map/Grid.h"
#include "sim/sight/Vision.h"
#include "tests/render/GroundArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using fm_test::Picture;
using Rendering::ChunkKey;
namespace TR = Rendering::TerrainRenderer;

// A cache of chunks 0..2 x 0..2 in both variants without textures, and an overview of 3 x 3 composed.
void FakeCache() {
    TR::State& s = TR::Get();
    for (int32_t cy = 0; cy < 3; ++cy)
        for (int32_t cx = 0; cx < 3; ++cx)
            for (bool low : {false, true}) s.chunks[ChunkKey(cx, cy, low)] = Rendering::TerrainChunk{nullptr, cx, cy};
    s.overview.cw = s.overview.ch = 3;
    s.overview.composed.assign(9, 1);
}

std::set<std::pair<int32_t, int32_t>> Left() {
    std::set<std::pair<int32_t, int32_t>> left;
    for (const auto& [key, c] : TR::Get().chunks) {
        EXPECT_EQ(TR::Get().chunks.count(ChunkKey(c.cx, c.cy, !(key >> 63))), 1u) << "both variants go together";
        left.insert({c.cx, c.cy});
    }
    return left;
}

TEST(TerrainChunks, EveryWholeChunkBoxIs864By528) {
    const Rendering::ChunkBox b = Rendering::BoxOf(0, 0);
    EXPECT_FLOAT_EQ(b.x, -384);
    EXPECT_FLOAT_EQ(b.y, -96);
    for (const auto& [cx, cy] : {std::pair{0, 0}, std::pair{3, 1}, std::pair{14, 14}, std::pair{4095, 4095}}) {
        const Rendering::ChunkBox c = Rendering::BoxOf(cx, cy);
        EXPECT_EQ(c.width, 864);
        EXPECT_EQ(c.height, 528);
        EXPECT_FLOAT_EQ(c.x, float(cx - cy - 1) * 384);
    }
    EXPECT_EQ(ChunkKey(1, 2, false), (uint64_t{1} << 32) | 2);
    EXPECT_EQ(ChunkKey(1, 2, true), (uint64_t{1} << 63) | (uint64_t{1} << 32) | 2);
}

TEST(TerrainChunks, TheEditLogDropsTheChunksAroundEachChange) {
    using Set = std::set<std::pair<int32_t, int32_t>>;
    using Log = std::vector<std::pair<uint32_t, std::pair<int32_t, int32_t>>>;
    Set all;
    for (int32_t cy = 0; cy < 3; ++cy)
        for (int32_t cx = 0; cx < 3; ++cx) all.insert({cx, cy});
    auto without = [&](Set drop) {
        Set s = all;
        for (const auto& d : drop) s.erase(d);
        return s;
    };
    struct Case {
        const char* name;
        Log log;
        uint32_t count, seen;
        Set left;
        uint32_t seen_after;
    };
    for (const Case& c : std::vector<Case>{
             {"a change at (8, 8)", {{4, {8, 8}}}, 4, 3, without({{0, 0}, {0, 1}, {1, 0}, {1, 1}}), 4},
             {"a change at (12, 12)", {{4, {12, 12}}}, 4, 3, without({{1, 1}}), 4},
             {"a change at (0, 0) and one seen before", {{3, {16, 16}}, {4, {0, 0}}}, 4, 3, without({{0, 0}}), 4},
             {"the log trimmed past what was seen", {{5, {0, 0}}}, 5, 3, {}, 5},
             {"a log seen for the first time", {{5, {12, 12}}, {6, {23, 7}}}, 6, 0, without({{1, 1}, {2, 0}, {2, 1}}), 6},
             {"an emptied log", {}, 9, 3, {}, 9},
             {"an empty log never seen", {}, 9, 0, all, 9},
             {"nothing new", {{3, {12, 12}}}, 3, 3, all, 3},
             {"changes off every chunk", {{4, {-5, 9000}}, {5, {1 << 30, 3}}}, 5, 3, all, 5},
         }) {
        SCOPED_TRACE(c.name);
        TR::Reset();
        FakeCache();
        uint32_t seen = c.seen;
        TR::FollowLog(c.log, c.count, seen);
        EXPECT_EQ(seen, c.seen_after);
        EXPECT_EQ(Left(), c.left);
        // The overview flags of the dropped chunks are cleared (all of them when it was reset).
        const Rendering::Overview& o = TR::Get().overview;
        for (int32_t cy = 0; cy < 3 && !o.composed.empty(); ++cy)
            for (int32_t cx = 0; cx < 3; ++cx)
                EXPECT_EQ(o.composed[size_t(cy * 3 + cx)], c.left.count({cx, cy})) << cx << "," << cy;
    }
    TR::Reset();
}

TEST(TerrainChunks, EvictionKeepsTheUsedAndTheMostRecent) {
    TR::Reset();
    TR::State& s = TR::Get();
    s.frame = 200;
    for (int32_t i = 0; i < 100; ++i) {
        Rendering::TerrainChunk c{nullptr, i, 0};
        c.last_used = i < 30 ? 200 : uint64_t(i - 29);  // 30 used now, 70 aged 1..70
        s.chunks[ChunkKey(i, 0, false)] = c;
    }
    TR::Evict(30);
    ASSERT_EQ(s.chunks.size(), 64u);
    for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(s.chunks.count(ChunkKey(i, 0, false)), 1u) << i;
    for (int32_t i = 30; i < 66; ++i) EXPECT_EQ(s.chunks.count(ChunkKey(i, 0, false)), 0u) << i;  // the 36 oldest
    // Capacity 1.5 x used: 60 used of 100 keep 90; none used in this frame goes, even beyond capacity.
    for (auto& [key, c] : s.chunks) c.last_used = 200;
    for (int32_t i = 100; i < 136; ++i) s.chunks[ChunkKey(i, 0, false)] = Rendering::TerrainChunk{nullptr, i, 0, 0, 0, 0, 0, 7};
    TR::Evict(60);
    EXPECT_EQ(s.chunks.size(), 90u);
    TR::Evict(0);
    EXPECT_EQ(s.chunks.size(), 64u);  // all used now: the 26 aged ones went first and then it stopped
    TR::Reset();
}

class Chunks : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        Open(64, 64);
        ASSERT_TRUE(fm_test::OpenGroundArt(win.renderer));
        frame = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 640, 360);
        ASSERT_NE(frame, nullptr);
        view.view_width = 640;
        view.view_height = 360;
        TR::Get().frequency = 1000000;  // microseconds
        TR::Get().counter = &Tick;
        step = 0;
    }
    void TearDown() override {
        if (frame) SDL_DestroyTexture(frame);
        Rendering::ResetState();
        fm_test::SdlWindow::TearDown();
    }
    static uint64_t Tick() { return now += step; }

    // The view centred on tile (x, y).
    void Look(float x, float y, float z = 1) {
        view.zoom = view.target_zoom = z;
        view.camera_x = (x - y) * 48 - view.view_width / z / 2;
        view.camera_y = (x + y) * 24 - view.view_height / z / 2;
    }
    Picture Draw(ECS::Simulation& world) {
        SDL_SetRenderTarget(win.renderer, frame);
        SDL_RenderSetScale(win.renderer, 1, 1);
        SDL_RenderSetViewport(win.renderer, nullptr);
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
        SDL_RenderClear(win.renderer);
        Rendering::SetZoom(win.renderer, view.zoom);
        TR::DrawTerrain(world, view, win.renderer);
        EXPECT_EQ(SDL_GetRenderTarget(win.renderer), frame);
        float sx = 0, sy = 0;
        SDL_RenderGetScale(win.renderer, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, view.zoom);
        return Read(frame);
    }
    static double Ground(const Picture& p) { return 1.0 - fm_test::ShareOf(p, p.All(), {fm_test::Argb(0, 0, 0)}); }

    static inline uint64_t now = 0;
    static inline uint64_t step = 0;
    SDL_Texture* frame = nullptr;
    Rendering::Renderer view;
};

TEST_F(Chunks, AMapOfNoRowsDrawsAndComposesNothing) {
    ECS::Simulation world;
    ASSERT_TRUE(world.grid.Resize(0, 0));
    Look(0, 0);
    const Picture p = Draw(world);
    EXPECT_EQ(Ground(p), 0.0);
    EXPECT_EQ(TR::Get().last_composed, 0);
    EXPECT_TRUE(TR::Get().chunks.empty());
    EXPECT_EQ(TR::Get().overview.texture, nullptr);
}

TEST_F(Chunks, TheLastColumnOfANarrowMapHoldsFewerTilesInAWholeBox) {
    ECS::Simulation world;
    ASSERT_TRUE(world.grid.Resize(20, 16));
    Look(18, 4);
    Draw(world);
    const auto found = TR::Get().chunks.find(ChunkKey(2, 0, false));
    ASSERT_NE(found, TR::Get().chunks.end());
    int w = 0, h = 0;
    SDL_QueryTexture(found->second.texture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 864);
    EXPECT_EQ(h, 528);
    const Picture p = fm_test::TexturePixels(win.renderer, found->second.texture);
    const Rendering::ChunkBox b = Rendering::BoxOf(2, 0);
    auto centre = [&](int32_t x, int32_t y) { return p.At(int((x - y) * 48 - b.x), int((x + y) * 24 - b.y + 24)); };
    EXPECT_NE(centre(19, 3) >> 24, 0u);
    EXPECT_NE(centre(16, 7) >> 24, 0u);
    EXPECT_EQ(centre(20, 3) >> 24, 0u);  // beyond the map's last column
    EXPECT_EQ(centre(23, 0) >> 24, 0u);
    EXPECT_EQ(TR::Get().chunks.count(ChunkKey(3, 0, false)), 0u);
}

TEST_F(Chunks, AStartComposesOnTwiceTheBudgetOverTheOverview) {
    ECS::Simulation world;
    ASSERT_TRUE(world.grid.Resize(64, 64));
    view.view_width = 1920;
    view.view_height = 1080;
    SDL_DestroyTexture(frame);
    frame = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    Look(32, 32);
    step = 1000;  // every composition takes 1 ms between its two readings
    const Picture first = Draw(world);
    const TR::State& s = TR::Get();
    EXPECT_GT(s.last_visible, 8);
    EXPECT_EQ(s.last_missing, s.last_visible);
    EXPECT_EQ(s.last_budget, 8000u);
    EXPECT_EQ(s.last_composed, 8);
    EXPECT_EQ(s.last_overview_drawn, 1);
    // Until no more than a quarter is missing the budget stays doubled, then 4 ms: four a frame.
    bool halved = false;
    for (int32_t i = 0; i < 40 && s.last_missing > 0; ++i) {
        Draw(world);
        if (s.last_budget == 4000u) {
            halved = true;
            EXPECT_LE(4 * s.last_missing, s.last_visible);
            EXPECT_LE(s.last_composed, 4);
        }
    }
    EXPECT_TRUE(halved);
    // The overview fills in the frames after; then, with every chunk gone and each composition taking
    // 100 ms, the overview covers the view where the first frame showed black.
    for (int32_t i = 0; i < 200; ++i) {
        if (std::all_of(s.overview.composed.begin(), s.overview.composed.end(), [](uint8_t f) { return f != 0; })) break;
        Draw(world);
    }
    ASSERT_TRUE(std::all_of(s.overview.composed.begin(), s.overview.composed.end(), [](uint8_t f) { return f != 0; }));
    for (auto& [key, c] : TR::Get().chunks) SDL_DestroyTexture(c.texture);
    TR::Get().chunks.clear();
    step = 100000;
    const Picture later = Draw(world);
    EXPECT_EQ(s.last_composed, 1);
    EXPECT_EQ(s.last_overview_drawn, 1);
    EXPECT_LT(Ground(first), 0.6);
    EXPECT_GT(Ground(later), 0.97);
}

TEST_F(Chunks, TwoWorldsDrawnInTurnEachShowOnlyTheirOwnGround) {
    ECS::Simulation grass, stone;
    ASSERT_TRUE(grass.grid.Resize(24, 24));
    ASSERT_TRUE(stone.grid.Resize(24, 24));
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) stone.grid.SetTerrain(x, y, Core::TerrainType::Stone1);
    Look(12, 12);
    auto colours = [](const Picture& p) {
        std::set<uint32_t> c;
        for (uint32_t px : p.pixels) c.insert(px);
        return c;
    };
    const std::set<uint32_t> g = colours(Draw(grass));
    const std::set<uint32_t> s = colours(Draw(stone));
    const std::set<uint32_t> g2 = colours(Draw(grass));
    size_t shared = 0;
    for (uint32_t c : g) shared += s.count(c);
    EXPECT_LT(shared, 3u);  // black, perhaps one more
    EXPECT_EQ(g, g2);
    // An edit of the drawn world is followed: the changed tile shows stone.
    const std::set<uint32_t> stone_only = [&] {
        std::set<uint32_t> only;
        for (uint32_t c : s)
            if (!g.count(c)) only.insert(c);
        return only;
    }();
    grass.grid.SetTerrain(12, 12, Core::TerrainType::Stone1);
    const Picture edited = Draw(grass);
    int64_t stony = 0;
    for (int32_t y = 160; y < 200; ++y)
        for (int32_t x = 300; x < 340; ++x) stony += stone_only.count(edited.At(x, y));
    EXPECT_GT(stony, 800);
}

TEST_F(Chunks, ZoomedOutPastTheMapsCornerNoGroundShowsOutsideTheBlack) {
    ECS::Simulation world;
    ASSERT_TRUE(world.grid.Resize(16, 16));
    ECS::Vision::Setup(world.registry, 16, 16, Core::Reveal::Normal);
    ECS::Vision::Map& map = *ECS::Vision::MapOf(world.registry);
    Core::g_local = 1;
    std::fill(map.visible.begin(), map.visible.end(), uint16_t(1u << 1));
    std::fill(map.explored.begin(), map.explored.end(), uint16_t(1u << 1));
    Rendering::FogRenderer::Get().data_dir = (fm_test::GameFolder() / "assets/original/Data/").string();
    Look(-2, 8, 0.4f);  // the left corner of the map in the middle of the view
    Draw(world);  // the clock stands still: every chunk near the view is composed at once
    Rendering::FogRenderer::Draw(world, view, win.renderer);
    const Picture p = Read(frame);
    EXPECT_GE(TR::Get().last_composed, TR::Get().last_visible);
    // The map's diamond on screen: |X| / 48 + |Y| / 24 <= 16 around its centre tile corner (8, 8).
    const float z = view.zoom;
    int64_t ground_outside = 0, ground_inside = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            const float wx = float(x) / z + view.camera_x, wy = float(y) / z + view.camera_y;
            const float u = (wx / 48 + wy / 24) / 2 + 0.5f, v = (wy / 24 - wx / 48) / 2 + 0.5f;  // tile corners
            const bool inside = u >= 0 && v >= 0 && u <= 16 && v <= 16;
            const bool ground = p.At(x, y) != fm_test::Argb(0, 0, 0);
            (inside ? ground_inside : ground_outside) += ground;
        }
    EXPECT_EQ(ground_outside, 0);
    EXPECT_GT(ground_inside, 5000);
    Rendering::FogRenderer::Forget();
}

// Under ground never explored the fog's black hides the terrain whole, so chunks wholly under it are
// neither composed nor drawn: the frame with the fog over it stays the same to the byte, on hills, at
// the map's corner and at every zoom, and the first frame composes fewer chunks.
TEST_F(Chunks, GroundUnderTheUnexploredBlackIsLeftOutAndTheFrameStaysTheSame) {
    ECS::Simulation world;
    ASSERT_TRUE(world.grid.Resize(48, 48));
    static const Core::TerrainType kinds[] = {Core::TerrainType::Grass1, Core::TerrainType::Dirt1, Core::TerrainType::Forest,
                                              Core::TerrainType::ShallowWater, Core::TerrainType::Stone1};
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            world.grid.SetTerrain(x, y, kinds[size_t((x / 3 + y / 4 + (x * y) % 5) % 5)]);
            world.grid.SetElevation(x, y, int32_t(std::lround(2 + 2 * std::sin(x * 0.5) * std::cos(y * 0.4))));
        }
    ECS::Vision::Setup(world.registry, 48, 48, Core::Reveal::Normal);
    ECS::Vision::Map& map = *ECS::Vision::MapOf(world.registry);
    Core::g_local = 1;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            const int32_t d = (x - 22) * (x - 22) + (y - 20) * (y - 20);
            const size_t t = size_t(x) + size_t(y) * 48;
            if (d <= 81 || (x == 3 && y < 6)) map.explored[t] = uint16_t(1u << 1);
            if (d <= 25) map.visible[t] = uint16_t(1u << 1);
        }
    Rendering::FogRenderer::Get().data_dir = (fm_test::GameFolder() / "assets/original/Data/").string();
    TR::State& s = TR::Get();
    step = 100000;  // the visible chunks only: nothing ahead, no overview
    auto frame_of = [&](bool skip) {
        TR::InvalidateChunks();
        s.skip_veiled = skip;
        s.whole_view = true;
        Draw(world);
        const int32_t composed = s.last_composed;
        Rendering::FogRenderer::Draw(world, view, win.renderer);
        return std::pair{Read(frame), composed};
    };
    struct Case {
        float x, y, zoom;
    };
    for (const Case& c : {Case{22, 20, 1}, Case{22, 20, 0.4f}, Case{14, 30, 0.75f}, Case{2, 2, 1}, Case{40, 8, 1.7f}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " at zoom " << c.zoom);
        Look(c.x, c.y, c.zoom);
        const auto [all, all_composed] = frame_of(false);
        EXPECT_EQ(s.last_hidden, 0);
        const auto [left_out, composed] = frame_of(true);
        EXPECT_GT(s.last_hidden, 0);
        EXPECT_LT(composed, all_composed);
        ASSERT_EQ(all.pixels.size(), left_out.pixels.size());
        int64_t differ = 0;
        for (size_t i = 0; i < all.pixels.size(); ++i) differ += all.pixels[i] != left_out.pixels[i];
        EXPECT_EQ(differ, 0);
    }
    // Once explored, the ground is drawn again.
    std::fill(map.explored.begin(), map.explored.end(), uint16_t(1u << 1));
    Look(40, 40);
    Draw(world);
    EXPECT_EQ(s.last_hidden, 0);
    EXPECT_GT(s.last_visible, 0);
    Rendering::FogRenderer::Forget();
}

// A chunk of level ground laid with art is opaque inside its inset diamond, whatever its terrain, and
// is marked solid; a raised tile, a tile of no art or a chunk past the map's edge is not.
TEST_F(Chunks, OnlyLevelChunksWhollyLaidWithArtAreSolidAndTheirInsideIsOpaque) {
    SDL_FPoint inside[4];
    Rendering::Inside(inside);
    const auto within = [&](float x, float y) {
        return std::fabs(x - inside[0].x) / (inside[1].x - inside[0].x) + std::fabs(y - inside[1].y) / (inside[1].y - inside[0].y) <= 1;
    };
    struct Case {
        const char* name;
        int32_t terrain;   // every tile of the chunk but (12, 5)
        int32_t odd;       // the terrain of (12, 5)
        int32_t raised;    // (11, 3) raised by a level when 1
        int32_t width;     // of the map
        bool solid;
    };
    std::vector<Case> cases;
    int32_t bare = -1;
    for (int32_t t = 0; t < Core::kTerrainTypeCount; ++t) {
        if (TR::GetTerrainTile(t, 1, 1).texture) cases.push_back(Case{"one terrain", t, t, 0, 16, true});
        else bare = t;
    }
    ASSERT_GT(cases.size(), 8u);
    const int32_t grass = int32_t(Core::TerrainType::Grass1);
    cases.push_back(Case{"another terrain over a tile", grass, int32_t(Core::TerrainType::Stone1), 0, 16, true});
    if (bare >= 0) cases.push_back(Case{"a tile of no art", grass, bare, 0, 16, false});
    cases.push_back(Case{"a raised tile", grass, grass, 1, 16, false});
    cases.push_back(Case{"past the map's edge", grass, grass, 0, 12, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.terrain);
        Physics::Grid grid;
        ASSERT_TRUE(grid.Resize(c.width, 16));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < c.width; ++x) grid.SetTerrain(x, y, Core::TerrainType(c.terrain));
        if (c.width > 12) grid.SetTerrain(12, 5, Core::TerrainType(c.odd));
        if (c.raised) grid.SetElevation(11, 3, 1);
        const Rendering::TerrainChunk chunk = TR::ComposeChunk(win.renderer, grid, 1, 0, false);
        ASSERT_NE(chunk.texture, nullptr);
        EXPECT_EQ(chunk.solid != 0, c.solid);
        if (chunk.solid) {
            const Picture p = fm_test::TexturePixels(win.renderer, chunk.texture);
            int64_t inner = 0, clear = 0;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    if (within(float(x) + 0.5f, float(y) + 0.5f)) ++inner, clear += (p.At(x, y) >> 24) != 255;
            EXPECT_GT(inner, 100000);
            EXPECT_EQ(clear, 0);
        }
        SDL_DestroyTexture(chunk.texture);
    }
}

// Solid chunks drawn at zoom 1 with their inside unblended give the frame blended whole gave, at whole,
// quarter and half-pixel camera offsets (the last drawn blended whole), over ground drawn before them.
TEST_F(Chunks, SolidChunksDrawTheSameFrameAsBlendedOnes) {
    ECS::Simulation world;
    ASSERT_TRUE(world.grid.Resize(40, 40));
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) world.grid.SetTerrain(x, y, Core::TerrainType((x / 3 + y / 2) % 7 + 6));
    world.grid.SetElevation(30, 30, 2);  // one chunk and its neighbours not solid
    view.view_width = 1280;
    view.view_height = 720;
    SDL_DestroyTexture(frame);
    frame = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1280, 720);
    TR::State& s = TR::Get();
    for (const auto& [x, y] : {std::pair{20.0f, 20.0f}, std::pair{26.0f, 27.0f}}) {
        for (const float shift : {0.0f, 0.25f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << x << "," << y << " shifted " << shift);
            Look(x, y);
            view.camera_x += shift;
            view.camera_y += shift;
            s.whole_view = true;
            Draw(world);
            std::vector<std::pair<uint64_t, uint8_t>> solid;
            for (auto& [key, c] : s.chunks) solid.emplace_back(key, c.solid), c.solid = 0;
            const Picture blended = Draw(world);
            for (const auto& [key, flag] : solid) s.chunks[key].solid = flag;
            const Picture drawn = Draw(world);
            EXPECT_GT(std::count_if(solid.begin(), solid.end(), [](const auto& k) { return k.second != 0; }), 4);
            int64_t differ = 0;
            for (size_t i = 0; i < drawn.pixels.size(); ++i) differ += drawn.pixels[i] != blended.pixels[i];
            EXPECT_EQ(differ, 0);
        }
    }
}

} // namespace
