/*
 * Turns random-map script text into sections of named commands. Parse fills one Preprocessor and
 * hands it to Expand, which tokenizes a text, filters its lines through a stack of blocks and
 * recurses through Include, so lines of an included text land in the same output list at the point
 * of the directive. Build then groups that list into sections. Constants, defines, depth and
 * budget are shared by the nested texts, while each Expand call has its own Stack. Directives act
 * in reading order, so a constant affects only the lines after it.
 */
#include "mapgen/RMSParser.h"

#include "core/Numbers.h"
#include "core/Random.h"

#include <iostream>
#include <utility>

namespace Core::RMSParser {

namespace {

// "+12", "-7", "40": a sign and digits, nothing else (tokens hold no blanks).
bool WholeNumber(const std::string& token, int32_t& value) { return WholeInt32Clamped(token, value); }

// The block stack of one text, with a count of its inactive blocks so that "every block is active" is
// one comparison however deep the nesting.
struct Stack {
    std::vector<Block> blocks;
    // Equals the number of entries in blocks whose active is 0, which holds only while changes go
    // through Push, Pop and SetActive.
    size_t inactive = 0;

    bool AllActive() const { return inactive == 0; }
    void Push(const Block& b) {
        blocks.push_back(b);
        if (!b.active) ++inactive;
    }
    void Pop() {
        if (!blocks.back().active) --inactive;
        blocks.pop_back();
    }
    // b must be an entry of this stack. The count moves only on a real change, so switching off a
    // block that is already off does not count it twice.
    void SetActive(Block& b, bool active) {
        if (b.active && !active) ++inactive;
        if (!b.active && active) --inactive;
        b.active = active ? 1 : 0;
    }
};

bool Defined(const Preprocessor& pre, const Line& line) {
    return line.size() >= 2 && pre.defines.find(line[1]) != pre.defines.end();
}

void Include(const Line& line, Preprocessor& pre, Lines& lines) {
    if (!pre.fetch || pre.depth > kMaxIncludeDepth || line.size() < 2) return;
    for (size_t t = 1; t < line.size(); ++t) {
        int32_t id = 0;
        if (!WholeNumber(line[t], id)) continue;
        std::string text;
        if (pre.fetch(static_cast<uint32_t>(id), text)) {
            ++pre.depth;
            Expand(text, pre, lines);
            --pre.depth;
        }
        // The first whole number settles the directive, even when fetch finds no text for it;
        // later numbers are not tried.
        return;
    }
}

void Substitute(Line& line, const Preprocessor& pre) {
    if (pre.constants.empty()) return;
    // Starts at 1 so that a constant sharing a command's name cannot rename the command. The
    // decimal text put in is not looked up again.
    for (size_t t = 1; t < line.size(); ++t) {
        auto it = pre.constants.find(line[t]);
        if (it != pre.constants.end()) line[t] = std::to_string(it->second);
    }
}

} // namespace

int32_t RandomBlockRoll(uint64_t seed, size_t open) {
    // The product is taken before the XOR. Adding 1 to open keeps depth 0 from multiplying the mix
    // away to nothing.
    Random r((static_cast<uint64_t>(open) + 1) * kRandomBlockMix ^ seed);
    return static_cast<int32_t>(r.NextInt(100));
}

void Tokenize(std::string_view text, Lines& lines) {
    Line line;
    std::string token;
    auto endToken = [&] {
        if (token.empty()) return;
        line.push_back(std::move(token));
        token.clear();
    };
    auto endLine = [&] {
        endToken();
        if (line.empty()) return;
        lines.push_back(std::move(line));
        // Moving leaves the vector's content unspecified, so it is cleared before the next line is
        // gathered.
        line.clear();
    };
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            // A comment ends nothing; one never closed runs to the end of the text.
            const size_t close = text.find("*/", i + 2);
            if (close == std::string_view::npos) break;
            i = close + 1;
            continue;
        }
        switch (c) {
        case '\n':
        case '\r': endLine(); break;
        case '{':
        case '}':
            endToken();
            line.emplace_back(1, c);
            endLine();
            break;
        case ' ':
        case '\t':
        case '\v':
        case '\f': endToken(); break;
        default: token.push_back(c);
        }
    }
    // Delivers a last line that has no line feed after it, or that an unclosed comment cut short.
    endLine();
}

