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
//
// digest-trace DATA_DIR --economy [MINUTES [THREADS]]
//
// One computer seat (seat 1, the standard script) and nobody else on the same map, played without a
// human command for MINUTES game minutes (12): a line a minute of the seat's population, villagers,
// finished houses and what it gathered (food, wood, stone, gold), then "economy passed" or "economy
// failed" with the reason. Exits with 1 unless the seat gathered all four resources, trained villagers
// and built a house. THREADS (1 to 8) sets the threads the step may use; the output must not change.
//
// digest-trace DATA_DIR --eight [MINUTES [WORLDS]]
//
// Eight computer seats on the standard scripts, nobody else, for MINUTES game minutes (10) in two worlds
// started alike: a line a minute of the first world's digest and how many units and buildings every seat
// has, then "eight passed", or "eight failed" at the first minute whose digests or computer players'
// states differ between the two worlds (exit 1). WORLDS 1 plays the first world alone, for the same
// lines at half the cost: a second build compared with one that played both need not repeat the twin.
//
// digest-trace DATA_DIR --play [MINUTES [SEED [fall]]]
//
// Seat 1 a computer player on the standard scripts, seat 2 a player who never gives a command, for
// MINUTES game minutes (30) of the game started with SEED (42): a line a minute of the computer's age, villagers, soldiers, finished walls
// and gates, soldiers within reach of the idle player's town and the idle player's hurt or lost objects;
// then the minute at which each of these was first seen ("never"): the second age, the villagers the
// script wants before it, an army of five, soldiers in the idle town harming it, a wall, a gate; then
// "play passed", or "play failed" (exit 1) when one was never seen, the age came before the villagers,
// or the villagers outgrew the script's target for their age.
//
// The last of these lines: "play town centre fell minute M" (or "never"), the minute the idle player had
// no town centre left; it decides nothing of "passed". With "fall" the game stops at the end of that
// minute, the lines of what was first seen then cover the minutes played, and the last line is "play
// stopped at the fall" in place of the verdict (exit 0): for a check that asks only when the centre fell.
//
// digest-trace DATA_DIR --duel [MINUTES [SEED]]
//
// Seats 1 and 2 computer players on the standard scripts against each other for at most MINUTES game
// minutes (45) of the game started with SEED (42): a line a minute of the world's digest and, for each
// seat, its age, population, villagers, soldiers (the scout left out), finished buildings and the food,
// wood, gold and stone it has banked; then "duel winner seat S minute M by conquest" (or "by
// resignation") when the game is over with a winner (exit 0), else "duel no winner by minute M" (exit 1).
#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "core/Threads.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/Triggers.h"
#include "sim/Components.h"
#include "sim/world/Digest.h"
#include "sim/buildings/Population.h"
#include "sim/match/Score.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Walls.h"
#include "sim/units/Workers.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/CommandScript.h"
#include "tools/digest-trace/Trace.h"
#include "tools/samples/scenarios/Scenarios.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Trace::kEvery;
using Trace::QuietInit;

constexpr uint64_t kShortGame = 2048;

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

struct Census {
    int population = 0, villagers = 0, houses = 0;
    std::array<int32_t, 4> gathered{};
};

Census Count(const ECS::Registry& r, uint8_t seat) {
    namespace C = ECS::Components;
    constexpr int32_t kHouse = 70;
    Census c;
    c.population = ECS::Population::Used(r, seat);
    r.View<C::Owner, C::Identity, C::Health>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Identity& id, const C::Health& h) {
            if (o.player != seat || h.hitPoints <= 0) return;
            if (const C::Worker* w = r.TryGet<C::Worker>(e); w && w->own_unit < 0) ++c.villagers;
            if (const C::Building* b = r.TryGet<C::Building>(e); b && b->complete && id.unit == kHouse) ++c.houses;
        });
    if (const ECS::Score::Record* record = ECS::Score::Of(r, seat)) c.gathered = record->gathered;
    return c;
}

