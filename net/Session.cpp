// Opening, leaving and the lobby of a network session.
#include "net/Session.h"

#include "net/Wire.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace Net {

// The listener and discovery sockets are plain integers, so destroying a session does not close
// them and a move leaves the same numbers in the source. They have to go through CloseAll before a
// session is dropped or overwritten, as Reset does.
Session::Session() = default;
Session::~Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

namespace Detail {

void Log(const char* format, ...) {
    std::fputs("[Net] ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

// The comparison is by content, because the right side is a string_view. The general
// lost-connection text therefore gives way to a more specific error that is already set, while any
// other text replaces what is there.
void Fail(Session& s, const char* text) {
    static constexpr std::string_view kLost = "a player's connection was lost";
    if (text == kLost && !s.error.empty()) return;
    s.error = text;
}

void Send(Peer& p, const std::vector<uint8_t>& payload) {
    if (!HAL::Net::Send(p.connection, payload)) Log("a message of %zu bytes is too long to send", payload.size());
}

void Flush(Peer& p) { HAL::Net::Pump(p.connection); }

void Close(Peer& p) {
    // The socket is set to -1 right after closing, so a second Close on the same peer does nothing
    // to a descriptor number the system may have handed out again.
    if (p.connection.socket >= 0) ::close(static_cast<int>(p.connection.socket));
    p.connection.socket = -1;
    p.connection.failed = true;
    // Nothing more of it is handled, complete messages included; its row is freed as a lost peer's.
    p.connection.receive_buffer.clear();
    p.connection.receive_start = 0;
}

// Turns 0 and 1 get an empty order list for each human seat, so they can run before anyone has
// sent orders. try_emplace leaves alone a list that is already in the book. The players list must
// be filled before this call.
void Begin(Session& s) {
    s.started = 1;
    s.taken = 0;
    for (uint32_t t = 0; t < 2; ++t)
        for (uint8_t seat : s.players) s.orders[t].try_emplace(seat);
}

void Heard(Session& s, const std::string& name, const std::string& text) {
    s.chat.push_back({name, text});
    // One line is added per call, so removing one is enough to hold the limit: the 101st line
    // pushes out the first.
    if (s.chat.size() > kChatLines) s.chat.erase(s.chat.begin());
    ++s.revision;
}

void Spread(Session& s, const std::string& name, const std::string& text) {
    Heard(s, name, text);
    Wire::Writer w;
    w.U8('C');
    w.Text(name);
    w.Text(text);
    // Only peers that hold a row receive the line. The host's own copy comes from the Heard call
    // above, since the host is not among its own peers.
    for (Peer& p : s.peers)
        if (p.row >= 0) Send(p, w.bytes);
}

void Eject(Peer& p, uint16_t reason) {
    Wire::Writer w;
    w.U8('E');
    w.U16(reason);
    // The reason has to be sent and flushed before Close, which drops the socket; afterwards
    // nothing could carry it to the peer.
    Send(p, w.bytes);
    Flush(p);
    Close(p);
    p.row = -1;
}

std::vector<uint8_t> Welcome(const Session& s, uint8_t seat) {
    Wire::Writer w;
    w.U8('W');
    w.U8(seat);
    Wire::Write(w, s.setup);
    w.U32(static_cast<uint32_t>(s.saved_game.size()));
    w.bytes.insert(w.bytes.end(), s.saved_game.begin(), s.saved_game.end());
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // buffer, saved game included, would be copied.
    return std::move(w.bytes);
}

void SeatHello(Session& s, Peer& p, const std::vector<uint8_t>& payload) {
    Wire::Reader r(payload, 1);
    const uint8_t protocol = r.U8();
    const std::string name = r.Text();
    // A single check after both reads covers a hello cut short in either field. A peer that
    // already has a row is ignored, so a repeated hello cannot take a second one.
    if (!r.ok || p.row >= 0) return;
    if (protocol != kProtocol) {
        Eject(p, kOtherVersion);
        return;
    }
    const auto held = [&](int row) {
        return std::any_of(s.peers.begin(), s.peers.end(), [&](const Peer& q) { return q.row == row; });
    };
    // Row 0 belongs to the host, so the search starts at 1. A restored game first looks for an
    // unheld human row with the newcomer's name, then takes any unheld human row. With rows 1
    // "Ann" and 2 "Bob" free, "Bob" gets row 2, and an unknown "Cid" then gets row 1 and renames
    // it. A fresh lobby takes the first open row.
    int chosen = -1;
    if (s.restored) {
        for (int row = 1; row < kRows && chosen < 0; ++row)
            if (s.rows[row].kind == RowKind::Human && !held(row) && s.rows[row].name == name) chosen = row;
        for (int row = 1; row < kRows && chosen < 0; ++row)
            if (s.rows[row].kind == RowKind::Human && !held(row)) chosen = row;
    } else {
        for (int row = 1; row < kRows && chosen < 0; ++row)
            if (s.rows[row].kind == RowKind::Open) chosen = row;
    }
    if (chosen < 0) {
        Eject(p, kNoPlace);
        return;
    }
    p.row = chosen;
    Row& row = s.rows[chosen];
    row.kind = RowKind::Human;
    row.name = name;
    row.ready = 0;
    Changed(s);
}

} // namespace Detail

using namespace Detail;

namespace {

// Closes every socket the session holds; the caller resets it.
void CloseAll(Session& s) {
    for (Peer& p : s.peers) Close(p);
    for (Peer& p : s.pending) Close(p);
    if (s.listener >= 0) ::close(static_cast<int>(s.listener));
    if (s.discovery >= 0) ::close(static_cast<int>(s.discovery));
    s.listener = -1;
    s.discovery = -1;
}

// Every socket closed and the session reset; its binding outlives every reset.
void Reset(Session& s) {
    CloseAll(s);
    // The binding is moved out before the assignment, which would otherwise replace it with the
    // defaults.
    Binding binding = std::move(s.binding);
    s = Session{};
    s.binding = std::move(binding);
}

// The session reset, keeping the saved game too.
void ResetKeepingSavedGame(Session& s) {
    // The saved game must be in the session before OpenLobby or Host is called, as both come
    // through here. JoinLobby and Join use the plain Reset and drop it.
    std::vector<uint8_t> saved = std::move(s.saved_game);
    Reset(s);
    s.saved_game = std::move(saved);
}

Row FreshRow(int index) {
    Row row;
    row.colour = static_cast<uint8_t>(index);
    return row;
}

std::vector<uint8_t> HumanSlots(const Core::GameSetup& setup) {
    std::vector<uint8_t> seats;
    for (size_t slot = 1; slot <= 8; ++slot)
        if (setup.players[slot].present && !setup.players[slot].computer) seats.push_back(static_cast<uint8_t>(slot));
    return seats;
}

bool PlayerRow(const Row& row) { return row.kind == RowKind::Computer || row.kind == RowKind::Human; }

bool Held(const Session& s, int row) {
    return std::any_of(s.peers.begin(), s.peers.end(), [&](const Peer& p) { return p.row == row; });
}

// A non-blocking connection attempt to the first IPv4 address of host; -1 when it cannot start.
int64_t StartConnect(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // Only the connection is non-blocking: the name lookup is synchronous and can hold up the
    // caller while it resolves a host name.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    const addrinfo& a = *found;
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC, a.ai_protocol);
    bool started = false;
    if (fd >= 0) {
        const int flags = fcntl(fd, F_GETFL, 0);
        // Non-blocking mode is set before connect, so EINPROGRESS is the usual result and counts
        // as started. Whether the host really accepted is only known later.
        started = flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
                  (::connect(fd, a.ai_addr, a.ai_addrlen) == 0 || errno == EINPROGRESS);
        if (started) {
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        } else {
            ::close(fd);
        }
    }
    // The address list is freed only here because `a` refers into it until connect has been
    // called.
    freeaddrinfo(found);
    return started ? fd : -1;
}

void AddHostPeer(Session& s, HAL::Net::Connection&& connection) {
    Peer host;
    host.connection = std::move(connection);
    host.connection.limit = kHostFrame;
    host.seat = 1;
    s.peers.push_back(std::move(host));
    s.connecting = 1;
    s.connect_since = NowMs();
}

} // namespace

uint16_t ListeningPort(const Session& s) { return HAL::Net::BoundPort(s.listener); }

const char* ScenarioPathProblem(std::string_view path) {
    if (path.empty()) return nullptr;
    if (path.find('\0') != std::string_view::npos) return "a scenario path holds a zero byte";
    if (path.front() == '/' || path.front() == '\\' || path.find(':') != std::string_view::npos)
        return "a scenario path leaves the scenario folder";
    // The path is split at both kinds of slash and each part is compared whole, so "maps/../x" is
    // refused at its second part while "a..b" passes. With no separator left, end becomes the
    // path's size and start moves beyond it, which ends the loop.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return "a scenario path leaves the scenario folder";
        start = end + 1;
    }
    return nullptr;
}

