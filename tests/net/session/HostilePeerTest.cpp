// Hostile peers on raw sockets against a host: in its lobby and in a started game. Whatever they send,
// the host keeps a clear state: the stranger is cut off or the game stops with its error text.
#include "Machines.h"

#include "net/Wire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <netinet/in.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using fm_net_test::PumpUntil;

// Puts a four-byte count, low byte first, ahead of the payload. The count is a separate argument
// so that it can lie: 0x4000001 goes out as 01 00 00 04 whatever follows. The overload below gives
// the true size.
Bytes Framed(uint32_t count, const Bytes& payload) {
    Bytes out = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
Bytes Framed(const Bytes& payload) { return Framed(uint32_t(payload.size()), payload); }

Bytes Hello(const std::string& name) {
    Net::Wire::Writer w;
    w.U8('H');
    w.U8(Net::kProtocol);
    w.Text(name);
    return w.bytes;
}

// Builds a turn message with the kind at byte 0, the seat at 1, the turn at 2, the digest's turn
// at 6, the digest at 10, the command count at 18 and the commands from 20. Tests patch bytes 18
// and 19 by these offsets, so a change of layout must be followed there. Turns below 3 name no
// digest turn; turn 5 names turn 2.
Bytes Turn(uint8_t seat, uint32_t turn, const std::vector<Core::Command>& commands) {
    Net::Wire::Writer w;
    w.U8('T');
    w.U8(seat);
    w.U32(turn);
    w.U32(turn >= 3 ? turn - 3 : Net::kNoDigestTurn);
    w.U64(0);
    w.U16(uint16_t(commands.size()));
    for (const Core::Command& c : commands) Net::Wire::Write(w, c);
    return w.bytes;
}

// A blocking raw TCP socket to the host.
struct Raw {
    int fd = -1;
    // The connect returns once the system has finished the handshake, which it does for a
    // listening socket before the host accepts. The host can therefore sit in the same thread,
    // unpumped, meanwhile.
    explicit Raw(uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~Raw() {
        if (fd >= 0) close(fd);
    }
    // MSG_NOSIGNAL turns a write to a closed connection into a failed expectation; the signal sent
    // otherwise would end the whole test program.
    void Put(const Bytes& bytes) { EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    // Everything the host sent until it closed us, or until the wall time runs out (then empty).
    Bytes ReadToEnd(Net::Session& host, int timeout_ms = 5000) {
        // Pumps the host between reads, since both ends share this thread and the host sends and
        // closes only when pumped. A broken connection also ends the read and returns what had
        // arrived.
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            Net::Pump(host);
            uint8_t buffer[4096];
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return got;
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
            else if (errno != EAGAIN && errno != EWOULDBLOCK) return got;
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Running out of time drops what was read, so a host that answers but never closes does
        // not pass for one that did both.
        return {};
    }
    // The host closed us: everything it sent is read and then the end comes.
    bool Closed() {
        // Reads and drops whatever is waiting, because the end of the stream shows only behind the
        // last byte. A test that cares about those bytes has to use ReadToEnd. Having nothing to
        // read yet means open; any other error, such as a reset, counts as closed.
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }
};

class HostilePeer : public testing::Test {
protected:
    // Opens on port 0 and asks for the real port afterwards. Ann takes row 1, so the next to be
    // seated gets row 2, which is the row the tests watch. One test calls this again for each of
    // its cases, after leaving all three sessions.
    void SetUp() override {
        ASSERT_TRUE(Net::OpenLobby(host, 0, fm_net_test::LobbySetup(), "Host", false));
        port = Net::ListeningPort(host);
        ASSERT_TRUE(Net::JoinLobby(ann, "127.0.0.1", port, "Ann"));
        ASSERT_TRUE(PumpUntil({&host, &ann}, [&] { return ann.lobby && ann.own_row == 1; }));
    }
    void TearDown() override {
        Net::Leave(ann);
        Net::Leave(bo);
        Net::Leave(host);
    }
    // The condition never holds, so this pumps for the whole time given. Bo is included even in
    // tests where he has not joined.
    void PumpFor(int ms) { PumpUntil({&host, &ann, &bo}, [] { return false; }, ms); }
    // The lobby goes on: no error, Ann still seated and still hearing the host.
    void ExpectLobbyIntact() {
        EXPECT_TRUE(host.error.empty()) << host.error;
        EXPECT_EQ(host.rows[1].name, "Ann");
        Net::Say(host, "still here");
        EXPECT_TRUE(PumpUntil({&host, &ann}, [&] { return !ann.chat.empty() && ann.chat.back().text == "still here"; }));
    }
    // Starts with Ann and Bo; the game stands at its start.
    void StartWithBo() {
        // Bo's row 2 becomes seat 3 in the game, as Ann's row 1 becomes seat 2. The assertions
        // here end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Net::JoinLobby(bo, "127.0.0.1", port, "Bo"));
        ASSERT_TRUE(PumpUntil({&host, &ann, &bo}, [&] { return bo.lobby && bo.own_row == 2; }));
        for (Net::Session* s : {&host, &ann, &bo}) Net::SetReady(*s, true);
        // Readiness travels by message, so the host has to hear from both guests before it stops
        // refusing to start.
        ASSERT_TRUE(PumpUntil({&host, &ann, &bo}, [&] { return Net::StartRefusal(host) == 0; }));
        ASSERT_TRUE(Net::StartGame(host, 9));
        ASSERT_TRUE(PumpUntil({&host, &ann, &bo}, [&] { return ann.started && bo.started; }));
    }
    Net::Session host, ann, bo;
    uint16_t port = 0;
};

TEST_F(HostilePeer, AHelloFedByteByByteIsSeated) {
    Raw raw(port);
    // The twelve bytes arrive one at a time with pumping between them, so the host sees a part of
    // the count first and then a part of the payload, and must keep both until the frame is whole.
    for (uint8_t b : Framed(Hello("Slow"))) {
        raw.Put({b});
        PumpFor(2);
    }
    EXPECT_TRUE(PumpUntil({&host}, [&] { return host.rows[2].name == "Slow"; }));
    EXPECT_EQ(host.rows[2].kind, Net::RowKind::Human);
}

TEST_F(HostilePeer, StrangersSendingAnythingButAHelloAreCutOffAndTheLobbyGoesOn) {
    // The first three cases send a single payload byte behind a large count, so the host has to
    // judge by the count alone; waiting for the rest would hold the connection open.
    const struct { const char* what; Bytes bytes; } cases[] = {
        {"count 0x4000000", Framed(0x4000000, {'H'})},
        {"count 0x4000001", Framed(0x4000001, {'H'})},
        {"count above the stranger cap", Framed(Net::kStrangerFrame + 1, {'H'})},
        {"count 0", Framed({})},
        {"a welcome", Framed({'W', 2})},
        {"a desync notice before the start", Framed({'D', 0, 0, 0, 0})},
        {"a turn", Framed(Turn(2, 2, {}))},
        {"chat", Framed({'C', 1, 0, 'x'})},
        {"an unknown letter", Framed({'Z'})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Raw raw(port);
        raw.Put(c.bytes);
        EXPECT_TRUE(PumpUntil({&host, &ann}, [&] { return raw.Closed(); }));
        // Only the notice case could set this flag; a stranger's word must not mark the lobby as
        // out of step.
        EXPECT_FALSE(host.desync);
        EXPECT_EQ(host.rows[2].kind, Net::RowKind::Open);
        ExpectLobbyIntact();
    }
}

TEST_F(HostilePeer, AGuestOfAnotherVersionIsToldSoPutOutAndSeatedNowhere) {
    // The versions right beside the current one and both ends of the byte, so neither an older nor
    // a newer guest gets through.
    const uint8_t versions[] = {0, uint8_t(Net::kProtocol - 1), uint8_t(Net::kProtocol + 1), 255};
    for (uint8_t version : versions) {
        SCOPED_TRACE(int(version));
        Net::Wire::Writer hello;
        hello.U8('H');
        hello.U8(version);
        hello.Text("Other");
        Raw raw(port);
        raw.Put(Framed(hello.bytes));
        // The whole reply is seven bytes: the count 3, the letter E and the error code with its
        // low byte first. ReadToEnd compares everything up to the close, so any further message to
        // the guest would fail the test.
        const Bytes expected = Framed({'E', uint8_t(Net::kOtherVersion & 0xFF), uint8_t(Net::kOtherVersion >> 8)});
        EXPECT_EQ(raw.ReadToEnd(host), expected);
        for (const Net::Row& row : host.rows) EXPECT_NE(row.name, "Other");
        EXPECT_EQ(host.rows[2].kind, Net::RowKind::Open);
        ExpectLobbyIntact();
    }
}

TEST_F(HostilePeer, ASeatedLobbyClientSendingAWelcomeLosesItsRowOnly) {
    Raw raw(port);
    raw.Put(Framed(Hello("Mallory")));
    ASSERT_TRUE(PumpUntil({&host, &ann}, [&] { return host.rows[2].name == "Mallory"; }));
    // A well-formed frame with a kind that a client may not send. Having a row does not help: the
    // connection is closed and the row opens again.
    raw.Put(Framed({'W', 2}));
    EXPECT_TRUE(PumpUntil({&host, &ann}, [&] { return raw.Closed(); }));
    EXPECT_TRUE(PumpUntil({&host, &ann}, [&] { return host.rows[2].kind == Net::RowKind::Open; }));
    ExpectLobbyIntact();
}

TEST_F(HostilePeer, AHundredIdleConnectionsHoldSixteenPlacesAtMostAndTimeOut) {
    host.stranger_timeout_ms = 300;
    std::vector<std::unique_ptr<Raw>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(std::make_unique<Raw>(port));
        // Pumping after each connect lets the host take connections in as they come, so they do
        // not all pile up in the listening queue.
        Net::Pump(host);
    }
    PumpFor(50);
    size_t strangers = 0;
    // A peer without a row yet has a negative row number; the comparison adds 1 for each of them.
    for (const Net::Peer& p : host.peers) strangers += p.row < 0;
    EXPECT_LE(strangers, Net::kMaxStrangers);
    // Once they have timed out, a newcomer is seated.
    PumpFor(400);
    Net::Session carl;
    ASSERT_TRUE(Net::JoinLobby(carl, "127.0.0.1", port, "Carl"));
    EXPECT_TRUE(PumpUntil({&host, &ann, &carl}, [&] { return carl.lobby && carl.own_row == 2; }));
    // Covers both ways out: sockets put out to make room for later ones and sockets whose 300 ms
    // ran out.
    for (auto& raw : idle) EXPECT_TRUE(raw->Closed());
    // Carl is local to this test, so TearDown does not know him and he has to leave here.
    Net::Leave(carl);
    ExpectLobbyIntact();
}

// Full places stay as they are until someone knocks; a newcomer then closes the oldest stranger only.
TEST_F(HostilePeer, ANewcomerToFullPlacesClosesTheOldestStrangerOnly) {
    // With a minute to spare no stranger times out during the test, so a closed socket can only
    // have made room for another.
    host.stranger_timeout_ms = 60000;
    std::vector<std::unique_ptr<Raw>> idle;
    for (size_t i = 0; i < Net::kMaxStrangers; ++i) {
        idle.push_back(std::make_unique<Raw>(port));
        // Pumping between the connects makes the host accept them in the order of the vector, so
        // idle[0] is the oldest.
        PumpFor(3);
    }
    PumpFor(100);
    for (auto& raw : idle) EXPECT_FALSE(raw->Closed());
    Raw newcomer(port);
    ASSERT_TRUE(PumpUntil({&host, &ann}, [&] { return idle[0]->Closed(); }));
    // Gives the host time to close one more by mistake before the others are checked.
    PumpFor(50);
    for (size_t i = 1; i < idle.size(); ++i) EXPECT_FALSE(idle[i]->Closed()) << i;
    EXPECT_FALSE(newcomer.Closed());
    newcomer.Put(Framed(Hello("Late")));
    EXPECT_TRUE(PumpUntil({&host, &ann}, [&] { return host.rows[2].name == "Late"; }));
    ExpectLobbyIntact();
}

// Silent sockets that reconnect as soon as they are closed: they take every stranger place again and
// again, yet an honest joiner gets its place and is seated within two seconds.
TEST_F(HostilePeer, SixtyFourRenewedSilentSocketsDoNotKeepAnHonestJoinerOut) {
    // The socket does not block, so connect returns while the connection is still being made and
    // its result says nothing useful. Failures show later, when closed() reads from the socket.
    const auto dial = [&] {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    };
    // A socket still connecting may report ENOTCONN, which must not count as closed, or the flood
    // would drop connections that the host never saw.
    const auto closed = [](int fd) {
        uint8_t byte = 0;
        const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN);
    };
    std::vector<int> silent(64);
    for (int& fd : silent) fd = dial();
    size_t renewed = 0;
    size_t most_strangers = 0;
    // One frame of the flood: the host and its players pump, the closed silent sockets dial again.
    const auto frame = [&](const std::vector<Net::Session*>& sessions) {
        for (Net::Session* s : sessions) Net::Pump(*s);
        for (int& fd : silent)
            if (closed(fd)) {
                // The loop holds a reference, so the new socket takes the old one's slot and the
                // flood stays at 64.
                close(fd);
                fd = dial();
                ++renewed;
            }
        size_t strangers = 0;
        // Peers whose socket is already closed may still be in the list, so only those with a live
        // one count as holding a place.
        for (const Net::Peer& p : host.peers) strangers += p.row < 0 && p.connection.socket >= 0;
        most_strangers = std::max(most_strangers, strangers);
        usleep(1000);
    };
    // The flood holds the places first, and keeps renewing past them.
    for (int i = 0; i < 300 && renewed < 200; ++i) frame({&host, &ann});
    // 200 renewals among 64 sockets are more than three rounds, which shows that the flood is in
    // full swing before Carl tries.
    ASSERT_GE(renewed, 200u) << "the flood never had its sockets closed";

    Net::Session carl;
    // Taken before JoinLobby, so the connect counts as waiting too. The loop runs for up to three
    // seconds although two are allowed, so a late seating is reported with its real time.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(Net::JoinLobby(carl, "127.0.0.1", port, "Carl"));
    const auto seated = [&] { return carl.lobby && carl.own_row == 2; };
    while (!seated() && std::chrono::steady_clock::now() - began < std::chrono::seconds(3)) frame({&host, &ann, &carl});
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    EXPECT_TRUE(seated());
    EXPECT_LE(waited.count(), 2000);
    EXPECT_EQ(host.rows[2].name, "Carl");
    EXPECT_LE(most_strangers, Net::kMaxStrangers);
    for (int fd : silent) close(fd);
    Net::Leave(carl);
    ExpectLobbyIntact();
}

TEST_F(HostilePeer, InAStartedGameSpoofedTurnsStopTheGameWithTheirReason) {
    const auto move = [](uint8_t player) {
        Core::MoveCommand m;
        m.unit = 5;
        m.player = player;
        return Core::Command(m);
    };
    // Ann holds seat 2. Two cases patch the command count at byte 18: one claims two commands and
    // adds 43 as the kind of the second, the other claims 65535 with none behind it.
    const struct {
        const char* what;
        Bytes payload;
        const char* error;
    } cases[] = {
        {"a turn for another seat", Turn(3, 2, {}), "a client sent orders for another seat"},
        {"a command of another player", Turn(2, 2, {move(2), move(3)}), "a client sent orders for another seat"},
        {"a command of an unknown kind", [&] { Bytes b = Turn(2, 2, {move(2)}); b[18] = 2; b.push_back(43); return b; }(),
         "a garbled turn"},
        {"a count the bytes cannot hold", [&] { Bytes b = Turn(2, 2, {}); b[18] = 0xFF; b[19] = 0xFF; return b; }(),
         "a garbled turn"},
        {"a welcome from a client", Bytes{'W', 2}, "a message of an unknown kind"},
        {"an empty payload", Bytes{}, "a message of an unknown kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An error ends the game for good, so each case builds a new lobby and a new game with the
        // same session objects.
        Net::Leave(host);
        Net::Leave(ann);
        Net::Leave(bo);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWithBo());
        // Ann's connection speaks the hostile bytes in place of Ann.
        ASSERT_TRUE(HAL::Net::Send(ann.peers[0].connection, c.payload));
        // Only Ann's connection is pumped and not her session, so the host hears these bytes and
        // nothing of her own.
        HAL::Net::Pump(ann.peers[0].connection);
        EXPECT_TRUE(PumpUntil({&host}, [&] { return !host.error.empty(); }));
        EXPECT_EQ(host.error, c.error);
        // Nothing of it was stored or passed on to Bo.
        PumpUntil({&host, &bo}, [] { return false; }, 50);
        // Orders are booked by turn and then by seat. The command by player 2 ahead of the spoiled
        // one was valid, yet nothing is booked: a message counts as a whole or not at all.
        EXPECT_EQ(host.orders.count(2), 0u);
        EXPECT_EQ(bo.orders.count(2), 0u);
        EXPECT_TRUE(bo.error.empty());
    }
}

TEST_F(HostilePeer, TheOrdersBookTakesAWindowOfTurnsAndTheFirstMessageOnly) {
    ASSERT_NO_FATAL_FAILURE(StartWithBo());
    const auto send = [&](const Bytes& payload) {
        ASSERT_TRUE(HAL::Net::Send(ann.peers[0].connection, payload));
        HAL::Net::Pump(ann.peers[0].connection);
        PumpUntil({&host, &bo}, [] { return false; }, 30);
    };
    Core::StopCommand stop;
    // The player matches Ann's seat, so the second turn 2 is well-formed and is dropped only
    // because that turn is already taken.
    stop.player = 2;
    send(Turn(2, 2, {}));
    send(Turn(2, 2, {Core::Command(stop)}));  // a second turn 2: ignored
    send(Turn(2, 5, {}));                     // beyond turn + 4: ignored
    send(Turn(2, 4, {}));
    EXPECT_TRUE(host.error.empty()) << host.error;
    ASSERT_EQ(host.orders.count(2), 1u);
    // An empty list shows that the first message stood; the stop command from the second would
    // make it one long.
    EXPECT_TRUE(host.orders[2][2].empty());
    EXPECT_EQ(host.orders.count(5), 0u);
    EXPECT_EQ(host.orders[4].count(2), 1u);
    // Relayed to Bo as they were taken.
    EXPECT_TRUE(bo.orders[2][2].empty());
    EXPECT_EQ(bo.orders.count(5), 0u);
}

TEST(NetSessionBooks, DigestsAreKeptForSixtyFiveTurns) {
    Net::Session s;
    s.role = Net::Role::Host;
    s.seat = 1;
    // The host is the only player, so no turn waits for anybody else and the test needs no
    // sockets.
    s.players = {1};
    s.started = 1;
    ECS::Registry world;
    std::vector<Core::Command> orders;
    // Naming the entries creates them empty, which gives turns 0 and 1 their orders. The test adds
    // none for later turns; the session books those itself.
    s.orders[0][1];
    s.orders[1][1];
    // A turn is eight ticks long, so 808 ticks end exactly with turn 100 done and turn 101 next.
    // The digests kept are then those of turns 36 to 100, which makes 65.
    for (int tick = 0; tick < 101 * 8; ++tick) {
        ASSERT_TRUE(Net::NextTick(s, orders));
        Net::TickDone(s, world);
    }
    EXPECT_EQ(s.turn, 101u);
    EXPECT_EQ(s.digests.begin()->first, 36u);
    EXPECT_EQ(s.digests.rbegin()->first, 100u);
    // Orders of played turns are dropped as well, so the book does not grow with the length of the
    // game.
    EXPECT_LE(s.orders.size(), 3u);
}

} // namespace
