/*
 * Times the fixed-point square root, the heading of a vector and the bounded random draw. The
 * first two walk the same 1024 seeded inputs, built before timing starts, so runs compare like
 * with like.
 */
#include "core/FixedMath.h"
#include "core/Random.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// Inputs spread over magnitudes and directions, so no branch pattern is learnt from one value.
std::array<Core::Fixed32, 1024> Inputs() {
    std::array<Core::Fixed32, 1024> v{};
    Core::Random r(12345);
    for (Core::Fixed32& f : v) {
        const uint64_t hi = r.NextInt(0xFFFFFFFFu), lo = r.NextInt(0xFFFFFFFFu);
        // The signed shift keeps the sign while shrinking the magnitude by a random number of
        // bits.
        f = Core::Fixed32::FromRaw(static_cast<int64_t>((hi << 32) | lo) >> r.NextInt(40));
    }
    return v;
}

void BM_Sqrt(benchmark::State& state) {
    const auto in = Inputs();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because 1024 is a power of two: 1024 & 1023 is 0. Resize the
        // array and the mask together.
        benchmark::DoNotOptimize(Core::FixedMath::Sqrt(in[i++ & 1023]));
    }
}
BENCHMARK(BM_Sqrt);

void BM_WorldVectorToHeading(benchmark::State& state) {
    const auto in = Inputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Core::FixedMath::WorldVectorToHeading(in[i & 1023], in[(i + 1) & 1023]));
        ++i;
    }
}
BENCHMARK(BM_WorldVectorToHeading);

void BM_RandomNextInt(benchmark::State& state) {
    Core::Random r(42);
    uint32_t bound = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bound);
        benchmark::DoNotOptimize(r.NextInt(bound));
    }
}
BENCHMARK(BM_RandomNextInt);

} // namespace
