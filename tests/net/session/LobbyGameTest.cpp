// A host and two clients on 127.0.0.1 meet in a lobby, chat, get ready and start, then play the lock-step
// with real worlds: in one process, and with the clients as processes of their own.
#include "Machines.h"

#include "sim/Components.h"
#include "sim/world/Digest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <map>

namespace {

using fm_net_test::Machine;
using fm_net_test::PumpUntil;

constexpr uint32_t kTurns = 50;

class LobbyGame : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CommandScript::LoadTables(fm_net_test::kData)); }

    void TearDown() override {
        for (Machine* m : {&host, &ann, &bo}) Net::Leave(m->session);
    }

    std::vector<Net::Session*> All() { return {&host.session, &ann.session, &bo.session}; }

    // The host's lobby with Ann and Bo seated in rows 1 and 2, every row ready.
    void MeetInLobby(Machine& a, Machine& b) {
        ASSERT_TRUE(Net::OpenLobby(host.session, 0, fm_net_test::LobbySetup(), "Host", false));
        port = Net::ListeningPort(host.session);
        ASSERT_NE(port, 0);
        ASSERT_TRUE(Net::JoinLobby(a.session, "127.0.0.1", port, "Ann"));
        ASSERT_TRUE(PumpUntil(All(), [&] { return a.session.lobby && a.session.own_row == 1; }));
        ASSERT_TRUE(Net::JoinLobby(b.session, "127.0.0.1", port, "Bo"));
        ASSERT_TRUE(PumpUntil(All(), [&] { return b.session.lobby && b.session.own_row == 2; }));
    }

    void ReadyAll() {
        for (Machine* m : {&host, &ann, &bo}) Net::SetReady(m->session, true);
        ASSERT_TRUE(PumpUntil(All(), [&] { return Net::StartRefusal(host.session) == 0; }));
    }

    // Runs frames until every machine has finished `turns` turns; false when the game stands still.
    bool Play(const std::vector<Machine*>& machines, uint32_t turns, std::map<uint32_t, std::vector<uint64_t>>* digests) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::any_of(machines.begin(), machines.end(), [&](Machine* m) { return m->session.turn < turns; })) {
            if (std::chrono::steady_clock::now() > end) return false;
            for (Machine* m : machines) {
                const uint32_t before = m->session.turn;
                if (before < turns) m->Frame();
                else Net::Pump(m->session);
                if (digests && m->session.turn != before)
                    (*digests)[before].push_back(m->session.digests[before][m->session.seat]);
                if (m->session.desync || !m->session.error.empty()) return false;
            }
        }
        return true;
    }

    Machine host, ann, bo;
    uint16_t port = 0;
};