int Economy(ECS::Simulation& world, uint64_t minutes) {
    const uint64_t perMinute = 60000 / ECS::kStepMs;
    const Census first = Count(world.registry, 1);
    Census now = first;
    for (uint64_t m = 1; m <= minutes; ++m) {
        for (uint64_t i = 0; i < perMinute; ++i) world.Update(ECS::kStepMs);
        now = Count(world.registry, 1);
        std::printf("economy minute %" PRIu64 " population %d villagers %d houses %d gathered %d %d %d %d\n", m,
                    now.population, now.villagers, now.houses, now.gathered[0], now.gathered[1], now.gathered[2],
                    now.gathered[3]);
    }
    std::string why;
    static const char* const kNames[4] = {"food", "wood", "stone", "gold"};  // the score's slot order
    for (size_t k = 0; k < 4; ++k)
        if (now.gathered[k] <= 0) why += std::string(why.empty() ? "" : ", ") + "no " + kNames[k] + " gathered";
    if (now.villagers <= first.villagers) why += std::string(why.empty() ? "" : ", ") + "no villager trained";
    if (now.houses <= first.houses) why += std::string(why.empty() ? "" : ", ") + "no house built";
    if (why.empty()) {
        std::printf("economy passed\n");
        return 0;
    }
    std::printf("economy failed: %s\n", why.c_str());
    return 1;
}

// Units and buildings of each seat, living.
std::array<int, 9> Counts(const ECS::Registry& r) {
    namespace C = ECS::Components;
    std::array<int, 9> n{};
    r.View<C::Owner, C::Identity, C::Health>().Each([&](ECS::Entity, const C::Owner& o, const C::Identity&, const C::Health& h) {
        if (o.player <= 8 && h.hitPoints > 0) ++n[o.player];
    });
    return n;
}

// b null: the first world alone, nothing to compare it with.
int Eight(ECS::Simulation& a, ECS::Simulation* b, uint64_t minutes) {
    const uint64_t perMinute = 60000 / ECS::kStepMs;
    for (uint64_t m = 1; m <= minutes; ++m) {
        for (uint64_t i = 0; i < perMinute; ++i) {
            a.Update(ECS::kStepMs);
            if (b) b->Update(ECS::kStepMs);
        }
        const uint64_t digest = ECS::Digest::Of(a.registry);
        const AI::Brains* brainsA = a.registry.Ctx().Find<AI::Brains>();
        const AI::Brains* brainsB = b ? b->registry.Ctx().Find<AI::Brains>() : brainsA;
        const bool brainsAgree = brainsA && brainsB && *brainsA == *brainsB;
        const bool digestsAgree = !b || digest == ECS::Digest::Of(b->registry);
        if (!digestsAgree || !brainsAgree) {
            std::printf("eight failed: the two worlds differ at minute %" PRIu64 " (%s%s%s)\n", m,
                        digestsAgree ? "" : "digests", digestsAgree || brainsAgree ? "" : " and ",
                        brainsAgree ? "" : "computer players");
            return 1;
        }
        std::printf("eight minute %" PRIu64 " %016" PRIx64, m, digest);
        const std::array<int, 9> n = Counts(a.registry);
        for (size_t p = 1; p <= 8; ++p) std::printf(" %d", n[p]);
        std::printf("\n");
    }
    std::printf("eight passed\n");
    return 0;
}

struct Sight {
    int32_t age = 0;
    int villagers = 0, soldiers = 0, walls = 0, gates = 0, near = 0, hurt = 0;
};

