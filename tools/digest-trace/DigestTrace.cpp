// digest-trace DATA_DIR SCRIPT [LAST_TICK]
//
// Starts the fixed game (seed 42, 120 tiles, four players of civilisation 1, the tables of DATA_DIR),
// applies the command script and prints "tick digest" (decimal tick, 16 hex digits) after every 256th
// step up to LAST_TICK (4096). Every build of the program must print the same bytes.
//
// Until a map generator is linked, the world stands on a flat grass map with a gold mine, a stone mine
// and a clump of trees beside each start, at the four quarter points of the map.
//
// The script: one command a line, "tick kind player fields", blank lines and '#' comments skipped. A
// unit is named NAME:n, the player's n-th entity of that unit name in identifier order at the time the
// command is given; a target of another player is P/NAME:n.
//   move U x y            gather U P/NAME:n       build U NAME x y
//   train U NAME          attack U P/NAME:n
#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "sim/Components.h"
#include "sim/Digest.h"
#include "sim/Simulation.h"
#include "sim/terrain/Navigation.h"
#include "sim/units/Resources.h"
#include "sim/units/Units.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;
using Core::Fixed32;

constexpr uint64_t kEvery = 256;

struct Line {
    uint64_t tick = 0;
    std::string kind, unit, a, b, c;
    int player = 0;
    int number = 0;  // line number in the script
};

bool ReadScript(const std::string& path, std::vector<Line>& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "[DigestTrace] Cannot open the script %s\n", path.c_str());
        return false;
    }
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line line;
        line.number = n;
        if (!(words >> line.tick)) continue;
        if (!(words >> line.kind >> line.player >> line.unit)) {
            std::fprintf(stderr, "[DigestTrace] Line %d: expected tick, kind, player and unit\n", n);
            return false;
        }
        words >> line.a >> line.b >> line.c;
        out.push_back(line);
    }
    std::stable_sort(out.begin(), out.end(), [](const Line& x, const Line& y) { return x.tick < y.tick; });
    return true;
}

int32_t UnitId(const std::string& name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

// NAME:n of the player, or P/NAME:n; kNoEntity when there is none.
Core::EntityId Find(ECS::Registry& r, int player, std::string word) {
    if (const size_t slash = word.find('/'); slash != std::string::npos) {
        player = std::atoi(word.substr(0, slash).c_str());
        word = word.substr(slash + 1);
    }
    const size_t colon = word.find(':');
    const int32_t unit = UnitId(word.substr(0, colon));
    const int nth = colon == std::string::npos ? 0 : std::atoi(word.substr(colon + 1).c_str());
    std::vector<uint32_t> found;
    r.View<C::Identity, C::Owner>().Each([&](ECS::Entity e, C::Identity& id, C::Owner& owner) {
        if (id.unit == unit && owner.player == player) found.push_back(ECS::RawOf(e));
    });
    std::sort(found.begin(), found.end());
    return nth >= 0 && static_cast<size_t>(nth) < found.size() ? found[nth] : Core::kNoEntity;
}

bool Give(ECS::Simulation& world, const Line& line) {
    ECS::Registry& r = world.registry;
    const auto player = static_cast<uint8_t>(line.player);
    const Core::EntityId unit = Find(r, line.player, line.unit);
    auto whole = [](const std::string& s) { return Fixed32::FromInt(std::atoi(s.c_str())); };
    if (unit == Core::kNoEntity) {
        std::fprintf(stderr, "[DigestTrace] Line %d: no %s of player %d\n", line.number, line.unit.c_str(), line.player);
        return false;
    }
    if (line.kind == "move") {
        world.inbox.PushCommand(Core::MoveCommand{unit, whole(line.a), whole(line.b), player});
    } else if (line.kind == "gather") {
        world.inbox.PushCommand(Core::GatherCommand{unit, Find(r, line.player, line.a), player});
    } else if (line.kind == "attack") {
        world.inbox.PushCommand(Core::AttackCommand{unit, Find(r, line.player, line.a), player});
    } else if (line.kind == "build") {
        world.inbox.PushCommand(Core::BuildCommand{unit, UnitId(line.a), std::atoi(line.b.c_str()),
                                                   std::atoi(line.c.c_str()), player});
    } else if (line.kind == "train") {
        world.inbox.PushCommand(Core::TrainCommand{unit, UnitId(line.a), player, {}});
    } else {
        std::fprintf(stderr, "[DigestTrace] Line %d: unknown command %s\n", line.number, line.kind.c_str());
        return false;
    }
    return true;
}

bool LoadTables(const std::string& dir) {
    Core::ConfigManager& cm = Core::ConfigManager::Get();
    const std::string d = dir + "/";
    bool ok = Core::Rules::Load(d + "rules.json");
    ok = ok && cm.LoadExtractedData(d + "units.json", d + "graphics.json");
    // The further tables are optional to the step; a missing one is said by its loader.
    cm.LoadInterfaceData(d + "interface.json");
    cm.LoadShadows(d + "shadows.json");
    cm.LoadAnnexes(d + "annexes.dat.json");
    cm.LoadAnimations(d + "animations.json");
    cm.LoadTerrainData(d + "terrain.json");
    cm.LoadBuildingArt(d + "buildings.json");
    Core::Media::Load(d + "media.json");
    return ok;
}

void Nature(ECS::Registry& r, const char* name, Core::ResourceType kind, int amount, int x, int y) {
    const ECS::Entity e = ECS::Units::Spawn(r, UnitId(name), 0, {Fixed32::FromInt(x), Fixed32::FromInt(y)});
    if (e != ECS::kNull) r.Emplace<C::Resource>(e, C::Resource{static_cast<uint8_t>(kind), amount});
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
    const bool loaded = LoadTables(argv[1]);
    std::vector<Line> script;
    const bool read = ReadScript(argv[2], script);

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
    const std::vector<std::pair<int, int>> starts = {{30, 30}, {90, 90}, {30, 90}, {90, 30}};
    bool started = loaded && read && world.BeginStart(setup);
    if (started) {
        for (const auto& [x, y] : starts) {
            Nature(world.registry, "GOLDM", Core::ResourceType::Gold, 800, x + 7, y);
            Nature(world.registry, "STONM", Core::ResourceType::Stone, 350, x, y + 7);
            for (int t = 0; t < 6; ++t)
                Nature(world.registry, "TREES", Core::ResourceType::Wood, 100, x - 8 - t % 2, y - 3 + t);
        }
        started = world.FinishStart(starts);
    }
    std::fflush(stdout);
    if (dup2(trace, STDOUT_FILENO) < 0) return 1;
    close(trace);
    if (!started) {
        std::fprintf(stderr, "[DigestTrace] The game did not start\n");
        return 1;
    }

    size_t next = 0;
    for (uint64_t tick = 1; tick <= last; ++tick) {
        // A command of tick t is pushed before step t, whose orders stage takes it.
        for (; next < script.size() && script[next].tick <= tick; ++next)
            if (!Give(world, script[next])) return 1;
        world.Update(ECS::kStepMs);
        if (tick % kEvery == 0) std::printf("%" PRIu64 " %016" PRIx64 "\n", tick, ECS::Digest::Of(world.registry));
    }
    return 0;
}
