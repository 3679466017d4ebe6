// Core::RMSParser — reading a random-map script text into its model (mapgen/RMSScript.h).
//
//   1. Tokens     bytes into lines of tokens: comments /* */ (they end neither a token nor a line), line
//                 feeds and carriage returns end lines, blanks end tokens, "{" and "}" are tokens of
//                 their own that always end their line; empty lines vanish
//   2. Directives "#const NAME n", "#define NAME", "#include_drs ... id", if / elseif / else / endif on
//                 the defined names, start_random / percent_chance p / end_random; directive lines never
//                 reach the output, and every other line keeps its first token and has the constants
//                 after it replaced by their values
//   3. Sections   "<NAME>" headers; a command line followed by a "{" line carries the lines up to the
//                 next "}" line as its attributes
//
// Random blocks. A "start_random" met while k blocks are open in the same text rolls 0..99 with a fresh
// Core::Random of state ((k + 1) * kRandomBlockMix) XOR seed (1 when 0), one draw. So every random block at
// one nesting depth of one text rolls the same number: consecutive blocks choose matching branches. The
// roll falls in the branch whose "percent_chance" range [sum before, sum after[ holds it; "else" takes the
// rest.
//
// Includes. "#include_drs" asks `fetch` for the first whole number after the directive and expands the
// text in place with the same constants and defines (but a stack of blocks of its own); includes nest at
// most four deep below the outermost text. Everything an expansion reads, the outermost text and every
// included one, counts against kMaxScriptBytes; beyond it the expansion is spent and Parse answers a
// script without sections, which the generator treats as any script without sections.
//
// Numbers: whole decimal numbers; those beyond the i32 range are clamped to its limits. Nothing here
// throws, logs (but for the spent budget) or fails: unknown directives are ordinary lines, unbalanced
// blocks are closed where they can be and dropped at the end of their text.
#pragma once

#include "mapgen/RMSScript.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Core::RMSParser {

// The text of an included resource by its id; false when there is none (no archive open, no such id).
using Fetch = std::function<bool(uint32_t id, std::string& text)>;

using Line = std::vector<std::string>;   // tokens, never empty
using Lines = std::vector<Line>;

// Bytes of text one expansion may read, its includes counted (a script with its definitions is
// a few hundred KB).
inline constexpr uint64_t kMaxScriptBytes = uint64_t{2} << 20;
// Includes are followed while `depth` is at most this, so four texts nest below the outermost.
inline constexpr int32_t kMaxIncludeDepth = 3;
// The random blocks' seed step per nesting depth.
inline constexpr uint64_t kRandomBlockMix = 0x9E3779B97F4A7C15ull;

// What an expansion and every text it includes share.
struct Preprocessor {
    std::map<std::string, int32_t, std::less<>> constants;  // "#const"; a later one overwrites
    std::set<std::string, std::less<>> defines;             // the caller's, then "#define"
    uint64_t seed = 0;                                      // the game seed; it seeds the random blocks
    Fetch fetch;                                            // may be empty: no includes are read
    int32_t depth = 0;                                      // includes being expanded now; 0 outermost
    uint64_t budget = kMaxScriptBytes;                      // bytes still to be read
    bool spent = false;                                     // a text went beyond the budget
};

// An entry of one text's block stack.
struct Block {
    uint8_t active = 0;   // the lines of this block are wanted now
    uint8_t taken = 0;    // a branch of this block has already been chosen
    uint8_t random = 0;   // opened by "start_random" (1) or "if" (0)
    int32_t roll = 0;     // 0..99 for a random block, 0 for an if block
    int32_t sum = 0;      // the "percent_chance" values met so far, clamped to i32
};

// The roll of a random block opened while `open` blocks of its text are open.
int32_t RandomBlockRoll(uint64_t seed, size_t open);

// Phase 1 alone: the text's lines of tokens, appended to `lines`.
void Tokenize(std::string_view text, Lines& lines);

// Appends the surviving lines of the text (and of its includes, in place) to `lines`; never clears it.
// A text larger than what is left of `pre.budget` is not read and marks `pre.spent`; once spent,
// nothing more is appended.
void Expand(std::string_view text, Preprocessor& pre, Lines& lines);

// The model of the script text: Expand with the seed, fetch and defines given, then the sections. An
// empty text, or one whose expansion went beyond kMaxScriptBytes, gives a script with no sections.
RMSScript Parse(std::string_view text, uint64_t seed, const Fetch& fetch, std::string_view name,
                const std::vector<std::string>& defines);

// The sections of expanded lines (phase 3 alone), named `name`.
RMSScript Build(Lines lines, std::string_view name);

} // namespace Core::RMSParser
