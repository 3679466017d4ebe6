// LAN discovery on 127.0.0.1: a lobby answering on UDP 27015, and the finder's list of games.
#include "Machines.h"

#include "net/Wire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using DiscoveryBytes = std::vector<uint8_t>;
using fm_net_test::PumpUntil;

// Builds an answer as a host would send it: tag, protocol, counted name, port, humans, open rows
// and a last byte, 12 bytes plus the name. Nothing is checked here, so tests can also build
// answers with impossible values. Without restored_byte the answer is one byte short, which makes
// it a cut one.
DiscoveryBytes Answer(const std::string& name, uint16_t port, uint8_t humans, uint8_t open, bool restored_byte = true) {
    Net::Wire::Writer w;
    w.bytes = {'V', 'y', 'r', '!'};
    w.U8(Net::kProtocol);
    w.Text(name);
    w.U16(port);
    w.U8(humans);
    w.U8(open);
    if (restored_byte) w.U8(0);
    return w.bytes;
}

// A plain UDP socket on 127.0.0.1 that sends to a port and reads what comes back.
struct Udp {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0, so the system picks a free one. Binding now rather than at the first send
    // means that Port() is known for a socket that never sends, as the victim in the query test
    // needs.
    Udp() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Udp() { close(fd); }
    uint16_t Port() const { return HAL::Net::BoundPort(fd); }
    void To(uint16_t port, const DiscoveryBytes& bytes) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Takes one waiting datagram without blocking; false means that none was there. The buffer is
    // sized before the read and trimmed afterwards, so out holds a datagram only after true. On
    // false it is left at 1500 bytes.
    bool Got(DiscoveryBytes& out) const {
        out.resize(1500);
        const ssize_t n = recv(fd, out.data(), out.size(), MSG_DONTWAIT);
        if (n < 0) return false;
        out.resize(size_t(n));
        return true;
    }
};

class Discovery : public testing::Test {
protected:
    // The finder is open before each test body runs. A test that needs another address has to open
    // a Finder of its own.
    void SetUp() override { ASSERT_TRUE(Net::OpenFinder(finder)); }
    void TearDown() override { Net::CloseFinder(finder); }
    uint16_t FinderPort() const { return HAL::Net::BoundPort(finder.socket); }
    // Sends the answers to the finder and lets them arrive.
    void Hear(const Udp& from, const std::vector<DiscoveryBytes>& answers, uint32_t now) {
        for (const DiscoveryBytes& a : answers) from.To(FinderPort(), a);
        // Loopback datagrams still need a moment to reach the finder's socket. The time handed to
        // Listen is the test's own number and not a clock, so the pause does not change the age of
        // an entry.
        usleep(20000);
        Net::Listen(finder, now);
    }
    Net::Finder finder;
};

TEST_F(Discovery, ALobbyAnnouncesItsHumansAndOpenRows) {
    Net::Session host, ann;
    ASSERT_TRUE(Net::OpenLobby(host, 0, fm_net_test::LobbySetup(), "Hosting Hal", false));
    // The discovery port is fixed, so another program on this machine can hold it. Without the
    // socket, the wait for an answer below could only run out.
    ASSERT_GE(host.discovery, 0) << "UDP 27015 is taken";
    ASSERT_TRUE(Net::JoinLobby(ann, "127.0.0.1", Net::ListeningPort(host), "Ann"));
    ASSERT_TRUE(PumpUntil({&host, &ann}, [&] { return ann.lobby && ann.own_row == 1; }));
    host.rows[2].kind = Net::RowKind::Human;  // a person's row that nobody holds
    host.rows[6].kind = Net::RowKind::Computer;
    host.rows[7].kind = Net::RowKind::Closed;
    uint32_t now = 1000;
    // A query or its answer can get lost, so each round asks again and then gives the host and the
    // finder their turn in that order. The time stays at 1000, so nothing found can grow old
    // meanwhile.
    ASSERT_TRUE(PumpUntil({&host, &ann}, [&] {
        Net::Look(finder, "127.0.0.1");
        usleep(2000);
        Net::Pump(host);
        usleep(2000);
        Net::Listen(finder, now);
        return !finder.found.empty();
    }));
    const Net::Found& game = finder.found[0];
    EXPECT_EQ(game.name, "Hosting Hal");
    EXPECT_EQ(game.address, "127.0.0.1");
    EXPECT_EQ(game.port, Net::ListeningPort(host));
    // The host and Ann are the two humans. Row 2 is marked Human but held by nobody, so it counts
    // as open together with rows 3, 4 and 5.
    EXPECT_EQ(game.humans, 2);
    EXPECT_EQ(game.open, 4);
    EXPECT_TRUE(game.protocol_matches);
    EXPECT_FALSE(game.restored);
    Net::LeaveLobby(ann);
    Net::LeaveLobby(host);
}

