/*
 * Drives the message layer over loopback sockets, mostly against a plain POSIX socket, so that the
 * bytes on the wire, partial arrival, closing and errors can each be produced by hand. A message
 * travels as a four-byte little-endian length and its payload: Send puts it in a queue, Pump moves
 * bytes between the socket and the connection's buffers, and Receive takes out one complete
 * message at a time. The connections do not block, so the tests wait with poll under a time limit
 * and pump again. A descriptor of -1 marks what is closed, and the tests close their own sockets.
 * Ports are chosen by the system and read back, so runs do not collide.
 */
#include "platform/Net.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using NetBytes = std::vector<uint8_t>;
using HAL::Net::Connection;

// The length is a parameter of its own, so a test can announce more than it sends, or more than is
// allowed. The low byte goes first: 300 is 0x012C and becomes 2C 01 00 00.
NetBytes NetFrame(uint32_t length, const NetBytes& payload) {
    NetBytes out = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

NetBytes NetFrame(const NetBytes& payload) { return NetFrame(uint32_t(payload.size()), payload); }

NetBytes Concat(const NetBytes& a, const NetBytes& b) {
    NetBytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Gives the same bytes for the same n and seed. i * 131 repeats after 256 bytes, so i >> 8 is
// added to make neighbouring blocks differ: index 0 gives seed and index 256 gives seed + 1. A
// lost or swapped block then shows in a comparison.
NetBytes Pattern(size_t n, uint8_t seed) {
    NetBytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 131 + seed + (i >> 8));
    return out;
}

// send may take a part of the bytes, hence the loop, and it waits while the socket is full, so a
// large message needs a thread of its own. MSG_NOSIGNAL turns a closed peer into an error return
// instead of SIGPIPE. A failed ASSERT leaves this helper, not the calling test.
void WriteAll(int fd, const NetBytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        ASSERT_GT(n, 0) << std::strerror(errno);
        done += size_t(n);
    }
}

// Port and address are both in network byte order. Port 0 asks bind for a free port.
sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Pumps until the condition holds or two seconds have passed; true when it holds.
bool PumpUntil(Connection& c, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        // Pumping comes before the check, so bytes that have already arrived count at the first
        // look. done may itself take a message, as the NetConnect test does with Receive, so it
        // runs once per round and its first true ends the wait.
        HAL::Net::Pump(c);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        // A failed connection has no socket to wait on; the loop then goes round without a pause
        // until the condition or the time limit ends it.
        if (c.socket >= 0) {
            pollfd p{int(c.socket), POLLIN, 0};
            // Waits 10 ms at most, so that the condition and the limit are looked at again even
            // when no byte comes.
            poll(&p, 1, 10);
        }
    }
}

