// Net::Session — one machine's view of one network game: the TCP star around the host, the lobby of
// eight rows before the game, the LAN finder, the message pump and the lock-step exchange of orders and
// digests during the game. Nothing runs by itself: the owner calls Pump every frame and NextTick and
// TickDone around every simulation tick; every socket is non-blocking and everything runs on the main
// thread.
//
//   Session, Peer, Row, ChatLine     the records
//   OpenLobby, JoinLobby, Host, Join, Leave            opening and leaving (net/Session.cpp)
//   SetRow, SetKind, SetReady, Say, StartRefusal, StartGame, LeaveLobby, Changed   the lobby
//   Finder, Found, Look, Listen      LAN discovery on UDP 27015 (net/Discovery.cpp)
//   Pump                             framing, the thirteen letters and their handlers (net/Pump.cpp)
//   NextTick, TickDone               the lock-step turns (net/LockStep.cpp)
//
// Every byte from another machine is hostile. Beyond the protocol's own rules the session holds:
//   - a peer speaks only for its own seat: a turn whose seat is not the sender's, or one of whose commands
//     names another issuing player, is dropped whole, logged, and stops the session with an error text;
//     every receiver checks the commands' players again, and that the seat is one of the game's;
//   - before a peer holds a row (lobby) or a seat (game) only its hello is taken; a stranger that sends
//     anything else is cut off, the lobby goes on. Turns and desync notices count only after the start
//     and only from seated peers. At most kMaxStrangers connections wait unseated, each for at most the
//     session's stranger time-out; when they are all taken a newcomer closes the oldest of them that the
//     host has read at least once since its accept (those accepted in this pump keep their place, and the
//     newcomer waits in the listening backlog for the next pump), so silent sockets cannot lock the lobby;
//   - the orders book takes a (turn, seat) once, and only turns from the first not yet run up to the
//     current turn + kTurnsAhead (a peer may run two turns ahead and send for its own turn + 2); digests
//     only for the kept turns. Both books are pruned behind the game, so memory stays bounded;
//   - frames are capped per peer: kStrangerFrame before a row or seat, kClientFrame from a client,
//     kHostFrame from the host (the welcome carries the saved game); longer counts cut the peer off at
//     once. A turn sent is kept under kClientFrame, leftover commands going out with the next turn;
//   - a received setup is range-checked (Net::Wire::Read) and its scenario path must stay inside the
//     scenario folder (ScenarioPathProblem); a welcome's seat must be a human seat of that setup;
//   - discovery answers only on UDP kDiscoveryPort, only a query of at least kQueryBytes (the finder pads
//     it) and only at the port it came from, so an answer is never larger than its query; a finder keeps
//     at most kMaxFound games; a lobby join gives up after kJoinTimeoutMs.
#pragma once

#include "core/Commands.h"
#include "core/GameSetup.h"
#include "platform/Net.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ECS { class Registry; }