// What a player watching the computer seat (1) and its idle neighbour (2) would see. `town` is where the
// idle town stood at the start: soldiers there are near it also in the minute its town centre fell.
Sight Look(const ECS::Registry& r, const ECS::Components::Vector2D& town) {
    namespace C = ECS::Components;
    constexpr int32_t kReach = 16;  // tiles from the idle town's centre
    const ECS::Data& data = ECS::Data::Of(r);
    const AI::Census own = AI::Take(r, 1);
    Sight s;
    s.age = own.age;
    s.villagers = static_cast<int>(own.villagers.size());
    for (ECS::Entity e : own.landMilitary) {
        if (e == own.scout) continue;
        ++s.soldiers;
        const C::Transform* t = r.TryGet<C::Transform>(e);
        if (!t) continue;
        const int64_t dx = (t->position.x - town.x).Truncated(), dy = (t->position.y - town.y).Truncated();
        if (dx * dx + dy * dy <= int64_t{kReach} * kReach) ++s.near;
    }
    r.View<C::Owner, C::Identity, C::Health>().Each(
        [&](ECS::Entity e, const C::Owner& o, const C::Identity& id, const C::Health& h) {
            if (o.player == 2 && h.hitPoints < h.maximum) ++s.hurt;
            if (o.player != 1 || h.hitPoints <= 0) return;
            const C::Building* b = r.TryGet<C::Building>(e);
            if (!b || !b->complete) return;
            if (ECS::Walls::IsWall(data, id.unit)) ++s.walls;
            if (ECS::Walls::IsGate(data, id.unit)) ++s.gates;
        });
    return s;
}

constexpr int kArmy = 5;

// The value of the constant NAME as seat's compiled script holds it (each level compiles its own block
// of the constants file, so a reading of the files cannot tell which applies); 0 when none names it.
int ScriptConstant(const ECS::Registry& r, uint8_t seat, const std::string& name) {
    const AI::Brains* brains = r.Ctx().Find<AI::Brains>();
    if (!brains) return 0;
    for (const AI::Brain& brain : brains->brains) {
        if (brain.seat != seat) continue;
        for (const auto& [constant, value] : brain.program.named_constants)
            if (constant == name) return value;
    }
    return 0;
}

// firstAgeVillagers and secondAgeVillagers: the villagers the standard script wants in the first two
// ages (dark-villagers and feudal-villagers of its constants).
int Played(ECS::Simulation& world, uint64_t minutes, int firstAgeVillagers, int secondAgeVillagers, bool toFall) {
    const uint64_t perMinute = 60000 / ECS::kStepMs;
    const ECS::Components::Vector2D town = AI::Take(world.registry, 2).home;
    const Sight first = Look(world.registry, town);
    const int idleStart = Counts(world.registry)[2];
    int harmedBefore = 0;  // the idle player's hurt and lost objects while no soldier stood in its town
    int most = 0;          // the most villagers seen
    std::array<uint64_t, 6> when{};  // second age, first age's villagers, army, attack, wall, gate
    uint64_t fell = 0;               // the minute the idle player's last town centre was gone
    std::string why;
    for (uint64_t m = 1; m <= minutes; ++m) {
        for (uint64_t i = 0; i < perMinute; ++i) world.Update(ECS::kStepMs);
        const Sight s = Look(world.registry, town);
        const int lost = idleStart - Counts(world.registry)[2];
        std::printf("play minute %" PRIu64 " age %d villagers %d soldiers %d walls %d gates %d near %d hurt %d lost %d\n",
                    m, s.age, s.villagers, s.soldiers, s.walls, s.gates, s.near, s.hurt, lost);
        if (s.near == 0) harmedBefore = s.hurt + lost;
        if (!fell && AI::Take(world.registry, 2).townCentre == ECS::kNull) fell = m;
        const bool seen[6] = {s.age > first.age, s.villagers >= firstAgeVillagers, s.soldiers >= kArmy,
                              s.near > 0 && s.hurt + lost > harmedBefore, s.walls > 0, s.gates > 0};
        for (size_t k = 0; k < when.size(); ++k)
            if (seen[k] && when[k] == 0) when[k] = m;
        // A villager in training may finish after the count was looked at: one over is allowed.
        const int cap = (s.age > first.age ? secondAgeVillagers : firstAgeVillagers) + 1;
        most = std::max(most, s.villagers);
        if (s.villagers > cap && why.empty()) why = "villagers over the script's target at minute " + std::to_string(m);
        if (toFall && fell) break;
    }
    static const char* const kNames[6] = {"second age", "first age's villagers", "army", "attack", "wall", "gate"};
    for (size_t k = 0; k < when.size(); ++k) {
        if (when[k]) std::printf("play %s minute %" PRIu64 "\n", kNames[k], when[k]);
        else {
            std::printf("play %s never\n", kNames[k]);
            why += std::string(why.empty() ? "" : ", ") + "no " + kNames[k];
        }
    }
    if (fell) std::printf("play town centre fell minute %" PRIu64 "\n", fell);
    else std::printf("play town centre fell never\n");
    if (toFall && fell) {
        std::printf("play stopped at the fall\n");
        return 0;
    }
    if (when[0] && when[1] > when[0]) why += std::string(why.empty() ? "" : ", ") + "the second age before the villagers";
    if (why.empty()) {
        std::printf("play passed (villagers at most %d)\n", most);
        return 0;
    }
    std::printf("play failed: %s\n", why.c_str());
    return 1;
}

