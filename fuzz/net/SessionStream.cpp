// Bytes from another machine into a session's pump: the first byte picks the receiver (a lobby host
// hearing a stranger or a seated client, a started host, a client in a lobby or in a game), the rest
// arrives on its peer's socket as it is, framing included. Whatever arrives, the session ends in a clear
// state, within its bounds.
#include "net/Session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

// A peer on one end of a socket pair; the other end is returned for writing.
int Attach(Net::Session& s, uint8_t seat, int32_t row, uint32_t limit) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) return -1;
    Net::Peer p;
    p.connection.socket = ends[0];
    p.connection.limit = limit;
    p.seat = seat;
    p.row = row;
    p.since = Net::NowMs();
    s.peers.push_back(std::move(p));
    return ends[1];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;
    const uint8_t pick = data[0] % 5;
    Net::Session s;
    s.players = {1, 2, 3};
    int feed = -1, other = -1;
    if (pick <= 2) {
        s.role = Net::Role::Host;
        s.seat = 1;
        s.rows[0].kind = Net::RowKind::Human;
        for (int i = 1; i < Net::kRows; ++i) s.rows[i].colour = uint8_t(i);
        if (pick == 2) {
            s.started = 1;
            s.orders[0][1];
            s.orders[1][1];
            feed = Attach(s, 2, 1, Net::kClientFrame);
            other = Attach(s, 3, 2, Net::kClientFrame);
        } else {
            s.lobby = 1;
            feed = Attach(s, 0, pick == 1 ? 1 : -1, Net::kStrangerFrame);
            if (pick == 1) s.rows[1].kind = Net::RowKind::Human;
        }
    } else {
        s.role = Net::Role::Client;
        s.own_name = "me";
        feed = Attach(s, 1, -1, Net::kHostFrame);
        if (pick == 4) {
            s.seat = 2;
            s.started = 1;
        }
    }
    if (feed < 0) return 0;
    const ssize_t wrote = write(feed, data + 1, size - 1);
    (void)wrote;
    for (int round = 0; round < 3; ++round) Net::Pump(s);
    std::vector<Core::Command> orders;
    Net::NextTick(s, orders);
    close(feed);
    if (other >= 0) close(other);
    Net::Pump(s);
    Net::Leave(s);
    return 0;
}
