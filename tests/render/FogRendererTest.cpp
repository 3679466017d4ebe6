// The fog of war over a frame of plain ground: nothing over what the player sees, a stipple over what
// he explored, black over the rest, the black fringe and ring at the map's border, and the stepped
// fog of the plain diamond when the edge tables are missing or broken.
#include "core/LocalPlayer.h"
#include "render/EdgeTables.h"
#include "render/FogRenderer.h"
#include "render/Renderer.h"
#include "render/Sprites.h"
#include "sim/world/Simulation.h"
#include "sim/map/Grid.h"
#include "sim/sight/Vision.h"
#include "tests/SdlWindow.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using fm_test::Argb;
using fm_test::Picture;

constexpr uint32_t kGround = Argb(40, 160, 60);
constexpr uint32_t kBlack = Argb(0, 0, 0);
constexpr int32_t kW = 640, kH = 360;

TEST(FogEdges, TheNeighbourPatternCountsTheMapsOutsideAsAsked) {
    namespace F = Rendering::FogRenderer;
    F::State s;
    s.x0 = s.y0 = 0;
    s.x1 = s.y1 = 3;  // tiles 0..2 with a margin: -1..3
    auto grid = [&](std::initializer_list<std::pair<std::pair<int32_t, int32_t>, uint8_t>> set) {
        s.grid.assign(25, F::kInSight);
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 5; ++j)
                if (i == 0 || j == 0) s.grid[size_t(i) * 5 + size_t(j)] = F::kOffMap;
        for (const auto& [at, state] : set) s.grid[size_t(at.first + 1) + size_t(at.second + 1) * 5] = state;
    };
    const uint8_t not_in_sight = 0b011, unexplored = 0b001;
    struct Case {
        const char* name;
        std::initializer_list<std::pair<std::pair<int32_t, int32_t>, uint8_t>> states;
        int32_t x, y;
        uint8_t set;
        bool edge_off, corner_off;
        uint8_t pattern;
    };
    for (const Case& c : {
             Case{"all in sight", {}, 1, 1, not_in_sight, false, false, 0},
             Case{"only a corner neighbour not in sight", {{{0, 2}, F::kExplored}}, 1, 1, not_in_sight, false, false, 0x01},
             Case{"the corner beside a hidden edge drops out", {{{0, 2}, F::kExplored}, {{0, 1}, F::kUnexplored}}, 1, 1,
                  not_in_sight, false, false, 0x80},
             Case{"explored is not unexplored", {{{2, 1}, F::kExplored}, {{1, 2}, F::kUnexplored}}, 1, 1, unexplored, false,
                  false, 0x10},
             Case{"fog: the outside counts as in sight", {}, 0, 0, not_in_sight, false, false, 0},
             Case{"black: outside edges unexplored, corners explored", {}, 0, 0, unexplored, true, false, 0xC0},
         }) {
        SCOPED_TRACE(c.name);
        grid(c.states);
        EXPECT_EQ(F::NeighbourShape(s, c.x, c.y, c.set, c.edge_off, c.corner_off), Rendering::ShapeIndex(c.pattern));
    }
}

