// The art pages: placing 5 000 random sheets on fresh pages (growth and new pages included), and the
// look-ups a frame makes of sheets already placed. Drawn by SDL's GL renderer on the offscreen video
// driver, as the tests do.
#include "platform/GraphicCache.h"
#include "tests/platform/SlpBytes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

// Times two paths through the art cache: Place on new surfaces, and Art for sheet and player pairs
// already asked for. Both benchmarks share one hidden-window renderer, set up on first use, and
// skip themselves when it is null. Each cache is a local that Prepare fills before use and
// Shutdown empties while the renderer still exists. Sizes and keys come from fixed seeds, so runs
// can be compared.
struct Headless {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // A failed step leaves renderer null, the one thing callers test. The 0 passed to setenv keeps
    // a video driver already set in the environment.
    Headless() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
};

SDL_Renderer* Renderer() {
    // A failed start is not tried again: later calls get the same null.
    static Headless headless;
    return headless.renderer;
}

// Page sizes as Init takes them from the renderer.
void Prepare(HAL::GraphicCache& cache, SDL_Renderer* renderer) {
    cache.renderer = renderer;
    cache.render_targets = SDL_RenderTargetSupported(renderer);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // One side length serves both dimensions, so the smaller limit counts: 16384 x 8192 caps each
    // side below at 8192.
    const int32_t m = std::min(info.max_texture_width, info.max_texture_height);
    cache.texture_limit = m;
    cache.first_page_side = std::min(m, HAL::kFirstPageSide);
    cache.page_side = std::min(m, HAL::kPageSide);
    cache.largest_page_side = std::min(m, HAL::kLargestPageSide);
}

constexpr int kSheets = 5000;

void BM_PlaceRandomSheets(benchmark::State& state) {
    SDL_Renderer* renderer = Renderer();
    if (!renderer) {
        state.SkipWithError("no headless renderer");
        return;
    }
    // Seeded once outside the loop, so each iteration places different sheets.
    std::mt19937 random(8107);
    size_t pages = 0, grown = 0;
    for (auto _ : state) {
        // Making the surfaces stays off the clock, as does Shutdown below; the Place calls between
        // them are what is timed.
        state.PauseTiming();
        HAL::GraphicCache cache;
        Prepare(cache, renderer);
        std::vector<SDL_Surface*> sheets;
        for (int i = 0; i < kSheets; ++i) {
            // Sides run from 8 to 157 pixels.
            const int w = 8 + int(random() % 150), h = 8 + int(random() % 150);
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, 0xFF000000u | random());
            sheets.push_back(s);
        }
        state.ResumeTiming();
        for (SDL_Surface* s : sheets) benchmark::DoNotOptimize(cache.Place(HAL::GraphicCache::Pool::Art, s));
        state.PauseTiming();
        pages = cache.pools[0].size();
        grown = cache.retired.size();
        cache.Shutdown();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
    state.counters["growths"] = double(grown);
    // The rate scales by iterations and is then inverted into time per sheet: five iterations
    // taking 50 ms in all place 25 000 sheets, so 2 us each.
    state.counters["per_sheet"] = benchmark::Counter(double(kSheets), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaceRandomSheets)->Unit(benchmark::kMillisecond)->Iterations(5);

// 300 unit-sized sheets with player pixels, each placed for eight players; then look-ups in the order
// a frame draws them.
void BM_ArtLookUp(benchmark::State& state) {
    SDL_Renderer* renderer = Renderer();
    if (!renderer) {
        state.SkipWithError("no headless renderer");
        return;
    }
    std::mt19937 random(48);
    std::vector<std::pair<uint32_t, fm_test::Bytes>> entries;
    for (uint32_t id = 1; id <= 300; ++id) {
        HAL::SlpFrame f;
        f.width = 20 + int32_t(random() % 40);
        f.height = 20 + int32_t(random() % 40);
        const size_t n = size_t(f.width) * size_t(f.height);
        for (std::vector<uint8_t>* p : {&f.colour, &f.coverage, &f.player, &f.shadow, &f.outline}) p->assign(n, 0);
        for (size_t p = 0; p < n; ++p) {
            f.coverage[p] = 255;
            f.colour[p] = uint8_t(20 + p % 50);
            if (p % 7 == 0) f.player[p] = 3;
        }
        entries.emplace_back(id, fm_test::SlpOf({fm_test::EncodeFrame(f), fm_test::EncodeFrame(f)}));
    }
    HAL::GraphicCache cache;
    Prepare(cache, renderer);
    cache.graphics = fm_test::ArchiveOf(entries);
    cache.main_palette.assign(256, HAL::PaletteColor{10, 20, 30});
    // Covers every pair the list below can draw, 300 x 8 = 2400, so no timed call is the first for
    // its pair.
    for (uint32_t id = 1; id <= 300; ++id)
        for (int32_t player = 1; player <= 8; ++player) cache.Art(id, player);
    std::vector<std::pair<uint32_t, int32_t>> frame;
    for (int i = 0; i < 4096; ++i) frame.emplace_back(1 + random() % 300, int32_t(1 + random() % 8));
    size_t at = 0;
    for (auto _ : state) {
        const auto [id, player] = frame[at];
        // The mask wraps 4096 back to 0 and works only while the list's length is a power of two.
        at = (at + 1) & 4095;
        benchmark::DoNotOptimize(cache.Art(id, player));
    }
    cache.Shutdown();
}
BENCHMARK(BM_ArtLookUp);

} // namespace