// One connection accepted by HAL::Net from a raw POSIX peer on 127.0.0.1.
class RawPeer : public ::testing::Test {
protected:
    void SetUp() override {
        listener = HAL::Net::Listen(0);
        ASSERT_GE(listener, 0);
        const uint16_t port = HAL::Net::BoundPort(listener);
        ASSERT_NE(port, 0);
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(peer, 0);
        const sockaddr_in to = Loopback(port);
        // This blocking connect and the Accept below run on one thread. That works because the
        // system completes the handshake for a listening socket before anyone accepts.
        ASSERT_EQ(::connect(peer, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0) << std::strerror(errno);
        pollfd p{int(listener), POLLIN, 0};
        // Accept answers false when nothing is pending instead of waiting, so the test waits here
        // until the listener is readable.
        ASSERT_EQ(poll(&p, 1, 2000), 1);
        ASSERT_TRUE(HAL::Net::Accept(listener, conn));
        ASSERT_GE(conn.socket, 0);
        EXPECT_FALSE(HAL::Net::Accept(listener, spare));  // nothing else is pending
    }
    void TearDown() override {
        // A test that closes one of these itself must set it to -1; a second close could hit
        // another socket that was given the same number.
        if (conn.socket >= 0) close(int(conn.socket));
        if (peer >= 0) close(peer);
        if (listener >= 0) close(int(listener));
    }
    // Sends bytes from the peer and pumps until the connection has buffered `expect` bytes in all.
    void Deliver(const NetBytes& bytes, size_t expect) {
        WriteAll(peer, bytes);
        // expect counts all that is buffered, headers and earlier leftovers included. A failure
        // ends the wait as well and passes this assertion, so tests that care check conn.failed
        // themselves.
        ASSERT_TRUE(PumpUntil(conn, [&] { return conn.Buffered() >= expect || conn.failed; }));
    }
    // True when the peer sees the other side closed within two seconds.
    bool PeerSeesClose() {
        pollfd p{peer, POLLIN, 0};
        if (poll(&p, 1, 2000) != 1) return false;
        uint8_t b[16];
        // An orderly close gives 0 and a reset gives -1, and both count as closed. Bytes that are
        // still waiting would give a positive number and the answer false.
        return ::recv(peer, b, sizeof b, 0) <= 0;
    }

    int64_t listener = -1;
    int peer = -1;
    Connection conn;
    Connection spare;
};

TEST(NetFrame, SendQueuesTheLengthLittleEndianThenThePayload) {
    Connection c;  // closed: queues all the same
    // An empty message is a real message of four zero bytes, not a call that does nothing.
    ASSERT_TRUE(HAL::Net::Send(c, {}));
    EXPECT_EQ(c.send_queue, (NetBytes{0, 0, 0, 0}));
    const NetBytes payload = Pattern(300, 9);
    ASSERT_TRUE(HAL::Net::Send(c, payload));
    EXPECT_EQ(c.send_queue, Concat(NetBytes{0, 0, 0, 0}, Concat(NetBytes{0x2C, 0x01, 0, 0}, payload)));
    HAL::Net::Pump(c);  // closed: never sends, never fails
    EXPECT_EQ(c.send_queue.size(), 4u + 4u + 300u);
    EXPECT_FALSE(c.failed);

    // One byte above the limit. The refusal must leave the queue as it was, since a header without
    // its payload would put the peer out of step with every later message.
    const NetBytes too_big(HAL::Net::kMaxMessage + 1);
    EXPECT_FALSE(HAL::Net::Send(c, too_big));
    EXPECT_EQ(c.send_queue.size(), 4u + 4u + 300u);
}

TEST_F(RawPeer, PumpHandsTheQueueToThePeer) {
    const NetBytes a = Pattern(5, 1);
    ASSERT_TRUE(HAL::Net::Send(conn, {}));
    ASSERT_TRUE(HAL::Net::Send(conn, a));
    HAL::Net::Pump(conn);
    EXPECT_TRUE(conn.send_queue.empty());
    const NetBytes want = Concat(NetFrame({}), NetFrame(a));
    NetBytes got(want.size());
    size_t have = 0;
    // The 13 bytes, 4 for the empty message and 4 + 5 for the other, may reach the peer in several
    // pieces.
    while (have < got.size()) {
        const ssize_t n = ::recv(peer, got.data() + have, got.size() - have, 0);
        ASSERT_GT(n, 0);
        have += size_t(n);
    }
    EXPECT_EQ(got, want);
}

TEST_F(RawPeer, EmptyPayloadArrivesAsAnEmptyMessage) {
    Deliver(NetFrame({}), 4);
    // Filled beforehand, so that an empty result shows that Receive replaced the old content. The
    // return value is what tells an empty message from none at all.
    NetBytes out = {1, 2, 3};
    EXPECT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(HAL::Net::Receive(conn, out));
}

TEST_F(RawPeer, AMessageInThreePiecesIsTakenAfterItsLastByte) {
    const NetBytes payload = Pattern(1000, 3);
    const NetBytes frame = NetFrame(payload);
    // The first piece cuts the header itself.
    const size_t cuts[] = {0, 2, 400, frame.size()};
    NetBytes out;
    for (int piece = 0; piece < 3; ++piece) {
        // Nothing is taken out between the pieces, so the buffered total is the end of the current
        // piece.
        Deliver(NetBytes(frame.begin() + long(cuts[piece]), frame.begin() + long(cuts[piece + 1])), cuts[piece + 1]);
        ASSERT_FALSE(conn.failed);
        if (piece < 2) {
            EXPECT_FALSE(HAL::Net::Receive(conn, out)) << "piece " << piece;
        }
    }
    ASSERT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(out, payload);
    EXPECT_FALSE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(conn.Buffered(), 0u);
}

TEST_F(RawPeer, TwoMessagesInOneWriteAreTwoReceives) {
    const NetBytes a = Pattern(17, 4), b = Pattern(1, 5);
    const NetBytes c_head = {7, 0};  // the start of a third message stays waiting
    // 28 bytes in one write: frames of 21 and 5 bytes, then the first half of a length.
    Deliver(Concat(Concat(NetFrame(a), NetFrame(b)), c_head), 4 + 17 + 4 + 1 + 2);
    NetBytes out;
    ASSERT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(out, a);
    ASSERT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(conn.Buffered(), 2u);
    // The waiting rest survives the next Pump's compaction and completes.
    const NetBytes c = Pattern(7, 6);
    // 7, 0 from before and 0, 0 from here make the length 7. The total of 11 counts the two old
    // bytes and the nine new ones.
    Deliver(Concat(NetBytes{0, 0}, c), 4 + 7);
    ASSERT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(out, c);
}

TEST_F(RawPeer, TheLargestMessageIsAcceptedAndTheBufferStaysBounded) {
    const NetBytes big = Pattern(HAL::Net::kMaxMessage, 7);
    const NetBytes small = Pattern(3, 8);
    // The peer socket blocks when it is full, so the writing has to run beside the pumping; on one
    // thread, send could wait for a reader that never gets its turn.
    std::thread writer([&] {
        // The header goes out alone, which avoids a second copy of the largest payload just to put
        // four bytes in front of it.
        WriteAll(peer, NetFrame(HAL::Net::kMaxMessage, {}));
        WriteAll(peer, big);
        WriteAll(peer, NetFrame(small));
    });
    std::vector<NetBytes> got;
    size_t most = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < 2 && !conn.failed && std::chrono::steady_clock::now() < until) {
        HAL::Net::Pump(conn);
        // Measured after Pump and before Receive takes anything out, when the new bytes have just
        // been added.
        most = std::max(most, conn.receive_buffer.size());
        NetBytes out;
        while (HAL::Net::Receive(conn, out)) got.push_back(std::move(out));
        pollfd p{int(conn.socket), POLLIN, 0};
        if (conn.socket >= 0) poll(&p, 1, 10);
    }
    // Shutting the socket down makes a waiting send return an error, so the join below ends even
    // after a failed run.
    if (got.size() < 2) shutdown(peer, SHUT_RDWR);  // a writer stuck on a full socket gives up
    writer.join();
    EXPECT_FALSE(conn.failed);
    ASSERT_EQ(got.size(), 2u);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two payloads of the largest
    // size.
    EXPECT_TRUE(got[0] == big);
    EXPECT_EQ(got[1], small);
    EXPECT_LE(most, HAL::Net::kMaxBuffered);
}