class Fog : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        Open(kW, kH);
        target = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
        ASSERT_NE(target, nullptr);
        Rendering::FogRenderer::Get().data_dir = (std::filesystem::path(FM_GAME_DIR) / "assets/original/Data/").string();
        Core::g_local = 1;
        renderer.view_width = kW;
        renderer.view_height = kH;
    }
    void TearDown() override {
        Rendering::FogRenderer::Forget();
        if (target) SDL_DestroyTexture(target);
        fm_test::SdlWindow::TearDown();
    }

    // A map of n x n tiles with a sight map of the reveal.
    ECS::Vision::Map& Map(int32_t n, Core::Reveal reveal) {
        EXPECT_TRUE(world.grid.Resize(n, n));
        ECS::Vision::Setup(world.registry, n, n, reveal);
        return *ECS::Vision::MapOf(world.registry);
    }
    // A 40 x 40 map explored within a squared distance of its middle and seen within a smaller one, by
    // player 1; `ground` gives each tile's elevation.
    ECS::Vision::Map& SeenDisc(int32_t explored_d2, int32_t visible_d2, int (*ground)(int32_t x, int32_t y)) {
        ECS::Vision::Map& map = Map(40, Core::Reveal::Normal);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const int32_t d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
                if (d < explored_d2) map.explored[size_t(x) + size_t(y) * 40] = 1u << 1;
                if (d < visible_d2) map.visible[size_t(x) + size_t(y) * 40] = 1u << 1;
                world.grid.tiles[size_t(x) + size_t(y) * 40].elevation = ground(x, y);
            }
        return map;
    }
    // The view centred on tile (x, y) at zoom z.
    void Look(float x, float y, float z) {
        renderer.zoom = renderer.target_zoom = z;
        renderer.camera_x = (x - y) * 48 - kW / z / 2;
        renderer.camera_y = (x + y) * 24 - kH / z / 2;
    }
    // Ground everywhere, then the fog.
    Picture Draw() {
        SDL_SetRenderTarget(win.renderer, target);
        SDL_RenderSetScale(win.renderer, 1, 1);
        SDL_RenderSetViewport(win.renderer, nullptr);
        SDL_SetRenderDrawColor(win.renderer, 40, 160, 60, 255);
        SDL_RenderClear(win.renderer);
        Rendering::SetZoom(win.renderer, renderer.zoom);
        Rendering::FogRenderer::Draw(world, renderer, win.renderer);
        EXPECT_EQ(SDL_GetRenderTarget(win.renderer), target);
        return Read(target);
    }
    // The screen pixel of the centre of tile (x, y).
    SDL_Point At(float x, float y) const {
        return SDL_Point{int(((x - y) * 48 - renderer.camera_x) * renderer.zoom),
                         int(((x + y) * 24 - renderer.camera_y) * renderer.zoom)};
    }
    // The black pixels in the inner part of tile (x, y)'s diamond, and the pixels looked at.
    std::pair<int64_t, int64_t> BlackIn(const Picture& p, float x, float y) const {
        const SDL_Point c = At(x, y);
        const float z = renderer.zoom;
        int64_t black = 0, all = 0;
        for (int32_t dy = int(-20 * z); dy <= int(20 * z); ++dy)
            for (int32_t dx = int(-40 * z); dx <= int(40 * z); ++dx) {
                if (std::abs(dx) / (44.0f * z) + std::abs(dy) / (22.0f * z) > 1) continue;
                ++all;
                black += p.At(c.x + dx, c.y + dy) == kBlack;
            }
        return {black, all};
    }

    SDL_Texture* target = nullptr;
    ECS::Simulation world;
    Rendering::Renderer renderer;
};

TEST_F(Fog, WhatThePlayerSeesIsLeftAloneAndANoFogStartDrawsNothing) {
    struct Case {
        const char* name;
        Core::Reveal reveal;
        bool sees_each_tile;
    };
    for (const Case c : {Case{"all visible at the start", Core::Reveal::All, false}, Case{"every tile seen", Core::Reveal::Normal, true}}) {
        SCOPED_TRACE(c.name);
        ECS::Vision::Map& map = Map(40, c.reveal);
        if (c.sees_each_tile) {
            std::fill(map.visible.begin(), map.visible.end(), uint16_t(1u << 1));
            std::fill(map.explored.begin(), map.explored.end(), uint16_t(1u << 1));
        }
        Look(20, 20, 1);
        const Picture p = Draw();
        EXPECT_EQ(fm_test::CountOf(p, p.All(), kGround), int64_t{kW} * kH);
    }
}

