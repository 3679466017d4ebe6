// digest-trace DATA_DIR SCRIPT [LAST_TICK]
//
// Starts the fixed game (seed 42, 120 tiles, four players of civilisation 1, the tables of DATA_DIR),
// applies the command script and prints "tick digest" (decimal tick, 16 hex digits) after every 256th
// step up to LAST_TICK (4096). Every build of the program must print the same bytes.
//
// Two shorter games follow, each to tick 2048 (or LAST_TICK when smaller), their lines led by the game's
// name: "computers", the same start with seats 3 and 4 played by computer players (on the standard scripts of
// DATA_DIR/../ai_scripts) while seats 1 and 2 take their lines of the script; and "scenario", the sample scenario with triggers (written and read
// back through the scenario file's writer and reader) with seat 2 a computer player, ended by a line of
// how many triggers fired and how many display lines they posted.
//
// The world is started as a game is (`ECS::Simulation::Init`): its map made from the setup's map script,
// read from DATA_DIR/../map_scripts, by the script generator.
//
// The script's lines are those of tools/digest-trace/CommandScript.h.
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/Triggers.h"
#include "sim/Digest.h"
#include "sim/Simulation.h"
#include "tools/digest-trace/CommandScript.h"
#include "tools/samples/scenarios/Scenarios.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t kEvery = 256;
constexpr uint64_t kShortGame = 2048;

// The computer players' standard scripts, from the sample set's folder of them (each file named by its
// text id, "60026-randomgame.per"), beside the map scripts.
std::function<bool(uint32_t, std::string&)> WithStandardScripts(std::function<bool(uint32_t, std::string&)> maps,
                                                                 const std::string& folder) {
    std::map<uint32_t, std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const size_t dash = name.find('-');
        if (dash == 0 || dash == std::string::npos || entry.path().extension() != ".per") continue;
        uint32_t id = 0;
        bool digits = true;
        for (size_t i = 0; i < dash && digits; ++i) {
            digits = name[i] >= '0' && name[i] <= '9' && id < 10000000u;
            id = id * 10 + static_cast<uint32_t>(name[i] - '0');
        }
        if (digits) files[id] = entry.path();
    }
    return [maps = std::move(maps), files = std::move(files)](uint32_t id, std::string& text) {
        const auto found = files.find(id);
        if (found == files.end()) return maps(id, text);
        std::ifstream in(found->second, std::ios::binary);
        if (!in) return false;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        return true;
    };
}

// Starts the world with the start's success lines kept off the trace.
bool QuietInit(ECS::Simulation& world, const Core::GameSetup& setup) {
    std::fflush(stdout);
    const int trace = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (trace < 0 || sink < 0 || dup2(sink, STDOUT_FILENO) < 0) return false;
    close(sink);
    const bool started = world.Init(setup);
    std::fflush(stdout);
    const bool back = dup2(trace, STDOUT_FILENO) >= 0;
    close(trace);
    return started && back;
}

// Steps the world to `last`, giving the script's lines of the players `takes` marks (every line when
// it is null), and prints "[name ]tick digest" every kEvery steps. False when a line cannot be given.
bool Play(ECS::Simulation& world, const std::vector<CommandScript::Line>& script, const std::array<bool, 9>* takes,
          uint64_t last, const std::string& name) {
    const std::string lead = name.empty() ? name : name + " ";
    size_t next = 0;
    for (uint64_t tick = 1; tick <= last; ++tick) {
        // A command of tick t is pushed before step t, whose orders stage takes it.
        for (; next < script.size() && script[next].tick <= tick; ++next) {
            const CommandScript::Line& line = script[next];
            if (takes && (line.player < 0 || line.player > 8 || !(*takes)[static_cast<size_t>(line.player)])) continue;
            if (!CommandScript::Give(world, line)) return false;
        }
        world.Update(ECS::kStepMs);
        if (tick % kEvery == 0)
            std::printf("%s%" PRIu64 " %016" PRIx64 "\n", lead.c_str(), tick, ECS::Digest::Of(world.registry));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: digest-trace DATA_DIR SCRIPT [LAST_TICK]\n");
        return 2;
    }
    const uint64_t last = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 4096;
    // The loaders' success lines go to stdout: keep the trace alone there.
    std::fflush(stdout);
    const int trace = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (trace < 0 || sink < 0 || dup2(sink, STDOUT_FILENO) < 0) return 1;
    close(sink);
    const bool loaded = CommandScript::LoadTables(argv[1]);
    std::vector<CommandScript::Line> script;
    const bool read = CommandScript::Read(argv[2], script);

    Core::GameSetup setup;
    setup.seed = 42;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= 4; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    static ECS::Simulation world;  // large: off the stack
    world.mapTexts = CommandScript::MapTexts(argv[1] + std::string("/../map_scripts"));
    const std::string scripts = argv[1] + std::string("/../ai_scripts");
    const bool started = loaded && read && world.Init(setup);
    std::fflush(stdout);
    if (dup2(trace, STDOUT_FILENO) < 0) return 1;
    close(trace);
    if (!started) {
        std::fprintf(stderr, "[DigestTrace] The game did not start\n");
        return 1;
    }
    if (!Play(world, script, nullptr, last, "")) return 1;

    const uint64_t shortLast = std::min(last, kShortGame);
    {
        Core::GameSetup mixed = setup;
        mixed.players[3].computer = 1;
        mixed.players[4].computer = 1;
        const std::array<bool, 9> takes{false, true, true, false, false, false, false, false, false};
        auto computers = std::make_unique<ECS::Simulation>();
        computers->mapTexts = WithStandardScripts(world.mapTexts, scripts);
        if (!QuietInit(*computers, mixed)) {
            std::fprintf(stderr, "[DigestTrace] The game with computer players did not start\n");
            return 1;
        }
        if (!Play(*computers, script, &takes, shortLast, "computers")) return 1;
    }
    {
        // Through the file's bytes, as a scenario reaches a game.
        std::vector<uint8_t> bytes;
        Scenario::File file;
        std::string why;
        if (!Scenario::Write(SampleScenarios::Trials(), bytes, &why) || !Scenario::Read(bytes, file, &why)) {
            std::fprintf(stderr, "[DigestTrace] The sample scenario did not round-trip: %s\n", why.c_str());
            return 1;
        }
        Core::GameSetup start = Core::DefaultSetup();
        start.seed = 42;
        start.map_tiles = static_cast<int32_t>(file.width);
        start.lock_teams = 0;
        start.players[2].computer = 1;
        auto game = std::make_unique<ECS::Simulation>();
        game->mapTexts = WithStandardScripts(world.mapTexts, scripts);
        game->scenario = &file;
        if (!QuietInit(*game, start)) {
            std::fprintf(stderr, "[DigestTrace] The scenario game did not start\n");
            return 1;
        }
        if (!Play(*game, {}, nullptr, shortLast, "scenario")) return 1;
        const ECS::Triggers::State* state = ECS::Triggers::Read(game->registry);
        const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(game->registry);
        size_t fired = 0;
        if (state)
            for (const ECS::Triggers::Status& s : state->status) fired += s.fired;
        std::printf("scenario fired %zu display %zu\n", fired, display ? display->lines.size() : size_t{0});
    }
    return 0;
}