bool OpenLobby(Session& s, uint16_t port, const Core::GameSetup& setup, const std::string& name, bool restore) {
    ResetKeepingSavedGame(s);
    s.lobby = 1;
    s.role = Role::Host;
    s.seat = 1;
    s.own_name = name;
    s.setup = setup;
    s.restored = restore ? 1 : 0;
    if (restore) {
        // Present slots are packed into rows without gaps: slots 1 and 3 fill rows 0 and 1. Eight
        // slots at most keep next within the eight rows, and the remaining rows are closed so that
        // no newcomer can be added to a restored game.
        size_t next = 0;
        for (size_t slot = 1; slot <= 8; ++slot) {
            const Core::PlayerSetup& p = setup.players[slot];
            if (!p.present) continue;
            Row& row = s.rows[next++];
            row.kind = p.computer ? RowKind::Computer : RowKind::Human;
            row.name = p.name;
            row.civ = static_cast<uint8_t>(p.civilisation & 0xFF);
            // A colour outside 0..7 falls back to the slot's own: slot 3 with colour -1 gets
            // colour 2.
            row.colour = static_cast<uint8_t>(p.colour < 0 || p.colour > 7 ? slot - 1 : p.colour);
            row.team = std::min<uint8_t>(p.team, kTeams);
        }
        for (; next < kRows; ++next) {
            s.rows[next] = FreshRow(static_cast<int>(next));
            s.rows[next].kind = RowKind::Closed;
        }
    } else {
        for (int i = 0; i < kRows; ++i) s.rows[i] = FreshRow(i);
        s.rows[0].kind = RowKind::Human;
    }
    s.rows[0].name = name;
    s.listener = HAL::Net::Listen(port, s.binding.address);
    if (s.listener < 0) {
        s.error = "cannot listen on that port";
        return false;
    }
    // The result is not checked: without a discovery socket the lobby still opens and can be
    // joined by address.
    s.discovery = HAL::Net::OpenDatagram(s.binding.discovery_port, s.binding.address);
    return true;
}