TEST_F(Fog, ExploredGroundIsStippledAndUnexploredGroundIsBlack) {
    // Explored everywhere at the start: every other pixel black, never two side by side, no solid black.
    Map(40, Core::Reveal::Explored);
    Look(20, 20, 1);
    Picture p = Draw();
    const double share = fm_test::ShareOf(p, p.All(), {kBlack});
    EXPECT_NEAR(share, 0.5, 0.01);
    int64_t pairs = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x + 1 < kW; ++x) pairs += p.At(x, y) == kBlack && p.At(x + 1, y) == kBlack;
    EXPECT_EQ(pairs, 0);
    EXPECT_EQ(fm_test::CountOf(p, p.All(), kBlack) + fm_test::CountOf(p, p.All(), kGround), int64_t{kW} * kH);

    // Nothing explored: all black; the same at low zoom and on raised ground.
    for (const float z : {1.0f, 0.4f}) {
        SCOPED_TRACE(z);
        Map(40, Core::Reveal::Normal);
        for (int32_t i = 0; i < 40 * 40; i += 3) world.grid.tiles[size_t(i)].elevation = 2;
        Look(20, 20, z);
        p = Draw();
        EXPECT_EQ(fm_test::CountOf(p, p.All(), kBlack), int64_t{kW} * kH);
    }
}

TEST_F(Fog, ASeenAreaFadesIntoTheStippleAtItsEdge) {
    ECS::Vision::Map& map = Map(40, Core::Reveal::Normal);
    std::fill(map.explored.begin(), map.explored.end(), uint16_t(1u << 1));
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 20; ++x) map.visible[size_t(x) + size_t(y) * 40] = 1u << 1;  // x below 20 seen
    Look(20, 20, 1);
    const Picture p = Draw();
    // Deep inside the seen half nothing, deep in the other the stipple; the seen tile at the border
    // carries an edge shape: some fog, less than half-tone.
    const auto [seen_black, seen_all] = BlackIn(p, 16, 20);
    EXPECT_EQ(seen_black, 0);
    const auto [fog_black, fog_all] = BlackIn(p, 24, 20);
    EXPECT_NEAR(double(fog_black) / double(fog_all), 0.5, 0.03);
    const auto [edge_black, edge_all] = BlackIn(p, 19, 20);
    EXPECT_GT(edge_black, 0);
    EXPECT_LT(double(edge_black) / double(edge_all), 0.45);
    EXPECT_EQ(fm_test::CountOf(p, p.All(), kBlack) + fm_test::CountOf(p, p.All(), kGround), int64_t{kW} * kH);
}

// The layer is laid only over the blocks its triangles touch: a frame whose middle is in sight skips
// that middle, drawn anew and from the kept layer alike, and shows what the whole layer laid over it shows.
TEST_F(Fog, TheLayerIsLaidOnlyWhereItHasPixelsAndTheFrameIsTheSame) {
    SeenDisc(100, 30, [](int32_t, int32_t) { return 0; });
    for (const float z : {1.0f, 0.6f}) {
        SCOPED_TRACE(z);
        Look(20, 20, z);
        const Picture drawn = Draw();
        const int32_t redrawn = Rendering::FogRenderer::Get().redrawn;
        const Picture kept = Draw();
        EXPECT_EQ(Rendering::FogRenderer::Get().redrawn, redrawn);  // the second from the kept layer
        EXPECT_EQ(fm_test::Differs(drawn, kept, drawn.All()), 0);

        // The whole layer over the same ground.
        SDL_SetRenderTarget(win.renderer, target);
        SDL_RenderSetScale(win.renderer, 1, 1);
        SDL_RenderSetViewport(win.renderer, nullptr);
        SDL_SetRenderDrawColor(win.renderer, 40, 160, 60, 255);
        SDL_RenderClear(win.renderer);
        SDL_RenderCopy(win.renderer, Rendering::FogRenderer::Get().drawn, nullptr, nullptr);
        const Picture whole = Read(target);
        EXPECT_EQ(fm_test::Differs(drawn, whole, drawn.All()), 0);

        // The seen middle is left out of the cover, and it is still ground there.
        const std::vector<SDL_Vertex>& cover = Rendering::FogRenderer::Get().cover_vertices;
        ASSERT_EQ(cover.size() % 4, 0u);
        double area = 0;
        for (size_t i = 0; i < cover.size(); i += 4)
            area += double(cover[i + 2].position.x - cover[i].position.x) * double(cover[i + 2].position.y - cover[i].position.y);
        EXPECT_LT(area, 0.95 * kW * kH);
        EXPECT_GT(area, 0.3 * kW * kH);
        const SDL_Point middle = At(20, 20);
        EXPECT_EQ(drawn.At(middle.x, middle.y), kGround);
    }
}

