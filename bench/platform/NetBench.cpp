// Framing throughput over loopback: one batch of 10 000 small messages queued on one HAL connection,
// pumped through the system and taken apart again on the other.
#include "platform/Net.h"

#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace {

// Connects two HAL ends through a local listener, then times rounds that queue a whole batch on
// the client and pump both ends in turn on one thread until the server has taken out as many
// messages. Pair owns the three descriptors and closes them on every way out, a failed Open
// included.
struct Pair {
    HAL::Net::Connection client, server;
    int64_t listener = -1;

    // Port 0 lets the system choose a free port, which BoundPort reads back for Connect. The poll
    // gives the connection up to two seconds to reach the listener before Accept.
    bool Open() {
        listener = HAL::Net::Listen(0);
        if (listener < 0 || !HAL::Net::Connect("127.0.0.1", HAL::Net::BoundPort(listener), client)) return false;
        pollfd p{int(listener), POLLIN, 0};
        return poll(&p, 1, 2000) == 1 && HAL::Net::Accept(listener, server);
    }
    ~Pair() {
        for (const int64_t fd : {client.socket, server.socket, listener}) {
            if (fd >= 0) close(int(fd));
        }
    }
};

void BM_FramingLoopback(benchmark::State& state) {
    const auto messages = static_cast<int>(state.range(0));
    const auto size = static_cast<size_t>(state.range(1));
    Pair pair;
    if (!pair.Open()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::vector<uint8_t> payload(size);
    for (size_t i = 0; i < size; ++i) payload[i] = uint8_t(i * 7 + 1);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        for (int i = 0; i < messages; ++i) HAL::Net::Send(pair.client, payload);
        int received = 0;
        // Without the failure checks a broken connection would leave this loop spinning, as the
        // count could no longer reach the batch size.
        while (received < messages && !pair.client.failed && !pair.server.failed) {
            HAL::Net::Pump(pair.client);
            HAL::Net::Pump(pair.server);
            while (HAL::Net::Receive(pair.server, out)) ++received;
        }
        if (received != messages) {
            state.SkipWithError("connection failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * messages);
    // Bytes include the header of each message, not the payload alone.
    state.SetBytesProcessed(state.iterations() * messages * int64_t(size + HAL::Net::kHeaderBytes));
}

BENCHMARK(BM_FramingLoopback)->Args({10000, 16})->Args({10000, 64})->Unit(benchmark::kMillisecond);

} // namespace
