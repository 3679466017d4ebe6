/*
 * Times the rules parser on the sample rules.json and on generated texts of two sizes, and then
 * the full load from disk. The parse benchmarks prepare their text before the loop, so reading and
 * generating stay out of the figures, and both report bytes per second. The load benchmark passes
 * a path instead, so its file reading is timed.
 */
#include "core/Rules.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// A file that can't be opened gives an empty string, not an error, so the caller learns of it only
// through what it does with the text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped sample set, parsed into fresh tables each time.
void BM_RulesParseSample(benchmark::State& state) {
    const std::string text = ReadFile(std::string(FM_SOURCE_DIR) + "/assets/extracted_data/rules.json");
    for (auto _ : state) {
        // Fresh tables in each pass keep one parse from reusing the storage of the last; their
        // destruction is timed too.
        Core::Rules::Tables t;
        if (!Core::Rules::Parse(text, t)) state.SkipWithError("the sample rules did not parse");
        benchmark::DoNotOptimize(t.units.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RulesParseSample)->Unit(benchmark::kMillisecond);

// A rules.json the size of a full data set: n units with full-length arrays, n / 2 techs and effects, 14 civs.
std::string Synthetic(int n) {
    nlohmann::json doc;
    // push_back turns the null value into an array on first use. The eight rows then get 32 values
    // each, cycling 0, 1, 2.
    for (int r = 0; r < 8; ++r) doc["terrain_restrictions"].push_back(nlohmann::json::array());
    for (auto& row : doc["terrain_restrictions"])
        for (int t = 0; t < 32; ++t) row.push_back(t % 3);
    for (int id = 0; id < n; ++id) {
        // The library makes an object of a braced list whose elements are all pairs led by a
        // string, so "sounds" becomes an object, while "attacks", led by numbers, stays an array
        // of arrays.
        nlohmann::json u = {
            {"name", "U" + std::to_string(id)}, {"label", "Unit " + std::to_string(id)}, {"type", 70},
            {"class", id % 60}, {"hp", 30 + id % 100}, {"los", 4.5}, {"speed", 0.96}, {"size", {0.2, 0.2}},
            {"clearance", {0.2, 0.2}}, {"displacement", {0, 0, 0}}, {"missile_area", {0, 0, 0}},
            {"standing", {10000 + id, -1}}, {"walking", 10001 + id}, {"dying_graphic", 10002 + id},
            {"storage", {{11, 1, 2}, {4, -1, 2}}}, {"damage_graphics", {{1, 50, 0}}},
            {"attacks", {{4, 5}, {3, 2}}}, {"armours", {{4, 0}, {3, 0}, {8, 1}}},
            {"costs", {{0, 50, 1}, {3, 20, 1}, {4, 1, 0}}}, {"train_time", 25}, {"train_loc", 109},
            {"tasks", {{5, 15, -1, 1, 0, 0.39, 1, 200, 1, 201, 202}, {3, -1, -1, -1, 0, 0}}},
            {"sounds", {{"select", 1}, {"dying", 2}}}, {"reload", 2.0}, {"max_range", 5.0},
        };
        doc["units"][std::to_string(id)] = std::move(u);
    }
    for (int id = 0; id < n / 2; ++id) {
        doc["techs"][std::to_string(id)] = {{"name", "T"}, {"label", "T"}, {"required", {1, 2}}, {"required_count", 1},
                                            {"costs", {{0, 100, 1}, {3, 50, 1}}}, {"location", 109}, {"time", 40},
                                            {"effect", id}, {"button", 1}};
        // Tech and effect share the id, so every tech's "effect" names an entry that exists; n =
        // 1000 gives ids 0 to 499 in both.
        doc["effects"][std::to_string(id)] = {{"commands", {{4, -1, 6, 9, 1025}, {5, 50, -1, 104, 0.75}}}};
    }
    for (int civ = 0; civ < 14; ++civ) {
        nlohmann::json c = {{"id", civ}, {"name", "C"}, {"tech_tree", 1}, {"team_bonus", 2}};
        for (int s = 0; s < 200; ++s) c["resources"].push_back(s * 0.5);
        // Every third unit is listed: for n = 1000 that is 0, 3, ... 999, or 334 ids per civ.
        for (int u = 0; u < n; u += 3) c["enabled"].push_back(u);
        doc["civs"].push_back(std::move(c));
    }
    return doc.dump();
}

void BM_RulesParseSynthetic(benchmark::State& state) {
    const std::string text = Synthetic(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Core::Rules::Tables t;
        if (!Core::Rules::Parse(text, t)) state.SkipWithError("the synthetic rules did not parse");
        benchmark::DoNotOptimize(t.units.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RulesParseSynthetic)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The whole load as start-up does it: file, parse, swap in, log line.
void BM_RulesLoadSample(benchmark::State& state) {
    const std::string path = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/rules.json";
    std::ostringstream sink;
    auto* old = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        if (!Core::Rules::Load(path)) state.SkipWithError("the sample rules did not load");
        // Emptied after each load, or the log text would pile up over the iterations.
        sink.str("");
    }
    // cout must get its own buffer back before sink is destroyed at the end of the function, or
    // later output would go through a dangling pointer.
    std::cout.rdbuf(old);
}
BENCHMARK(BM_RulesLoadSample)->Unit(benchmark::kMillisecond);

} // namespace