// A change of tile states alone draws again only the pixels it may alter, and the frame comes out as a
// whole drawing of the new states gives it: tiles coming into sight, leaving it and first explored.
TEST_F(Fog, AChangeOfSightDrawsOnlyItsPartAndTheFrameIsAWholeDrawings) {
    struct Case {
        const char* what;
        float zoom;
        int32_t x, y;
        uint16_t visible, explored;  // the tile's new bits
    };
    for (const Case& c : {Case{"comes into sight", 1.0f, 24, 22, 1u << 1, 1u << 1},
                          Case{"leaves sight", 0.6f, 20, 20, 0, 1u << 1},
                          Case{"first explored", 1.0f, 26, 25, 0, 1u << 1},
                          Case{"first seen, zoomed out", 0.4f, 14, 25, 1u << 1, 1u << 1}}) {
        SCOPED_TRACE(c.what);
        // Raised ground in steps, so the part's margins for heights count.
        ECS::Vision::Map& map = SeenDisc(60, 20, [](int32_t x, int32_t) { return (x / 3) % 5; });
        Look(20, 20, c.zoom);
        Draw();
        const size_t at = size_t(c.x) + size_t(c.y) * 40;
        map.visible[at] = c.visible;
        map.explored[at] = c.explored;
        Rendering::FogRenderer::State& f = Rendering::FogRenderer::Get();
        const int32_t parts = f.redrawn_part;
        const Picture part = Draw();
        EXPECT_EQ(f.redrawn_part, parts + 1);
        // The same states drawn whole.
        f.drawn_whole = 0;
        f.drawn_grid.clear();
        const Picture whole = Draw();
        EXPECT_EQ(f.redrawn_part, parts + 1);
        EXPECT_EQ(fm_test::Differs(part, whole, part.All()), 0);
        EXPECT_GT(fm_test::CountOf(whole, whole.All(), kBlack), 0);
    }
}

// Changes drawn as parts one over another, each from only its own tiles: every frame is still the whole
// drawing of its states, where sight first leaves the seen middle (a block of the layer that had no
// pixel), comes back, and spreads over ground never explored; the part's triangles are few.
TEST_F(Fog, ChangesOfSightInARowEachComeOutAsAWholeDrawing) {
    struct Change {
        const char* what;
        int32_t x, y, r;            // the tiles within r of (x, y)
        uint16_t visible, explored;  // their new bits
    };
    const Change changes[] = {{"the middle leaves sight", 20, 20, 0, 0, 1u << 1},
                              {"and comes back", 20, 20, 0, 1u << 1, 1u << 1},
                              {"sight spreads into the black", 28, 22, 0, 1u << 1, 1u << 1},
                              {"ground beside it explored", 29, 22, 0, 0, 1u << 1},
                              {"the spread leaves sight", 28, 22, 0, 0, 1u << 1},
                              {"a corner of the seen ground goes", 22, 18, 0, 0, 1u << 1}};
    for (const float z : {1.0f, 0.6f}) {
        SCOPED_TRACE(z);
        ECS::Vision::Map& map = SeenDisc(60, 20, [](int32_t x, int32_t y) { return (x + y / 4) % 3; });
        Look(20, 20, z);
        Draw();
        Rendering::FogRenderer::State& f = Rendering::FogRenderer::Get();
        const size_t whole_triangles = f.whole.fog_indices.size() + f.whole.black_indices.size();
        std::vector<Picture> parts;
        std::vector<std::pair<std::vector<uint16_t>, std::vector<uint16_t>>> states;
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            for (int32_t y = c.y - c.r; y <= c.y + c.r; ++y)
                for (int32_t x = c.x - c.r; x <= c.x + c.r; ++x) {
                    map.visible[size_t(x) + size_t(y) * 40] = c.visible;
                    map.explored[size_t(x) + size_t(y) * 40] = c.explored;
                }
            const int32_t drawn = f.redrawn_part;
            parts.push_back(Draw());
            ASSERT_EQ(f.redrawn_part, drawn + 1);
            EXPECT_LT(f.part.fog_indices.size() + f.part.black_indices.size(), whole_triangles / 4);
            states.emplace_back(map.visible, map.explored);
        }
        // Each step's states drawn whole.
        for (size_t i = 0; i < states.size(); ++i) {
            SCOPED_TRACE(changes[i].what);
            map.visible = states[i].first;
            map.explored = states[i].second;
            f.drawn_grid.clear();
            const Picture whole = Draw();
            EXPECT_EQ(fm_test::Differs(parts[i], whole, whole.All()), 0);
        }
    }
}

