// The network session on 127.0.0.1. Goals: the lock-step of eight machines costs each machine under
// 0.2 ms of processor time a turn (pumps, turn messages, relaying, books; no world); a turn of 1 000
// commands goes through the host's pump (receive, decode, check, store, relay) well within a frame.
#include "net/Session.h"
#include "net/Wire.h"
#include "sim/Registry.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

// Processor time of the whole process, all its threads together: time asleep is left out, but the
// work of every machine is in, since they all live in this process.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Core::GameSetup Humans(int n) {
    Core::GameSetup setup;
    for (int slot = 1; slot <= n; ++slot) setup.players[size_t(slot)].present = 1;
    return setup;
}

// A host without lobby and n - 1 clients, all started.
bool Started(std::vector<std::unique_ptr<Net::Session>>& machines, int n) {
    machines.clear();
    machines.push_back(std::make_unique<Net::Session>());
    if (!Net::Host(*machines[0], 0, Humans(n), n)) return false;
    // The clients need the port the host listens on, so it is read back once Host has succeeded.
    const uint16_t port = Net::ListeningPort(*machines[0]);
    for (int i = 1; i < n; ++i) {
        machines.push_back(std::make_unique<Net::Session>());
        if (!Net::Join(*machines.back(), "127.0.0.1", port)) return false;
    }
    // One loop pumps all machines in rotation, since each start needs messages from the others;
    // the bound turns a start that never completes into false instead of a hang.
    for (int round = 0; round < 100000; ++round) {
        bool all = true;
        for (auto& m : machines) {
            Net::Pump(*m);
            all &= m->started != 0;
        }
        if (all) return true;
    }
    return false;
}

void LockStepOfEightMachines(benchmark::State& state) {
    std::vector<std::unique_ptr<Net::Session>> machines;
    if (!Started(machines, 8)) {
        state.SkipWithError("the machines did not start");
        return;
    }
    ECS::Registry world;
    std::vector<Core::Command> orders;
    const double start = ProcessSeconds();
    uint64_t turns = 0;
    for (auto _ : state) {
        // The turn every machine must reach in this pass: with the host at turn 4, next is 5. The
        // inner loop stops there, so no machine runs ahead.
        const uint32_t next = machines[0]->turn + 1;
        for (auto& m : machines) {
            Core::MoveCommand move;
            move.unit = 7;
            move.player = m->seat;
            m->outgoing.push_back(move);
        }
        bool all = false;
        // One sweep may not bring all messages round, so sweeps repeat until no machine is behind
        // next. The error and desync check is the way out if the game stops, as the turn would
        // then never come.
        while (!all) {
            all = true;
            for (auto& m : machines) {
                Net::Pump(*m);
                while (m->turn < next && Net::NextTick(*m, orders)) Net::TickDone(*m, world);
                all &= m->turn >= next;
                if (!m->error.empty() || m->desync) {
                    state.SkipWithError("the game stopped");
                    return;
                }
            }
        }
        ++turns;
    }
    const double seconds = ProcessSeconds() - start;
    // For example, 0.8 s over 1000 turns of 8 machines is 100 µs each, half the goal.
    state.counters["cpu_us_per_turn_per_machine"] = seconds * 1e6 / double(turns * machines.size());
    for (auto& m : machines) Net::Leave(*m);
}
BENCHMARK(LockStepOfEightMachines)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void ThousandCommandTurnThroughThePump(benchmark::State& state) {
    std::vector<std::unique_ptr<Net::Session>> machines;
    if (!Started(machines, 2)) {
        state.SkipWithError("the machines did not start");
        return;
    }
    Net::Session& host = *machines[0];
    Net::Session& client = *machines[1];
    // The message is encoded once, before the timing, and the same bytes are sent in every pass.
    Net::Wire::Writer w;
    w.U8('T');
    w.U8(2);
    w.U32(2);
    w.U32(Net::kNoDigestTurn);
    w.U64(0);
    // This count must match the number of commands the loop below writes.
    w.U16(1000);
    const std::vector<Core::EntityId> three = {11, 12, 13};
    for (int i = 0; i < 1000; ++i) {
        // Even i writes a patrol with a list of three units, odd i a move of one, 500 of each.
        if (i % 2) Net::Wire::Write(w, Core::MoveCommand{Core::EntityId(i), Core::Fixed32::FromInt(i), Core::Fixed32::FromInt(3), 2});
        else Net::Wire::Write(w, Core::PatrolCommand{three, Core::Fixed32::FromInt(i), Core::Fixed32::FromInt(4), 2});
    }
    for (auto _ : state) {
        // The bytes go straight to the connection, not through the client session's own pump, so
        // only the host's session works here.
        HAL::Net::Send(client.peers[0].connection, w.bytes);
        HAL::Net::Pump(client.peers[0].connection);
        for (int spin = 0; spin < 100000 && !host.orders[2].count(2); ++spin) Net::Pump(host);
        if (!host.orders[2].count(2) || host.orders[2][2].size() != 1000) {
            state.SkipWithError("the turn did not arrive");
            return;
        }
        // Without this the next pass would find the old entry, skip pumping and measure nothing of
        // the host.
        host.orders[2].erase(2);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.bytes.size()));
    for (auto& m : machines) Net::Leave(*m);
}
BENCHMARK(ThousandCommandTurnThroughThePump)->Unit(benchmark::kMicrosecond);

} // namespace
