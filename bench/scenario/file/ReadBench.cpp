// Reading a large scenario: a 1024 by 1024 map with 100 000 objects, made by the tests' builder and
// compressed by zlib. Besides the time it reports the heap one read raised (through operator new, which
// holds every record and the reader's window) against the expanded size, whose goal is three times.
#include "scenario/file/Reader.h"
#include "tests/scenario/file/Builder.h"
#include "tests/CountingAllocator.h"

#include <benchmark/benchmark.h>

namespace {

const fm_test::scenario::Built& Large() {
    static const fm_test::scenario::Built built = [] {
        fm_test::scenario::Recipe r;
        r.width = 1024, r.height = 1024;
        r.lists = 1, r.units_per_list = 100000;
        r.triggers = 50;
        return fm_test::scenario::Build(r);
    }();
    return built;
}

void ReadLargeScenario(benchmark::State& state) {
    const auto& built = Large();
    size_t peak = 0;
    for (auto _ : state) {
        Scenario::File file;
        const size_t before = Counting::Mark();
        const bool read = Scenario::Read(built.file, file);
        peak = std::max(peak, Counting::Peak() - before);
        if (!read) state.SkipWithError("the scenario does not read");
        benchmark::DoNotOptimize(file);
    }
    std::vector<uint8_t> expanded;
    Scenario::Expand(built.file, expanded);
    state.counters["file_MiB"] = double(built.file.size()) / (1 << 20);
    state.counters["expanded_MiB"] = double(expanded.size()) / (1 << 20);
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
    state.counters["peak_per_expanded"] = double(peak) / double(expanded.size());
}
BENCHMARK(ReadLargeScenario)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Expanding the same file: plain inflation into one buffer, the floor of any reader.
void ExpandLargeScenario(benchmark::State& state) {
    const auto& built = Large();
    for (auto _ : state) {
        std::vector<uint8_t> expanded;
        Scenario::Expand(built.file, expanded);
        benchmark::DoNotOptimize(expanded);
    }
}
BENCHMARK(ExpandLargeScenario)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
