// A turn of 1 000 commands through the codec, as the lock-step turn message carries them (a U16 count,
// then each command's kind byte and body): every kind in turn, lists of three units, a short chat.
// Goal: encoding and decoding each under 50 µs.
#include "net/Wire.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace Core;

constexpr size_t kTurn = 1000;

// One command of each kind, every field set.
std::vector<Command> Kinds() {
    const std::vector<EntityId> three = {11, 12, 13};
    const Fixed32 x = Fixed32::FromRaw(0x1234'5678'9ABCll), y = Fixed32::FromInt(-17);
    return {
        MoveCommand{1, x, y, 1}, GatherCommand{1, 2, 1}, AttackCommand{1, 2, 1}, BuildCommand{1, 70, 10, 12, 1},
        DeleteCommand{1, 1}, TrainCommand{1, 83, 1, three}, CancelTrainCommand{1, 2, 1},
        ResearchCommand{1, 101, 1, three}, RallyCommand{1, x, y, kNoEntity, 1},
        FormationMoveCommand{three, x, y, Formation::Box, 1}, StanceCommand{1, 2, 1}, StopCommand{1, 1},
        GarrisonCommand{1, 2, 1}, UngarrisonCommand{1, 1}, TownBellCommand{1, 1}, PatrolCommand{three, x, y, 1},
        GuardCommand{three, 2, 1}, FollowCommand{three, 2, 1}, HealCommand{1, 2, 1}, RelicCommand{1, 2, 1},
        UnloadCommand{1, x, y, 1}, ResignCommand{1}, MarketCommand{1, 2, 5, 1, 1}, TradeCommand{1, 2, 1},
        TributeCommand{2, 1, 100, 1}, DiplomacyCommand{2, 3, 1}, AlliedVictoryCommand{1, 1},
        ChatCommand{0, 0, "attack at dawn", 1}, FlareCommand{x, y, 1}, WallCommand{three, 72, 1, 2, 9, 2, 1},
        GateCommand{1, 1, 1}, RepairCommand{three, 2, 1}, PackCommand{three, 1, 1}, CheatCommand{3, 1},
        ComputerResourceCommand{1, 100, 1}, SelectionCommand{three, 1}, WaypointCommand{three, x, y, Formation::Line, 1},
        TreasonCommand{1, 1}, DropOffCommand{1, 2, 1}, BackToWorkCommand{1, 1}, FormCommand{three, Formation::Split, 1},
        DisbandCommand{three, 1}, DifficultyCommand{0, 50, 1},
    };
}

std::vector<Command> Turn() {
    const std::vector<Command> kinds = Kinds();
    std::vector<Command> turn;
    for (size_t i = 0; i < kTurn; ++i) turn.push_back(kinds[i % kinds.size()]);
    return turn;
}

std::vector<uint8_t> Encoded(const std::vector<Command>& turn) {
    Net::Wire::Writer w;
    w.U16(static_cast<uint16_t>(turn.size()));
    for (const Command& c : turn) Net::Wire::Write(w, c);
    return std::move(w.bytes);
}

void BM_EncodeTurn(benchmark::State& state) {
    const std::vector<Command> turn = Turn();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> b = Encoded(turn);
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["commands"] = static_cast<double>(kTurn);
}
BENCHMARK(BM_EncodeTurn)->Unit(benchmark::kMicrosecond);

void BM_DecodeTurn(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encoded(Turn());
    size_t read = 0;
    for (auto _ : state) {
        Net::Wire::Reader r(bytes);
        const size_t count = r.U16();
        std::vector<Command> turn;
        // A count is never trusted further than the bytes left (every command takes two at least).
        turn.reserve(std::min<size_t>(count, r.Left() / 2));
        for (size_t i = 0; i < count; ++i) {
            if (!Net::Wire::Read(r, turn.emplace_back())) {
                turn.pop_back();
                break;
            }
        }
        read = turn.size();
        benchmark::DoNotOptimize(turn.data());
    }
    if (read != kTurn) state.SkipWithError("the turn did not read back whole");
    state.counters["commands"] = static_cast<double>(read);
}
BENCHMARK(BM_DecodeTurn)->Unit(benchmark::kMicrosecond);

} // namespace