namespace Net {

inline constexpr uint8_t kProtocol = 4;
inline constexpr uint16_t kDiscoveryPort = 27015;
inline constexpr uint16_t kGamePort = 27015;
inline constexpr int kRows = 8;
inline constexpr uint8_t kCivs = 13;
inline constexpr uint8_t kTeams = 4;
inline constexpr size_t kChatLines = 100;
inline constexpr uint32_t kTicksPerTurn = 8;
inline constexpr uint32_t kNoDigestTurn = 0xFFFFFFFFu;
inline constexpr uint32_t kDigestTurnsKept = 64;  // behind the newest: 65 turns in all
inline constexpr uint32_t kTurnsAhead = 4;        // furthest turn a peer may send for, past ours
inline constexpr uint16_t kPingCap = 9999;

// Refusals and ejections, as string ids.
inline constexpr int kNotReady = 9665;
inline constexpr int kTooFewPlayers = 9670;
inline constexpr uint16_t kNoPlace = 9673;
inline constexpr uint16_t kOtherVersion = 9699;

// Bounds on what other machines may make this one hold.
inline constexpr uint32_t kStrangerFrame = 0x10100;    // a hello with the longest name
inline constexpr uint32_t kClientFrame = 4u << 20;     // a client's turn, a relayed turn
inline constexpr uint32_t kHostFrame = 16u << 20;      // the welcome with its saved game
inline constexpr size_t kMaxStrangers = 16;            // connections without a row or seat
inline constexpr uint32_t kStrangerTimeoutMs = 2000;   // default wait for a stranger's hello
inline constexpr uint32_t kJoinTimeoutMs = 10000;      // a lobby join still connecting
inline constexpr size_t kMaxFound = 64;                // games a finder keeps
inline constexpr size_t kDatagramBytes = 1500;
inline constexpr size_t kQueryBytes = 272;             // a discovery query, padded: no answer is longer

enum class Role : uint8_t { None = 0, Host = 1, Client = 2 };
enum class RowKind : uint8_t { Open = 0, Closed = 1, Computer = 2, Human = 3 };

struct Row {
    RowKind kind = RowKind::Open;
    std::string name;
    uint8_t civ = 0;     // 0 drawn at the start, else 1..kCivs
    uint8_t colour = 0;  // 0..7
    uint8_t team = 0;    // 0 none, else 1..kTeams
    uint8_t ready = 0;
    uint16_t ping = 0;   // ms, at most kPingCap
};

struct ChatLine {
    std::string name;
    std::string text;
};

struct Peer {
    HAL::Net::Connection connection;
    uint8_t seat = 0;     // 0 while it has none
    int32_t row = -1;     // -1 while it holds none
    uint32_t ping_stamp = 0;
    uint32_t since = 0;   // when it was accepted (ms), for the stranger time-out
    uint32_t pump = 0;    // the host's pump that accepted it
};

// Orders and digests of turns, by seat.
using OrdersBook = std::map<uint32_t, std::map<uint8_t, std::vector<Core::Command>>>;
using DigestBook = std::map<uint32_t, std::map<uint8_t, uint64_t>>;

// Where a machine's sockets bind, kept through every reset of its session: the local address of the
// game's listener and the lobby's discovery socket (dotted numbers; empty: every local address) and the
// UDP port on which a lobby host answers discovery (0: one the system picks).
struct Binding {
    std::string address;
    uint16_t discovery_port = kDiscoveryPort;
};

struct Session {
    Role role = Role::None;
    uint8_t seat = 0;                 // own seat, 1..8 once known; the host is 1
    Core::GameSetup setup;
    std::vector<uint8_t> saved_game;  // a saved game to restore; empty for a fresh game
    std::vector<uint8_t> players;     // human seats, ascending: whose orders the lock-step waits for
    int32_t expected_players = 0;
    int64_t listener = -1;
    std::vector<Peer> peers;
    std::vector<Peer> pending;        // a host without lobby: accepted, not seated yet
    uint8_t started = 0;
    uint8_t lobby = 0;
    std::array<Row, kRows> rows{};
    std::vector<ChatLine> chat;
    uint8_t restored = 0;
    int32_t revision = 0;
    int32_t own_row = 0;
    std::string own_name;
    uint8_t connecting = 0;
    uint8_t lobby_closed = 0;
    uint8_t ejected = 0;
    uint32_t eject_reason = 0;
    int64_t discovery = -1;
    uint32_t last_refresh = 0;
    uint32_t turn = 0;                // turns completed
    int32_t tick_in_turn = 0;         // 0..7
    OrdersBook orders;
    DigestBook digests;
    std::vector<Core::Command> outgoing;
    uint8_t desync = 0;
    uint32_t desync_turn = 0;
    uint8_t desync_notice = 0;
    std::string error;
    // Beyond the records the other machines know of:
    uint32_t taken = 0;               // turns whose orders NextTick has handed out
    uint32_t connect_since = 0;       // when a lobby join began connecting (ms)
    uint32_t stranger_timeout_ms = kStrangerTimeoutMs;
    bool refresh_due = true;          // a new lobby refreshes in its first pump
    uint32_t pumps = 0;               // the host's pumps before the start, for the strangers' turns
    Binding binding;                  // where its sockets bind (kept through resets)

