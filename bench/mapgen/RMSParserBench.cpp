/*
 * Measures the parser's speed on a script made up in memory. Script writes the main text and
 * Definitions the constants it includes; the fetch callback hands these over when the parser asks
 * for their number, so no file is read while timing.
 */
#include "mapgen/RMSParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A definitions text of constants, as the scripts include it.
std::string Definitions() {
    std::string s = "/* terrain and object numbers */\n";
    // NAME_i has the value 7 * i, so NAME_3 is 21. The 400 names must cover every n % 400 that
    // Script writes.
    for (int i = 0; i < 400; ++i) s += "#const NAME_" + std::to_string(i) + " " + std::to_string(i * 7) + "\n";
    return s;
}

// A script of about the given size: lands, terrains and objects under size conditions and random
// blocks, commented, every number written through a constant.
std::string Script(size_t bytes) {
    std::string s = "#include_drs random_map.def 54000\n";
    int n = 0;
    // The size is tested before a block is added, so the text ends on a whole block and passes the
    // target by less than one block.
    while (s.size() < bytes) {
        const std::string k = std::to_string(n % 400);
        s += "<LAND_GENERATION>\nbase_terrain NAME_" + k + "\ncreate_player_lands\n{\n  terrain_type NAME_" + k +
             "\n  land_percent 60\n  if TINY_MAP\n    base_size 9\n  elseif HUGE_MAP\n    base_size 15\n  else\n"
             "    base_size 12\n  endif\n  other_zone_avoidance_distance 5 /* keep the lands apart */\n}\n"
             "<TERRAIN_GENERATION>\ncreate_terrain NAME_" + k + "\n{\n  base_terrain NAME_1\n  start_random\n"
             "  percent_chance 30\n  number_of_clumps 8\n  percent_chance 70\n  number_of_clumps 12\n  end_random\n"
             "  set_scale_by_groups\n  spacing_to_other_terrain_types 2\n}\n"
             "<OBJECTS_GENERATION>\ncreate_object NAME_" + k + "\n{\n  number_of_objects 7\n  group_placement_radius 3\n"
             "  set_tight_grouping\n  set_gaia_object_only\n  min_distance_to_players 20\n"
             "  max_distance_to_players 40\n  terrain_to_place_on NAME_" + k + "\n}\n";
        ++n;
    }
    return s;
}

void BM_ParseScript(benchmark::State& state) {
    const std::string definitions = Definitions();
    const std::string script = Script(static_cast<size_t>(state.range(0)));
    const Core::RMSParser::Fetch fetch = [&](uint32_t id, std::string& text) {
        if (id != 54000) return false;
        text = definitions;
        return true;
    };
    size_t commands = 0;
    for (auto _ : state) {
        // The same seed in every pass keeps the random blocks comparable, and MEDIUM_MAP is
        // neither of the two sizes the script tests for.
        Core::RMSScript parsed = Core::RMSParser::Parse(script, 12345, fetch, "bench", {"MEDIUM_MAP"});
        commands = 0;
        for (const Core::RMSSection& section : parsed.sections) commands += section.commands.size();
        benchmark::DoNotOptimize(parsed);
    }
    // The definitions are fetched anew by each parse, so their bytes count beside the script's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (script.size() + definitions.size())));
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_ParseScript)->Arg(200 << 10)->Unit(benchmark::kMillisecond);

} // namespace
