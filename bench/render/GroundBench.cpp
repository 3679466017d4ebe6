// The pixel-to-ground inverse projection, as the mouse and every pick use it, on a hilly map.
#include "render/Ground.h"
#include "sim/map/Grid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

void BM_Pick(benchmark::State& state) {
    Physics::Grid grid;
    grid.Resize(120, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            grid.tiles[size_t(x) + size_t(y) * 120].elevation = int(std::lround(3 + 3 * std::sin(x * 0.3) * std::cos(y * 0.2)));
    std::mt19937 random(9102);
    std::vector<std::pair<float, float>> pixels;
    for (int i = 0; i < 4096; ++i) pixels.emplace_back(float(int(random() % 11520) - 5760), float(random() % 5760));
    size_t at = 0;
    for (auto _ : state) {
        const auto [px, py] = pixels[at];
        at = (at + 1) & 4095;
        benchmark::DoNotOptimize(Rendering::Ground::Pick(grid, px, py));
    }
}
BENCHMARK(BM_Pick);

} // namespace