TEST_F(LobbyGame, MeetChatGetReadyStartAndPlayFiftyTurnsInStep) {
    MeetInLobby(ann, bo);
    EXPECT_EQ(host.session.rows[1].name, "Ann");
    EXPECT_EQ(host.session.rows[2].name, "Bo");
    EXPECT_EQ(bo.session.rows[1].kind, Net::RowKind::Human);

    // Chat: the host names the sender itself; everybody hears both lines in the same order.
    Net::Say(ann.session, "hello");
    ASSERT_TRUE(PumpUntil(All(), [&] { return host.session.chat.size() == 1 && bo.session.chat.size() == 1; }));
    Net::Say(host.session, "welcome");
    ASSERT_TRUE(PumpUntil(All(), [&] { return ann.session.chat.size() == 2 && bo.session.chat.size() == 2; }));
    for (Machine* m : {&host, &ann, &bo}) {
        EXPECT_EQ(m->session.chat[0].name, "Ann");
        EXPECT_EQ(m->session.chat[0].text, "hello");
        EXPECT_EQ(m->session.chat[1].name, "Host");
    }

    // A client's choice arrives clamped; a client cannot set another row.
    Net::SetRow(ann.session, 1, 200, 3, 9);
    Net::SetRow(ann.session, 2, 5, 5, 1);
    ASSERT_TRUE(PumpUntil(All(), [&] { return host.session.rows[1].civ == 13; }));
    EXPECT_EQ(host.session.rows[1].team, 4);
    EXPECT_EQ(host.session.rows[2].civ, 0);

    EXPECT_EQ(Net::StartRefusal(host.session), Net::kNotReady);
    EXPECT_FALSE(Net::StartGame(host.session, 1));
    ReadyAll();
    ASSERT_TRUE(Net::StartGame(host.session, 7));
    ASSERT_TRUE(PumpUntil(All(), [&] { return ann.session.started && bo.session.started; }));
    EXPECT_EQ(host.session.seat, 1);
    EXPECT_EQ(ann.session.seat, 2);
    EXPECT_EQ(bo.session.seat, 3);
    for (Machine* m : {&host, &ann, &bo}) {
        EXPECT_EQ(m->session.players, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_TRUE(m->session.setup == host.session.setup);
    }
    EXPECT_EQ(ann.session.setup.players[2].name, "Ann");
    EXPECT_EQ(ann.session.setup.players[2].civilisation, 13);

    for (Machine* m : {&host, &ann, &bo}) ASSERT_NO_FATAL_FAILURE(m->StartWorld(fm_net_test::Script()));
    std::map<uint32_t, std::vector<uint64_t>> digests;
    ASSERT_TRUE(Play({&host, &ann, &bo}, kTurns, &digests)) << host.session.error << ann.session.error;
    ASSERT_EQ(digests.size(), kTurns);
    for (const auto& [turn, seen] : digests) {
        ASSERT_EQ(seen.size(), 3u) << "turn " << turn;
        EXPECT_EQ(seen[0], seen[1]) << "turn " << turn;
        EXPECT_EQ(seen[0], seen[2]) << "turn " << turn;
    }
    // The script's orders crossed the network and changed the worlds: the digest moved.
    EXPECT_NE(digests.begin()->second[0], digests.rbegin()->second[0]);
    EXPECT_EQ(ECS::Digest::Of(host.world->registry), ECS::Digest::Of(bo.world->registry));
    for (Machine* m : {&host, &ann, &bo}) EXPECT_FALSE(m->session.desync);
}

TEST_F(LobbyGame, OneChangedUnitPutsEveryMachineOutOfStep) {
    MeetInLobby(ann, bo);
    ReadyAll();
    ASSERT_TRUE(Net::StartGame(host.session, 3));
    ASSERT_TRUE(PumpUntil(All(), [&] { return ann.session.started && bo.session.started; }));
    for (Machine* m : {&host, &ann, &bo}) ASSERT_NO_FATAL_FAILURE(m->StartWorld(fm_net_test::Script()));
    ASSERT_TRUE(Play({&host, &ann, &bo}, 5, nullptr));

    // Bo's world alone loses a hit point of one unit.
    bool changed = false;
    bo.world->registry.View<ECS::Components::Health>().Each([&](ECS::Entity, ECS::Components::Health& h) {
        if (!changed && h.hitPoints > 1) {
            h.hitPoints -= 1;
            changed = true;
        }
    });
    ASSERT_TRUE(changed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(host.session.desync && ann.session.desync && bo.session.desync)) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "no machine noticed";
        for (Machine* m : {&host, &ann, &bo}) m->Frame();
    }
    for (Machine* m : {&host, &ann, &bo}) EXPECT_EQ(m->session.desync_turn, 5u);
    std::vector<Core::Command> orders;
    EXPECT_FALSE(Net::NextTick(host.session, orders));
}

// A client that runs as a process of its own: joins, gets ready, plays `turns` turns on its world and
// writes its digest of every turn into the pipe once the host has gone away. Never returns.
[[noreturn]] void RunClient(uint16_t port, const std::string& name, uint32_t turns, int pipe_out) {
    Machine me;
    int status = 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    const auto late = [&] { return std::chrono::steady_clock::now() > end; };
    if (Net::JoinLobby(me.session, "127.0.0.1", port, name)) {
        while (!late() && !(me.session.lobby && me.session.rows[me.session.own_row].name == name)) {
            Net::Pump(me.session);
            usleep(1000);
        }
        Net::SetReady(me.session, true);
        while (!late() && !me.session.started && me.session.error.empty()) {
            Net::Pump(me.session);
            usleep(1000);
        }
        std::vector<uint64_t> digests;
        if (me.session.started) {
            me.StartWorld(fm_net_test::Script());
            while (!late() && me.session.turn < turns && me.session.error.empty()) {
                const uint32_t before = me.session.turn;
                me.Frame();
                if (me.session.turn != before) digests.push_back(me.session.digests[before][me.session.seat]);
            }
            while (!late() && me.session.error.empty()) {  // the host leaves first
                Net::Pump(me.session);
                usleep(1000);
            }
            status = digests.size() == turns ? 0 : 2;
        }
        const ssize_t wrote = write(pipe_out, digests.data(), digests.size() * sizeof(uint64_t));
        (void)wrote;
    }
    _exit(status);
}

