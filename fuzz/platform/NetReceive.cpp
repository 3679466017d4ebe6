// The receive framing of a TCP connection on hostile bytes: the input, cut into pieces whose lengths
// its first bytes give, arrives through a socket pair and is pumped and taken apart message by message.
// The messages taken must be exactly those a plain walk over the bytes finds before the first length
// above the limit; the buffer stays within its bound; once the writer has closed, the connection ends
// failed with nothing left waiting.
#include "platform/Net.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> Walk(const uint8_t* data, size_t size) {
    std::vector<Bytes> messages;
    size_t at = 0;
    while (size - at >= 4) {
        const uint32_t n = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                           uint32_t(data[at + 3]) << 24;
        if (n > HAL::Net::kMaxMessage || size - at - 4 < n) break;
        messages.emplace_back(data + at + 4, data + at + 4 + n);
        at += 4 + n;
    }
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t pieces = 1 + data[0] % 4;
    if (size < pieces) return 0;
    const uint8_t* lengths = data + 1;
    data += pieces;
    size -= pieces;

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) return 0;
    HAL::Net::Connection c;
    c.socket = ends[0];
    std::vector<Bytes> got;
    Bytes out;
    size_t at = 0;
    for (size_t piece = 0; piece < pieces; ++piece) {
        const size_t end = piece + 1 == pieces ? size : std::min(size, at + lengths[piece]);
        if (end > at && ::send(ends[1], data + at, end - at, MSG_NOSIGNAL) != ssize_t(end - at)) {
            close(ends[1]);
            if (c.socket >= 0) close(int(c.socket));
            return 0;  // more than the socket pair holds at once
        }
        at = end;
        if (piece + 1 == pieces) close(ends[1]);
        HAL::Net::Pump(c);
        if (c.receive_buffer.size() > HAL::Net::kMaxBuffered) std::abort();
        while (HAL::Net::Receive(c, out)) got.push_back(out);
    }
    for (int i = 0; i < 4 && c.socket >= 0; ++i) {
        HAL::Net::Pump(c);
        while (HAL::Net::Receive(c, out)) got.push_back(out);
    }
    if (c.socket >= 0 || !c.failed || c.Buffered() != 0) std::abort();
    if (got != Walk(data, size)) std::abort();
    return 0;
}
