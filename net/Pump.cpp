// The pump: connection completion, accepting and seating, the timers of the lobby, and the handlers of
// the thirteen letters on both roles.
#include "net/Session.h"

#include "net/Wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace Net {

using namespace Detail;

// Milliseconds of a clock that never steps back, cut to 32 bits, so the value wraps after about 49
// days. Compare two stamps only by unsigned subtraction: from 4294967000 to 704 gives 1000, as it
// should across the wrap, while a plain "less than" would go wrong there.
uint32_t NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

namespace {

constexpr const char* kLost = "a player's connection was lost";
constexpr const char* kUnknown = "a message of an unknown kind";
constexpr const char* kGarbledLobby = "a garbled lobby from the host";
constexpr const char* kGarbledWelcome = "a garbled welcome from the host";
constexpr const char* kCannotReach = "cannot reach the host";
// Connections taken from the backlog in one pump: a flood of connects cannot hold the loop.
constexpr int kAcceptsPerPump = 64;

// Has neither a lobby row nor a seat, which is the state of a connection until its hello is
// accepted.
bool Stranger(const Peer& p) { return p.row < 0 && p.seat == 0; }

// A closed stranger stays in its list until the next clean-up, so the socket is checked too;
// otherwise dead entries would use up the stranger places.
bool Waiting(const Peer& p) { return Stranger(p) && p.connection.socket >= 0; }

// Counts both lists, since strangers sit in peers when there is a lobby and in pending when there
// is none, and one cap covers them.
size_t Strangers(const Session& s) {
    return static_cast<size_t>(std::count_if(s.peers.begin(), s.peers.end(), Waiting) +
                               std::count_if(s.pending.begin(), s.pending.end(), Waiting));
}

// A connection waits to be accepted.
bool Knocking(int64_t listener) {
    // The zero timeout makes this a look at the backlog that returns at once.
    pollfd watch{static_cast<int>(listener), POLLIN, 0};
    return listener >= 0 && poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN);
}

// Accepts what waits into `into`, each capped as a stranger. With the stranger places full, a newcomer
// takes the place of the oldest stranger the host has already read since its accept: renewed silent
// sockets cannot keep an honest hello out, and one pump's flood cannot close a stranger before its hello
// was read. When none may go, the rest waits in the backlog for the next pump.
void AcceptInto(Session& s, std::vector<Peer>& into, uint32_t now) {
    std::erase_if(into, [](const Peer& p) { return Stranger(p) && p.connection.socket < 0; });
    for (int n = 0; n < kAcceptsPerPump; ++n) {
        if (Strangers(s) >= kMaxStrangers) {
            // Without this look a stranger would be closed to make room for nobody.
            if (!Knocking(s.listener)) return;
            // Newcomers are appended, so the first match in list order is the oldest. A pump
            // number equal to s.pumps marks one accepted during this very pump, whose hello has
            // had no chance to be read.
            auto oldest = std::find_if(into.begin(), into.end(),
                                       [&](const Peer& p) { return Waiting(p) && p.pump != s.pumps; });
            if (oldest == into.end()) return;
            Close(*oldest);
            into.erase(oldest);
        }
        Peer p;
        if (!HAL::Net::Accept(s.listener, p.connection)) return;
        // Set before anything is read from the connection; SeatPending swaps it for kClientFrame
        // once the hello is accepted.
        p.connection.limit = kStrangerFrame;
        p.since = now;
        p.pump = s.pumps;
        into.push_back(std::move(p));
    }
}

// Closes strangers that have waited too long for their hello.
void TimeOutStrangers(Session& s, std::vector<Peer>& list, uint32_t now) {
    // Entries are closed but not erased here, so the loop's iterators stay valid; AcceptInto and
    // the erase steps of the callers drop them later.
    for (Peer& p : list)
        if (Waiting(p) && now - p.since > s.stranger_timeout_ms) {
            Log("a connection without a hello timed out");
            Close(p);
        }
}

