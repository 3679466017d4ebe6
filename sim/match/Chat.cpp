/*
 * Checks a typed chat command and stores it as a line in the context log, which Setup must have
 * put there first. Say cuts the text, turns the audience into a bit mask of players and reads the
 * taunt from the cut text, so the stored text and its taunt agree. A refusal at any step returns
 * before the log is touched.
 */
#include "sim/match/Chat.h"

#include "sim/Stances.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/match/Victory.h"

namespace ECS::Chat {

namespace {

// Without a victory state nobody counts as out.
bool IsOut(const Registry& registry, uint8_t player) {
    const Victory::State* v = Victory::Read(registry);
    return v && (v->defeated >> player & 1u);
}

uint16_t Bit(uint8_t player) { return static_cast<uint16_t>(1u << player); }

// Recipients by audience; 0 when the audience names nobody the sender may reach.
uint16_t RecipientsOf(const Registry& registry, uint8_t sender, uint8_t audience, uint8_t recipient) {
    uint16_t mask = Bit(sender);
    switch (audience) {
    case 0:
    case 1:
        for (uint8_t q = 1; q <= 8; ++q) {
            if (!Players::Find(registry, q)) continue;
            // Only the sender's own stance counts: q may hold the sender for an enemy and still
            // get the line.
            if (audience == 1 && Diplomacy::StanceOf(registry, sender, q) != 0) continue;
            mask |= Bit(q);
        }
        return mask;
    case 2:
        if (recipient < 1 || recipient > 8 || recipient == sender || !Players::Find(registry, recipient)) return 0;
        if (Diplomacy::Locked(registry) && Diplomacy::StanceOf(registry, sender, recipient) != 0) return 0;
        return mask | Bit(recipient);
    default:
        return 0;
    }
}

} // namespace

void Setup(Registry& registry) { registry.Ctx().Emplace<Log>(); }

const Log* Read(const Registry& registry) { return registry.Ctx().Find<Log>(); }

bool Say(Registry& registry, const Core::ChatCommand& command) {
    Log* log = registry.Ctx().Find<Log>();
    const uint8_t sender = command.player;
    if (!log || sender < 1 || sender > 8 || !Players::Find(registry, sender) || IsOut(registry, sender)) return false;
    std::string text = Cut(command.text);
    // The blank test runs on the cut text, so 65 spaces followed by a word are refused.
    if (text.find_first_not_of(' ') == std::string::npos) return false;
    const uint16_t recipients = RecipientsOf(registry, sender, command.audience, command.recipient);
    if (recipients == 0) return false;

    Line line;
    line.tick = Events::TickOf(registry);
    line.sender = sender;
    line.recipients = recipients;
    line.audience = command.audience;
    // Must come before the move below, after which text no longer has a known content.
    line.taunt = TauntOf(text);
    line.text = std::move(text);
    log->lines.push_back(std::move(line));
    if (log->lines.size() > kMaxLines)
        log->lines.erase(log->lines.begin(), log->lines.end() - static_cast<std::ptrdiff_t>(kMaxLines));
    return true;
}

int32_t TauntOf(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // A lone "!" is kept and then fails the digit test, giving 0, while " /07 " gives 7.
    if ((text[0] == '!' || text[0] == '/') && text.size() > 1) text.remove_prefix(1);
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        // Returning as soon as the value passes 30 also keeps a long run of digits from
        // overflowing it.
        if (value > kMaxTaunt) return 0;
    }
    return value;
}

std::string Cut(std::string_view text) {
    if (text.size() <= kMaxTextBytes) return std::string(text);
    size_t end = kMaxTextBytes;
    // When the first byte left out continues a character (10xxxxxx), that character's lead byte (11xxxxxx)
    // lies at most three bytes before it: the cut moves back to it. Bytes that are no UTF-8 are cut
    // where they stand.
    size_t back = 0;
    while (back < 3 && (static_cast<unsigned char>(text[end - back]) & 0xC0) == 0x80) ++back;
    // With a three-byte character at bytes 64 to 66, byte 65 is a continuation and byte 64 the
    // lead, so back is 1 and the cut falls at 64.
    if (back > 0 && (static_cast<unsigned char>(text[end - back]) & 0xC0) == 0xC0) end -= back;
    return std::string(text.substr(0, end));
}

} // namespace ECS::Chat
