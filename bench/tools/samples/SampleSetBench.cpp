// The whole sample set's generation from the sample tables, and what it weighs: counters "bytes" (all
// files) and "graphics_bytes" (graphics.drs), to keep under the 50 MB the set may take.
#include "tools/samples/Generate.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

void BM_GenerateSampleSet(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("fm-samples-bench-" + std::to_string(getpid()));
    uint64_t total = 0, graphics = 0;
    for (auto _ : state) {
        Samples::GenerateReport report;
        const std::string reason = Samples::GenerateSampleSet(std::string(FM_SOURCE_DIR) + "/assets/extracted_data",
                                                              dir.string(), {}, report);
        if (!reason.empty()) {
            state.SkipWithError(reason.c_str());
            break;
        }
        total = graphics = 0;
        for (const auto& [file, size] : report.files) {
            total += size;
            if (file.find("graphics.drs") != std::string::npos) graphics = size;
        }
    }
    state.counters["bytes"] = double(total);
    state.counters["graphics_bytes"] = double(graphics);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GenerateSampleSet)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