bool JoinLobby(Session& s, const std::string& host, uint16_t port, const std::string& name) {
    Reset(s);
    s.role = Role::Client;
    s.own_name = name;
    const int64_t fd = StartConnect(host, port);
    if (fd < 0) {
        s.error = "cannot reach the host";
        return false;
    }
    HAL::Net::Connection connection;
    connection.socket = fd;
    AddHostPeer(s, std::move(connection));
    return true;
}

bool Host(Session& s, uint16_t port, const Core::GameSetup& setup, int players) {
    ResetKeepingSavedGame(s);
    s.role = Role::Host;
    s.seat = 1;
    s.setup = setup;
    s.expected_players = players;
    s.players = HumanSlots(setup);
    // The seat takes one byte whatever its value, so a trial welcome for seat 2 has the size of
    // every welcome. It is measured before listening, because a joining machine caps the host's
    // frames at kHostFrame.
    if (Welcome(s, 2).size() > kHostFrame) {
        s.error = "the saved game is too large to send";
        return false;
    }
    s.listener = HAL::Net::Listen(port, s.binding.address);
    if (s.listener < 0) {
        s.error = "cannot listen on that port";
        return false;
    }
    // With fewer than two machines expected there is no hello to wait for, so the game begins at
    // once.
    if (players < 2) Begin(s);
    return true;
}

