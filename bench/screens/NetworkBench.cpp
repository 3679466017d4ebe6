// The network screens with the sample set: a host's lobby frame at 800 x 600 with a guest seated on
// loopback and a full chat, timed on our own thread's CPU with the driver's flush outside; and one frame
// of the overlay's discovery: Listen taking 64 fresh answers and the relisting of 64 games.
#include "bench/SampleScreen.h"
#include "net/Wire.h"
#include "screens/Multiplayer.h"
#include "screens/Screens.h"
#include "screens/Setup.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

namespace {

using Bench::TheScreen;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Finish(SDL_Renderer* sdl) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

void BM_LobbyFrame(benchmark::State& state) {
    Bench::SampleScreen& screen = TheScreen();
    if (!screen.ready) return state.SkipWithError("no renderer, fonts or sample styles");
    Screens::Init();
    Net::Session host, guest;
    if (!Net::OpenLobby(host, 0, Core::DefaultSetup(), "Host", false)) return state.SkipWithError("no lobby");
    if (host.discovery >= 0) close(int(host.discovery));
    host.discovery = -1;
    Net::JoinLobby(guest, "127.0.0.1", Net::ListeningPort(host), "Guest");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(guest.lobby && guest.own_row == 1) && std::chrono::steady_clock::now() < end) {
        Net::Pump(host);
        Net::Pump(guest);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < 100; ++i) host.chat.push_back({"Host", "a line of chat number " + std::to_string(i)});
    host.rows[3].kind = Net::RowKind::Computer;
    Screens::Setup::OpenLobby(host);
    Screens::S().x = 300, Screens::S().y = 110;  // a seat's help line
    Screens::Draw(screen.sdl);
    Finish(screen.sdl);
    double own = 0;
    for (auto _ : state) {
        ++host.revision;  // every frame copies the session again: the dearest case
        const double t0 = ThreadSeconds();
        Screens::Draw(screen.sdl);
        const double t1 = ThreadSeconds();
        state.PauseTiming();
        SDL_RenderFlush(screen.sdl);
        Finish(screen.sdl);
        state.ResumeTiming();
        own += t1 - t0;
    }
    state.counters["own_cpu_ms"] = own / double(state.iterations()) * 1e3;
    Screens::Setup::State().session = nullptr;
    Net::Leave(guest);
    Net::Leave(host);
}
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMillisecond);

// 64 answers, each with a name that changes every round, so every round relists all of them.
void BM_ListenAndRelist64(benchmark::State& state) {
    Screens::Multiplayer::Menu& menu = Screens::Multiplayer::M();
    if (!Net::OpenFinder(menu.finder)) return state.SkipWithError("no UDP socket");
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(HAL::Net::BoundPort(menu.finder.socket));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint32_t round = 0, now = 1000;
    double own = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (uint16_t g = 0; g < 64; ++g) {
            Net::Wire::Writer w;
            w.bytes = {'V', 'y', 'r', '!'};
            w.U8(Net::kProtocol);
            w.Text("Game " + std::to_string(g) + " round " + std::to_string(round));
            w.U16(uint16_t(5000 + g));
            w.U8(1);
            w.U8(3);
            w.U8(0);
            sendto(fd, w.bytes.data(), w.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
        const double t0 = ThreadSeconds();
        Net::Listen(menu.finder, now += 16);
        if (Screens::Multiplayer::GamesChanged(menu)) Screens::Multiplayer::ListGames(menu);
        own += ThreadSeconds() - t0;
        benchmark::DoNotOptimize(menu.games.items.data());
    }
    state.counters["own_cpu_ms"] = own / double(state.iterations()) * 1e3;
    state.counters["games"] = double(menu.found.size());
    close(fd);
    Net::CloseFinder(menu.finder);
}
BENCHMARK(BM_ListenAndRelist64)->Unit(benchmark::kMillisecond);

} // namespace
