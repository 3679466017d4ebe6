// "lobby": a host and two guests on 127.0.0.1: the game found by discovery, a guest seated in the first
// open row, a guest of another version put out, rows, readiness and chat seen alike on both machines, a guest who leaves, the start refused
// and then made, the rows become the seats, and the game played in step.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "net/Session.h"
#include "net/Wire.h"
#include "platform/Net.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

namespace Verify {

namespace {

// A session that binds the loopback address alone; left on every way out.
struct Seat {
    Net::Session session;
    Seat() { session.binding.address = kLoopback; }
    ~Seat() { Net::Leave(session); }
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
};

bool Seated(const Net::Session& s, int row) { return s.lobby && !s.connecting && s.own_row == row; }

bool HasLine(const std::vector<Net::ChatLine>& chat, const char* name, const char* text) {
    return std::any_of(chat.begin(), chat.end(),
                       [&](const Net::ChatLine& l) { return l.name == name && l.text == text; });
}

// The lobby's three sessions' owners, the verdict so far and what the stages pass on.
struct LobbyRun {
    std::string verdict;
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Core::GameSetup setup;
    Seat host, guest;
    Net::Session& H = host.session;
    Net::Session& G = guest.session;
    uint16_t port = 0;

    LobbyRun() : setup(Core::DefaultSetup()) {
        setup.map_script = "Baltic";
        setup.population_limit = 125;
    }

