// The two entity passes and picking on a stress-filled 240-tile world (8 players x 200 units, 120
// buildings, 3 000 trees) drawn at 1920 x 1080 with the game folder's art, at zoom 1 and 0.4. Their goal
// is under 3 ms (zoom 1) and 5 ms (zoom 0.4) of the frame's 8.3 ms, and picking under 20 us. CPU is the
// main thread's, the cost to the frame; a software GL driver draws on its own threads (wall time).
#include "bench/Figure.h"
#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/MarkRings.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/Sprites.h"
#include "render/StandingPass.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Selection.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

namespace C = ECS::Components;

struct Gl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;
    bool ok = false;
};

// One hidden window and a 1920 x 1080 frame for the process; the tables of the game folder.
Gl& Window() {
    static Gl gl = [] {
        Gl g;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // as the game runs
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return g;
        g.window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        g.renderer = g.window ? SDL_CreateRenderer(g.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        g.frame = g.renderer ? SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1920, 1080) : nullptr;
        const std::string tables = std::string(FM_GAME_DIR) + "/assets/extracted_data/";
        g.ok = g.frame && Core::ConfigManager::Get().LoadExtractedData(tables + "units.json", tables + "graphics.json") &&
               Core::ConfigManager::Get().LoadShadows(tables + "shadows.json");
        if (!g.ok) std::fprintf(stderr, "[Bench] no GL renderer or no game folder tables\n");
        return g;
    }();
    return gl;
}

// The cache on the game folder's archive for one benchmark; Done gives the textures back, so the other
// benchmarks of the program start from a cache of their own.
bool OpenCache(const Gl& gl) {
    const std::string game = FM_GAME_DIR;
    return HAL::GraphicCache::Get().Init(gl.renderer, game + "/assets/original/Data/graphics.drs",
                                         game + "/assets/original/interfac_extracted/50500.bina");
}
void Done() {
    Rendering::ResetState();
    HAL::GraphicCache::Get().Shutdown();
}

struct Stress {
    ECS::Simulation world;
    std::vector<int32_t> units, tall, low;  // SLPs: directional, large, small standing art
    size_t entities = 0;
};

C::Vector2D At(double x, double y) {
    return C::Vector2D{Core::Fixed32{int64_t(x * 4294967296.0)}, Core::Fixed32{int64_t(y * 4294967296.0)}};
}

// Sheets of the game folder's graphics, sorted into the three kinds by their first frame.
void PickArt(Stress& s) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    for (const Core::ArtTables::UnitGraphic& g : Core::ConfigManager::Get().graphic_table) {
        if (g.slp < 0 || g.layer <= 10) continue;
        const HAL::GraphicAtlas* atlas = cache.GetAtlas(uint32_t(g.slp));
        if (!atlas || atlas->frames.empty() || atlas->frames[0].width <= 0) continue;
        if (g.angle_count >= 5 && s.units.size() < 16) s.units.push_back(g.slp);
        else if (g.angle_count <= 1 && atlas->frames[0].height > 80 && s.tall.size() < 8) s.tall.push_back(g.slp);
        else if (g.angle_count <= 1 && atlas->frames[0].height <= 80 && s.low.size() < 8) s.low.push_back(g.slp);
    }
}