void Expand(std::string_view text, Preprocessor& pre, Lines& lines) {
    if (pre.spent) return;
    // A text exactly as large as the budget is still read. The charge is per expansion, so a text
    // included twice pays twice.
    if (text.size() > pre.budget) {
        pre.spent = true;
        pre.budget = 0;
        return;
    }
    pre.budget -= text.size();

    Lines own;
    Tokenize(text, own);
    Stack stack;
    for (Line& line : own) {
        // An include on the line before may have used up the budget.
        if (pre.spent) return;
        const std::string& first = line[0];
        if (first == "#const") {
            int32_t value = 0;
            if (stack.AllActive() && line.size() >= 3 && WholeNumber(line[2], value)) pre.constants[line[1]] = value;
        } else if (first == "#define") {
            if (stack.AllActive() && line.size() >= 2) pre.defines.insert(line[1]);
        } else if (first == "#include_drs") {
            if (stack.AllActive()) Include(line, pre, lines);
        } else if (first == "if") {
            const uint8_t on = Defined(pre, line) ? 1 : 0;
            // Pushed even inside an inactive block, so that its endif pops this entry and not the
            // outer one; AllActive still holds the lines back.
            stack.Push(Block{.active = on, .taken = on, .random = 0, .roll = 0, .sum = 0});
        } else if (first == "start_random") {
            const int32_t roll = RandomBlockRoll(pre.seed, stack.blocks.size());
            stack.Push(Block{.active = 0, .taken = 0, .random = 1, .roll = roll, .sum = 0});
        } else if (first == "percent_chance") {
            if (stack.blocks.empty() || !stack.blocks.back().random) continue;
            Block& b = stack.blocks.back();
            const int64_t p = line.size() >= 2 ? LeadingInt32OrZero(line[1]) : 0;
            const int64_t s = b.sum;
            // With a roll of 45 and chances 30 and 40, the first range 0 to 29 misses, and the
            // second, 30 to 69, hits. A missing or zero chance gives an empty range that cannot
            // hit.
            const bool hit = !b.taken && s <= b.roll && b.roll < s + p;
            stack.SetActive(b, hit);
            if (hit) b.taken = 1;
            // The sum grows on a miss and a hit alike, since each range starts where the last one
            // ended. Adding in 64 bits keeps it from overflowing before the clamp.
            b.sum = ClampToInt32(s + p);
        } else if (first == "elseif") {
            if (stack.blocks.empty()) continue;
            Block& b = stack.blocks.back();
            const bool hit = !b.taken && Defined(pre, line);
            stack.SetActive(b, hit);
            if (hit) b.taken = 1;
        } else if (first == "else") {
            if (stack.blocks.empty()) continue;
            Block& b = stack.blocks.back();
            stack.SetActive(b, !b.taken);
            b.taken = 1;
        } else if (first == "endif" || first == "end_random") {
            // Closes the innermost block whichever of the two words is used; with no block open
            // the line is ignored.
            if (!stack.blocks.empty()) stack.Pop();
        } else if (stack.AllActive()) {
            Substitute(line, pre);
            lines.push_back(std::move(line));
        }
    }
}

RMSScript Build(Lines lines, std::string_view name) {
    RMSScript script;
    script.name = name;
    RMSSection current;
    auto opens = [&](size_t i) { return i < lines.size() && !lines[i].empty() && lines[i][0] == "{"; };
    auto closes = [&](size_t i) { return !lines[i].empty() && lines[i][0] == "}"; };
    auto take = [](Line& line) {
        RMSCommand c;
        c.name = std::move(line[0]);
        c.args.assign(std::make_move_iterator(line.begin() + 1), std::make_move_iterator(line.end()));
        return c;
    };
    for (size_t i = 0; i < lines.size();) {
        Line& line = lines[i++];
        if (line.empty()) continue;
        const std::string& first = line[0];
        if (first.size() > 1 && first.front() == '<' && first.back() == '>') {
            if (!current.name.empty()) script.sections.push_back(std::move(current));
            current = RMSSection{first.substr(1, first.size() - 2), {}};
            continue;
        }
        if (first == "{" || first == "}") continue;
        // first refers to line[0], which take moves from, so it must not be read below this point.
        RMSCommand command = take(line);
        if (opens(i)) {
            for (++i; i < lines.size() && !closes(i); ++i)
                if (!lines[i].empty()) command.attributes.push_back(take(lines[i]));
            // Steps over the "}" line. A block that is never closed has taken the remaining lines
            // as attributes, and i is already at the end.
            if (i < lines.size()) ++i;
        }
        // Commands before the first header, or under "<>", belong to no section and are dropped.
        if (!current.name.empty()) current.commands.push_back(std::move(command));
    }
    if (!current.name.empty()) script.sections.push_back(std::move(current));
    return script;
}

RMSScript Parse(std::string_view text, uint64_t seed, const Fetch& fetch, std::string_view name,
                const std::vector<std::string>& defines) {
    Preprocessor pre;
    pre.defines.insert(defines.begin(), defines.end());
    pre.seed = seed;
    pre.fetch = fetch;
    Lines lines;
    Expand(text, pre, lines);
    // Lines gathered before the budget ran out are discarded too, so a script is never built from
    // part of its text.
    if (pre.spent) {
        std::cerr << "[RMSParser] Script \"" << name << "\" is larger than " << kMaxScriptBytes
                  << " bytes with its includes; read as empty.\n";
        RMSScript empty;
        empty.name = name;
        return empty;
    }
    return Build(std::move(lines), name);
}

} // namespace Core::RMSParser
