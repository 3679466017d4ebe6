// Sprite decoding and atlas building over a whole graphics archive. The archive is made here: 300 sheets
// of 12 frames, unit-sized (40 to 100 pixels a side) with runs of colour, player colour, shadow and
// outline like real art.
#include "platform/GraphicCache.h"
#include "platform/Slp.h"
#include "tests/platform/SlpBytes.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

HAL::SlpFrame RandomFrame(std::mt19937& random) {
    HAL::SlpFrame f;
    f.width = int32_t(random() % 61) + 40;
    f.height = int32_t(random() % 61) + 40;
    const size_t n = size_t(f.width) * f.height;
    for (std::vector<uint8_t>* p : {&f.colour, &f.coverage, &f.player, &f.shadow, &f.outline}) p->assign(n, 0);
    for (int32_t y = 0; y < f.height; ++y) {
        // A body in the middle of each row, a shadow to its right, an outline pixel at its left edge.
        const int32_t left = int32_t(random() % uint32_t(f.width / 3));
        const int32_t right = f.width - 1 - int32_t(random() % uint32_t(f.width / 3));
        const size_t row = size_t(y) * f.width;
        f.outline[row + left] = 255;
        for (int32_t x = left + 1; x < right; ++x) {
            const size_t p = row + x;
            f.coverage[p] = 255;
            f.colour[p] = uint8_t(random() % 4 ? 60 + (x / 4) % 8 : random());
            if (x % 9 == 0) f.player[p] = f.colour[p] = uint8_t(1 + random() % 7);
        }
        for (int32_t x = right; x < f.width; ++x) f.shadow[row + x] = 255;
    }
    return f;
}

const HAL::DrsArchive& Archive() {
    static const HAL::DrsArchive archive = [] {
        std::mt19937 random(35);
        std::vector<std::pair<uint32_t, fm_test::Bytes>> sheets;
        for (uint32_t id = 0; id < 300; ++id) {
            std::vector<fm_test::SlpFrameBytes> frames;
            for (int i = 0; i < 12; ++i) frames.push_back(fm_test::EncodeFrame(RandomFrame(random)));
            sheets.emplace_back(1000 + id, fm_test::SlpOf(frames));
        }
        return fm_test::ArchiveOf(sheets);
    }();
    return archive;
}

void BM_DecodeEverySheet(benchmark::State& state) {
    const HAL::DrsArchive& archive = Archive();
    HAL::SlpFrame frame;
    int64_t pixels = 0;
    for (auto _ : state) {
        for (const auto& [id, entry] : archive.entries) {
            const size_t frames = HAL::SlpReadHeaders(archive, id).size();
            for (uint32_t i = 0; i < frames; ++i) {
                HAL::SlpDecodeFrame(archive, id, i, frame);
                pixels += int64_t(frame.colour.size());
            }
        }
        benchmark::DoNotOptimize(frame.coverage.data());
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeEverySheet)->Unit(benchmark::kMillisecond);

// Coverage atlases (layout, decoding, mask) for every sheet, from an empty cache each time.
void BM_BuildEveryAtlas(benchmark::State& state) {
    for (auto _ : state) {
        HAL::GraphicCache cache;
        cache.graphics = Archive();
        for (const auto& [id, entry] : cache.graphics.entries) benchmark::DoNotOptimize(cache.GetAtlas(id));
    }
}
BENCHMARK(BM_BuildEveryAtlas)->Unit(benchmark::kMillisecond);

// Painted surfaces of every sheet in the whole-art layer: what a textured atlas costs before upload.
void BM_PaintEveryAtlas(benchmark::State& state) {
    HAL::GraphicCache cache;
    cache.graphics = Archive();
    cache.main_palette.assign(256, HAL::PaletteColor{10, 20, 30});
    for (const auto& [id, entry] : cache.graphics.entries) cache.GetAtlas(id);
    for (auto _ : state) {
        for (const auto& [id, atlas] : cache.graphics_atlases) {
            SDL_Surface* s = cache.DrawLayer(cache.graphics, id, atlas, HAL::Layer::Whole, 1, cache.main_palette, 0,
                                             nullptr, nullptr);
            SDL_FreeSurface(s);
        }
    }
}
BENCHMARK(BM_PaintEveryAtlas)->Unit(benchmark::kMillisecond);

} // namespace