struct Child {
    pid_t pid = -1;
    int pipe_in = -1;
};

Child Spawn(uint16_t port, const std::string& name, uint32_t turns) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        RunClient(port, name, turns, fds[1]);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

std::vector<uint64_t> Collect(Child& c, int& status) {
    std::vector<uint64_t> digests;
    uint64_t d = 0;
    while (read(c.pipe_in, &d, sizeof d) == sizeof d) digests.push_back(d);
    close(c.pipe_in);
    waitpid(c.pid, &status, 0);
    return digests;
}

TEST_F(LobbyGame, ClientsAsProcessesOfTheirOwnPlayInStep) {
    ASSERT_TRUE(Net::OpenLobby(host.session, 0, fm_net_test::LobbySetup(), "Host", false));
    port = Net::ListeningPort(host.session);
    // Both before the host accepts anybody: a child holds no copy of the host's end of another's link.
    Child first = Spawn(port, "Ann", kTurns);
    Child second = Spawn(port, "Bo", kTurns);
    Net::SetReady(host.session, true);
    ASSERT_TRUE(PumpUntil({&host.session}, [&] {
        return host.session.rows[1].kind == Net::RowKind::Human && host.session.rows[2].kind == Net::RowKind::Human &&
               Net::StartRefusal(host.session) == 0;
    }, 20000));
    ASSERT_TRUE(Net::StartGame(host.session, 11));
    ASSERT_NO_FATAL_FAILURE(host.StartWorld(fm_net_test::Script()));
    std::map<uint32_t, std::vector<uint64_t>> digests;
    // Two turns more than the clients play: the host gets there only once both clients have begun their
    // last turn, which then needs nothing more from the network.
    const bool played = Play({&host}, kTurns + 2, &digests);
    Net::Leave(host.session);
    int status_a = -1, status_b = -1;
    const std::vector<uint64_t> a = Collect(first, status_a);
    const std::vector<uint64_t> b = Collect(second, status_b);
    ASSERT_TRUE(played) << host.session.error;
    EXPECT_TRUE(WIFEXITED(status_a) && WEXITSTATUS(status_a) == 0);
    EXPECT_TRUE(WIFEXITED(status_b) && WEXITSTATUS(status_b) == 0);
    ASSERT_EQ(a.size(), kTurns);
    ASSERT_EQ(b.size(), kTurns);
    for (uint32_t t = 0; t < kTurns; ++t) {
        EXPECT_EQ(digests[t][0], a[t]) << "turn " << t;
        EXPECT_EQ(digests[t][0], b[t]) << "turn " << t;
    }
}

TEST_F(LobbyGame, AKilledClientIsALostConnectionOnTheHost) {
    ASSERT_TRUE(Net::OpenLobby(host.session, 0, fm_net_test::LobbySetup(), "Host", false));
    port = Net::ListeningPort(host.session);
    Child child = Spawn(port, "Ann", 1000);
    ASSERT_TRUE(Net::JoinLobby(bo.session, "127.0.0.1", port, "Bo"));
    Net::SetReady(host.session, true);
    // Both seated before the start: a slow child would otherwise find the game begun without it, and
    // killing it would lose nobody.
    ASSERT_TRUE(PumpUntil({&host.session, &bo.session}, [&] {
        if (bo.session.lobby && !bo.session.rows[bo.session.own_row].ready) Net::SetReady(bo.session, true);
        return host.session.rows[1].kind == Net::RowKind::Human && host.session.rows[2].kind == Net::RowKind::Human &&
               Net::StartRefusal(host.session) == 0;
    }, 20000));
    ASSERT_TRUE(Net::StartGame(host.session, 5));
    ASSERT_TRUE(PumpUntil({&host.session, &bo.session}, [&] { return bo.session.started; }));
    ASSERT_NO_FATAL_FAILURE(host.StartWorld(fm_net_test::Script()));
    ASSERT_NO_FATAL_FAILURE(bo.StartWorld(fm_net_test::Script()));
    ASSERT_TRUE(Play({&host, &bo}, 3, nullptr));

    kill(child.pid, SIGKILL);
    int status = 0;
    Collect(child, status);
    EXPECT_TRUE(WIFSIGNALED(status));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host.session.error.empty() && std::chrono::steady_clock::now() < end) {
        host.Frame();
        bo.Frame();
    }
    EXPECT_EQ(host.session.error, "a player's connection was lost");
    std::vector<Core::Command> orders;
    EXPECT_FALSE(Net::NextTick(host.session, orders));
}