TEST_F(Fog, TheMapsBorderEndsInABlackFringeAndARingOfBlack) {
    auto frame = [&]() {
        ECS::Vision::Map& map = Map(16, Core::Reveal::Normal);
        std::fill(map.visible.begin(), map.visible.end(), uint16_t(1u << 1));
        std::fill(map.explored.begin(), map.explored.end(), uint16_t(1u << 1));
        Look(0, 8, 0.4f);  // past the map's left corner
        return Draw();
    };
    const Picture with = frame();
    ASSERT_EQ(Rendering::FogRenderer::Get().tables_loaded, 1);
    EXPECT_EQ(BlackIn(with, -1, 8).first, BlackIn(with, -1, 8).second);  // the ring beyond the border
    EXPECT_EQ(BlackIn(with, -1, 3).first, BlackIn(with, -1, 3).second);
    EXPECT_EQ(BlackIn(with, 4, 8).first, 0);                             // inside: ground
    const int64_t fringe = BlackIn(with, 0, 8).first;
    EXPECT_GT(fringe, 0);
    EXPECT_LT(fringe, BlackIn(with, 0, 8).second);

    // Without BlkEdge.Dat neither table is used: stepped borders, no fringe inside the border tiles.
    const std::filesystem::path only = fm_test::TestFolder();
    std::filesystem::copy_file(std::filesystem::path(Rendering::FogRenderer::Get().data_dir) / "TileEdge.Dat", only / "TileEdge.Dat");
    Rendering::FogRenderer::Forget();
    Rendering::FogRenderer::Get().data_dir = only.string() + "/";
    const Picture without = frame();
    EXPECT_EQ(Rendering::FogRenderer::Get().tables_tried, 1);
    EXPECT_EQ(Rendering::FogRenderer::Get().tables_loaded, 0);
    EXPECT_EQ(BlackIn(without, -1, 8).first, BlackIn(without, -1, 8).second);
    EXPECT_LT(BlackIn(without, 0, 8).first, fringe / 4);
}