    // Pumps the sessions up to `passes` times, napping between, until `done`; false when it never was or
    // the check ran out of time (then the verdict says so).
    bool Wait(std::initializer_list<Net::Session*> sessions, int passes, long nap, const char* stage,
              const std::function<bool()>& done) {
        for (int i = 0; i < passes; ++i) {
            for (Net::Session* s : sessions) Net::Pump(*s);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) {
                if (verdict.empty()) verdict = std::string("timed out in ") + stage;
                return false;
            }
            Nap(nap);
        }
        return false;
    }
};

// The host opens its lobby, its discovery on a port of the check's own, so that a second suite on
// this machine neither answers these queries nor takes the port.
void LobbyOpens(LobbyRun& l) {
    Net::Session& H = l.H;
    std::string& verdict = l.verdict;
    H.binding.discovery_port = 0;
    if (!Net::OpenLobby(H, 0, l.setup, "Host", false))
        verdict = "could not open a lobby";
    else
        l.port = HAL::Net::BoundPort(H.listener);
    // The suite talks on this machine alone: no socket of it may be reached from outside.
    if (verdict.empty() && (HAL::Net::BoundAddress(H.listener) != kLoopback ||
                            (H.discovery >= 0 && HAL::Net::BoundAddress(H.discovery) != kLoopback)))
        verdict = "the lobby listened beyond this machine";
}

// A guest's finder, on this machine's loopback address alone, hears the host's game by discovery.
void Discovery(LobbyRun& l) {
    Net::Session& H = l.H;
    std::string& verdict = l.verdict;
    if (!verdict.empty()) return;
    Net::Finder finder;
    finder.discovery_port = HAL::Net::BoundPort(H.discovery);
    finder.address = kLoopback;
    if (!Net::OpenFinder(finder)) {
        verdict = "could not look for games";
    } else if (HAL::Net::BoundAddress(finder.socket) != kLoopback) {
        verdict = "the finder listened beyond this machine";
    } else {
        bool found = false;
        for (int i = 0; i < 100 && !found; ++i) {
            if (i % 5 == 0) Net::Look(finder, kLoopback);
            Net::Pump(H);
            Net::Listen(finder, static_cast<uint32_t>(i * 10));
            found = std::any_of(finder.found.begin(), finder.found.end(), [&](const Net::Found& f) {
                return f.name == "Host" && f.port == l.port && f.humans == 1 && f.open == 7;
            });
            if (!found) Nap(10 * kMs);
        }
        if (!found) verdict = "the host's game was not found";
    }
    Net::CloseFinder(finder);
}

// The guest is seated in the first open row and sees the host's settings and players.
void GuestSeated(LobbyRun& l) {
    Net::Session& H = l.H;
    Net::Session& G = l.G;
    std::string& verdict = l.verdict;
    if (verdict.empty() && !Net::JoinLobby(G, kLoopback, l.port, "Guest")) verdict = "could not reach the lobby";
    if (verdict.empty() && !l.Wait({&H, &G}, 200, 10 * kMs, "the join", [&] { return Seated(G, 1); }) && verdict.empty())
        verdict = "the client was not seated in the first open row";
    if (verdict.empty()) {
        if (G.setup.map_script != "Baltic" || G.setup.population_limit != 125)
            verdict = "the client was not shown the host's settings";
        else if (G.rows[0].name != "Host" || H.rows[1].name != "Guest")
            verdict = "the two machines do not see the same players";
    }
}

// A guest whose hello names another protocol version is told so and put out, and takes no row.
void OtherVersion(LobbyRun& l) {
    Net::Session& H = l.H;
    std::string& verdict = l.verdict;
    if (!verdict.empty()) return;
    HAL::Net::Connection bare;
    if (!HAL::Net::Connect(kLoopback, l.port, bare)) {
        verdict = "could not reach the lobby";
        return;
    }
    Net::Wire::Writer hello;
    hello.U8('H');
    hello.U8(static_cast<uint8_t>(Net::kProtocol + 1));
    hello.Text("Other");
    HAL::Net::Send(bare, hello.bytes);
    std::vector<uint8_t> answer;
    bool got = false;
    const bool heard = l.Wait({&H}, 400, 2 * kMs, "the other version", [&] {
        HAL::Net::Pump(bare);
        got = got || HAL::Net::Receive(bare, answer);
        return got;
    });
    if (bare.socket >= 0) ::close(static_cast<int>(bare.socket));
    if (!verdict.empty()) return;
    Net::Wire::Reader r(answer);
    const bool ejected = heard && r.U8() == 'E' && r.U16() == Net::kOtherVersion && r.ok;
    const bool seated = std::any_of(std::begin(H.rows), std::end(H.rows), [](const Net::Row& row) { return row.name == "Other"; });
    if (seated)
        verdict = "a guest of another version took a row";
    else if (!ejected)
        verdict = "a guest of another version was not put out";
}

// The host may not start before everyone is ready.
void Readiness(LobbyRun& l) {
    Net::Session& H = l.H;
    std::string& verdict = l.verdict;
    if (!verdict.empty()) return;
    Net::SetReady(H, true);
    if (Net::StartRefusal(H) != Net::kNotReady) verdict = "the host could start before everyone was ready";
}

// Rows, readiness and chat reach both machines alike; then the host may start.
void RowsAndChat(LobbyRun& l) {
    Net::Session& H = l.H;
    Net::Session& G = l.G;
    std::string& verdict = l.verdict;
    if (verdict.empty()) {
        Net::SetRow(G, G.own_row, 4, 5, 2);
        Net::SetReady(G, true);
        Net::SetKind(H, 2, Net::RowKind::Computer);
        Net::SetRow(H, 2, 0, 2, 1);
        Net::Say(G, "hello");
        Net::Say(H, "welcome");
        const bool reached = l.Wait({&H, &G}, 200, 10 * kMs, "the rows and chat", [&] {
            return H.rows[1].ready && H.rows[1].civ == 4 && G.rows[2].kind == Net::RowKind::Computer &&
                   H.chat.size() == 2 && G.chat.size() == 2;
        });
        if (!verdict.empty()) {
        } else if (!reached)
            verdict = "a row, the ready check or chat did not reach both machines";
        else {
            bool same = true;
            for (size_t i = 0; i < 2; ++i)
                same = same && H.chat[i].name == G.chat[i].name && H.chat[i].text == G.chat[i].text;
            if (!same || !HasLine(H.chat, "Guest", "hello") || !HasLine(H.chat, "Host", "welcome"))
                verdict = "chat was heard differently or from the wrong player";
        }
    }
    if (verdict.empty() && Net::StartRefusal(H) != 0) verdict = "the host could not start with everyone ready";
}

// A second guest is seated, and its row opens again when it leaves.
void SecondGuest(LobbyRun& l) {
    Net::Session& H = l.H;
    Net::Session& G = l.G;
    std::string& verdict = l.verdict;
    if (!verdict.empty()) return;
    Seat passer;
    Net::Session& P = passer.session;
    (void)Net::JoinLobby(P, kLoopback, l.port, "Passer");
    const bool seated =
        l.Wait({&H, &P}, 200, 10 * kMs, "the second guest",
             [&] { return P.lobby && !P.connecting && H.rows[3].name == "Passer"; });
    Net::Leave(P);
    if (!verdict.empty()) {
    } else if (!seated)
        verdict = "a second client was not seated";
    else if (!l.Wait({&H, &G}, 200, 10 * kMs, "the leaving guest",
                   [&] { return H.rows[3].kind == Net::RowKind::Open; }) &&
             verdict.empty())
        verdict = "a client that left kept its row";
}

// The host starts the game and the guest's starts too.
void GameStarts(LobbyRun& l) {
    Net::Session& H = l.H;
    Net::Session& G = l.G;
    std::string& verdict = l.verdict;
    if (!verdict.empty()) return;
    if (H.role != Net::Role::Host || Net::StartRefusal(H) != 0 || !Net::StartGame(H, 7))
        verdict = "the host could not start the game";
    else if (!l.Wait({&H, &G}, 200, 10 * kMs, "the start", [&] { return G.started != 0; }) && verdict.empty())
        verdict = "the client's game never started";
}

// Both machines start one game, the rows become its seats and an open row none.
void RowsBecomeSeats(LobbyRun& l) {
    Net::Session& H = l.H;
    Net::Session& G = l.G;
    std::string& verdict = l.verdict;
    if (!verdict.empty()) return;
    Net::Wire::Writer wh, wg;
    Net::Wire::Write(wh, H.setup);
    Net::Wire::Write(wg, G.setup);
    const Core::PlayerSetup& two = H.setup.players[2];
    const Core::PlayerSetup& three = H.setup.players[3];
    if (wh.bytes != wg.bytes)
        verdict = "the two machines start different games";
    else if (G.seat != 2 || H.seat != 1)
        verdict = "the people were not given their seats";
    else if (!two.present || two.computer || two.civilisation != 4 || two.colour != 5 || two.team != 2)
        verdict = "the client's row did not become its seat";
    else if (!three.present || !three.computer || three.team != 1)
        verdict = "the computer player's row did not become a seat";
    else if (H.setup.players[4].present)
        verdict = "an open row became a seat";
}

// The game started from the lobby plays 200 ticks in step.
void LobbyGamePlays(LobbyRun& l) {
    Net::Session& H = l.H;
    Net::Session& G = l.G;
    std::string& verdict = l.verdict;
    if (!verdict.empty()) return;
    ECS::Simulation wh, wg;
    std::vector<Core::Command> orders;
    if (!StartGame(wh, H.setup) || !StartGame(wg, G.setup)) {
        verdict = "the game started from the lobby could not be started";
    } else {
        int ran = 0;
        bool done = false;
        for (int i = 0; i < 4000 && !done; ++i) {
            Net::Pump(H);
            Net::Pump(G);
            ran += PlayTicks(H, wh, orders);
            PlayTicks(G, wg, orders);
            if (ran >= 200) {
                if (H.desync || G.desync) verdict = "the game started from the lobby went out of step";
                done = true;
            } else if (std::chrono::steady_clock::now() > l.end) {
                verdict = "timed out in the lobby's game";
                done = true;
            } else {
                Nap(kMs);
            }
        }
        if (!done) verdict = "the game started from the lobby stalled";
    }
}

} // namespace

bool CheckLobby() {
    (void)Core::CommandQueue::Get().PopAllCommands();
    LobbyRun l;
    for (void (*stage)(LobbyRun&) : {LobbyOpens, Discovery, GuestSeated, OtherVersion, Readiness, RowsAndChat, SecondGuest, GameStarts,
                                     RowsBecomeSeats, LobbyGamePlays})
        stage(l);
    Net::Leave(l.H);
    Net::Leave(l.G);
    (void)Core::CommandQueue::Get().PopAllCommands();
    std::printf("lobby=%s\n", l.verdict.empty() ? "ok" : l.verdict.c_str());
    return l.verdict.empty();
}

} // namespace Verify