TEST_F(RawPeer, ALengthAboveTheLimitFailsTheConnectionAtOnce) {
    // 64 bytes follow a header that announces one more than the limit. The failure must come from
    // the length alone, as the rest will not arrive.
    WriteAll(peer, Concat(NetFrame(HAL::Net::kMaxMessage + 1, {}), Pattern(64, 1)));
    ASSERT_TRUE(PumpUntil(conn, [&] { return conn.failed; }));
    // Failing closes the socket and drops what was buffered, so there is nothing for the caller to
    // clean up and the peer sees the end.
    EXPECT_EQ(conn.socket, -1);
    NetBytes out;
    EXPECT_FALSE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(conn.Buffered(), 0u);
    EXPECT_TRUE(PeerSeesClose());
}

TEST_F(RawPeer, ALengthAboveTheLimitBehindAGoodMessageFailsOnReceive) {
    const NetBytes a = Pattern(9, 2);
    // Waits for 17 bytes: the good frame of 13 and the bad header. With the good message in front,
    // the bad length is not reached yet, and failed is still false.
    Deliver(Concat(NetFrame(a), NetFrame(0xFFFFFFFFu, Pattern(8, 3))), 4 + 9 + 4);
    ASSERT_FALSE(conn.failed);
    NetBytes out;
    ASSERT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(out, a);
    // The same false as for an incomplete message, but here Receive has also closed the
    // connection. A caller has to look at failed to tell the two apart.
    EXPECT_FALSE(HAL::Net::Receive(conn, out));
    EXPECT_TRUE(conn.failed);
    EXPECT_EQ(conn.socket, -1);
    EXPECT_EQ(conn.Buffered(), 0u);
    EXPECT_TRUE(PeerSeesClose());
}