TEST_F(LobbyGame, HostWithoutLobbySeatsHellosInSlotOrderAndStarts) {
    Core::GameSetup setup = fm_net_test::LobbySetup();
    for (size_t slot = 1; slot <= 3; ++slot) setup.players[slot].present = 1;
    ASSERT_TRUE(Net::Host(host.session, 0, setup, 3));
    EXPECT_FALSE(host.session.started);
    port = Net::ListeningPort(host.session);
    ASSERT_TRUE(Net::Join(ann.session, "127.0.0.1", port));
    ASSERT_TRUE(PumpUntil(All(), [&] { return ann.session.seat != 0; }));
    ASSERT_TRUE(Net::Join(bo.session, "127.0.0.1", port));
    ASSERT_TRUE(PumpUntil(All(), [&] { return host.session.started && ann.session.started && bo.session.started; }));
    EXPECT_EQ(ann.session.seat, 2);
    EXPECT_EQ(bo.session.seat, 3);

    // A fourth machine is never taken in.
    Machine late;
    ASSERT_TRUE(Net::Join(late.session, "127.0.0.1", port));
    PumpUntil({&host.session, &late.session}, [] { return false; }, 200);
    EXPECT_EQ(host.session.peers.size(), 2u);
    EXPECT_EQ(late.session.seat, 0);
    Net::Leave(late.session);

    // The first message of every seat is for turn 2, without a digest; turns 0 and 1 run unasked.
    std::vector<Core::Command> orders;
    ECS::Registry empty;
    for (int tick = 0; tick < 16; ++tick) {
        ASSERT_TRUE(Net::NextTick(host.session, orders)) << tick;
        Net::TickDone(host.session, empty);
    }
    EXPECT_FALSE(Net::NextTick(host.session, orders));  // turn 2 waits for the clients
}

TEST(NetSession, JoiningWhereNobodyListensFails) {
    Net::Session s;
    EXPECT_FALSE(Net::JoinLobby(s, "no-such-host.invalid", 27015, "Ann"));
    EXPECT_EQ(s.error, "cannot reach the host");
    // A port nobody listens on: refused at once or in the pumps that follow.
    Net::Session probe;
    ASSERT_TRUE(Net::OpenLobby(probe, 0, Core::GameSetup{}, "x", false));
    const uint16_t closed = Net::ListeningPort(probe);
    Net::Leave(probe);
    Net::Session joiner;
    if (Net::JoinLobby(joiner, "127.0.0.1", closed, "Ann")) {
        EXPECT_TRUE(PumpUntil({&joiner}, [&] { return !joiner.error.empty(); }));
    }
    EXPECT_EQ(joiner.error, "cannot reach the host");
    Net::Leave(joiner);
}

TEST(NetSession, ListeningOnATakenPortFailsAndKeepsTheSavedGame) {
    Net::Session first, second;
    ASSERT_TRUE(Net::OpenLobby(first, 0, Core::GameSetup{}, "one", false));
    second.saved_game = {1, 2, 3};
    EXPECT_FALSE(Net::OpenLobby(second, Net::ListeningPort(first), Core::GameSetup{}, "two", false));
    EXPECT_EQ(second.error, "cannot listen on that port");
    EXPECT_EQ(second.saved_game, (std::vector<uint8_t>{1, 2, 3}));
    Net::Leave(first);
    Net::Leave(second);
}

} // namespace
