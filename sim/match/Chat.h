// ECS::Chat — the chat between players, kept in the world: a typed line becomes a Core::ChatCommand that
// every peer applies in the same step, and lands in the registry-context log, from where the message
// lines show it, the sound plays its taunt, computer players answer it and saved games keep it. A line
// that is only a number from 1 to 30 is a taunt.
//
//   Line, Log          one line; the newest 128 lines, oldest first
//   Setup, Read        the context object
//   Say                the chat command's work: checks, recipients, the cut text, the taunt, the tick
//   TauntOf, Cut       a text's taunt number; a text cut to its byte limit
#pragma once

#include "core/Commands.h"
#include "sim/Registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ECS::Chat {

// Bytes of a stored line.
inline constexpr size_t kMaxTextBytes = 65;
// Lines the log keeps.
inline constexpr size_t kMaxLines = 128;
// Highest taunt number.
inline constexpr int32_t kMaxTaunt = 30;

struct Line {
    uint64_t tick = 0;        // the notice log's tick when added; 0 without a log
    uint8_t sender = 0;       // 1 to 8
    uint16_t recipients = 0;  // bit p for player p, the sender included
    uint8_t audience = 0;     // 0 everyone, 1 the sender's allies, 2 one chosen player
    std::string text;         // at most 65 bytes
    int32_t taunt = 0;        // TauntOf(text)
};

struct Log {
    std::vector<Line> lines;  // oldest first
};

// An empty log in the context, replacing any.
void Setup(Registry& registry);
// The log, or null.
const Log* Read(const Registry& registry);

// Appends the command's line when the log exists, the sender is 1 to 8, exists and is not out, the
// cut text has a character other than a space and the audience names recipients (0: every existing
// player; 1: those the sender's stance towards is 0; 2: one existing other player, an ally while teams
// are locked). True when a line was added; then only the newest 128 are kept.
bool Say(Registry& registry, const Core::ChatCommand& command);

// 1 to 30 for a text that is only that number (spaces round it, one leading "!" or "/", leading zeros
// allowed); 0 for anything else.
int32_t TauntOf(std::string_view text);
// The first 65 bytes of the text, shortened further so that no UTF-8 character is split.
std::string Cut(std::string_view text);

} // namespace ECS::Chat
