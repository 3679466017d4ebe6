// "net": two machines in one process, each a world with its own session, on 127.0.0.1: the wire codec,
// a client of another version put out, 600 ticks of lock-step with an order for another's unit refused,
// a saved game restored over the network, a host that waits for a silent client, and a world changed
// behind its session caught as a desync.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "net/Session.h"
#include "net/Wire.h"
#include "platform/Net.h"
#include "save/Save.h"
#include "sim/UnitComponents.h"
#include "sim/world/Digest.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace Verify {

namespace {

namespace C = ECS::Components;
constexpr int64_t kTileNet = int64_t{1} << 32;

// One computer of a network game: its world, its session (bound to the loopback address alone, so no
// other machine on the network can take a seat in the check's game) and the orders of the tick run.
struct Machine {
    ECS::Simulation world;
    Net::Session session;
    std::vector<Core::Command> orders;

    Machine() { session.binding.address = kLoopback; }
    ~Machine() {
        orders.clear();
        Net::Leave(session);
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Up to `limit` ticks as the lock-step lets them run; the number run.
    int Advance(int limit) { return PlayTicks(session, world, orders, limit); }
};

// The wall-clock cap on the whole check, so that a hung peer fails it instead of hanging the run.
struct Deadline {
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool Passed() const { return std::chrono::steady_clock::now() > end; }
};

bool Moved(const ECS::Registry& registry, ECS::Entity e, Vector2D from) {
    if (!registry.Valid(e) || !registry.Has<C::Transform>(e)) return false;
    return Shore::Apart(registry.Get<C::Transform>(e).position, from).raw > 2 * kTileNet;
}

Vector2D FreeSpotNear(const Physics::Grid& grid, Vector2D at) {
    static constexpr int kOffsets[8][2] = {{4, 0}, {-4, 0}, {0, 4}, {0, -4}, {3, 3}, {-3, -3}, {3, -3}, {-3, 3}};
    for (const auto& o : kOffsets) {
        Vector2D spot = at;
        spot.x.raw += o[0] * kTileNet;
        spot.y.raw += o[1] * kTileNet;
        const int tx = static_cast<int>((spot.x.raw + 0x80000000LL) >> 32);
        const int ty = static_cast<int>((spot.y.raw + 0x80000000LL) >> 32);
        if (tx >= 0 && ty >= 0 && tx < grid.width && ty < grid.height && grid.GetTile(tx, ty).landPassable)
            return spot;
    }
    return at;
}

Core::Fixed32 Tiles64(int64_t raw) { return Core::Fixed32::FromRaw(raw); }

const char* WireCommands() {
    using Core::Fixed32;
    const std::vector<Core::Command> commands = {
        Core::MoveCommand{7, Fixed32::FromInt(3), Tiles64(0x280000000LL), 1},
        Core::FormationMoveCommand{{1, 9}, Fixed32::FromInt(10), Fixed32::FromInt(11), Core::Formation::Box, 2},
        Core::BuildCommand{4, 70, 12, 13, 1},
        Core::RelicCommand{2, 3, 2},
        Core::UnloadCommand{5, Tiles64(0x2800000000LL), Tiles64(0x1C0000000LL), 1},
        Core::MarketCommand{6, 2, 5, 1, 1},
        Core::TradeCommand{8, 12, 2},
        Core::TributeCommand{2, 3, 450, 1},
        Core::DiplomacyCommand{3, 1, 2},
        Core::AlliedVictoryCommand{1, 4},
        Core::ChatCommand{2, 3, "Hummalu, my friend", 1},
        Core::FlareCommand{Tiles64(0x1080000000LL), Fixed32::FromInt(70), 2},
        Core::ComputerResourceCommand{2, 500, 2},
    };
    for (const Core::Command& command : commands) {
        Net::Wire::Writer first;
        Net::Wire::Write(first, command);
        if (first.bytes.empty()) return "a command did not survive the wire";
        Net::Wire::Reader reader(first.bytes, 1);
        Core::Command back;
        if (!Net::Wire::TakeIndex(reader, first.bytes[0], back) || back.index() != command.index())
            return "a command did not survive the wire";
        Net::Wire::Writer again;
        Net::Wire::Write(again, back);
        if (again.bytes != first.bytes) return "a command came back from the wire changed";
    }
    Core::GameSetup setup = Core::DefaultSetup();
    setup.difficulty = 0;
    setup.lock_teams = 0;
    setup.players[2].computer = 1;
    Net::Wire::Writer w;
    Net::Wire::Write(w, setup);
    Net::Wire::Reader r(w.bytes);
    Core::GameSetup read;
    if (!Net::Wire::Read(r, read) || read.difficulty != 0 || read.lock_teams != 0 || read.players[2].computer != 1)
        return "the lobby came back from the wire changed";
    return nullptr;
}

bool BothStarted(const Machine& a, const Machine& b) { return a.session.started && b.session.started; }

// The two machines of the check, its verdict so far and the figures its stages pass on.
struct NetGame {
    std::string verdict = "ok";
    Deadline deadline;
    Machine a, b;
    const Core::GameSetup hosted = Core::DefaultSetup();
    uint16_t port = 0;
    ECS::Entity vA = ECS::kNull, vB = ECS::kNull;
    Vector2D startA{}, startB{};