// A forged sender gets no more bytes than it sent: only a full-sized query is answered, and the longest
// answer (a name cut to what an answer carries) still fits in it; answers go where the query came from.
TEST_F(Discovery, OnlyAFullSizedQueryIsAnsweredAndNeverWithMoreThanItsBytes) {
    Net::Session host;
    ASSERT_TRUE(Net::OpenLobby(host, 0, fm_net_test::LobbySetup(), std::string(400, 'n'), false));
    ASSERT_GE(host.discovery, 0) << "UDP 27015 is taken";
    // The asker sends the queries. The victim only lends its port number to the aimed ones and
    // must never receive anything.
    Udp asker, victim;
    const auto padded = [](DiscoveryBytes b, size_t n) {
        b.resize(n, 0);
        return b;
    };
    const DiscoveryBytes tag_only = {'V', 'y', 'r', '?'};
    DiscoveryBytes aimed = {'V', 'y', 'r', '?', 4, 0, 0};
    // The port is written low byte first, as the codec does: 0x1234 becomes 0x34, 0x12.
    aimed[5] = uint8_t(victim.Port());
    aimed[6] = uint8_t(victim.Port() >> 8);
    const struct { const char* what; DiscoveryBytes query; bool answered; } cases[] = {
        {"the tag alone", tag_only, false},
        {"seven bytes naming another port", aimed, false},
        {"one byte short", padded(aimed, Net::kQueryBytes - 1), false},
        {"the answer's tag at full size", padded({'V', 'y', 'r', '!'}, Net::kQueryBytes), false},
        {"the tag at full size", padded(tag_only, Net::kQueryBytes), true},
        {"full size naming another port", padded(aimed, Net::kQueryBytes), true},
        {"longer than full size", padded(aimed, Net::kQueryBytes + 300), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asker.To(Net::kDiscoveryPort, c.query);
        DiscoveryBytes got;
        if (c.answered) {
            ASSERT_TRUE(PumpUntil({&host}, [&] { return asker.Got(got); }));
            EXPECT_EQ(DiscoveryBytes(got.begin(), got.begin() + 4), (DiscoveryBytes{'V', 'y', 'r', '!'}));
            // The lobby was opened with a name of 400 bytes, so this is the longest answer: 4 + 1
            // + 2 + 255 + 2 + 3 = 267 bytes, which the query size has to cover.
            EXPECT_EQ(got.size(), 4u + 1 + 2 + 255 + 2 + 3) << "the name is cut to 255 bytes";
            EXPECT_LE(got.size(), Net::kQueryBytes);
        } else {
            // Silence can only be shown by waiting: the condition never holds, so the host is
            // pumped for the full 50 ms before the asker looks.
            PumpUntil({&host}, [] { return false; }, 50);
            EXPECT_FALSE(asker.Got(got));
        }
    }
    // One look after all the cases is enough, because a datagram sent to the victim in any of them
    // would still be waiting in its socket.
    DiscoveryBytes none;
    EXPECT_FALSE(victim.Got(none));
    Net::LeaveLobby(host);
}

TEST_F(Discovery, TheFinderMergesByAddressAndPortAndForgetsAfterThreeSeconds) {
    Udp host;
    // Three broken answers: one lacks its last byte, one announces a name of nine bytes but brings
    // one, and one ends inside the tag.
    Hear(host, {Answer("cut", 1, 1, 1, false), DiscoveryBytes{'V', 'y', 'r', '!', 4, 9, 0, 'a'}, DiscoveryBytes{'V', 'y'}},
         100);
    EXPECT_TRUE(finder.found.empty());

    // Three answers make two entries, since the first and third share address and port 5000. The
    // later one replaces name and counts but keeps the place in the list.
    Hear(host, {Answer("one", 5000, 1, 2), Answer("two", 5001, 1, 2), Answer("renamed", 5000, 2, 1)}, 100);
    ASSERT_EQ(finder.found.size(), 2u);
    EXPECT_EQ(finder.found[0].name, "renamed");
    EXPECT_EQ(finder.found[0].humans, 2);
    EXPECT_EQ(finder.found[1].port, 5001);

    // Hearing port 5001 again renews its time, which makes it one millisecond younger than port
    // 5000 and lets the next two calls separate them.
    Hear(host, {Answer("two", 5001, 1, 2)}, 101);
    Net::Listen(finder, 3100);  // 5000 last heard at 100: age 3000 stays
    EXPECT_EQ(finder.found.size(), 2u);
    Net::Listen(finder, 3101);  // age 3001 goes; 5001 was heard at 101
    ASSERT_EQ(finder.found.size(), 1u);
    EXPECT_EQ(finder.found[0].port, 5001);

    // A clock that wrapped round between the two times.
    Hear(host, {Answer("late", 6000, 1, 1)}, 0xFFFFFF00u);
    // Unsigned subtraction gives the age across the wrap: 0x100 - 0xFFFFFF00 is 0x200. Comparing
    // the two times directly would put the entry in the future.
    Net::Listen(finder, 0x00000100u);  // 512 ms later
    EXPECT_EQ(finder.found.back().port, 6000);
}

// A plain test without the fixture, because the address must be set before OpenFinder and the
// fixture has already opened its finder by then.
TEST(DiscoveryFinder, BindsTheAddressItIsGivenAndEveryOneWithout) {
    const struct { const char* address; const char* bound; } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"", "0.0.0.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Net::Finder finder;
        finder.address = c.address;
        ASSERT_TRUE(Net::OpenFinder(finder));
        EXPECT_EQ(HAL::Net::BoundAddress(finder.socket), c.bound);
        EXPECT_NE(HAL::Net::BoundPort(finder.socket), 0);
        Net::CloseFinder(finder);
    }
    Net::Finder wrong;
    wrong.address = "not an address";
    EXPECT_FALSE(Net::OpenFinder(wrong));
}