TEST_F(RawPeer, ACloseAfterCompleteMessagesKeepsThem) {
    const NetBytes a = Pattern(40, 1), b = Pattern(2, 2);
    WriteAll(peer, Concat(NetFrame(a), NetFrame(b)));
    close(peer);
    peer = -1;
    // Pump sets failed when it meets the end of the stream, yet complete messages stay available.
    // A caller should therefore empty Receive before it gives up a failed connection.
    ASSERT_TRUE(PumpUntil(conn, [&] { return conn.failed; }));
    EXPECT_EQ(conn.socket, -1);
    NetBytes out;
    ASSERT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(out, a);
    ASSERT_TRUE(HAL::Net::Receive(conn, out));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(HAL::Net::Receive(conn, out));
}

TEST_F(RawPeer, ACloseInsideAMessageOrItsHeaderIsAFailureNotAWait) {
    struct Case { const char* name; NetBytes sent; };
    const Case cases[] = {
        {"cut payload", Concat(NetFrame(Pattern(3, 1)), NetBytes{10, 0, 0, 0, 1, 2, 3, 4})},
        {"cut header", Concat(NetFrame(Pattern(3, 1)), NetBytes{10, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round closed the peer and the listener, so the second builds new ones. Accept
        // fills the same conn, which has failed by then, and has to reset it; otherwise the wait
        // below would end at once on the old flag.
        if (peer < 0) SetUp();
        WriteAll(peer, c.sent);
        close(peer);
        peer = -1;
        ASSERT_TRUE(PumpUntil(conn, [&] { return conn.failed; }));
        NetBytes out;
        ASSERT_TRUE(HAL::Net::Receive(conn, out));  // the complete message before the cut
        EXPECT_EQ(out, Pattern(3, 1));
        EXPECT_FALSE(HAL::Net::Receive(conn, out));
        EXPECT_EQ(conn.Buffered(), 0u);  // nothing is left waiting for bytes that never come
        EXPECT_EQ(conn.socket, -1);
        // Closed here, because the next SetUp overwrites the number. The -1 keeps TearDown from
        // closing it again after the last case.
        close(int(listener));
        listener = -1;
    }
}

TEST_F(RawPeer, SendingToAPeerThatHasGoneFailsWithoutASignal) {
    // The peer resets the connection; once its error is taken, a send meets a broken pipe, whose signal
    // would end the whole program.
    const linger hard{1, 0};
    // Lingering with a time of zero makes close send a reset instead of the orderly end of stream.
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(peer);
    peer = -1;
    pollfd p{int(conn.socket), POLLIN, 0};
    // poll reports an error on the socket even though POLLIN alone was asked for, so this waits
    // until the reset has arrived.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    int error = 0;
    socklen_t len = sizeof error;
    // Reading SO_ERROR also clears it, which is what leads the next send to the broken pipe.
    getsockopt(int(conn.socket), SOL_SOCKET, SO_ERROR, &error, &len);
    EXPECT_EQ(error, ECONNRESET);
    HAL::Net::Send(conn, Pattern(10, 1));
    HAL::Net::Pump(conn);
    EXPECT_TRUE(conn.failed);
    EXPECT_EQ(conn.socket, -1);
}

TEST_F(RawPeer, MovingAConnectionLeavesTheSourceClosed) {
    // Leaves 9 bytes received and, with the next line, 6 bytes queued, so the move has to carry
    // both directions.
    Deliver(NetFrame(Pattern(5, 1)), 9);
    HAL::Net::Send(conn, Pattern(2, 2));
    const int64_t fd = conn.socket;

    Connection moved(std::move(conn));
    EXPECT_EQ(moved.socket, fd);
    // The source is looked at after the move on purpose: if it kept the descriptor, two records
    // would own one socket and it could be closed twice.
    EXPECT_EQ(conn.socket, -1);
    EXPECT_TRUE(conn.send_queue.empty());
    EXPECT_EQ(conn.Buffered(), 0u);
    EXPECT_FALSE(conn.failed);

    Connection assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.socket, fd);
    EXPECT_EQ(moved.socket, -1);
    HAL::Net::Pump(moved);  // closed: nothing
    EXPECT_FALSE(moved.failed);

    // The record that got it carries on with the same stream.
    NetBytes out;
    ASSERT_TRUE(HAL::Net::Receive(assigned, out));
    EXPECT_EQ(out, Pattern(5, 1));
    EXPECT_EQ(assigned.send_queue.size(), 6u);
    HAL::Net::Pump(assigned);
    NetBytes got(6);
    // MSG_WAITALL holds the call until all 6 bytes are there, the 4 of the length and the payload
    // of 2.
    ASSERT_EQ(::recv(peer, got.data(), got.size(), MSG_WAITALL), 6);
    EXPECT_EQ(got, NetFrame(Pattern(2, 2)));
    conn = std::move(assigned);  // TearDown closes it
}

TEST(NetConnect, BothEndsOfHalConnectionsExchangeMessages) {
    const int64_t listener = HAL::Net::Listen(0);
    ASSERT_GE(listener, 0);
    Connection client, server;
    // Left over on purpose, as if the record had served an earlier connection. A successful
    // Connect has to start it afresh.
    client.failed = true;
    client.receive_buffer = {1, 2, 3};
    ASSERT_TRUE(HAL::Net::Connect("127.0.0.1", HAL::Net::BoundPort(listener), client));
    EXPECT_FALSE(client.failed);  // reset for the new socket
    EXPECT_EQ(client.Buffered(), 0u);
    pollfd p{int(listener), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    ASSERT_TRUE(HAL::Net::Accept(listener, server));
    // Pump reads until nothing is waiting; on a blocking socket that last read would hang the
    // caller.
    EXPECT_EQ(fcntl(int(client.socket), F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    EXPECT_EQ(fcntl(int(server.socket), F_GETFL) & O_NONBLOCK, O_NONBLOCK);

    const NetBytes hello = Pattern(20, 1), welcome = Pattern(5000, 2);
    HAL::Net::Send(client, hello);
    HAL::Net::Pump(client);
    NetBytes out;
    // The condition takes the message itself, so it is true exactly when a complete one has
    // arrived and out is filled.
    ASSERT_TRUE(PumpUntil(server, [&] { return HAL::Net::Receive(server, out); }));
    EXPECT_EQ(out, hello);
    HAL::Net::Send(server, welcome);
    HAL::Net::Pump(server);
    ASSERT_TRUE(PumpUntil(client, [&] { return HAL::Net::Receive(client, out); }));
    EXPECT_EQ(out, welcome);
    close(int(client.socket));
    close(int(server.socket));
    close(int(listener));
}

TEST(NetConnect, ARefusedOrUnknownPeerLeavesTheRecordAsItWas) {
    // A port that was just free: nobody listens there.
    const int64_t probe = HAL::Net::Listen(0);
    ASSERT_GE(probe, 0);
    const uint16_t port = HAL::Net::BoundPort(probe);
    close(int(probe));
    Connection c;
    EXPECT_FALSE(HAL::Net::Connect("127.0.0.1", port, c));
    EXPECT_EQ(c.socket, -1);
    EXPECT_FALSE(HAL::Net::Connect("bad..name", port, c));  // refused by the resolver itself, no query
    EXPECT_EQ(c.socket, -1);
}

TEST(NetConnect, APeerThatNeverAnswersEndsTheWaitAtItsBound) {
    // A listener whose accept queue is full drops further handshakes: the connect would hang for the
    // system's own timeout of about two minutes.
    const int full = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(full, 0);
    sockaddr_in at = Loopback(0);
    ASSERT_EQ(bind(full, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(full, 0), 0);
    socklen_t len = sizeof at;
    // Writes the port that the system chose back into at, which the fillers and the port for
    // Connect are then taken from.
    getsockname(full, reinterpret_cast<sockaddr*>(&at), &len);
    std::vector<int> fillers;
    // Four attempts are more than a backlog of 0 holds. They do not block and are never accepted,
    // so they keep the queue full while Connect tries.
    for (int i = 0; i < 4; ++i) {
        const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        fillers.push_back(f);
    }
    // Gives the handshakes time to settle, so that the queue is full before the measured call
    // starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Connection c;
    const auto start = std::chrono::steady_clock::now();
    // The last argument bounds the wait. The check below is far looser than 300, so a slow machine
    // does not fail it, yet it still tells the bound from the system's own timeout.
    EXPECT_FALSE(HAL::Net::Connect("127.0.0.1", ntohs(at.sin_port), c, 300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(c.socket, -1);
    EXPECT_LT(waited, std::chrono::seconds(30));  // far below the system's timeout
    for (const int f : fillers) close(f);
    close(full);
}

TEST(NetDatagram, ADatagramReachesALocalPort) {
    const int64_t a = HAL::Net::OpenDatagram(0), b = HAL::Net::OpenDatagram(0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(fcntl(int(a), F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    const NetBytes payload = Pattern(200, 4);
    HAL::Net::SendDatagram(b, "127.0.0.1", HAL::Net::BoundPort(a), payload);
    HAL::Net::SendDatagram(-1, "127.0.0.1", HAL::Net::BoundPort(a), Pattern(3, 1));  // nothing
    pollfd p{int(a), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    NetBytes got(1024);
    // A datagram comes out whole in one recv, and the buffer is larger than its 200 bytes, so n is
    // the true length.
    const ssize_t n = ::recv(int(a), got.data(), got.size(), 0);
    ASSERT_EQ(n, ssize_t(payload.size()));
    got.resize(size_t(n));
    EXPECT_EQ(got, payload);
    // The socket does not block, so an empty queue gives a negative result at once. Had the send
    // on handle -1 gone out, its 3 bytes would be waiting here.
    EXPECT_LT(::recv(int(a), got.data(), got.size(), 0), 0);  // exactly one arrived
    close(int(a));
    close(int(b));
}

// Inside a fresh network namespace only the loopback exists: the broadcast reaches nobody else.
int BroadcastInOwnNamespace() {
    // The first call needs privileges; the second makes a user namespace as well, which grants
    // them where the system allows it. 77 means that neither worked and the test is skipped, while
    // 2 to 10 name the step that failed.
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return 77;
    const int ctl = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq lo{};
    std::strncpy(lo.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(ctl, SIOCGIFFLAGS, &lo) != 0) return 2;
    // The loopback of a new namespace starts switched off, and without this nothing could be sent.
    lo.ifr_flags = short(lo.ifr_flags | IFF_UP | IFF_RUNNING);
    if (ioctl(ctl, SIOCSIFFLAGS, &lo) != 0) return 3;
    rtentry route{};  // everything, broadcasts included, goes out through the loopback
    auto* dst = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
    auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
    // The addresses stay 0 in both, which with a mask of 0 is the default route.
    dst->sin_family = mask->sin_family = AF_INET;
    route.rt_flags = RTF_UP;
    // rt_dev is a plain char pointer, so it gets a writable array instead of a string literal.
    char dev[] = "lo";
    route.rt_dev = dev;
    if (ioctl(ctl, SIOCADDRT, &route) != 0) return 4;
    close(ctl);

    const int64_t a = HAL::Net::OpenDatagram(0), b = HAL::Net::OpenDatagram(0);
    if (a < 0 || b < 0) return 5;
    const int on = 1;  // to see the address the datagram was sent to
    if (setsockopt(int(a), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) return 6;
    const uint8_t payload[] = {'f', 'i', 'n', 'd'};
    HAL::Net::SendDatagram(b, "", HAL::Net::BoundPort(a), payload);
    pollfd p{int(a), POLLIN, 0};
    if (poll(&p, 1, 2000) != 1) return 7;
    uint8_t got[16];
    iovec io{got, sizeof got};
    // Read as a cmsghdr from its first byte, hence the alignment. CMSG_SPACE counts the header and
    // the padding as well as the in_pktinfo.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    if (recvmsg(int(a), &m, 0) != 4 || std::memcmp(got, payload, 4) != 0) return 8;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo info;
        // Copied out, because the data behind a control header need not be aligned for the struct.
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        return info.ipi_addr.s_addr == htonl(INADDR_BROADCAST) ? 0 : 9;  // sent to everyone, not to us
    }
    return 10;
}

TEST(NetDatagram, AnEmptyHostBroadcasts) {
    // unshare changes the process that calls it, so it runs in a child and the tests after this
    // one keep the normal network. A new user namespace also needs a process with one thread,
    // which a forked child has.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without the exit handlers and buffered output it inherited from the
    // test program.
    if (child == 0) _exit(BroadcastInOwnNamespace());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, and the codes below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this system refuses a network namespace of our own";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed (see BroadcastInOwnNamespace)";
}

TEST(NetSockets, BadHandlesAreAnswersNotErrors) {
    EXPECT_EQ(HAL::Net::BoundPort(-1), 0);
    Connection c;
    EXPECT_FALSE(HAL::Net::Accept(-1, c));
    EXPECT_EQ(c.socket, -1);
    // Address reuse does not share a port that another listener holds.
    const int64_t first = HAL::Net::Listen(0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(HAL::Net::Listen(HAL::Net::BoundPort(first)), -1);
    close(int(first));
}

// A socket given a local address binds that one alone; an address that is not dotted numbers is refused.
TEST(NetSockets, AGivenLocalAddressIsTheOnlyOneBound) {
    // Runs the same checks on both ways of opening a socket, as each takes the address on its own.
    for (const bool stream : {true, false}) {
        SCOPED_TRACE(stream ? "listener" : "datagram");
        const int64_t s = stream ? HAL::Net::Listen(0, "127.0.0.1") : HAL::Net::OpenDatagram(0, "127.0.0.1");
        ASSERT_GE(s, 0);
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        ASSERT_EQ(getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&bound), &size), 0);
        // A socket bound to all addresses would report 0 here and be reachable from outside this
        // machine.
        EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
        EXPECT_NE(HAL::Net::BoundPort(s), 0);
        close(static_cast<int>(s));
        // The name would lead to the same address, but it is refused rather than looked up.
        EXPECT_EQ(stream ? HAL::Net::Listen(0, "localhost") : HAL::Net::OpenDatagram(0, "localhost"), -1);
    }
}

} // namespace