bool Join(Session& s, const std::string& host, uint16_t port) {
    Reset(s);
    s.role = Role::Client;
    HAL::Net::Connection connection;
    if (!HAL::Net::Connect(host, port, connection)) {
        s.error = "cannot reach the host";
        return false;
    }
    AddHostPeer(s, std::move(connection));
    return true;
}

void Leave(Session& s) {
    Reset(s);
}

// --- The lobby -----------------------------------------------------------------------------------------

void Changed(Session& s) {
    if (s.role != Role::Host) return;
    ++s.revision;
    for (Peer& p : s.peers) {
        if (p.row < 0) continue;
        // The message is built anew for each peer because its second byte tells the receiver which
        // row is its own.
        Wire::Writer w;
        w.U8('L');
        w.U8(static_cast<uint8_t>(p.row));
        w.U8(s.restored);
        Wire::Write(w, s.setup);
        for (const Row& row : s.rows) {
            w.U8(static_cast<uint8_t>(row.kind));
            w.Text(row.name);
            w.U8(row.civ);
            w.U8(row.colour);
            w.U8(row.team);
            w.U8(row.ready);
            w.U16(row.ping);
        }
        Send(p, w.bytes);
    }
}

void SetRow(Session& s, int row, uint8_t civ, uint8_t colour, uint8_t team) {
    // The cast turns a negative row into a very large number, so one comparison rejects both ends
    // of the range.
    if (static_cast<unsigned>(row) > 7 || s.restored || s.started) return;
    civ = std::min(civ, kCivs);
    colour = std::min<uint8_t>(colour, 7);
    team = std::min(team, kTeams);
    if (s.role == Role::Host) {
        // The host may edit its own row and computer rows; a human guest's row is changed by that
        // guest.
        if (row != 0 && s.rows[row].kind != RowKind::Computer) return;
        s.rows[row].civ = civ;
        s.rows[row].colour = colour;
        s.rows[row].team = team;
        Changed(s);
    } else if (s.role == Role::Client) {
        if (row != s.own_row || s.peers.empty() || !s.lobby) return;
        Row& own = s.rows[row];
        own.civ = civ;
        own.colour = colour;
        own.team = team;
        Wire::Writer w;
        w.U8('R');
        w.U8(civ);
        w.U8(colour);
        w.U8(team);
        w.U8(own.ready);
        Send(s.peers[0], w.bytes);
    }
}

void SetKind(Session& s, int row, RowKind kind) {
    // Human is refused as a kind because a row becomes human by seating a hello, and a row held by
    // a peer cannot be changed under it.
    if (s.role != Role::Host || !s.lobby || s.started || s.restored || row < 1 || row > 7 ||
        kind == RowKind::Human || static_cast<uint8_t>(kind) > 3 || Held(s, row))
        return;
    s.rows[row].kind = kind;
    s.rows[row].name.clear();
    s.rows[row].ready = 0;
    Changed(s);
}

void SetReady(Session& s, bool ready) {
    if (s.started || static_cast<unsigned>(s.own_row) > 7) return;
    Row& own = s.rows[s.own_row];
    own.ready = ready ? 1 : 0;
    if (s.role == Role::Host) {
        Changed(s);
    } else if (s.role == Role::Client && !s.peers.empty()) {
        Wire::Writer w;
        // The message carries the whole row, not just the ready flag, in the same layout that
        // SetRow sends.
        w.U8('R');
        w.U8(own.civ);
        w.U8(own.colour);
        w.U8(own.team);
        w.U8(own.ready);
        Send(s.peers[0], w.bytes);
    }
}

void Say(Session& s, const std::string& text) {
    if (text.empty() || text.size() > Wire::kMaxCount) return;
    if (s.role == Role::Host) {
        Spread(s, s.own_name, text);
    } else if (s.role == Role::Client && !s.peers.empty()) {
        Wire::Writer w;
        w.U8('C');
        // No name is sent, unlike in the message Spread builds, and the client does not add the
        // line to its own chat here.
        w.Text(text);
        Send(s.peers[0], w.bytes);
    }
}

