/*
 * Carries length-prefixed messages over non-blocking IPv4 TCP sockets and sends single UDP
 * datagrams. A Connection gets its socket from Accept or Connect; after that Send only queues
 * bytes, Pump moves bytes between the queues and the socket, and Receive cuts whole messages out
 * of what Pump has read. Pump therefore has to be called regularly, with Receive repeated after it
 * until it returns false. A broken connection shows as failed with socket -1, while messages that
 * had fully arrived can still be taken out.
 */
#include "platform/Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace HAL::Net {

namespace {

int Fd(int64_t socket) { return static_cast<int>(socket); }

bool MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The result is ignored: an option that cannot be set leaves the socket usable with its default
// behaviour.
void SetOption(int fd, int level, int name) {
    const int on = 1;
    setsockopt(fd, level, name, &on, sizeof on);
}

// POSIX lets the two codes differ, so both are tested.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Setting the socket to -1 keeps a second call from closing a descriptor number that may have been
// reused by then. The buffers stay, so Receive can still hand out complete messages; callers that
// distrust the buffered bytes clear them themselves.
void Fail(Connection& c) {
    if (c.socket >= 0) close(Fd(c.socket));
    c.socket = -1;
    c.failed = true;
}

// Prepares the connection for a fresh socket and takes over fd. The limit returns to kMaxMessage,
// so a different one has to be set after Accept or Connect, not before.
void Reset(Connection& c, int fd) {
    c.socket = fd;
    c.send_queue.clear();
    c.receive_buffer.clear();
    c.receive_start = 0;
    c.failed = false;
    c.limit = kMaxMessage;
}

// Needs four unread bytes at receive_start. The low byte comes first: 2C 01 00 00 is 44 + (1 << 8)
// = 300. The casts come before the shifts so that a high last byte is not shifted into the sign
// bit of an int.
uint32_t DeclaredLength(const Connection& c) {
    const uint8_t* p = c.receive_buffer.data() + c.receive_start;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The first IPv4 address of host for that socket type; false when it does not resolve.
bool Resolve(std::string_view host, uint16_t port, int type, sockaddr_in& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = type;
    addrinfo* found = nullptr;
    // A string_view need not end in a zero byte, which getaddrinfo requires.
    const std::string name(host);
    const std::string service = std::to_string(port);
    if (getaddrinfo(name.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
    const bool ok = found->ai_family == AF_INET && found->ai_addrlen >= sizeof(sockaddr_in);
    // Copied out because freeaddrinfo releases the list that found points into.
    if (ok) out = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    return ok;
}

// Every local address when `local` is empty, else that one (dotted numbers only: no look-up).
bool LocalAddress(std::string_view local, uint16_t port, sockaddr_in& address) {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (local.empty()) return true;
    const std::string text(local);
    // Overwrites the INADDR_ANY set above. inet_pton returns 0 for text that is no dotted address,
    // so a host name makes this false.
    return inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

} // namespace

Connection::Connection(Connection&& other) noexcept
    : socket(std::exchange(other.socket, -1)),
      send_queue(std::move(other.send_queue)),
      receive_buffer(std::move(other.receive_buffer)),
      receive_start(std::exchange(other.receive_start, 0)),
      failed(std::exchange(other.failed, false)),
      limit(std::exchange(other.limit, kMaxMessage)) {
    // A moved-from vector has unspecified contents; clearing makes the source an empty connection
    // that matches its receive_start of 0.
    other.send_queue.clear();
    other.receive_buffer.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this == &other) return *this;
    socket = std::exchange(other.socket, -1);
    send_queue = std::move(other.send_queue);
    receive_buffer = std::move(other.receive_buffer);
    receive_start = std::exchange(other.receive_start, 0);
    failed = std::exchange(other.failed, false);
    limit = std::exchange(other.limit, kMaxMessage);
    other.send_queue.clear();
    other.receive_buffer.clear();
    return *this;
}

int64_t Listen(uint16_t port, std::string_view local) {
    sockaddr_in address{};
    if (!LocalAddress(local, port, address)) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Has to precede bind, or a restarted listener could be refused the port while old connections
    // on it linger in TIME_WAIT.
    SetOption(fd, SOL_SOCKET, SO_REUSEADDR);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, SOMAXCONN) != 0 || !MakeNonBlocking(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Mainly of use after binding port 0, where the system picks the number.
uint16_t BoundPort(int64_t socket) {
    if (socket < 0) return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(address.sin_port);
}

std::string BoundAddress(int64_t socket) {
    if (socket < 0) return {};
    sockaddr_in address{};
    socklen_t length = sizeof address;
    char text[INET_ADDRSTRLEN] = {};
    if (getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET ||
        !inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return {};
    return text;
}

bool Accept(int64_t listener, Connection& connection) {
    if (listener < 0) return false;
    // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is
    // asked for here. With nobody waiting, the non-blocking listener makes this fail at once and
    // Accept returns false.
    const int fd = accept4(Fd(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return false;
    // Turns off Nagle's algorithm, which could hold back small messages until earlier data is
    // acknowledged.
    SetOption(fd, IPPROTO_TCP, TCP_NODELAY);
    Reset(connection, fd);
    return true;
}

// Blocks the caller: wait_ms limits the connection attempt, but the name look-up before it takes
// its own time.
bool Connect(std::string_view host, uint16_t port, Connection& connection, int32_t wait_ms) {
    sockaddr_in address{};
    if (!Resolve(host, port, SOCK_STREAM, address)) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!connected && errno == EINPROGRESS) {
        // Wait for the outcome, never longer than wait_ms in all (signals may cut a poll short).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
        pollfd watch{fd, POLLOUT, 0};
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The remaining time is worked out anew each round: with wait_ms 500 and a signal
            // after 200 ms, the next poll gets about 300. It is clamped at 0 because poll takes a
            // negative timeout as "wait for ever".
            const int ready = poll(&watch, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
            if (ready > 0) {
                // Readiness only means that the attempt has ended, well or badly; SO_ERROR tells
                // which.
                int error = 0;
                socklen_t length = sizeof error;
                connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
                break;
            }
            if (ready == 0 || errno != EINTR) break;
        }
    }
    if (!connected) {
        close(fd);
        return false;
    }
    SetOption(fd, IPPROTO_TCP, TCP_NODELAY);
    Reset(connection, fd);
    return true;
}

// Only queues, so true does not mean that anything was sent. An empty payload is a valid message
// of four zero header bytes.
bool Send(Connection& connection, std::span<const uint8_t> payload) {
    if (payload.size() > kMaxMessage) return false;
    const auto n = static_cast<uint32_t>(payload.size());
    const uint8_t header[kHeaderBytes] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                                          static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
    connection.send_queue.insert(connection.send_queue.end(), header, header + kHeaderBytes);
    connection.send_queue.insert(connection.send_queue.end(), payload.begin(), payload.end());
    return true;
}

// Sends first, then reads until the socket has no more or the buffer is full. It returns nothing;
// callers see trouble in connection.failed.
void Pump(Connection& connection) {
    if (connection.socket < 0) return;
    const int fd = Fd(connection.socket);

    size_t sent = 0;
    bool broken = false;
    while (sent < connection.send_queue.size()) {
        // MSG_NOSIGNAL: a peer that has gone away is a failed connection, not a signal that ends the program.
        const ssize_t n = ::send(fd, connection.send_queue.data() + sent, connection.send_queue.size() - sent,
                                 MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            broken = !(n < 0 && WouldBlock(errno));  // would-block: the rest waits for the next Pump
            break;
        }
    }
    // Erased once after the loop, because each erase moves the whole remainder to the front.
    connection.send_queue.erase(connection.send_queue.begin(),
                                connection.send_queue.begin() + static_cast<std::ptrdiff_t>(sent));
    if (broken) {
        Fail(connection);
        return;
    }

    std::vector<uint8_t>& buffer = connection.receive_buffer;
    // Drops what Receive has consumed. The next unread header then lies at offset 0, where the
    // length check below expects it, and consumed bytes do not count against the bound.
    if (connection.receive_start > 0) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(connection.receive_start));
        connection.receive_start = 0;
    }
    // Room for one largest message and its header, so any permitted message can be completed: a
    // limit of 1000 gives 1004 bytes. Beyond that the data waits in the system's socket buffer,
    // which in time slows the sender down.
    const size_t bound = size_t{connection.Limit()} + kHeaderBytes;
    while (buffer.size() < bound) {
        const size_t room = std::min(kReadPiece, bound - buffer.size());
        const size_t before = buffer.size();
        buffer.resize(before + room);
        const ssize_t n = ::recv(fd, buffer.data() + before, room, 0);
        // Trims the buffer to what arrived: with 10 bytes before and 25 received it ends at 35. An
        // error's -1 counts as 0 and restores the old size.
        buffer.resize(before + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            // A peer announcing more than the limit is cut off at once, whatever follows.
            if (before < kHeaderBytes && buffer.size() >= kHeaderBytes && DeclaredLength(connection) > connection.Limit()) {
                Fail(connection);
                buffer.clear();
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && WouldBlock(errno)) return;
        Fail(connection);  // 0: the peer closed; anything else: an error
        return;
    }
}

// Takes out at most one message per call and leaves out untouched when it returns false.
bool Receive(Connection& connection, std::vector<uint8_t>& out) {
    std::vector<uint8_t>& buffer = connection.receive_buffer;
    const size_t buffered = connection.Buffered();
    // On a closed connection nothing more arrives: a cut header or payload is dropped, not waited for.
    const auto drop_cut_rest = [&] {
        if (connection.socket < 0 && connection.failed) {
            buffer.clear();
            connection.receive_start = 0;
        }
        return false;
    };
    if (buffered < kHeaderBytes) return drop_cut_rest();
    const uint32_t n = DeclaredLength(connection);
    // Pump checks only the length at the front of its buffer; one that follows another message is
    // checked here first.
    if (n > connection.Limit()) {
        Fail(connection);
        buffer.clear();
        connection.receive_start = 0;
        return false;
    }
    // Subtracting from buffered, known to be at least kHeaderBytes, cannot wrap. With 10 bytes
    // buffered and n = 7, only 6 payload bytes are there, so the message has to wait.
    if (buffered - kHeaderBytes < n) return drop_cut_rest();
    const auto first = buffer.begin() + static_cast<std::ptrdiff_t>(connection.receive_start + kHeaderBytes);
    out.assign(first, first + n);
    // Consuming only moves the offset, so taking many small messages does not shift the buffer
    // each time: a payload of 300 advances it by 304.
    connection.receive_start += kHeaderBytes + n;
    if (connection.receive_start == buffer.size()) {
        buffer.clear();
        connection.receive_start = 0;
    }
    return true;
}

int64_t OpenDatagram(uint16_t port, std::string_view local) {
    sockaddr_in address{};
    if (!LocalAddress(local, port, address)) return -1;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    SetOption(fd, SOL_SOCKET, SO_REUSEADDR);
    // Without this option the system refuses the broadcasts that SendDatagram makes for an empty
    // host.
    SetOption(fd, SOL_SOCKET, SO_BROADCAST);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !MakeNonBlocking(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string DottedAddress(std::string_view host) {
    sockaddr_in address{};
    char text[INET_ADDRSTRLEN] = {};
    if (host.empty() || !Resolve(host, 0, SOCK_DGRAM, address) ||
        !inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return {};
    return text;
}

// An empty host means broadcast on the local network. Any other host is resolved on every call, so
// a dotted address from DottedAddress spares repeated name look-ups. Delivery is not reported: a
// failed look-up or send drops the datagram.
void SendDatagram(int64_t socket, std::string_view host, uint16_t port, std::span<const uint8_t> payload) {
    if (socket < 0) return;
    sockaddr_in address{};
    if (host.empty()) {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        address.sin_port = htons(port);
    } else if (!Resolve(host, port, SOCK_DGRAM, address)) {
        return;
    }
    ::sendto(Fd(socket), payload.data(), payload.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
             sizeof address);
}

} // namespace HAL::Net
