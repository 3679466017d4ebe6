// HAL::Net — the sockets of the network game: non-blocking TCP connections that carry length-prefixed
// messages, and a broadcast-capable UDP socket for finding games on the local network. This layer only
// moves bytes; what the messages mean, who may connect and the discovery protocol belong to the session.
//
//   1. Connection     one TCP peer: socket, send queue, receive buffer, failed flag
//   2. Frame          u32 payload length, little-endian, then the payload; at most kMaxMessage bytes
//   3. TCP            Listen, BoundPort, Accept, Connect, Send, Pump, Receive
//   4. UDP            OpenDatagram, SendDatagram, DottedAddress
//
// Sockets are i64 handles, -1 meaning none. Nothing here logs or throws: failures are -1, false, or for an
// established connection socket -1 with failed set. Everything but Connect returns at once; Connect waits
// at most its bounded time. Every byte from a peer is hostile: a length above the limit, a close in the
// middle of a message or of a header fails the connection, and the receive buffer never holds more than
// one largest message and its header. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HAL::Net {

// ---------------------------------------------------------------------------------------------------
// 1. Connection and 2. Frame
// ---------------------------------------------------------------------------------------------------

inline constexpr uint32_t kMaxMessage = 0x4000000;  // bytes of payload (64 MiB); larger lengths are refused
inline constexpr size_t kHeaderBytes = 4;
inline constexpr size_t kMaxBuffered = kMaxMessage + kHeaderBytes;  // bound of the receive buffer
inline constexpr size_t kReadPiece = 4096;                          // bytes per read from the system
inline constexpr int32_t kConnectWaitMs = 5000;                     // default bound of Connect's wait

// A plain record. It does not close its socket when destroyed or overwritten: Pump and Receive close it
// on failure, the session otherwise. Moving hands the socket over and leaves the source closed (socket
// -1, empty arrays, failed cleared), so one descriptor never has two owners.
struct Connection {
    int64_t socket = -1;
    std::vector<uint8_t> send_queue;      // framed messages not yet taken by the operating system
    std::vector<uint8_t> receive_buffer;  // bytes received; those before receive_start are already taken
    size_t receive_start = 0;             // taken bytes at the front, dropped by the next Pump
    bool failed = false;                  // this layer closed it: an error, the peer's close, a bad length
    // Largest payload this connection takes (at most kMaxMessage): the owner lowers it for peers that
    // have no business sending large messages, which also bounds the receive buffer to limit + header.
    uint32_t limit = kMaxMessage;

    Connection() = default;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The limit actually applied.
    uint32_t Limit() const { return limit < kMaxMessage ? limit : kMaxMessage; }
    // Bytes received and not yet taken as messages.
    size_t Buffered() const { return receive_buffer.size() - receive_start; }
};

// ---------------------------------------------------------------------------------------------------
// 3. TCP
// ---------------------------------------------------------------------------------------------------

// A non-blocking IPv4 socket listening at port (0: one the system picks) on the local address given as
// dotted numbers (empty: every local address), backlog SOMAXCONN, address reuse on; -1 on failure or an
// address that is not dotted numbers. Any peer that reaches it may connect: the session checks who it lets
// in. The long backlog lets a flood of connects wait in line rather than have an honest handshake dropped.
int64_t Listen(uint16_t port, std::string_view address = {});

// The local port of a socket (host order); 0 when it cannot be read.
uint16_t BoundPort(int64_t socket);
// The local IPv4 address a socket is bound to, as dotted numbers ("0.0.0.0": every address); empty
// when it cannot be read.
std::string BoundAddress(int64_t socket);

// Takes one pending connection from any peer into connection (reset: empty arrays, failed cleared, the
// limit back at kMaxMessage), non-
// blocking with TCP_NODELAY; false when none is pending or on error.
bool Accept(int64_t listener, Connection& connection);

// Connects to the first IPv4 address of host at port without blocking the loop longer than wait_ms; on
// success connection is reset to the new non-blocking socket with TCP_NODELAY. False (nothing kept) when
// the name does not resolve, the peer refuses or the wait runs out.
bool Connect(std::string_view host, uint16_t port, Connection& connection, int32_t wait_ms = kConnectWaitMs);

// Queues one framed message (length, then payload); sends nothing. A closed connection still queues but
// never sends. False, nothing queued, for a payload above kMaxMessage, which no peer would accept.
bool Send(Connection& connection, std::span<const uint8_t> payload);

// Hands as much of the send queue to the system as it takes, then reads everything waiting (in pieces
// of kReadPiece) until the system has no more or the buffer holds the connection's limit and a header. An
// error, the peer's close or a declared length above the limit closes the socket and sets failed; messages already
// complete stay in the buffer. A closed connection (socket -1) is left alone.
void Pump(Connection& connection);

// Takes the next complete message into out (exactly its payload): true. False while it is incomplete. A
// declared length above the connection's limit closes the connection, sets failed, drops the buffer and is false; on
// a failed connection an incomplete rest (a cut header or payload) can never complete and is dropped.
// One message per call: loop until false.
bool Receive(Connection& connection, std::vector<uint8_t>& out);

// ---------------------------------------------------------------------------------------------------
// 4. UDP
// ---------------------------------------------------------------------------------------------------

// A non-blocking IPv4 datagram socket at port (0: one the system picks) on the local address given as
// dotted numbers (empty: every local address), address reuse and broadcast on; -1 on failure. Receiving
// and closing are the session's own socket calls.
int64_t OpenDatagram(uint16_t port, std::string_view address = {});

// Sends payload as one datagram to host at port; an empty host is the broadcast address
// 255.255.255.255. Nothing is sent for socket -1 or a name that does not resolve; the result of the send
// is not looked at.
void SendDatagram(int64_t socket, std::string_view host, uint16_t port, std::span<const uint8_t> payload);

// The first IPv4 address of host as dotted numbers, or empty when it does not resolve. A name may block
// on the system's look-up: callers resolve once per typed name, not per datagram.
std::string DottedAddress(std::string_view host);

} // namespace HAL::Net
