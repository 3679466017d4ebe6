/*
 * Keeps campaign progress as a book of records, stored as text with one tab-separated line per
 * record: player, campaign, unlocked count and a bit mask of won members. Load passes the file's
 * bytes to Parse, and Save writes what Text makes. Names go through Escaped on the way out and
 * Unescaped on the way in, so a tab or newline inside a name cannot split a line. MarkWon changes
 * the book in memory; the file follows when the caller saves.
 */
#include "scenario/campaign/Progress.h"

#include "net/Files.h"
#include "platform/PrefPath.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace Scenario::Progress {

namespace {

// The first match wins, so a later duplicate of the same player and campaign has no effect.
const Record* Find(const Book& book, const std::string& player, const std::string& campaign) {
    for (const Record& r : book)
        if (r.player == player && r.campaign == campaign) return &r;
    return nullptr;
}

Record* Find(Book& book, const std::string& player, const std::string& campaign) {
    // The cast is sound because the book came in non-const.
    return const_cast<Record*>(Find(static_cast<const Book&>(book), player, campaign));
}

// The leading signed decimal integer (after blanks), held to the i32 range; 0 when there is none.
int32_t LeadingInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Capping at 2^32 keeps the next multiplication far from overflow, yet stays beyond both
        // i32 limits, so the clamps below still work: 99999999999 ends as 2147483647.
        if (v > int64_t{1} << 32) v = int64_t{1} << 32;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// The leading unsigned decimal number, kept to its low 32 bits; 0 when there is none.
uint32_t LeadingMask(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == '+') ++i;
    uint32_t v = 0;
    // Unsigned arithmetic wraps, which keeps the low 32 bits: 4294967297 gives 1. A minus sign
    // stops the loop at once and gives 0.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + uint32_t(s[i] - '0');
    return v;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string Escaped(const std::string& name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        // Taken as unsigned, so bytes from 0x80 up, as in UTF-8 names, do not count as control
        // characters and pass unchanged.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (b < 0x20 || b == 0x7f) out += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
        else out += c;
    }
    return out;
}

std::string Unescaped(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A lone backslash at the end has nothing to escape and is kept.
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const char next = field[i + 1];
        // Each branch skips what it consumed beyond the backslash. An unknown or incomplete escape
        // emits just the backslash and the next round copies the rest, so \q stays \q.
        if (next == '\\') out += '\\', ++i;
        else if (next == 't') out += '\t', ++i;
        else if (next == 'n') out += '\n', ++i;
        else if (next == 'r') out += '\r', ++i;
        else if (next == 'x' && i + 3 < field.size() && HexDigit(field[i + 2]) >= 0 && HexDigit(field[i + 3]) >= 0)
            out += char(HexDigit(field[i + 2]) * 16 + HexDigit(field[i + 3])), i += 3;
        else out += c;
    }
    return out;
}

std::string DefaultPath() {
    return HAL::Platform::PrefPath(HAL::Platform::kProfileFolder) + "campaigns.txt";
}

Book Parse(std::string_view text) {
    Book book;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this steps past the end of the text, which ends the
        // loop.
        start = end + 1;
        // Fields between tabs, even empty ones; the text after the last tab only when not empty.
        std::string_view fields[4];
        size_t count = 0, from = 0;
        for (;;) {
            const size_t tab = line.find('\t', from);
            const std::string_view field = line.substr(from, tab == std::string_view::npos ? line.npos : tab - from);
            const bool last = tab == std::string_view::npos;
            if (!last || !field.empty()) {
                if (count < 4) fields[count] = field;
                // Counting goes on past four so that a line with too many fields is skipped below,
                // not cut short. One trailing tab after the fourth field adds nothing.
                ++count;
            }
            if (last) break;
            from = tab + 1;
        }
        if (count != 4) continue;
        Record r;
        r.player = Unescaped(std::string(fields[0]));
        r.campaign = Unescaped(std::string(fields[1]));
        r.unlocked = LeadingInt(fields[2]);
        if (r.unlocked <= 0) r.unlocked = 1;
        r.won = LeadingMask(fields[3]);
        book.push_back(std::move(r));
    }
    return book;
}

Book Load(const std::string& path) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read gives an empty book, the same as a player with no progress.
    if (!Save::ReadBytes(path, bytes, kMostBookBytes)) return {};
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Text(const Book& book) {
    std::string out;
    for (const Record& r : book) {
        out += Escaped(r.player);
        out += '\t';
        out += Escaped(r.campaign);
        out += '\t';
        out += std::to_string(r.unlocked);
        out += '\t';
        out += std::to_string(r.won);
        out += '\n';
    }
    return out;
}

bool Save(const Book& book, const std::string& path) {
    const std::string text = Text(book);
    return ::Save::WriteBytes(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

int Unlocked(const Book& book, const std::string& player, const std::string& campaign) {
    const Record* r = Find(book, player, campaign);
    // A missing record counts as 1, so the first member is open from the start.
    return r && r->unlocked > 1 ? r->unlocked : 1;
}

bool Won(const Book& book, const std::string& player, const std::string& campaign, int index) {
    // The mask has 32 bits; a shift outside 0 to 31 would be undefined.
    if (index < 0 || index > 31) return false;
    const Record* r = Find(book, player, campaign);
    return r && (r->won >> index & 1u) != 0;
}

void MarkWon(Book& book, const std::string& player, const std::string& campaign, int index, int members) {
    if (index < 0 || index > 31) return;
    Record* r = Find(book, player, campaign);
    if (!r) {
        // Adding a record may move the others, so the pointer is taken afterwards, and pointers
        // into the book held from earlier are no longer valid.
        book.push_back(Record{player, campaign, 1, 0});
        r = &book.back();
    }
    r->won |= uint32_t{1} << index;
    // Winning index 0 of 5 members unlocks 2; winning index 4 gives min(5, 6) = 5. The maximum
    // below keeps a replay of an early member from locking later ones again.
    const int target = members <= 0 ? 1 : std::min(members, index + 2);
    r->unlocked = std::max(r->unlocked, target);
}

} // namespace Scenario::Progress