    Session();
    ~Session();
    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// --- Opening and leaving (net/Session.cpp) -------------------------------------------------------------

// Hosts a lobby on port (0: any free one) and answers discovery on the binding's UDP port when it can.
bool OpenLobby(Session& s, uint16_t port, const Core::GameSetup& setup, const std::string& name, bool restore);
// Starts connecting to a lobby; the hello follows once the connection is made.
bool JoinLobby(Session& s, const std::string& host, uint16_t port, const std::string& name);
// Hosts without a lobby: seats hellos in slot order and starts with `players` machines.
bool Host(Session& s, uint16_t port, const Core::GameSetup& setup, int players);
// Joins a host without a lobby; waits (bounded) for the connection.
bool Join(Session& s, const std::string& host, uint16_t port);
// Closes every connection and the listening socket; the session is idle afterwards.
void Leave(Session& s);

// The TCP port the session listens on (0 when none).
uint16_t ListeningPort(const Session& s);
// Why a scenario path from another machine may not be opened, or nullptr: it must be relative, without
// ".." parts or a drive, so that it names a file inside the scenario folder.
const char* ScenarioPathProblem(std::string_view path);

// --- The lobby (net/Session.cpp) -----------------------------------------------------------------------

void SetRow(Session& s, int row, uint8_t civ, uint8_t colour, uint8_t team);
void SetKind(Session& s, int row, RowKind kind);
void SetReady(Session& s, bool ready);
void Say(Session& s, const std::string& text);
int StartRefusal(const Session& s);
bool StartGame(Session& s, uint32_t seed);
void LeaveLobby(Session& s);
void Changed(Session& s);

// The final setup of a fresh lobby's rows with the seed's random civilisations (StartGame's rule).
Core::GameSetup FinalSetup(const Session& s, uint32_t seed);

// --- LAN discovery (net/Discovery.cpp) -----------------------------------------------------------------

struct Found {
    std::string name;
    std::string address;
    uint16_t port = 0;
    uint8_t humans = 0;
    uint8_t open = 0;
    bool restored = false;
    bool protocol_matches = false;
    uint32_t last_heard = 0;
};

struct Finder {
    int64_t socket = -1;
    std::vector<Found> found;  // in the order first heard, at most kMaxFound
    uint16_t discovery_port = kDiscoveryPort;  // where its queries go
    std::string address;                       // the local address its socket binds (empty: every one)
};

// Opens the finder's socket on any free port of its address and empties its list; false when no socket
// can be made.
bool OpenFinder(Finder& f);
void CloseFinder(Finder& f);
// Sends one query to address at the finder's discovery port (empty: the broadcast address).
void Look(const Finder& f, const std::string& address);
// Takes the answers that arrived into the list and forgets games not heard for more than 3000 ms.
void Listen(Finder& f, uint32_t now);
// The humans seated and the open rows a lobby announces.
void CountRows(const Session& s, uint8_t& humans, uint8_t& open);

// --- The pump (net/Pump.cpp) ---------------------------------------------------------------------------

void Pump(Session& s);
// The monotonic clock in ms, truncated to 32 bits.
uint32_t NowMs();

// --- Lock-step (net/LockStep.cpp) ----------------------------------------------------------------------

// Before every tick: false means do not run it now; true with the commands to feed it (on a turn's first
// tick, in seat order).
bool NextTick(Session& s, std::vector<Core::Command>& out);
// After every tick: closes a turn after its eighth tick.
void TickDone(Session& s, const ECS::Registry& registry);

// --- Inside the session (shared by its files) ----------------------------------------------------------
namespace Detail {
void Fail(Session& s, const char* text);             // sets the error text (a lost connection only fills an empty one)
void Send(Peer& p, const std::vector<uint8_t>& payload);
void Flush(Peer& p);
void Close(Peer& p);
void Begin(Session& s);
void Heard(Session& s, const std::string& name, const std::string& text);
void Spread(Session& s, const std::string& name, const std::string& text);
void Eject(Peer& p, uint16_t reason);
std::vector<uint8_t> Welcome(const Session& s, uint8_t seat);
void SeatHello(Session& s, Peer& p, const std::vector<uint8_t>& payload);
void Compare(Session& s, uint32_t turn);
// Reads and stores a turn message from a peer (sender_seat: the sender's seat on the host, 0 on a
// client); false when it was dropped.
bool TakeTurn(Session& s, const std::vector<uint8_t>& payload, uint8_t sender_seat);
void AnswerQueries(Session& s);
void Log(const char* format, ...);
} // namespace Detail

} // namespace Net
