// LAN discovery: the finder's query and the answers it collects, and the lobby's answering step.
#include "net/Session.h"

#include "net/Wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Net {

namespace {

constexpr uint8_t kQueryTag[4] = {'V', 'y', 'r', '?'};
constexpr uint8_t kAnswerTag[4] = {'V', 'y', 'r', '!'};
constexpr size_t kQueriesPerPump = 256;  // a flood of queries cannot hold the loop
constexpr size_t kAnnouncedName = 255;   // bytes of the name an answer carries, so it fits one datagram
constexpr uint32_t kForgetMs = 3000;
// Tag, protocol, the name's length and bytes, the TCP port, humans, open rows, the restored flag.
constexpr size_t kLongestAnswer = 4 + 1 + 2 + kAnnouncedName + 2 + 1 + 1 + 1;
static_assert(kLongestAnswer <= kQueryBytes, "an answer may not be longer than the query it answers");

bool Tagged(const uint8_t* bytes, ssize_t n, const uint8_t (&tag)[4]) {
    return n >= 4 && std::memcmp(bytes, tag, 4) == 0;
}

// One datagram into buffer and its sender: its length, -1 when none waits, 0 for one to skip.
ssize_t ReceiveOne(int64_t socket, std::vector<uint8_t>& buffer, sockaddr_in& from) {
    socklen_t length = sizeof from;
    buffer.resize(kDatagramBytes);
    const ssize_t n = recvfrom(static_cast<int>(socket), buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 1) return -1;
    if (length < sizeof from || from.sin_family != AF_INET) return 0;
    buffer.resize(static_cast<size_t>(n));
    return n;
}

std::string Dotted(const sockaddr_in& from) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    return text;
}

// Cut at a character boundary of UTF-8.
std::string Announced(const std::string& name) {
    if (name.size() <= kAnnouncedName) return name;
    size_t end = kAnnouncedName;
    while (end > 0 && (static_cast<uint8_t>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// Well-formed UTF-8: no stray continuation, no overlong form, no surrogate, nothing past U+10FFFF.
bool ValidUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        size_t more = 0;
        uint32_t code = 0, least = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { more = 1; code = c & 0x1F; least = 0x80; }
        else if ((c & 0xF0) == 0xE0) { more = 2; code = c & 0x0F; least = 0x800; }
        else if ((c & 0xF8) == 0xF0) { more = 3; code = c & 0x07; least = 0x10000; }
        else return false;
        if (n - i <= more) return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

// What a well-behaved host can announce; anything else comes from somebody else and is dropped.
bool Plausible(const Found& g) {
    return g.name.size() <= kAnnouncedName && ValidUtf8(g.name) && g.humans <= kRows && g.open <= kRows &&
           g.port >= 1;
}

} // namespace

bool OpenFinder(Finder& f) {
    CloseFinder(f);
    f.socket = HAL::Net::OpenDatagram(0, f.address);
    return f.socket >= 0;
}

void CloseFinder(Finder& f) {
    if (f.socket >= 0) ::close(static_cast<int>(f.socket));
    f.socket = -1;
    f.found.clear();
}

void Look(const Finder& f, const std::string& address) {
    if (f.socket < 0) return;
    Wire::Writer w;
    w.bytes.assign(std::begin(kQueryTag), std::end(kQueryTag));
    w.U8(kProtocol);
    w.U16(HAL::Net::BoundPort(f.socket));
    w.bytes.resize(kQueryBytes, 0);
    HAL::Net::SendDatagram(f.socket, address, f.discovery_port, w.bytes);
}

void Listen(Finder& f, uint32_t now) {
    std::vector<uint8_t> datagram;
    sockaddr_in from{};
    for (size_t n = 0; f.socket >= 0 && n < kQueriesPerPump; ++n) {
        const ssize_t got = ReceiveOne(f.socket, datagram, from);
        if (got < 0) break;
        if (got == 0 || !Tagged(datagram.data(), got, kAnswerTag)) continue;
        Wire::Reader r(datagram, 4);
        Found game;
        game.protocol_matches = r.U8() == kProtocol;
        game.name = r.Text();
        game.port = r.U16();
        game.humans = r.U8();
        game.open = r.U8();
        game.restored = r.U8() != 0;
        if (!r.ok || !Plausible(game)) continue;
        game.address = Dotted(from);
        game.last_heard = now;
        auto known = std::find_if(f.found.begin(), f.found.end(), [&](const Found& g) {
            return g.address == game.address && g.port == game.port;
        });
        if (known != f.found.end()) *known = std::move(game);
        else if (f.found.size() < kMaxFound) f.found.push_back(std::move(game));
    }
    std::erase_if(f.found, [&](const Found& g) { return now - g.last_heard > kForgetMs; });
}

void CountRows(const Session& s, uint8_t& humans, uint8_t& open) {
    humans = 0;
    open = 0;
    int from = 0;
    if (s.rows[0].kind == RowKind::Human) {
        humans = 1;
        from = 1;
    }
    for (int i = from; i < kRows; ++i) {
        const RowKind kind = s.rows[i].kind;
        const bool held = std::any_of(s.peers.begin(), s.peers.end(), [&](const Peer& p) { return p.row == i; });
        if (kind == RowKind::Human) (held ? humans : open) += 1;
        else if (kind == RowKind::Open) open += 1;
    }
}

namespace Detail {

void AnswerQueries(Session& s) {
    std::vector<uint8_t> datagram;
    sockaddr_in from{};
    for (size_t n = 0; s.discovery >= 0 && n < kQueriesPerPump; ++n) {
        const ssize_t got = ReceiveOne(s.discovery, datagram, from);
        if (got < 0) break;
        // A short query goes unanswered: whoever forges a sender gets no more bytes sent than it sent.
        if (got < static_cast<ssize_t>(kQueryBytes) || !Tagged(datagram.data(), got, kQueryTag)) continue;
        uint8_t humans = 0, open = 0;
        CountRows(s, humans, open);
        Wire::Writer w;
        w.bytes.assign(std::begin(kAnswerTag), std::end(kAnswerTag));
        w.U8(kProtocol);
        w.Text(Announced(s.own_name));
        w.U16(ListeningPort(s));
        w.U8(humans);
        w.U8(open);
        w.U8(s.restored ? 1 : 0);
        // Answered where the query came from, whatever port it names: a forged query cannot aim the
        // answer at a third socket.
        sendto(static_cast<int>(s.discovery), w.bytes.data(), w.bytes.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
}

} // namespace Detail

} // namespace Net