    // Whether the check has failed, the deadline passing in `stage` failing it now.
    bool Late(const char* stage) {
        if (verdict == "ok" && deadline.Passed()) verdict = std::string("timed out in ") + stage;
        return verdict != "ok";
    }
};

// The host opens its game on a port of its own.
void HostOpens(NetGame& n) {
    Machine& a = n.a;
    std::string& verdict = n.verdict;
    if (verdict != "ok") return;
    if (!Net::Host(a.session, 0, n.hosted, 2))
        verdict = "could not open a game";
    else
        n.port = HAL::Net::BoundPort(a.session.listener);
}

// A client of another protocol version is put out and takes no seat.
void OtherVersionNet(NetGame& n) {
    Machine& a = n.a;
    std::string& verdict = n.verdict;
    auto late = [&](const char* stage) { return n.Late(stage); };
    if (verdict != "ok") return;
    HAL::Net::Connection bare;
    if (!HAL::Net::Connect(kLoopback, n.port, bare)) {
        verdict = "could not reach the game";
    } else {
        Net::Wire::Writer hello;
        hello.U8('H');
        hello.U8(5);
        hello.Text("other");
        HAL::Net::Send(bare, hello.bytes);
        std::vector<uint8_t> answer;
        bool got = false;
        for (int i = 0; i < 400 && !got && !late("the other version"); ++i) {
            Net::Pump(a.session);
            HAL::Net::Pump(bare);
            got = HAL::Net::Receive(bare, answer);
            if (!got) Nap(2 * kMs);
        }
        if (verdict == "ok") {
            Net::Wire::Reader r(answer);
            if (!got || r.U8() != 'E' || r.U16() != Net::kOtherVersion)
                verdict = "a client of another version was not put out";
            else if (!a.session.peers.empty())
                verdict = "a client of another version took a seat";
        }
        if (bare.socket >= 0) ::close(static_cast<int>(bare.socket));
        bare.socket = -1;
    }
}

// The client joins, is given the second seat and the host's game, and both build one world.
void ClientJoins(NetGame& n) {
    Machine& a = n.a;
    Machine& b = n.b;
    std::string& verdict = n.verdict;
    auto late = [&](const char* stage) { return n.Late(stage); };
    if (verdict == "ok" && !Net::Join(b.session, kLoopback, n.port)) verdict = "could not join the game";
    if (verdict == "ok") {
        for (int i = 0; i < 400 && !BothStarted(a, b) && !late("the join"); ++i) {
            Net::Pump(a.session);
            Net::Pump(b.session);
            if (!BothStarted(a, b)) Nap(2 * kMs);
        }
        if (verdict != "ok") {
        } else if (!BothStarted(a, b))
            verdict = "the game never started";
        else if (b.session.seat != 2)
            verdict = "the client was not given the second seat";
        else if (b.session.setup.seed != n.hosted.seed)
            verdict = "the client was given another game";
        else if (!StartGame(a.world, n.hosted) || !StartGame(b.world, b.session.setup) ||
                 ECS::Digest::Of(a.world.registry) != ECS::Digest::Of(b.world.registry))
            verdict = "the two machines built different worlds";
    }
}

// Each seat orders its villager away; the client also orders the host's villager, which must be refused.
void GiveOrders(NetGame& n) {
    Machine& a = n.a;
    Machine& b = n.b;
    std::string& verdict = n.verdict;
    if (verdict != "ok") return;
    n.vA = FirstVillager(a.world.registry, 1);
    n.vB = FirstVillager(b.world.registry, 2);
    if (n.vA == ECS::kNull || n.vB == ECS::kNull) {
        verdict = "a seat had no villager";
    } else {
        n.startA = a.world.registry.Get<C::Transform>(n.vA).position;
        n.startB = b.world.registry.Get<C::Transform>(n.vB).position;
        const Vector2D targetA = FreeSpotNear(a.world.grid, n.startA);
        const Vector2D targetB = FreeSpotNear(b.world.grid, n.startB);
        a.session.outgoing.push_back(Core::MoveCommand{ECS::RawOf(n.vA), targetA.x, targetA.y, 1});
        b.session.outgoing.push_back(Core::MoveCommand{ECS::RawOf(n.vB), targetB.x, targetB.y, 2});
        b.session.outgoing.push_back(
            Core::MoveCommand{ECS::RawOf(n.vA), Core::Fixed32::FromRaw(n.startA.x.raw - 9 * kTileNet), n.startA.y, 2});
    }
}

// 600 ticks of lock-step play with no connection lost.
void LockStep(NetGame& n) {
    Machine& a = n.a;
    Machine& b = n.b;
    std::string& verdict = n.verdict;
    auto late = [&](const char* stage) { return n.Late(stage); };
    if (verdict != "ok") return;
    int ran = 0;
    for (int i = 0; i < 4000 && ran < 600 && !late("lock-step play"); ++i) {
        Net::Pump(a.session);
        Net::Pump(b.session);
        ran += a.Advance(8);
        b.Advance(8);
        if (!a.session.error.empty() || !b.session.error.empty()) {
            verdict = "a connection failed during play";
            break;
        }
        Nap(kMs / 5);
    }
    if (verdict == "ok" && ran < 600) verdict = "lockstep stalled";
}

// Both machines at one turn: the orders carried out on both, the refused one not, and one world.
void JudgeOrders(NetGame& n) {
    Machine& a = n.a;
    Machine& b = n.b;
    std::string& verdict = n.verdict;
    auto late = [&](const char* stage) { return n.Late(stage); };
    if (verdict != "ok") return;
    const ECS::Entity vA = n.vA, vB = n.vB;
    const Vector2D startA = n.startA, startB = n.startB;
    for (int i = 0; i < 400 && a.session.turn != b.session.turn && !late("the catch-up"); ++i) {
        Net::Pump(a.session);
        Net::Pump(b.session);
        b.Advance(1);
        Nap(kMs / 5);
    }
    const ECS::Registry& ra = a.world.registry;
    const ECS::Registry& rb = b.world.registry;
    if (verdict != "ok") {
    } else if (a.session.desync || b.session.desync)
        verdict = "two machines playing the same orders went out of step";
    else if (!Moved(ra, vA, startA) || !Moved(rb, vA, startA))
        verdict = "the host's order was not carried out on both machines";
    else if (ra.Get<C::Transform>(vA).position.x.raw < startA.x.raw - 5 * kTileNet)
        verdict = "a client's order for the host's unit was obeyed";
    else if (!Moved(ra, vB, startB) || !Moved(rb, vB, startB))
        verdict = "the client's order was not carried out on both machines";
    else if (a.session.turn == b.session.turn && ECS::Digest::Of(ra) != ECS::Digest::Of(rb))
        verdict = "the two worlds differ at the same turn";
}

// A game saved on the host, restored on two fresh machines, loads as saved and plays in step.
void Restored(NetGame& n) {
    Machine& a = n.a;
    std::string& verdict = n.verdict;
    auto late = [&](const char* stage) { return n.Late(stage); };
    if (verdict != "ok") return;
    Machine c, d;
    Core::GameSetup restored;
    if (!Save::Write(a.world, c.session.saved_game) || !Save::ReadSetup(c.session.saved_game, restored))
        verdict = "a saved game gave no lobby to restore";
    else if (!Net::Host(c.session, 0, restored, 2))
        verdict = "could not host a restored game";
    else if (c.session.saved_game.empty())
        verdict = "hosting dropped the game to restore";
    else if (!Net::Join(d.session, kLoopback, HAL::Net::BoundPort(c.session.listener)))
        verdict = "could not join a restored game";
    if (verdict == "ok") {
        for (int i = 0; i < 400 && !BothStarted(c, d) && !late("the restored join"); ++i) {
            Net::Pump(c.session);
            Net::Pump(d.session);
            if (!BothStarted(c, d)) Nap(2 * kMs);
        }
        // A saved game is read into a world not started yet: the reader starts it from the saved setup.
        UseGameData(c.world);
        UseGameData(d.world);
        const uint64_t saved = ECS::Digest::Of(a.world.registry);
        if (verdict != "ok") {
        } else if (d.session.saved_game != c.session.saved_game)
            verdict = "the client was not handed the saved game";
        else if (!Save::Read(c.world, c.session.saved_game) || !Save::Read(d.world, d.session.saved_game))
            verdict = "a restored game would not load";
        else if (ECS::Digest::Of(c.world.registry) != saved || ECS::Digest::Of(d.world.registry) != saved)
            verdict = "a restored game is not the game saved";
    }
    if (verdict == "ok") {
        int ran = 0;
        for (int i = 0; i < 4000 && ran < 200 && !late("the restored game"); ++i) {
            Net::Pump(c.session);
            Net::Pump(d.session);
            ran += c.Advance(8);
            d.Advance(8);
            Nap(kMs / 5);
        }
        if (verdict != "ok") {
        } else if (ran < 200)
            verdict = "a restored game stalled";
        else if (c.session.desync || d.session.desync)
            verdict = "a restored game went out of step";
    }
    Net::Leave(c.session);
    Net::Leave(d.session);
}

// A pause: the client falls silent and the host must wait for it.
void SilentClient(NetGame& n) {
    Machine& a = n.a;
    Machine& b = n.b;
    std::string& verdict = n.verdict;
    auto late = [&](const char* stage) { return n.Late(stage); };
    if (verdict != "ok") return;
    const uint32_t turn0 = a.session.turn;
    for (int i = 0; i < 200; ++i) {
        Net::Pump(a.session);
        a.Advance(8);
    }
    if (a.session.turn > turn0 + 3) verdict = "the host ran ahead of a silent client";
    for (int i = 0; i < 2000 && a.session.turn < turn0 + 20 && !late("the pause"); ++i) {
        Net::Pump(a.session);
        Net::Pump(b.session);
        a.Advance(8);
        b.Advance(8);
        Nap(kMs / 5);
    }
    if (verdict == "ok" && a.session.turn < turn0 + 20) verdict = "the game did not resume after a pause";
}

// A world changed behind its session's back is caught out of step on both machines.
void ChangedWorld(NetGame& n) {
    Machine& a = n.a;
    Machine& b = n.b;
    std::string& verdict = n.verdict;
    auto late = [&](const char* stage) { return n.Late(stage); };
    if (verdict != "ok") return;
    b.world.registry.Get<C::Transform>(n.vB).position.y.raw += kTileNet;
    auto caught = [&] { return a.session.desync && b.session.desync; };
    for (int i = 0; i < 2000 && !caught() && !late("the changed world"); ++i) {
        Net::Pump(a.session);
        Net::Pump(b.session);
        a.Advance(8);
        b.Advance(8);
        if (!caught()) Nap(kMs / 5);
    }
    if (verdict == "ok" && !caught()) verdict = "a machine whose world was changed was not caught out of step";
}

} // namespace

bool CheckNet() {
    NetGame n;
    if (const char* wire = WireCommands()) n.verdict = wire;
    (void)Core::CommandQueue::Get().PopAllCommands();
    for (void (*stage)(NetGame&) : {HostOpens, OtherVersionNet, ClientJoins, GiveOrders, LockStep, JudgeOrders, Restored,
                                    SilentClient, ChangedWorld})
        stage(n);
    Net::Leave(n.a.session);
    Net::Leave(n.b.session);
    (void)Core::CommandQueue::Get().PopAllCommands();
    std::printf("net=%s\n", n.verdict.c_str());
    return n.verdict == "ok";
}

} // namespace Verify