int StartRefusal(const Session& s) {
    int players = 0;
    for (int i = 0; i < kRows; ++i) {
        const Row& row = s.rows[i];
        // Row 0 is exempt from the Held test because the host has no peer entry, but it must still
        // be ready. An unready human is reported before a shortage of players. One ready host and
        // one computer make two players, which is enough.
        if (row.kind == RowKind::Human && (!row.ready || (i != 0 && !Held(s, i)))) return kNotReady;
        if (PlayerRow(row)) ++players;
    }
    return players < 2 ? kTooFewPlayers : 0;
}

Core::GameSetup FinalSetup(const Session& s, uint32_t seed) {
    Core::GameSetup final = s.setup;
    final.seed = seed;
    for (size_t slot = 1; slot <= 8; ++slot) {
        Core::PlayerSetup& p = final.players[slot];
        p.present = 0;
        p.civilisation = 1;
        p.team = 0;
        p.computer = 0;
        p.name.clear();
        p.colour = -1;
        p.starting_age = -1;
    }
    // The state advances only for rows with civilisation 0, in row order, so the same seed and
    // rows give the same draws. The remainder by 13 is 0..12, and adding 1 gives 1..13: a shifted
    // state of 25 leaves 12 and yields 13.
    uint32_t state = seed * 0x9E3779B1u;
    size_t slot = 1;
    for (const Row& row : s.rows) {
        if (!PlayerRow(row)) continue;
        Core::PlayerSetup& p = final.players[slot++];
        p.present = 1;
        if (row.civ == 0) {
            state = state * 1664525u + 1013904223u;
            p.civilisation = static_cast<int32_t>((state >> 8) % kCivs) + 1;
        } else {
            p.civilisation = row.civ;
        }
        p.team = row.team;
        p.computer = row.kind == RowKind::Computer ? 1 : 0;
        if (row.kind == RowKind::Human) p.name = row.name;
        p.colour = row.colour;
    }
    return final;
}

bool StartGame(Session& s, uint32_t seed) {
    if (s.role != Role::Host || !s.lobby || s.started || StartRefusal(s) != 0) return false;
    Core::GameSetup final = s.restored ? s.setup : FinalSetup(s, seed);
    {
        // The probe holds no saved game, so its size is added by hand, which avoids copying it.
        // The test comes before the session is changed, so a refusal leaves the lobby as it was.
        Session probe;
        probe.setup = final;
        if (Welcome(probe, 2).size() + s.saved_game.size() > kHostFrame) {
            Log("the saved game is too large to send; the game does not start");
            return false;
        }
    }
    s.setup = std::move(final);
    // Zero means no seat. Rows human, open, computer, human give seats 1, 0, 2, 3, and the players
    // list becomes 1 and 3, since computers send no orders.
    std::array<uint8_t, kRows> seat_of{};
    uint8_t next = 1;
    s.players.clear();
    for (int i = 0; i < kRows; ++i) {
        if (!PlayerRow(s.rows[i])) continue;
        seat_of[i] = next++;
        if (s.rows[i].kind == RowKind::Human) s.players.push_back(seat_of[i]);
    }
    s.seat = seat_of[0];
    for (Peer& p : s.peers) {
        p.seat = p.row >= 0 ? seat_of[p.row] : 0;
        // Peers that never got a row are cut off and then erased, so the loops below only reach
        // seated ones.
        if (p.seat == 0) Close(p);
    }
    std::erase_if(s.peers, [](const Peer& p) { return p.seat == 0; });
    if (s.discovery >= 0) ::close(static_cast<int>(s.discovery));
    s.discovery = -1;
    for (Peer& p : s.peers) {
        Send(p, Welcome(s, p.seat));
        p.connection.limit = kClientFrame;
    }
    // Each peer's start message is queued after its welcome, so it knows its seat and setup before
    // the game starts.
    for (Peer& p : s.peers) Send(p, {'S'});
    Begin(s);
    for (Peer& p : s.peers) Flush(p);
    return true;
}

void LeaveLobby(Session& s) {
    if (s.role == Role::Host && !s.started) {
        for (Peer& p : s.peers) {
            // The notice must be flushed before Leave closes the sockets. Once the game has
            // started, no notice is sent.
            Send(p, {'X'});
            Flush(p);
        }
    }
    Leave(s);
}

} // namespace Net
