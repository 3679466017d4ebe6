// save-continue DATA_DIR TICK OUT SCRIPT
//
// The "computers" game of digest-trace (seats 1 and 2 taking SCRIPT's lines) played to TICK and saved
// to the file OUT, the save restored into a fresh world, and both worlds stepped 4096 more ticks with the
// same lines: "save bytes digest" (the file's size and its world digest), a line "continue tick digest"
// every 256 steps, then "save-continue passed", or "save-continue failed" at the first tick whose
// digests differ (exit 1). Every build must write the same file and print the same lines. TICK may be
// several ticks in rising order ("3750,7500,18750"): one game saves at each, to OUT.TICK.sav, and each
// save's world steps beside it; the save and continue lines then name the save's tick after their
// first word.
//
// A program of its own, apart from digest-trace: the unoptimised g++ build traces games but saves none,
// and so compiles neither the saved-game library nor the codec under it.

#include "net/Files.h"
#include "save/Save.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/CommandScript.h"
#include "tools/digest-trace/Trace.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// TICK: one tick, or up to 16 in rising order with commas between.
bool ReadTicks(const char* text, std::vector<uint64_t>& at) {
    for (const char* c = text; *c;) {
        char* end = nullptr;
        const uint64_t tick = std::strtoull(c, &end, 10);
        if (end == c || tick == 0 || tick > (uint64_t{1} << 40) || (!at.empty() && tick <= at.back()) ||
            (*end != ',' && *end != 0) || (*end == ',' && end[1] == 0) || at.size() >= 16)
            return false;
        at.push_back(tick);
        c = *end == ',' ? end + 1 : end;
    }
    return !at.empty();
}

// A save of the game at one tick, restored into a world of its own that steps beside the game.
struct Continued {
    uint64_t at = 0;
    std::unique_ptr<ECS::Simulation> world;
    size_t next = 0;  // the script's next line for it
};

// The game played to the last of `at` (ascending) and kContinue ticks on, saved at each of them (to
// `path` for one tick, else to path.TICK.sav) and each save restored into a fresh world from `fresh`
// that steps beside the game for kContinue ticks, their digests compared at every tick: one game serves
// every save, where a game per save played the start again each time. With several ticks every line
// after a save names it ("save TICK ...", "continue TICK ...").
int SaveContinue(ECS::Simulation& game, const std::function<std::unique_ptr<ECS::Simulation>()>& fresh,
                 const std::vector<CommandScript::Line>& script, const std::array<bool, 9>& takes,
                 const std::vector<uint64_t>& at, const std::string& path) {
    constexpr uint64_t kContinue = 4096;
    const bool several = at.size() > 1;
    size_t next = 0, saves = 0;
    std::vector<Continued> running;
    for (uint64_t tick = 1; tick <= at.back() + kContinue; ++tick) {
        if (!Trace::GiveDue(game, script, takes, next, tick)) return 1;
        for (Continued& c : running)
            if (!Trace::GiveDue(*c.world, script, takes, c.next, tick)) return 1;
        game.Update(ECS::kStepMs);
        const uint64_t digest = ECS::Digest::Of(game.registry);
        for (Continued& c : running) {
            c.world->Update(ECS::kStepMs);
            if (digest != ECS::Digest::Of(c.world->registry)) {
                std::printf("save-continue failed: the world restored at tick %" PRIu64 " parts at tick %" PRIu64 "\n",
                            c.at, tick);
                return 1;
            }
            if ((tick - c.at) % Trace::kEvery == 0) {
                if (several) std::printf("continue %" PRIu64 " %" PRIu64 " %016" PRIx64 "\n", c.at, tick, digest);
                else std::printf("continue %" PRIu64 " %016" PRIx64 "\n", tick, digest);
            }
        }
        std::erase_if(running, [&](const Continued& c) { return tick >= c.at + kContinue; });
        if (saves >= at.size() || tick != at[saves]) continue;
        const std::string file = several ? path + "." + std::to_string(tick) + ".sav" : path;
        std::vector<uint8_t> bytes;
        std::string why;
        if (!Save::Write(game, bytes) || !Save::WriteBytes(file, bytes)) {
            std::printf("save-continue failed: the game was not saved to %s\n", file.c_str());
            return 1;
        }
        Continued c{tick, fresh(), next};
        if (!Trace::Quietly([&] { return Save::Read(*c.world, bytes, &why); })) {
            std::printf("save-continue failed: the save was refused: %s\n", why.c_str());
            return 1;
        }
        if (several) std::printf("save %" PRIu64 " %zu %016" PRIx64 "\n", tick, bytes.size(), ECS::Digest::Of(c.world->registry));
        else std::printf("save %zu %016" PRIx64 "\n", bytes.size(), ECS::Digest::Of(c.world->registry));
        running.push_back(std::move(c));
        ++saves;
    }
    std::printf("save-continue passed\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: save-continue DATA_DIR TICK OUT SCRIPT\n");
        return 2;
    }
    std::vector<uint64_t> at;
    if (!ReadTicks(argv[2], at)) {
        std::fprintf(stderr, "[SaveContinue] TICK is up to 16 ticks in rising order, such as 3750,7500\n");
        return 2;
    }
    const std::string data = argv[1];
    std::vector<CommandScript::Line> script;
    // The loaders' success lines go to stdout: keep the trace alone there.
    if (!Trace::Quietly([&] { return CommandScript::LoadTables(data); }) || !CommandScript::Read(argv[4], script)) {
        std::fprintf(stderr, "[SaveContinue] The game did not start\n");
        return 1;
    }
    const auto texts = CommandScript::WithStandardScripts(CommandScript::MapTexts(data + "/../map_scripts"),
                                                          data + "/../ai_scripts");
    auto game = std::make_unique<ECS::Simulation>();
    game->mapTexts = texts;
    if (!Trace::QuietInit(*game, Trace::Computers())) {
        std::fprintf(stderr, "[SaveContinue] The game with computer players did not start\n");
        return 1;
    }
    const auto fresh = [&texts] {
        auto restored = std::make_unique<ECS::Simulation>();
        restored->mapTexts = texts;
        return restored;
    };
    return SaveContinue(*game, fresh, script, Trace::kComputersTake, at, argv[3]);
}