TEST_F(Discovery, TheFinderKeepsABoundedList) {
    Udp host;
    std::vector<DiscoveryBytes> answers;
    // Each answer has a port of its own, 7000 to 7199, so none of them merge and only the bound
    // can keep the list short.
    for (uint16_t p = 0; p < 200; ++p) answers.push_back(Answer("g", uint16_t(7000 + p), 1, 1));
    Hear(host, answers, 5);
    EXPECT_EQ(finder.found.size(), Net::kMaxFound);
}

// Answers come from anyone: only what a well-behaved host could announce is kept.
TEST_F(Discovery, TheFinderDropsAnswersNoHostCouldSend) {
    // The accepted cases sit on the edges: a name of 255 bytes, eight open rows without a human,
    // port 65535. The stray byte's literal is split in two because b is a hex digit and would
    // otherwise join the escape.
    const struct { const char* what; DiscoveryBytes answer; bool kept; } cases[] = {
        {"a plain answer", Answer("fine", 5000, 1, 7), true},
        {"a name of 255 bytes", Answer(std::string(255, 'n'), 5001, 0, 8), true},
        {"a name of 256 bytes", Answer(std::string(256, 'n'), 5002, 1, 1), false},
        {"a name of 1400 bytes", Answer(std::string(1400, 'n'), 5003, 1, 1), false},
        {"a name in UTF-8", Answer("K\xC3\xB6nig \xE2\x82\xAC \xF0\x9F\x98\x80", 5004, 1, 1), true},
        {"a stray continuation byte", Answer("a\x80" "b", 5005, 1, 1), false},
        {"a cut sequence at the end", Answer("ab\xE2\x82", 5006, 1, 1), false},
        {"an overlong slash", Answer("\xC0\xAF", 5007, 1, 1), false},
        {"a surrogate", Answer("\xED\xA0\x80", 5008, 1, 1), false},
        {"Latin-1 bytes", Answer("K\xF6nig", 5009, 1, 1), false},
        {"humans of 9", Answer("g", 5010, 9, 0), false},
        {"open rows of 255", Answer("g", 5011, 1, 255), false},
        {"humans of 255", Answer("g", 5012, 255, 1), false},
        {"a port of 0", Answer("g", 0, 1, 1), false},
        {"a port of 65535", Answer("g", 65535, 1, 1), true},
    };
    Udp host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty list, or the entry kept by the case before would be counted.
        // The new socket may have another port, which Hear asks for at each send.
        Net::CloseFinder(finder);
        ASSERT_TRUE(Net::OpenFinder(finder));
        Hear(host, {c.answer}, 10);
        EXPECT_EQ(finder.found.size(), c.kept ? 1u : 0u);
    }
}

// A flood from a thousand senders: the first 64 stay, and the list never grows past them.
TEST_F(Discovery, AFloodFromManySendersKeepsTheFirstSixtyFour) {
    for (int i = 0; i < 1000; ++i) {
        Udp().To(FinderPort(), Answer("flood", uint16_t(4000 + i), 1, 1));  // a socket of its own, closed at once
        if (i % 100 == 99) Net::Listen(finder, 10);  // the socket's buffer holds fewer than a thousand
    }
    usleep(20000);
    // Several calls, so that the result does not depend on a single Listen emptying the socket.
    for (int i = 0; i < 8; ++i) Net::Listen(finder, 10);
    EXPECT_EQ(finder.found.size(), Net::kMaxFound);
}

} // namespace