struct Side {
    int32_t age = 0;
    int population = 0, villagers = 0, army = 0, buildings = 0;
    std::array<int32_t, 4> banked{};
};

Side SideOf(const ECS::Registry& r, uint8_t seat) {
    namespace C = ECS::Components;
    const AI::Census c = AI::Take(r, seat);
    Side s;
    s.age = c.age;
    s.population = c.populationUsed;
    s.villagers = static_cast<int>(c.villagers.size());
    for (ECS::Entity e : c.landMilitary)
        if (e != c.scout) ++s.army;
    s.banked = c.stock;
    r.View<C::Owner, C::Building, C::Health>().Each([&](ECS::Entity, const C::Owner& o, const C::Building& b, const C::Health& h) {
        if (o.player == seat && b.complete && h.hitPoints > 0) ++s.buildings;
    });
    return s;
}

// Two computer seats (1 and 2) on the standard scripts until one wins or MINUTES pass.
int Duel(ECS::Simulation& world, uint64_t minutes) {
    const uint64_t perMinute = 60000 / ECS::kStepMs;
    for (uint64_t m = 1; m <= minutes; ++m) {
        for (uint64_t i = 0; i < perMinute; ++i) world.Update(ECS::kStepMs);
        std::printf("duel minute %" PRIu64 " %016" PRIx64, m, ECS::Digest::Of(world.registry));
        for (uint8_t seat = 1; seat <= 2; ++seat) {
            const Side s = SideOf(world.registry, seat);
            std::printf(" | seat %u age %d population %d villagers %d army %d buildings %d banked %d %d %d %d", seat,
                        s.age, s.population, s.villagers, s.army, s.buildings, s.banked[0], s.banked[1], s.banked[2],
                        s.banked[3]);
        }
        std::printf("\n");
        const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
        if (v && v->gameOver) {
            // The standard scripts set goal 18 (resigning) just before they resign.
            const AI::Brains* brains = world.registry.Ctx().Find<AI::Brains>();
            for (uint8_t seat = 1; seat <= 2; ++seat) {
                if (!(v->winners & (1u << seat))) continue;
                bool resigned = false;
                if (brains)
                    for (const AI::Brain& b : brains->brains) resigned = resigned || (b.seat != seat && b.mind.goals[18] == 1);
                std::printf("duel winner seat %u minute %" PRIu64 " by %s\n", seat, m, resigned ? "resignation" : "conquest");
            }
            if (v->winners == 0) std::printf("duel over without a winner minute %" PRIu64 "\n", m);
            return v->winners ? 0 : 1;
        }
    }
    std::printf("duel no winner by minute %" PRIu64 "\n", minutes);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: digest-trace DATA_DIR SCRIPT [LAST_TICK] | --economy [MINUTES [THREADS]] | --eight [MINUTES [WORLDS]] | --play [MINUTES [SEED [fall]]] | --duel [MINUTES [SEED]]\n");
        return 2;
    }
    const bool economy = std::string(argv[2]) == "--economy";
    const bool eight = std::string(argv[2]) == "--eight";
    const bool play = std::string(argv[2]) == "--play";
    const bool duel = std::string(argv[2]) == "--duel";
    const uint64_t last = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : play ? 30 : duel ? 45 : economy ? 12 : eight ? 10 : 4096;
    // The loaders' success lines go to stdout: keep the trace alone there.
    std::fflush(stdout);
    const int trace = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (trace < 0 || sink < 0 || dup2(sink, STDOUT_FILENO) < 0) return 1;
    close(sink);
    const bool loaded = CommandScript::LoadTables(argv[1]);
    std::vector<CommandScript::Line> script;
    const bool read = economy || eight || play || duel || CommandScript::Read(argv[2], script);

    Core::GameSetup setup;
    setup.seed = (play || duel) && argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 42;
    setup.map_tiles = 120;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= (economy ? 1 : play || duel ? 2 : eight ? 8 : 4); ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
        setup.players[p].computer = eight ? 1 : 0;
    }
    setup.players[1].computer = economy || eight || play || duel ? 1 : 0;
    setup.players[2].computer = duel || eight ? 1 : 0;
    static ECS::Simulation world;  // large: off the stack
    world.mapTexts = CommandScript::MapTexts(argv[1] + std::string("/../map_scripts"));
    const std::string scripts = argv[1] + std::string("/../ai_scripts");
    if (economy || eight || play || duel) world.mapTexts = CommandScript::WithStandardScripts(world.mapTexts, scripts);
    const bool started = loaded && read && world.Init(setup);
    std::fflush(stdout);
    if (dup2(trace, STDOUT_FILENO) < 0) return 1;
    close(trace);
    if (!started) {
        std::fprintf(stderr, "[DigestTrace] The game did not start\n");
        return 1;
    }
    if (economy) {
        if (argc > 4) Core::Threads::SetCount(std::atoi(argv[4]));
        return Economy(world, last);
    }
    if (play) {
        const int first = ScriptConstant(world.registry, 1, "dark-villagers"),
                  second = ScriptConstant(world.registry, 1, "feudal-villagers");
        if (first <= 0 || second <= 0) {
            std::fprintf(stderr, "[DigestTrace] The standard scripts name no dark-villagers or feudal-villagers\n");
            return 1;
        }
        return Played(world, last, first, second, argc > 5 && std::string(argv[5]) == "fall");
    }
    if (duel) return Duel(world, last);
    if (eight) {
        const unsigned long worlds = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 2;
        if (worlds != 1 && worlds != 2) {
            std::fprintf(stderr, "[DigestTrace] --eight plays 1 or 2 worlds, not %s\n", argv[4]);
            return 2;
        }
        if (worlds == 1) return Eight(world, nullptr, last);
        auto twin = std::make_unique<ECS::Simulation>();
        twin->mapTexts = world.mapTexts;
        if (!QuietInit(*twin, setup)) {
            std::fprintf(stderr, "[DigestTrace] The second game of eight computer players did not start\n");
            return 1;
        }
        return Eight(world, twin.get(), last);
    }
    if (!Play(world, script, nullptr, last, "")) return 1;

    const uint64_t shortLast = std::min(last, kShortGame);
    {
        auto computers = std::make_unique<ECS::Simulation>();
        computers->mapTexts = CommandScript::WithStandardScripts(world.mapTexts, scripts);
        if (!QuietInit(*computers, Trace::Computers())) {
            std::fprintf(stderr, "[DigestTrace] The game with computer players did not start\n");
            return 1;
        }
        if (!Play(*computers, script, &Trace::kComputersTake, shortLast, "computers")) return 1;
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
        game->mapTexts = CommandScript::WithStandardScripts(world.mapTexts, scripts);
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
