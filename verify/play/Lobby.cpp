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
#include <unistd.h>
#include <vector>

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

using Wait = std::function<bool(std::initializer_list<Net::Session*>, int, long, const char*, const std::function<bool()>&)>;

// A guest whose hello names another protocol version is told so and put out, and takes no row.
std::string OtherVersion(Net::Session& H, uint16_t port, const Wait& wait) {
    HAL::Net::Connection bare;
    if (!HAL::Net::Connect(kLoopback, port, bare)) return "could not reach the lobby";
    Net::Wire::Writer hello;
    hello.U8('H');
    hello.U8(static_cast<uint8_t>(Net::kProtocol + 1));
    hello.Text("Other");
    HAL::Net::Send(bare, hello.bytes);
    std::vector<uint8_t> answer;
    bool got = false;
    const bool heard = wait({&H}, 400, 2 * kMs, "the other version", [&] {
        HAL::Net::Pump(bare);
        got = got || HAL::Net::Receive(bare, answer);
        return got;
    });
    if (bare.socket >= 0) ::close(static_cast<int>(bare.socket));
    Net::Wire::Reader r(answer);
    const bool ejected = heard && r.U8() == 'E' && r.U16() == Net::kOtherVersion && r.ok;
    const bool seated = std::any_of(std::begin(H.rows), std::end(H.rows), [](const Net::Row& row) { return row.name == "Other"; });
    if (seated) return "a guest of another version took a row";
    if (!ejected) return "a guest of another version was not put out";
    return {};
}

// The host's game heard by a finder on this machine's loopback address alone.
std::string FindGame(Net::Session& H, uint16_t port) {
    Net::Finder finder;
    finder.discovery_port = HAL::Net::BoundPort(H.discovery);
    finder.address = kLoopback;
    std::string verdict;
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
                return f.name == "Host" && f.port == port && f.humans == 1 && f.open == 7;
            });
            if (!found) Nap(10 * kMs);
        }
        if (!found) verdict = "the host's game was not found";
    }
    Net::CloseFinder(finder);
    return verdict;
}

} // namespace

bool CheckLobby() {
    std::string verdict;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Pumps the sessions up to `passes` times, napping between, until `done`; false when it never was or
    // the check ran out of time (then the verdict says so).
    auto wait = [&](std::initializer_list<Net::Session*> sessions, int passes, long nap, const char* stage,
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
    };
    (void)Core::CommandQueue::Get().PopAllCommands();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.map_script = "Baltic";
    setup.population_limit = 125;

    Seat host, guest;
    Net::Session& H = host.session;
    Net::Session& G = guest.session;
    // Discovery on a port of the check's own, so that a second suite on this machine neither answers
    // these queries nor takes the port.
    H.binding.discovery_port = 0;
    uint16_t port = 0;
    if (!Net::OpenLobby(H, 0, setup, "Host", false))
        verdict = "could not open a lobby";
    else
        port = HAL::Net::BoundPort(H.listener);
    // The suite talks on this machine alone: no socket of it may be reached from outside.
    if (verdict.empty() && (HAL::Net::BoundAddress(H.listener) != kLoopback ||
                            (H.discovery >= 0 && HAL::Net::BoundAddress(H.discovery) != kLoopback)))
        verdict = "the lobby listened beyond this machine";

    if (verdict.empty()) verdict = FindGame(H, port);
    if (verdict.empty() && !Net::JoinLobby(G, kLoopback, port, "Guest")) verdict = "could not reach the lobby";
    if (verdict.empty() && !wait({&H, &G}, 200, 10 * kMs, "the join", [&] { return Seated(G, 1); }) && verdict.empty())
        verdict = "the client was not seated in the first open row";
    if (verdict.empty()) verdict = OtherVersion(H, port, wait);
    if (verdict.empty()) {
        if (G.setup.map_script != "Baltic" || G.setup.population_limit != 125)
            verdict = "the client was not shown the host's settings";
        else if (G.rows[0].name != "Host" || H.rows[1].name != "Guest")
            verdict = "the two machines do not see the same players";
    }
    if (verdict.empty()) {
        Net::SetReady(H, true);
        if (Net::StartRefusal(H) != Net::kNotReady) verdict = "the host could start before everyone was ready";
    }
    if (verdict.empty()) {
        Net::SetRow(G, G.own_row, 4, 5, 2);
        Net::SetReady(G, true);
        Net::SetKind(H, 2, Net::RowKind::Computer);
        Net::SetRow(H, 2, 0, 2, 1);
        Net::Say(G, "hello");
        Net::Say(H, "welcome");
        const bool reached = wait({&H, &G}, 200, 10 * kMs, "the rows and chat", [&] {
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
    if (verdict.empty()) {
        Seat passer;
        Net::Session& P = passer.session;
        (void)Net::JoinLobby(P, kLoopback, port, "Passer");
        const bool seated =
            wait({&H, &P}, 200, 10 * kMs, "the second guest",
                 [&] { return P.lobby && !P.connecting && H.rows[3].name == "Passer"; });
        Net::Leave(P);
        if (!verdict.empty()) {
        } else if (!seated)
            verdict = "a second client was not seated";
        else if (!wait({&H, &G}, 200, 10 * kMs, "the leaving guest",
                       [&] { return H.rows[3].kind == Net::RowKind::Open; }) &&
                 verdict.empty())
            verdict = "a client that left kept its row";
    }
    if (verdict.empty()) {
        if (H.role != Net::Role::Host || Net::StartRefusal(H) != 0 || !Net::StartGame(H, 7))
            verdict = "the host could not start the game";
        else if (!wait({&H, &G}, 200, 10 * kMs, "the start", [&] { return G.started != 0; }) && verdict.empty())
            verdict = "the client's game never started";
    }
    if (verdict.empty()) {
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
    if (verdict.empty()) {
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
                } else if (std::chrono::steady_clock::now() > end) {
                    verdict = "timed out in the lobby's game";
                    done = true;
                } else {
                    Nap(kMs);
                }
            }
            if (!done) verdict = "the game started from the lobby stalled";
        }
    }
    Net::Leave(H);
    Net::Leave(G);
    (void)Core::CommandQueue::Get().PopAllCommands();
    std::printf("lobby=%s\n", verdict.empty() ? "ok" : verdict.c_str());
    return verdict.empty();
}

} // namespace Verify
