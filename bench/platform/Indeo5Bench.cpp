// Frames a second of the video decoder on a 640 x 480 stream: a key frame, then inter frames with
// half-sample vectors and DC residuals in every luma block, and frames with empty macroblocks.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Indeo5.h"
#include "tests/platform/Iv50Frames.h"

namespace {

void BM_Indeo5Decode640x480(benchmark::State& state) {
    TestIv50::Frame key = Iv50Test::DcKeyFrame(640, 480, 1, 20);
    key.half_vectors = true;
    std::vector<std::vector<uint8_t>> frames{TestIv50::Encode(key)};
    for (uint32_t i = 0; i < 15; ++i) {
        Iv50Test::InterOptions o;
        o.residual = 8;
        o.max_vector = 6;
        o.empty_every = i % 3 == 2 ? 2 : 0;
        TestIv50::Frame f = Iv50Test::InterFrame(key, i + 1, o);
        f.number = int32_t(i + 1);
        frames.push_back(TestIv50::Encode(f));
    }
    auto decoder = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*decoder);
    HAL::Indeo5::Picture picture;
    size_t decoded = 0;
    for (auto _ : state) {
        for (const auto& bytes : frames) {
            if (HAL::Indeo5::Decode(*decoder, bytes.data(), bytes.size(), picture) != HAL::Indeo5::Outcome::Picture) {
                state.SkipWithError(decoder->error.c_str());
                return;
            }
        }
        decoded += frames.size();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(decoded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Indeo5Decode640x480)->Unit(benchmark::kMillisecond);

// The conversion the player does before every upload.
void BM_Indeo5ToArgb640x480(benchmark::State& state) {
    auto decoder = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*decoder);
    HAL::Indeo5::Picture picture;
    const std::vector<uint8_t> key = TestIv50::Encode(Iv50Test::DcKeyFrame(640, 480, 1, 20));
    HAL::Indeo5::Decode(*decoder, key.data(), key.size(), picture);
    std::vector<uint32_t> pixels(640 * 480);
    for (auto _ : state) {
        HAL::Indeo5::ToArgb(picture, pixels.data(), 640 * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Indeo5ToArgb640x480)->Unit(benchmark::kMillisecond);

}  // namespace