TEST_F(Fog, BrokenEdgeTablesGiveSteppedFogNeverAReadPastTheFile) {
    const std::filesystem::path dir = fm_test::TestFolder();
    const std::filesystem::path game = std::filesystem::path(FM_GAME_DIR) / "assets/original/Data";
    struct Case {
        const char* name;
        size_t keep;       // bytes of TileEdge.Dat kept
        bool scramble;     // the first group offset pointed past the end
    };
    for (const Case c : {Case{"cut in the offsets", 40, false}, Case{"cut in the spans", 150000, false},
                         Case{"group past the end", SIZE_MAX, true}}) {
        SCOPED_TRACE(c.name);
        std::ifstream in(game / "TileEdge.Dat", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        if (c.keep < bytes.size()) bytes.resize(c.keep);
        if (c.scramble) bytes[0] = bytes[1] = bytes[2] = char(0x7F);
        std::ofstream(dir / "TileEdge.Dat", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::filesystem::copy_file(game / "BlkEdge.Dat", dir / "BlkEdge.Dat", std::filesystem::copy_options::overwrite_existing);
        Rendering::FogRenderer::Forget();
        Rendering::FogRenderer::Get().data_dir = dir.string() + "/";
        testing::internal::CaptureStderr();
        Map(40, Core::Reveal::Explored);
        Look(20, 20, 1);
        const Picture p = Draw();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[Fog] TileEdge.Dat/BlkEdge.Dat unreadable; fog edges will be stepped"), std::string::npos) << err;
        EXPECT_EQ(Rendering::FogRenderer::Get().tables_loaded, 0);
        EXPECT_NEAR(fm_test::ShareOf(p, p.All(), {kBlack}), 0.5, 0.01);  // the plain diamond still covers
        // Read once: a second frame writes nothing more.
        testing::internal::CaptureStderr();
        Draw();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(Fog, TheLayerAndStipplePatternsAreMadeAtTheViewSize) {
    ASSERT_TRUE(Rendering::EnsureLayer(win.renderer, 33, 17));
    const Rendering::FogLayer first = Rendering::FogLayerState();
    EXPECT_TRUE(Rendering::EnsureLayer(win.renderer, 33, 17));
    EXPECT_EQ(Rendering::FogLayerState().layer, first.layer);
    ASSERT_TRUE(Rendering::EnsureLayer(win.renderer, 40, 20));
    EXPECT_EQ(Rendering::FogLayerState().width, 40);
    EXPECT_FALSE(Rendering::EnsureLayer(win.renderer, 0, 20));

    // The stipple: red silhouettes thinned by each pattern over the target.
    ASSERT_TRUE(Rendering::Stipple::Ensure(win.renderer, 8, 8));
    struct Case {
        Rendering::Stipple::Pattern pattern;
        int64_t red;
    };
    for (const Case c : {Case{Rendering::Stipple::Pattern::Quarter, 16}, Case{Rendering::Stipple::Pattern::Half, 32}})
      for (const float zoom : {1.0f, 0.5f}) {
        SCOPED_TRACE(zoom);
        SDL_Texture* out = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 8, 8);
        SDL_SetRenderTarget(win.renderer, out);
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 255, 255);
        SDL_RenderClear(win.renderer);
        Rendering::SetZoom(win.renderer, zoom);
        ASSERT_TRUE(Rendering::Stipple::Begin(win.renderer));
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
        const SDL_FRect all{0, 0, 8 / zoom, 8 / zoom};  // a silhouette over the whole layer, in world pixels
        SDL_RenderFillRectF(win.renderer, &all);
        Rendering::Stipple::End(win.renderer, c.pattern, SDL_Color{255, 0, 0, 255});
        EXPECT_EQ(SDL_GetRenderTarget(win.renderer), out);
        float sx = 0, sy = 0;
        SDL_RenderGetScale(win.renderer, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, zoom);
        Rendering::SetZoom(win.renderer, 1);
        const Picture p = Read(out);
        EXPECT_EQ(fm_test::CountOf(p, p.All(), Argb(255, 0, 0)), c.red);
        EXPECT_EQ(fm_test::CountOf(p, p.All(), Argb(0, 0, 255)), 64 - c.red);
        if (c.pattern == Rendering::Stipple::Pattern::Quarter) {
            EXPECT_EQ(p.At(1, 0), Argb(255, 0, 0));
            EXPECT_EQ(p.At(3, 1), Argb(255, 0, 0));
            EXPECT_EQ(p.At(0, 0), Argb(0, 0, 255));
        }
        SDL_SetRenderTarget(win.renderer, nullptr);
        SDL_DestroyTexture(out);
    }
}

} // namespace
