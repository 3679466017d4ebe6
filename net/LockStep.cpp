// The lock-step turns: the orders and digest books, the turn messages and the out-of-step check.
#include "net/Session.h"

#include "net/Wire.h"
#include "sim/world/Digest.h"

#include <algorithm>

namespace Net {

using namespace Detail;

namespace {

constexpr const char* kGarbledTurn = "a garbled turn";
constexpr const char* kOtherSeat = "a client sent orders for another seat";
// 'T', seat, turn, digest turn, digest, count.
constexpr size_t kTurnHead = 1 + 1 + 4 + 4 + 8 + 2;

bool Playing(const Session& s, uint8_t seat) {
    return std::find(s.players.begin(), s.players.end(), seat) != s.players.end();
}

// The own turn message for turn `turn`: as many outgoing commands, in order, as fit one frame of a
// client and a U16 count; the rest wait for the next turn. Commands that cannot be sent are dropped
// here (never sent, never run) rather than sent to be refused by every peer.
std::vector<Core::Command> TakeOutgoing(Session& s, Wire::Writer& body) {
    std::vector<Core::Command> sent;
    size_t next = 0;
    for (; next < s.outgoing.size(); ++next) {
        Core::Command& c = s.outgoing[next];
        if (Core::IssuerOf(c) != s.seat) {
            Log("a command of player %u is not this seat's and is not sent", unsigned{Core::IssuerOf(c)});
            continue;
        }
        Wire::Writer one;
        if (!Wire::Write(one, c)) {
            Log("a command too long to send is dropped");
            continue;
        }
        if (sent.size() == Wire::kMaxCount || kTurnHead + body.bytes.size() + one.bytes.size() > kClientFrame) break;
        body.bytes.insert(body.bytes.end(), one.bytes.begin(), one.bytes.end());
        sent.push_back(std::move(c));
    }
    s.outgoing.erase(s.outgoing.begin(), s.outgoing.begin() + static_cast<std::ptrdiff_t>(next));
    return sent;
}

} // namespace

namespace Detail {

void Compare(Session& s, uint32_t turn) {
    const auto found = s.digests.find(turn);
    if (found == s.digests.end() || found->second.size() < 2) return;
    const uint64_t lowest = found->second.begin()->second;
    for (const auto& [seat, digest] : found->second) {
        if (digest != lowest && !s.desync) {
            s.desync = 1;
            s.desync_turn = turn;
            s.desync_notice = 1;
            Log("out of step at turn %u", turn);
            return;
        }
    }
}

bool TakeTurn(Session& s, const std::vector<uint8_t>& payload, uint8_t sender_seat) {
    Wire::Reader r(payload, 1);
    const uint8_t seat = r.U8();
    const uint32_t turn = r.U32();
    const uint32_t digest_turn = r.U32();
    const uint64_t digest = r.U64();
    const uint16_t n = r.U16();
    // Two bytes a command at least: a count the bytes cannot hold is refused before anything is kept.
    if (!r.ok || r.Left() < uint64_t{n} * 2) {
        Fail(s, kGarbledTurn);
        return false;
    }
    std::vector<Core::Command> commands;
    commands.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        Core::Command c;
        if (!Wire::Read(r, c)) {
            Fail(s, kGarbledTurn);
            return false;
        }
        commands.push_back(std::move(c));
    }
    if (s.role == Role::Host && seat != sender_seat) {
        Log("a turn for seat %u came from seat %u", unsigned{seat}, unsigned{sender_seat});
        Fail(s, kOtherSeat);
        return false;
    }
    if (seat == s.seat || !Playing(s, seat)) {
        Log("a turn for seat %u, which is ours or not in the game", unsigned{seat});
        Fail(s, kOtherSeat);
        return false;
    }
    for (const Core::Command& c : commands) {
        if (Core::IssuerOf(c) != seat) {
            Log("the turn of seat %u holds a command of player %u; the turn is dropped", unsigned{seat},
                unsigned{Core::IssuerOf(c)});
            Fail(s, kOtherSeat);
            return false;
        }
    }
    // The digest a turn message carries is always that of the turn three before it.
    const bool digest_fits = turn >= 3 ? digest_turn == turn - 3 : digest_turn == kNoDigestTurn;
    if (turn < 2 || !digest_fits) {
        Log("a turn %u with digest turn %u", turn, digest_turn);
        Fail(s, kGarbledTurn);
        return false;
    }
    if (turn < s.taken || turn > s.turn + kTurnsAhead) {
        Log("a turn %u outside the turns %u to %u is ignored", turn, s.taken, s.turn + kTurnsAhead);
        return false;
    }
    auto& entry = s.orders[turn];
    if (entry.count(seat)) {
        Log("a second turn %u of seat %u is ignored", turn, unsigned{seat});
        return false;
    }
    entry.emplace(seat, std::move(commands));
    if (digest_turn != kNoDigestTurn) {
        s.digests[digest_turn][seat] = digest;
        Compare(s, digest_turn);
    }
    return true;
}

} // namespace Detail

bool NextTick(Session& s, std::vector<Core::Command>& out) {
    out.clear();
    if (!s.started || s.desync || !s.error.empty()) return false;
    if (s.tick_in_turn > 0) return true;
    const uint32_t t = s.turn;
    const auto orders = s.orders.find(t);
    for (uint8_t seat : s.players)
        if (orders == s.orders.end() || !orders->second.count(seat)) return false;
    if (orders != s.orders.end()) {
        for (uint8_t seat : s.players)
            for (Core::Command& c : orders->second[seat]) out.push_back(std::move(c));
        s.orders.erase(orders);
    }
    s.taken = t + 1;
    // Nothing behind the turn just taken may linger.
    s.orders.erase(s.orders.begin(), s.orders.lower_bound(s.taken));

    Wire::Writer body;
    std::vector<Core::Command> sent = TakeOutgoing(s, body);
    Wire::Writer w;
    w.U8('T');
    w.U8(s.seat);
    w.U32(t + 2);
    w.U32(t == 0 ? kNoDigestTurn : t - 1);
    uint64_t digest = 0;
    if (t > 0) {
        const auto d = s.digests.find(t - 1);
        if (d != s.digests.end()) {
            const auto own = d->second.find(s.seat);
            if (own != d->second.end()) digest = own->second;
        }
    }
    w.U64(digest);
    w.U16(static_cast<uint16_t>(sent.size()));
    w.bytes.insert(w.bytes.end(), body.bytes.begin(), body.bytes.end());
    s.orders[t + 2][s.seat] = std::move(sent);
    for (Peer& p : s.peers) {
        if (s.role == Role::Host && p.seat == 0) continue;
        Send(p, w.bytes);
        Flush(p);
    }
    return true;
}

void TickDone(Session& s, const ECS::Registry& registry) {
    if (!s.started) return;
    if (++s.tick_in_turn < static_cast<int32_t>(kTicksPerTurn)) return;
    s.tick_in_turn = 0;
    const uint32_t t = s.turn;
    s.digests[t][s.seat] = ECS::Digest::Of(registry);
    Compare(s, t);
    if (t > kDigestTurnsKept) s.digests.erase(s.digests.begin(), s.digests.lower_bound(t - kDigestTurnsKept));
    s.turn = t + 1;
}

} // namespace Net