std::unique_ptr<Stress> Build() {
    auto s = std::make_unique<Stress>();
    ECS::Simulation& w = s->world;
    w.grid.Resize(240, 240);
    PickArt(*s);
    if (s->units.empty() || s->tall.empty() || s->low.empty()) return nullptr;
    ECS::Registry& r = w.registry;
    ECS::Vision::Setup(r, 240, 240, Core::Reveal::Normal);
    ECS::Vision::Map* map = ECS::Vision::MapOf(r);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 120; ++x) map->visible[size_t(x + y * 240)] |= uint16_t(1u << 1);
    std::mt19937 random(51);
    auto put = [&](double x, double y, int32_t slp, uint8_t player) {
        const ECS::Entity e = r.Create();
        r.Emplace<C::Transform>(e, C::Transform{At(x, y), At(x - 0.05, y)});
        C::Sprite sprite;
        sprite.art = slp;
        sprite.angleCount = 1;
        r.Emplace<C::Sprite>(e, sprite);
        r.Emplace<C::Owner>(e, C::Owner{player});
        ++s->entities;
        return e;
    };
    // The units of a battle round the map's middle, where the camera looks.
    for (uint8_t p = 1; p <= 8; ++p)
        for (int i = 0; i < 200; ++i) {
            const double x = 100 + double(random() % 4000) / 100.0, y = 100 + double(random() % 4000) / 100.0;
            const ECS::Entity e = put(x, y, s->units[size_t(random() % s->units.size())], p);
            C::Sprite& sprite = r.Get<C::Sprite>(e);
            sprite.oriented = 1;
            sprite.angleCount = 8;
            sprite.facing = uint8_t(random());
            r.Emplace<C::Health>(e, C::Health{30, 40, {}});
            r.Emplace<C::Animation>(e);
            r.Emplace<C::Selectable>(e, C::Selectable{.selected = uint8_t(p == 1 && i < 60), .priority = 1, .holdsGround = 0, .group = p == 1 && i < 30 ? 2 : 0});
        }
    for (int i = 0; i < 120; ++i) {
        const ECS::Entity e = put(90 + (i % 12) * 5, 90 + (i / 12) * 5, s->tall[size_t(i) % s->tall.size()], uint8_t(1 + i % 8));
        C::Building b;
        b.complete = 1;
        r.Emplace<C::Building>(e, b);
        r.Emplace<C::Health>(e, C::Health{500, 600, {}});
        r.Emplace<C::Selectable>(e, C::Selectable{.selected = 0, .priority = 2, .holdsGround = 0, .group = 0});
    }
    for (int i = 0; i < 3000; ++i)
        put(double(random() % 24000) / 100.0, double(random() % 24000) / 100.0, s->low[size_t(i) % s->low.size()], 0);
    return s;
}

void Camera(Rendering::Renderer& renderer, float zoom) {
    renderer.view_width = 1920;
    renderer.view_height = 1080;
    renderer.zoom = renderer.target_zoom = zoom;
    // The view's centre on tile (120, 120).
    renderer.camera_x = 0 - 960 / zoom;
    renderer.camera_y = 240 * 24 - 540 / zoom;
}

