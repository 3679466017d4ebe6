/*
 * Times one fixed-point multiplication and one division on raw operands wider than 31 bits.
 */
#include "core/Fixed32.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Fixed32Multiply(benchmark::State& state) {
    Core::Fixed32 a = Core::Fixed32::FromRaw(0x123456789ll), b = Core::Fixed32::FromRaw(0x87654321ll);
    // Passing the variable a through DoNotOptimize makes the compiler assume it changed, so the
    // product can't be folded or moved out of the loop.
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a * b);
    }
}
BENCHMARK(BM_Fixed32Multiply);

void BM_Fixed32Divide(benchmark::State& state) {
    Core::Fixed32 a = Core::Fixed32::FromRaw(0x123456789ll), b = Core::Fixed32::FromRaw(0x87654321ll);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a / b);
    }
}
BENCHMARK(BM_Fixed32Divide);

} // namespace