// The client's connection attempt; false ends the pump.
bool FinishConnect(Session& s) {
    // Polls the pending connect without blocking. While it is undecided the result is false and
    // the client's pump does nothing else; on success the hello is queued and the same pump goes
    // on to read.
    if (s.peers.empty()) return true;
    Peer& host = s.peers[0];
    const auto fail = [&] {
        Close(host);
        s.connecting = 0;
        Fail(s, kCannotReach);
        return false;
    };
    if (host.connection.socket < 0 || host.connection.failed) return fail();
    pollfd watch{static_cast<int>(host.connection.socket), POLLOUT, 0};
    const int ready = poll(&watch, 1, 0);
    if (ready < 0) return fail();
    if (ready == 0) {
        if (NowMs() - s.connect_since > kJoinTimeoutMs) return fail();
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // A socket turns writable when a connect fails as well as when it succeeds, so writability
    // alone proves nothing and the stored error has to be fetched.
    if (getsockopt(watch.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0 ||
        (watch.revents & (POLLERR | POLLHUP)))
        return fail();
    s.connecting = 0;
    Wire::Writer w;
    // The hello is the letter, the protocol number and the name. SeatPending reads the first two,
    // so they must keep their places for hosts and clients of different protocols to recognise
    // each other.
    w.U8('H');
    w.U8(kProtocol);
    w.Text(s.own_name);
    Send(host, w.bytes);
    return true;
}

// A host without lobby: hellos from the pending connections take the seats in order.
void SeatPending(Session& s) {
    // At most one message is taken from each connection per call. Whatever follows the hello stays
    // buffered and moves with the connection into peers, where HandleOnHost reads it.
    for (Peer& p : s.pending) {
        HAL::Net::Pump(p.connection);
        std::vector<uint8_t> payload;
        if (!HAL::Net::Receive(p.connection, payload)) continue;
        Wire::Reader r(payload);
        const uint8_t letter = r.U8();
        const uint8_t protocol = r.U8();
        // Index into players of the next free seat. players[0] is never offered, so with players
        // {1, 3, 4} the first hello gets seat 3, the second seat 4, and a third finds offer = 3
        // and is closed.
        const size_t offer = 1 + s.peers.size();
        if (!r.ok || letter != 'H') {
            Log("a connection spoke before its hello; closed");
            Close(p);
        } else if (protocol != kProtocol) {
            Eject(p, kOtherVersion);
        } else if (offer >= s.players.size()) {
            Close(p);
        } else {
            p.seat = s.players[offer];
            p.connection.limit = kClientFrame;
            Send(p, Welcome(s, p.seat));
            s.peers.push_back(std::move(p));
            p.connection.failed = true;  // the moved-from entry leaves the pending list
        }
    }
    std::erase_if(s.pending, [](const Peer& p) { return p.connection.failed || p.connection.socket < 0; });
}

// Passes a message on to the seated peers except the one it came from. Peers with seat 0 are left
// out, so strangers receive no game traffic.
void Relay(Session& s, const std::vector<uint8_t>& payload, uint8_t skip_seat) {
    for (Peer& p : s.peers)
        if (p.seat != 0 && p.seat != skip_seat) Send(p, payload);
}

void TakeNotice(Session& s, const std::vector<uint8_t>& payload) {
    Wire::Reader r(payload, 1);
    const uint32_t turn = r.U32();  // a cut notice still counts, with the bytes it has
    // Only the first turn reported is kept. desync_notice is left alone, so a notice taken from a
    // peer does not set off another one from here; and with desync set, NextTick gives out no more
    // turns.
    if (!s.desync) {
        s.desync = 1;
        s.desync_turn = turn;
    }
}

void CutOff(Peer& p, const char* why) {
    Log("%s; the connection is closed", why);
    Close(p);
}

// Handles one message according to the stage the host is in: seated clients waiting without a
// lobby, the lobby, or the running game. Before the start an unexpected letter costs only its
// sender the connection; in the running game it goes to Fail, as the session cannot go on without
// a player.
void HandleOnHost(Session& s, Peer& p, const std::vector<uint8_t>& payload, uint32_t now) {
    // An empty message becomes letter 0, which matches no case and is treated as an unknown kind.
    const uint8_t letter = payload.empty() ? 0 : payload[0];
    if (!s.started) {
        if (!s.lobby) {
            // Seated and waiting for the start: only the start itself may come, from us.
            if (letter == 'T' || letter == 'D') return;
            CutOff(p, "a seated client sent a message before the start");
            return;
        }
        if (p.row < 0) {
            if (letter == 'H') SeatHello(s, p, payload);
            else CutOff(p, "a connection spoke before its hello");
            return;
        }
        Wire::Reader r(payload, 1);
        Row& row = s.rows[p.row];
        switch (letter) {
        case 'H': return;
        case 'R': {
            // The declarators are evaluated from left to right, so the bytes are read in the order
            // they were sent.
            const uint8_t civ = r.U8(), colour = r.U8(), team = r.U8(), ready = r.U8();
            if (!r.ok) return;
            // In a restored game the civ, colour and team stay as they are, and a client can
            // change only its ready mark.
            if (!s.restored) {
                // Values out of range are pulled down to the highest allowed one rather than
                // refused.
                row.civ = std::min(civ, kCivs);
                row.colour = std::min<uint8_t>(colour, 7);
                row.team = std::min(team, kTeams);
            }
            row.ready = ready ? 1 : 0;
            Changed(s);
            return;
        }
        case 'C': {
            const std::string text = r.Text();
            if (r.ok && !text.empty()) Spread(s, row.name, text);
            return;
        }
        case 'p': {
            const uint32_t value = r.U32();
            // The client echoes the host's own stamp, so the difference is the round trip: sent at
            // 5000 and handled at 5080 gives 80. An invented stamp can make the unsigned
            // difference huge, which the cap holds within 16 bits.
            if (r.ok) row.ping = static_cast<uint16_t>(std::min<uint32_t>(now - value, kPingCap));
            return;
        }
        case 'T':
        case 'D': Log("a turn or notice before the start is ignored"); return;
        default: CutOff(p, "a lobby client sent a message of an unknown kind"); return;
        }
    }
    switch (letter) {
    case 'T':
        // Only a turn that was accepted is passed on, so repeated or out-of-range ones stop at the
        // host. payload[1] is the seat byte, which TakeTurn has by then read and found equal to
        // p.seat.
        if (TakeTurn(s, payload, p.seat)) Relay(s, payload, payload[1]);
        return;
    case 'D':
        TakeNotice(s, payload);
        Relay(s, payload, p.seat);
        return;
    case 'H':
    case 'R':
    case 'C':
    case 'p': return;  // lobby talk after the start
    default: Fail(s, kUnknown); return;
    }
}

// Reads the whole message into locals and touches the session only after the last check, so a
// garbled lobby leaves the previous rows and setup standing.
bool TakeLobby(Session& s, const std::vector<uint8_t>& payload) {
    Wire::Reader r(payload, 1);
    const uint8_t index = r.U8();
    const uint8_t restored = r.U8() ? 1 : 0;
    Core::GameSetup setup;
    const char* why = nullptr;
    if (!Wire::Read(r, setup, &why)) return false;
    // The path comes from the host's message, so it is checked before the setup is kept.
    if (const char* problem = ScenarioPathProblem(setup.scenario_path)) {
        Log("%s", problem);
        return false;
    }
    std::array<Row, kRows> rows{};
    for (Row& row : rows) {
        const uint8_t kind = r.U8();
        row.kind = static_cast<RowKind>(std::min<uint8_t>(kind, 3));
        row.name = r.Text();
        row.civ = std::min(r.U8(), kCivs);
        row.colour = std::min<uint8_t>(r.U8(), 7);
        row.team = std::min(r.U8(), kTeams);
        row.ready = r.U8() ? 1 : 0;
        row.ping = std::min(r.U16(), kPingCap);
    }
    // One look at r.ok covers the reads of all rows, since a read past the end leaves it false.
    if (!r.ok || index > 7) return false;
    s.rows = std::move(rows);
    s.restored = restored;
    s.own_row = index;
    s.setup = std::move(setup);
    s.lobby = 1;
    ++s.revision;
    return true;
}

// Takes the seat, the setup and the bytes of a saved game, if there are any. As in TakeLobby, the
// session is changed only once everything has been checked.
bool TakeWelcome(Session& s, const std::vector<uint8_t>& payload) {
    Wire::Reader r(payload, 1);
    const uint8_t seat = r.U8();
    Core::GameSetup setup;
    if (!Wire::Read(r, setup)) return false;
    const uint32_t n = r.U32();
    // The length must be covered by the bytes left, or the copy below would run past the end of
    // the payload.
    if (!r.ok || r.Left() < n) return false;
    if (const char* problem = ScenarioPathProblem(setup.scenario_path)) {
        Log("%s", problem);
        return false;
    }
    // The list is worked out from the setup instead of being sent. With humans in slots 1 and 3
    // and a computer in slot 2 it is {1, 3}, so a welcome to seat 3 holds while seats 1 and 2 are
    // refused.
    std::vector<uint8_t> players;
    for (size_t slot = 1; slot <= 8; ++slot)
        if (setup.players[slot].present && !setup.players[slot].computer) players.push_back(static_cast<uint8_t>(slot));
    // Our seat is a human one of the game, and not the host's.
    if (seat < 2 || std::find(players.begin(), players.end(), seat) == players.end()) return false;
    const auto first = payload.begin() + static_cast<std::ptrdiff_t>(r.position);
    s.saved_game.assign(first, first + n);
    s.seat = seat;
    s.setup = std::move(setup);
    s.players = std::move(players);
    return true;
}

void HandleOnClient(Session& s, Peer& host, const std::vector<uint8_t>& payload) {
    const uint8_t letter = payload.empty() ? 0 : payload[0];
    Wire::Reader r(payload, 1);
    if (s.started) {
        switch (letter) {
        // The 0 is a filler: TakeTurn compares the sender's seat only on a host, because a client
        // gets every other player's turns through the one connection.
        case 'T': TakeTurn(s, payload, 0); return;
        case 'D': TakeNotice(s, payload); return;
        case 'C':
        case 'P':
        case 'L': return;  // lobby talk after the start
        default: Fail(s, kUnknown); return;
        }
    }
    switch (letter) {
    case 'C': {
        const std::string name = r.Text();
        const std::string text = r.Text();
        if (r.ok) Heard(s, name, text);
        return;
    }
    case 'E':
        // Lost looks at this mark, so the close that follows an ejection is not also reported as a
        // closed lobby.
        s.ejected = 1;
        s.eject_reason = r.U16();
        return;
    case 'L':
        if (!TakeLobby(s, payload)) Fail(s, kGarbledLobby);
        return;
    case 'P': {
        // The stamp goes back unchanged, so the two machines' clocks need not agree.
        const uint32_t value = r.U32();
        if (!r.ok) return;
        Wire::Writer w;
        w.U8('p');
        w.U32(value);
        Send(host, w.bytes);
        return;
    }
    case 'X': s.lobby_closed = 1; return;
    case 'W':
        if (s.seat != 0) Log("a second welcome is ignored");
        else if (!TakeWelcome(s, payload)) Fail(s, kGarbledWelcome);
        return;
    case 'S':
        // A start is of use only after a welcome, which is what gives this client its seat and
        // players.
        if (s.seat == 0) Fail(s, kGarbledWelcome);
        else Begin(s);
        return;
    case 'T':
    case 'D': Log("a turn or notice before the start is ignored"); return;
    default: Fail(s, kUnknown); return;
    }
}

// Decides what a broken connection means. In a lobby the host frees the row and carries on, and a
// client sees the lobby as closed; outside one, a lost stranger is nothing to a host that has not
// started, and any other loss ends in Fail.
void Lost(Session& s, Peer& p) {
    if (s.lobby && !s.started) {
        if (s.role == Role::Host) {
            if (p.row >= 0) {
                const int index = p.row;
                Row& row = s.rows[index];
                // A restored game keeps the row's contents and clears only the ready mark.
                // Otherwise the row is reset and takes its own index as colour, so row 3 goes back
                // to colour 3.
                if (!s.restored) {
                    row = Row{};
                    row.colour = static_cast<uint8_t>(index);
                }
                row.ready = 0;
                p.row = -1;
                Changed(s);
            }
        } else if (!s.ejected) {
            s.lobby_closed = 1;
        }
        return;
    }
    if (s.role == Role::Host && !s.started && Stranger(p)) return;
    Fail(s, kLost);
}

} // namespace

void Pump(Session& s) {
    if (s.role == Role::None) return;
    if (s.role == Role::Client && s.connecting && !FinishConnect(s)) return;
    // Taken once, so that the timers and stamps of this pass agree with each other.
    const uint32_t now = NowMs();
    if (s.role == Role::Host && !s.started) {
        // Raised before any accept, so that AcceptInto can tell this pass's newcomers from older
        // ones.
        ++s.pumps;
        if (s.lobby) {
            for (Peer& p : s.peers) {
                if (p.row >= 0 && now - p.ping_stamp > 999) {
                    p.ping_stamp = now;
                    Wire::Writer w;
                    w.U8('P');
                    w.U32(now);
                    Send(p, w.bytes);
                }
            }
            // A due refresh goes out at once; without one the lobby is still sent anew when a full
            // second has passed.
            if (s.refresh_due || now - s.last_refresh > 999) {
                s.refresh_due = false;
                s.last_refresh = now;
                Changed(s);
            }
            AnswerQueries(s);
        } else {
            // Hellos are read before anyone is accepted, so a stranger that has spoken is not closed for room.
            SeatPending(s);
            TimeOutStrangers(s, s.pending, now);
            AcceptInto(s, s.pending, now);
            // The 1 is the host, who has no entry in peers here: with three players expected, the
            // game begins at the second seated client. Connections still pending at that moment
            // are closed, as no seat is left for them.
            if (1 + static_cast<int>(s.peers.size()) >= s.expected_players) {
                for (Peer& p : s.peers)
                    if (p.seat != 0) Send(p, {'S'});
                Begin(s);
                for (Peer& p : s.pending) Close(p);
                s.pending.clear();
            }
        }
    }
    if (s.desync_notice) {
        // Cleared before sending, so the mark set by Compare leads to a single notice.
        s.desync_notice = 0;
        Wire::Writer w;
        w.U8('D');
        w.U32(s.desync_turn);
        for (Peer& p : s.peers)
            if (p.seat != 0) Send(p, w.bytes);
    }
    std::vector<uint8_t> payload;
    for (size_t i = 0; i < s.peers.size(); ++i) {
        HAL::Net::Pump(s.peers[i].connection);
        // Each handler may close its own peer; the others only get messages queued.
        while (s.peers[i].connection.socket >= 0 || s.peers[i].connection.Buffered() > 0) {
            if (!HAL::Net::Receive(s.peers[i].connection, payload)) break;
            if (s.role == Role::Host) HandleOnHost(s, s.peers[i], payload, now);
            else HandleOnClient(s, s.peers[i], payload);
        }
        // Comes after the buffered messages were handled, so an eject notice that arrived just
        // ahead of the close has already set s.ejected.
        if (s.peers[i].connection.failed) Lost(s, s.peers[i]);
    }
    if (s.role == Role::Host && s.lobby && !s.started) {
        // After the hellos were read, as for the pending list.
        TimeOutStrangers(s, s.peers, now);
        AcceptInto(s, s.peers, now);
        // Erased only after the loop by index above, which would skip a peer if entries vanished
        // while it ran.
        std::erase_if(s.peers, [](const Peer& p) { return p.connection.failed; });
    }
    // A second pass over the connections, so that replies queued by the handlers go out now
    // instead of waiting for the next pump.
    for (Peer& p : s.peers) HAL::Net::Pump(p.connection);
}

} // namespace Net