bool Meets(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The quads the last frame's list asks for, by kind, and those wholly outside the view.
void CountQuads(benchmark::State& state, const SDL_FRect& view) {
    double shadows = 0, ground = 0, standing = 0, fogged = 0, outside = 0, outlines = 0, outlines_outside = 0;
    for (const Rendering::RenderEntry& r : Rendering::Entries()) {
        if (r.shadow_texture) {
            ++shadows;
            outside += !Meets(r.shadow_destination, view);
        }
        if (!r.texture) continue;
        (r.ground_level ? ground : standing) += 1;
        fogged += !r.ground_level && r.fogged;
        outlines += r.outline_texture != nullptr;
        outlines_outside += r.outline_texture && !Meets(r.destination, view);
        outside += !Meets(r.destination, view);
    }
    state.counters["shadow_quads"] = shadows;
    state.counters["ground_quads"] = ground;
    state.counters["standing_quads"] = standing;
    state.counters["fogged_quads"] = fogged;
    state.counters["outline_quads"] = outlines;
    state.counters["outside_quads"] = outside;
    state.counters["outside_outlines"] = outlines_outside;
}

void BothPasses(benchmark::State& state) {
    Gl& gl = Window();
    if (!gl.ok || !OpenCache(gl)) {
        state.SkipWithError("no GL renderer or art");
        return;
    }
    const float zoom = float(state.range(0)) / 10.0f;
    std::unique_ptr<Stress> stress = Build();
    if (!stress) {
        state.SkipWithError("the game folder's graphics hold too few sheets");
        Done();
        return;
    }
    Rendering::Renderer renderer;
    Camera(renderer, zoom);
    Core::g_local = 1;
    // Second argument 0: everything in sight, so the veil is left out.
    if (state.range(1) == 0) ECS::Vision::MapOf(stress->world.registry)->reveal = Core::Reveal::All;
    SDL_SetRenderTarget(gl.renderer, gl.frame);
    auto frame = [&] {
        Rendering::SetZoom(gl.renderer, zoom);
        Rendering::EntityRenderer::DrawGroundLevel(stress->world, renderer, gl.renderer, 0.5f);
        Rendering::EntityRenderer::DrawStanding(renderer, gl.renderer);
    };
    // The first frame places every sheet on the art pages: not measured.
    frame();
    SDL_RenderFlush(gl.renderer);
    Rendering::SpriteBatch::TakeRuns();
    Rendering::MarkRings::TakeCounts();
    const double cpu_before = Bench::ThreadMs();
    for (auto _ : state) {
        frame();
        SDL_RenderFlush(gl.renderer);
    }
    const double cpu_ms = (Bench::ThreadMs() - cpu_before) / double(std::max<int64_t>(state.iterations(), 1));
    // The geometry calls of the sprites a frame: one a run of one texture and blend mode.
    const double frames = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["sprite_runs"] = double(Rendering::SpriteBatch::TakeRuns()) / frames;
    // Selection rings drawn as one quad of their page, and those left to a primitive a pixel.
    const Rendering::MarkRings::Counts rings = Rendering::MarkRings::TakeCounts();
    state.counters["ring_quads"] = double(rings.quads) / frames;
    state.counters["ring_dots"] = double(rings.dots) / frames;
    state.counters["records"] = double(Rendering::Entries().size());
    state.counters["entities"] = double(stress->entities);
    CountQuads(state, Rendering::ViewArea(renderer));
    state.counters["goal_ms"] = zoom >= 1 ? 3.0 : 5.0;
    state.counters["frame_budget_ms"] = 8.3;
    state.SetLabel(Bench::FigureLabel({"", "CPU (the main thread's)", cpu_ms, zoom >= 1 ? 3.0 : 5.0, "ms",
                                       "Time waits on the driver's raster threads"}));
    SDL_SetRenderTarget(gl.renderer, nullptr);
    stress.reset();
    Done();
}
BENCHMARK(BothPasses)->Args({10, 1})->Args({4, 1})->Args({10, 0})->Args({4, 0})->Unit(benchmark::kMillisecond);

// The passes' list alone (no drawing): what the CPU spends building and sorting it.
void DrawListOnly(benchmark::State& state) {
    Gl& gl = Window();
    if (!gl.ok || !OpenCache(gl)) {
        state.SkipWithError("no GL renderer or art");
        return;
    }
    const float zoom = float(state.range(0)) / 10.0f;
    std::unique_ptr<Stress> stress = Build();
    if (!stress) {
        state.SkipWithError("the game folder's graphics hold too few sheets");
        Done();
        return;
    }
    Rendering::Renderer renderer;
    Camera(renderer, zoom);
    Core::g_local = 1;
    Rendering::EntityRenderer::DrawGroundLevel(stress->world, renderer, nullptr, 0.5f);
    for (auto _ : state) Rendering::EntityRenderer::DrawGroundLevel(stress->world, renderer, nullptr, 0.5f);
    state.counters["records"] = double(Rendering::Entries().size());
    stress.reset();
    Done();
}
BENCHMARK(DrawListOnly)->Arg(10)->Arg(4)->Unit(benchmark::kMillisecond);

void PickAt(benchmark::State& state) {
    Gl& gl = Window();
    if (!gl.ok || !OpenCache(gl)) {
        state.SkipWithError("no GL renderer or art");
        return;
    }
    std::unique_ptr<Stress> stress = Build();
    if (!stress) {
        state.SkipWithError("the game folder's graphics hold too few sheets");
        Done();
        return;
    }
    Rendering::Renderer renderer;
    Camera(renderer, 1);
    Core::g_local = 1;
    Rendering::EntityRenderer::DrawGroundLevel(stress->world, renderer, nullptr, 0.5f);
    std::mt19937 random(7);
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 1024; ++i) points.push_back({float(random() % 1920), float(random() % 1080)});
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto [x, y] = points[i++ & 1023];
        const ECS::Entity e = Rendering::EntityRenderer::PickAt(stress->world.registry, x, y);
        hits += e != ECS::kNull;
        benchmark::DoNotOptimize(e);
    }
    state.counters["hit_share"] = double(hits) / double(std::max<size_t>(i, 1));
    state.counters["goal_us"] = 20;
    stress.reset();
    Done();
}
BENCHMARK(PickAt)->Unit(benchmark::kMicrosecond);

} // namespace
