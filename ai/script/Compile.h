// AI::Script, the compiler: one named script, with every file it loads, into a Program. A compile never
// throws and never fails as a whole: each problem becomes one error text, and every rule that compiled
// is kept. Script text is hostile input: loads, conditions and the text read are bounded (section 2).
//
//   1. Environment   what a compile is given: symbols, constants, the reader, the rolls, the scaling
//   2. Limits        the bounds every compile keeps
//   3. Compile       the compile; the error texts and their codes
//   4. NumberWord    how a word reads as a number
//
// Error text: file ":" line ": " code ": " message, then ": " detail when there is one; the file is the
// name of the file whose tokens were being compiled as it was written where it was loaded (empty for the
// first file's own open), the line that of the token (0 for the end of the tokens and the first file's
// load). A compile without rules ends with name ": ERR8001: No rules". The codes:
//   ERR2001 Missing opening parenthesis        ERR2002 Missing keyword          ERR2003 Invalid keyword
//   ERR2004 Missing identifier                 ERR2005 Invalid identifier       ERR2006 Missing file name
//   ERR2007 Missing left-hand side (LHS) of the rule                            ERR2008 Missing arrow
//   ERR2009 Missing right-hand side (RHS) of the rule                 ERR2011 Missing closing parenthesis
//   ERR2012 Constant Already Defined           ERR3001 Invalid preprocessor directive
//   ERR3002 Missing preprocessor symbol        ERR3003 Preprocessor nesting too deep
//   ERR3004 Unexpected #else                   ERR3005 Unexpected #end-if   ERR3006 Missing #end-if
//   ERR5001 File open failed                   ERR8001 No rules             ERR9001 Unexpected error
// and two of this compiler's own, for what a hostile text could otherwise make:
//   ERR2013 Condition nesting too deep   (detail: the word) a condition more than kMaxConditionDepth
//                                        levels deep; the rule is dropped
//   ERR2014 Rule too large               (detail: "defrule" or the logic word) more than 255 operands
//                                        of one logic word, a subtree of more than 65535 nodes, or
//                                        more than 65535 conditions or actions in one rule; dropped
// ERR9001 also reports the bounds of section 2, each with its own detail. There is no ERR2010.
#pragma once

#include "ai/script/Program.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace AI::Script {

// ---- 1. The environment ---------------------------------------------------------------------------

// Built for one compile and dropped after it. Either function may be empty: an empty reader reads
// nothing (every file fails to open), an empty random source rolls 0.
struct Environment {
  std::vector<std::string> symbols;                               // the defined preprocessor symbols
  std::vector<std::pair<std::string, std::int32_t>> constants;    // predefined named constants, in order
  std::function<bool(const std::string& name, std::string& text)> read;  // false: no text for the name
  std::function<int()> random;                                    // one "load-random" roll, 0-99
  std::vector<std::string> scaled;                                // defconst names whose values scale
  std::int32_t scale_numerator = 1;
  std::int32_t scale_denominator = 1;                             // 0 leaves the values unscaled
};

// ---- 2. Limits ------------------------------------------------------------------------------------

inline constexpr int kMaxLoadDepth = 9;            // the first file is -1: it and ten nested levels
inline constexpr int kMaxOpenBranches = 50;        // more open conditionals in one file: ERR3003
inline constexpr std::size_t kMaxFilesRead = 1024;           // reads per compile; more: ERR9001
inline constexpr std::size_t kMaxScriptBytes = 8u << 20;     // text read per compile; more: ERR9001
inline constexpr std::size_t kMaxFileNameBytes = 255;        // a longer name is not asked of the reader
inline constexpr std::size_t kMaxErrors = 1000;              // then one ERR9001, and the rest dropped
inline constexpr int kMaxOperands = 255;
inline constexpr int kMaxRuleParts = 65535;        // conditions, actions, or nodes of one subtree

// ---- 3. Compile -----------------------------------------------------------------------------------

// Compiles the script `name` through env.read, with every file it loads, into a program; the errors
// are in its list. Runs on the calling thread; the reader and the random source are called there.
Program Compile(const std::string& name, const Environment& env);

// ---- 4. Number words ------------------------------------------------------------------------------

// One leading "+" dropped, then one trailing "%" when at least two characters remain; the rest must be
// wholly a base-10 int32 with an optional "-". False, out untouched, for anything else (overflow too).
bool NumberWord(std::string_view word, std::int32_t& out);

} // namespace AI::Script
