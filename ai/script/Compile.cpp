/*
 * Turns a rule script and the files it loads into one flat Program of rules, condition nodes,
 * actions, strings and error texts. A file is read whole, cut into tokens and walked statement by
 * statement; a load compiles its file on the spot, so rules land in the order they are reached and
 * a constant serves whatever follows it, across files. A bad statement leaves an error and is
 * passed over as a balanced group, so the rest still compiles. A rule grows in scratch lists and
 * enters the Program's rule, condition and action lists only when complete.
 */
#include "ai/script/Compile.h"

#include "ai/script/Signatures.h"
#include "ai/script/Strategic.h"
#include "ai/script/Things.h"
#include "ai/script/Words.h"

#include <charconv>
#include <string_view>
#include <unordered_map>

namespace AI::Script {

// Reads the whole word as a decimal number, after dropping one leading "+" and one trailing "%":
// "+50%" gives 50. Trailing letters, as in "12a", or a value beyond 32 bits make it fail. out is
// written on success only, so a caller can go on to another reading of the word.
bool NumberWord(std::string_view word, std::int32_t& out) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  // The size test keeps a lone "%" as it is, so that it fails as a number below.
  if (word.size() >= 2 && word.back() == '%') word.remove_suffix(1);
  if (word.empty()) return false;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  out = value;
  return true;
}

namespace {

using namespace AI::Lang;

enum class TokenKind : std::uint8_t { Open = 0, Close = 1, Text = 2, Word = 3, Directive = 4 };

// Offsets into the file's text rather than views: a token list of a large file stays small.
struct Token {
  // 32 bits are enough because Load turns away text beyond the byte budget before it is tokenised.
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t line = 0;
  TokenKind kind = TokenKind::Word;
};

// The token list with the text it points into; the text must outlive it, which Load ensures by
// keeping both in one stack frame. Is and LineAt accept an index past the end (false and 0), so
// the parser can look ahead freely, while operator[] and Text need a valid index.
struct Tokens {
  std::string_view text;
  std::vector<Token> list;

  std::size_t size() const { return list.size(); }
  const Token& operator[](std::size_t i) const { return list[i]; }
  std::string_view Text(std::size_t i) const { return text.substr(list[i].offset, list[i].size); }
  bool Is(std::size_t i, TokenKind kind) const { return i < list.size() && list[i].kind == kind; }
  std::uint32_t LineAt(std::size_t i) const { return i < list.size() ? list[i].line : 0; }
};

// Cuts the text in one pass and reports no errors: an unclosed string simply runs to the end of
// the text, and wrong tokens are left for the parser to find. Comments leave no token, and their
// newline stays for the next turn of the loop, so that it is counted.
Tokens Tokenise(std::string_view text) {
  Tokens tokens{text, {}};
  std::uint32_t line = 1;
  const std::size_t n = text.size();
  auto push = [&](std::size_t from, std::size_t to, std::uint32_t at, TokenKind kind) {
    tokens.list.push_back({static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from), at, kind});
  };
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ' ') {
      ++i;
    } else if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '(' || c == ')') {
      push(i, i + 1, line, c == '(' ? TokenKind::Open : TokenKind::Close);
      ++i;
    } else if (c == ';') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '"') {
      // The token carries the line where the string opens, while the running count also takes in
      // the newlines inside it.
      const std::uint32_t at = line;
      std::size_t end = i + 1;
      while (end < n && text[end] != '"') line += text[end++] == '\n';
      // The quotes are left out of the token, so its text can be used directly as a file name or
      // string argument.
      push(i + 1, end, at, TokenKind::Text);
      i = end < n ? end + 1 : n;
    } else {
      // The first character is already known not to be a separator, so the word has at least one
      // character and the loop moves on.
      std::size_t end = i;
      while (end < n) {
        const char d = text[end];
        if (d == '\t' || d == '\n' || d == '\r' || d == ' ' || d == '(' || d == ')' || d == ';') break;
        ++end;
      }
      push(i, end, line, c == '#' ? TokenKind::Directive : TokenKind::Word);
      i = end;
    }
  }
  return tokens;
}

// Past one balanced group starting at pos, or to the end; a token that is no "(" is passed alone.
void Skip(const Tokens& t, std::size_t& pos) {
  // For "( a ( b ) )" the depth after each token runs 1, 1, 2, 2, 1, 0, and the return comes at
  // the last one. Directives inside the group are passed over like other tokens.
  std::size_t depth = 0;
  while (pos < t.size()) {
    const TokenKind kind = t[pos++].kind;
    if (kind == TokenKind::Open) ++depth;
    else if (kind == TokenKind::Close && depth > 0) --depth;
    if (depth == 0) return;
  }
}

// One open #load-if. outer says whether the code around it is active and taken whether its present
// side is chosen; statements inside count only when both hold. Keeping the two apart lets #else
// flip taken without waking a block that lies in an inactive one.
struct Branch {
  bool outer = false;
  bool taken = false;
  bool else_seen = false;
};

// Together with std::equal_to<> this lets the constants map be searched by string_view without
// building a std::string for each lookup.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

bool IsOneOf(ThingKind kind, std::initializer_list<ThingKind> kinds) {
  for (ThingKind k : kinds)
    if (k == kind) return true;
  return false;
}

// The state of one compilation. file and file_index follow the file being read and are put back
// after a nested load; constants, bytes_left and program run on across all files. nodes and acts
// can be shared by every rule because no load can start inside a defrule.
struct Compiler {
  const Environment& env;
  Program program;
  std::unordered_map<std::string, std::int32_t, StringHash, std::equal_to<>> constants;
  std::string file;             // the current file's name; empty before the first
  std::uint16_t file_index = 0;
  std::size_t bytes_left = kMaxScriptBytes;
  bool errors_full = false;
  // One rule under construction; kept here so that its storage serves every rule.
  std::vector<Expr> nodes;
  std::vector<Act> acts;

  explicit Compiler(const Environment& e) : env(e) {}

  // Adds one line of the form "file:line: code: message: detail", the last part only when there is
  // a detail. Once kMaxErrors are stored, the next error is replaced by a closing ERR9001 and
  // later ones are dropped, so this method stores at most kMaxErrors + 1.
  void Error(std::uint32_t line, std::string_view code, std::string_view message, std::string_view detail = {}) {
    if (errors_full) return;
    if (program.errors.size() >= kMaxErrors) {
      errors_full = true;
      code = "ERR9001";
      message = "Unexpected error";
      detail = "more than 1000 errors";
    }
    std::string text;
    // The 20 covers the separators (7 characters) and a 32-bit line number (up to 10 digits).
    text.reserve(file.size() + code.size() + message.size() + detail.size() + 20);
    text += file;
    text += ':';
    text += std::to_string(line);
    text += ": ";
    text += code;
    text += ": ";
    text += message;
    if (!detail.empty()) {
      text += ": ";
      text += detail;
    }
    program.errors.push_back(std::move(text));
  }

  bool ConstantValue(std::string_view name, std::int32_t& out) const {
    const auto it = constants.find(name);
    if (it == constants.end()) return false;
    out = it->second;
    return true;
  }

  bool NumberOrConstant(std::string_view word, std::int32_t& out) const {
    // The number is tried first, so a constant whose name reads as a number cannot change what
    // that number means.
    return NumberWord(word, out) || ConstantValue(word, out);
  }

  // ---- Files and the statement loop ---------------------------------------------------------------

  void Load(const std::string& name, std::uint32_t line, int depth) {
    // This is also what stops a file that loads itself, since every nested load passes depth + 1.
    if (depth > kMaxLoadDepth) {
      Error(line, "ERR9001", "Unexpected error", "load nested more than ten deep");
      return;
    }
    // The same file loaded twice counts twice, as nothing looks for an earlier entry.
    if (program.files.size() >= kMaxFilesRead) {
      Error(line, "ERR9001", "Unexpected error", "more than 1024 files loaded");
      return;
    }
    std::string text;
    if (!env.read || name.size() > kMaxFileNameBytes || !env.read(name, text)) {
      Error(line, "ERR5001", "File open failed", name);
      return;
    }
    if (text.size() > bytes_left) {
      Error(line, "ERR9001", "Unexpected error", "script text beyond 8 MiB");
      return;
    }
    // The budget is for the whole compilation and is not given back when the file ends.
    bytes_left -= text.size();
    std::string saved_file = std::move(file);
    const std::uint16_t saved_index = file_index;
    file = name;
    // The index is taken before the push, so it is the new entry's own position in program.files.
    file_index = static_cast<std::uint16_t>(program.files.size());
    program.files.push_back(name);

    const Tokens tokens = Tokenise(text);
    // Each file has its own branch stack: a block cannot span files, and a loaded file starts
    // active because a load runs only in active code.
    std::vector<Branch> branches;
    Statements(tokens, branches, depth);
    if (!branches.empty()) Error(tokens.size() ? tokens[tokens.size() - 1].line : 0, "ERR3006", "Missing #end-if");

    // Rules after the load in the outer file must carry that file's name and index again.
    file = std::move(saved_file);
    file_index = saved_index;
  }

  // Runs through the top level of a file. Each case has to move pos forward, or the loop would not
  // end. Directives are handled in inactive blocks too, as the nesting of #load-if and #end-if
  // could not be followed otherwise.
  void Statements(const Tokens& t, std::vector<Branch>& branches, int depth) {
    std::size_t pos = 0;
    while (pos < t.size()) {
      const Token& token = t[pos];
      switch (token.kind) {
        case TokenKind::Directive: Directive(t, pos, branches); break;
        case TokenKind::Close:
        case TokenKind::Text:
        case TokenKind::Word:
          Error(token.line, "ERR2001", "Missing opening parenthesis", t.Text(pos));
          ++pos;
          break;
        case TokenKind::Open: Statement(t, pos, branches, depth); break;
      }
    }
  }

  // Handles one statement from its "(". pos ends past its ")", whether the statement was taken,
  // refused or inactive.
  void Statement(const Tokens& t, std::size_t& pos, const std::vector<Branch>& branches, int depth) {
    // Errors go back to this position before calling Skip: from the opening parenthesis it passes
    // the whole statement, whereas from the middle it would stop after one token or an inner
    // group.
    const std::size_t open = pos;
    // An inactive statement is passed over unread, so its keywords and arguments raise no errors.
    if (!branches.empty() && !(branches.back().outer && branches.back().taken)) {
      Skip(t, pos);
      return;
    }
    ++pos;
    if (!t.Is(pos, TokenKind::Word)) {
      Error(t[open].line, "ERR2002", "Missing keyword");
      pos = open;
      Skip(t, pos);
      return;
    }
    const std::string_view keyword = t.Text(pos);
    const std::uint32_t line = t[pos].line;
    ++pos;
    if (keyword == "defrule") {
      Defrule(t, pos, open, line);
    } else if (keyword == "defconst") {
      Defconst(t, pos, open, line);
    } else if (keyword == "load") {
      if (t.Is(pos, TokenKind::Text) && t.Is(pos + 1, TokenKind::Close)) {
        const std::string name(t.Text(pos));
        // pos is moved past the statement before the load, so the outer file goes on behind it
        // even if the load fails.
        pos += 2;
        Load(name, line, depth + 1);
      } else {
        Error(line, "ERR2006", "Missing file name", "load");
        pos = open;
        Skip(t, pos);
      }
    } else if (keyword == "load-random") {
      LoadRandom(t, pos, open, line, depth);
    } else {
      Error(line, "ERR2003", "Invalid keyword", keyword);
      pos = open;
      Skip(t, pos);
    }
  }

  void Directive(const Tokens& t, std::size_t& pos, std::vector<Branch>& branches) {
    const std::string_view word = t.Text(pos);
    const std::uint32_t line = t[pos].line;
    if (word == "#load-if-defined" || word == "#load-if-not-defined") {
      if (!t.Is(pos + 1, TokenKind::Word)) {
        Error(line, "ERR3002", "Missing preprocessor symbol");
        ++pos;
        return;
      }
      if (branches.size() >= static_cast<std::size_t>(kMaxOpenBranches))
        Error(line, "ERR3003", "Preprocessor nesting too deep");
      const std::string_view symbol = t.Text(pos + 1);
      bool defined = false;
      for (const std::string& s : env.symbols) defined = defined || s == symbol;
      // A block is live only if the one around it is, so one look at the innermost entry settles
      // the state for the full depth.
      const bool outer = branches.empty() || (branches.back().outer && branches.back().taken);
      branches.push_back({outer, word == "#load-if-defined" ? defined : !defined, false});
      pos += 2;
    } else if (word == "#else") {
      if (branches.empty() || branches.back().else_seen) {
        Error(line, "ERR3004", "Unexpected #else");
      } else {
        // Only the side changes; outer stays, so an #else in an inactive block activates nothing.
        branches.back().taken = !branches.back().taken;
        branches.back().else_seen = true;
      }
      ++pos;
    } else if (word == "#end-if") {
      if (branches.empty()) Error(line, "ERR3005", "Unexpected #end-if");
      else branches.pop_back();
      ++pos;
    } else {
      Error(line, "ERR3001", "Invalid preprocessor directive", word);
      ++pos;
    }
  }

  // Reads pairs of a percentage and a file name, then an optional last name as the fallback, and
  // loads at most one file. The whole statement is parsed before the draw, so a malformed one uses
  // up no random number.
  void LoadRandom(const Tokens& t, std::size_t& pos, std::size_t open, std::uint32_t line, int depth) {
    struct Choice {
      std::int32_t percent;
      std::string_view name;
    };
    std::vector<Choice> choices;
    std::string_view fallback;
    bool parsed = false;
    while (pos < t.size()) {
      if (t.Is(pos, TokenKind::Close)) {
        ++pos;
        parsed = true;
        break;
      }
      if (t.Is(pos, TokenKind::Text)) {
        fallback = t.Text(pos);
        if (t.Is(pos + 1, TokenKind::Close)) {
          pos += 2;
          parsed = true;
        }
        break;
      }
      std::int32_t percent = 0;
      // Percentages must be literal numbers; the name of a constant is not looked up here.
      if (!t.Is(pos, TokenKind::Word) || !NumberWord(t.Text(pos), percent) || !t.Is(pos + 1, TokenKind::Text)) break;
      choices.push_back({percent, t.Text(pos + 1)});
      pos += 2;
    }
    if (!parsed) {
      Error(line, "ERR2006", "Missing file name", "load-random");
      pos = open;
      Skip(t, pos);
      return;
    }
    // With 30 "a" 40 "b" "c", the running sums are 30 and 70: a roll of 29 loads a, 30 to 69 load
    // b, and 70 or more loads c. Without a random source the roll is 0, which picks the first
    // choice with a positive percentage.
    const std::int64_t roll = env.random ? env.random() : 0;
    std::int64_t sum = 0;
    for (const Choice& choice : choices) {
      sum += choice.percent;
      if (roll < sum) {
        Load(std::string(choice.name), line, depth + 1);
        return;
      }
    }
    // Having neither a hit nor a fallback is no error; the statement then loads nothing.
    if (!fallback.empty()) Load(std::string(fallback), line, depth + 1);
  }

  // ---- defconst -----------------------------------------------------------------------------------

  void Defconst(const Tokens& t, std::size_t& pos, std::size_t open, std::uint32_t line) {
    std::int32_t value = 0;
    if (!t.Is(pos, TokenKind::Word) || !t.Is(pos + 1, TokenKind::Word) || !t.Is(pos + 2, TokenKind::Close) ||
        !NumberOrConstant(t.Text(pos + 1), value)) {
      Error(line, "ERR2004", "Missing identifier", "defconst");
      pos = open;
      Skip(t, pos);
      return;
    }
    const std::string_view name = t.Text(pos);
    pos += 3;
    bool scaled = false;
    for (const std::string& s : env.scaled) scaled = scaled || s == name;
    // The product is formed in 64 bits and the division truncates: at a scale of 3/2, 25 becomes
    // 75 / 2 = 37. Scaling comes before the comparison with the earlier value, so a repeated
    // definition in a script compares scaled with scaled.
    if (scaled && env.scale_denominator != 0)
      value = static_cast<std::int32_t>(static_cast<std::int64_t>(value) * env.scale_numerator /
                                        env.scale_denominator);
    std::int32_t earlier = 0;
    if (ConstantValue(name, earlier)) {
      if (earlier != value) Error(line, "ERR2012", "Constant Already Defined", name);
      return;
    }
    constants.emplace(std::string(name), value);
    // The list keeps the order of definition, which the hash map does not.
    program.named_constants.emplace_back(std::string(name), value);
  }

  // ---- defrule ------------------------------------------------------------------------------------

  void Defrule(const Tokens& t, std::size_t& pos, std::size_t open, std::uint32_t line) {
    nodes.clear();
    acts.clear();
    // Counts top-level conditions, not nodes: "(or (a) (b)) (c)" gives 2 here but four entries in
    // nodes.
    std::size_t count = 0;
    auto drop = [&] {
      pos = open;
      Skip(t, pos);
    };
    while (t.Is(pos, TokenKind::Open)) {
      if (!Condition(t, pos, 1)) return drop();
      if (++count > static_cast<std::size_t>(kMaxRuleParts)) {
        Error(line, "ERR2014", "Rule too large", "defrule");
        return drop();
      }
    }
    if (count == 0) {
      Error(line, "ERR2007", "Missing left-hand side (LHS) of the rule");
      return drop();
    }
    if (!t.Is(pos, TokenKind::Word) || t.Text(pos) != "=>") {
      Error(line, "ERR2008", "Missing arrow");
      return drop();
    }
    ++pos;
    for (;;) {
      if (pos >= t.size()) {
        if (acts.empty()) Error(line, "ERR2009", "Missing right-hand side (RHS) of the rule");
        else Error(line, "ERR2011", "Missing closing parenthesis", "defrule");
        return drop();
      }
      // The closing parenthesis ends the rule only after at least one action; before that it falls
      // into the missing right-hand side error below.
      if (t.Is(pos, TokenKind::Close) && !acts.empty()) break;
      if (!t.Is(pos, TokenKind::Open)) {
        if (acts.empty()) Error(line, "ERR2009", "Missing right-hand side (RHS) of the rule");
        else Error(line, "ERR2011", "Missing closing parenthesis", "defrule");
        return drop();
      }
      ++pos;
      if (!t.Is(pos, TokenKind::Word)) {
        Error(t.LineAt(pos), "ERR2002", "Missing keyword");
        return drop();
      }
      const std::string_view word = t.Text(pos);
      const int id = FindAction(word);
      if (id < 0) {
        Error(t[pos].line, "ERR2003", "Invalid keyword", word);
        return drop();
      }
      ++pos;
      Act act;
      act.action = static_cast<std::uint16_t>(id);
      if (!Arguments(t, pos, kActions[static_cast<std::size_t>(id)], true, act.args)) return drop();
      if (acts.size() >= static_cast<std::size_t>(kMaxRuleParts)) {
        Error(line, "ERR2014", "Rule too large", "defrule");
        return drop();
      }
      acts.push_back(act);
    }
    ++pos;
    Rule rule;
    // The offsets must be taken before the inserts, while the sizes still mark where this rule's
    // entries will begin.
    rule.first_condition = static_cast<std::uint32_t>(program.conditions.size());
    // This is the number of condition trees; a reader gets from one to the next by adding the
    // node's length.
    rule.condition_count = static_cast<std::uint16_t>(count);
    rule.first_action = static_cast<std::uint32_t>(program.actions.size());
    rule.action_count = static_cast<std::uint16_t>(acts.size());
    rule.file = file_index;
    rule.line = line;
    program.conditions.insert(program.conditions.end(), nodes.begin(), nodes.end());
    program.actions.insert(program.actions.end(), acts.begin(), acts.end());
    program.rules.push_back(rule);
  }

  // One condition at the "(" at pos, its nodes appended to `nodes`; `level` 1 for a top-level one.
  bool Condition(const Tokens& t, std::size_t& pos, int level) {
    // A tree is stored in prefix order, a logic node before its operands, with length counting the
    // node and everything below it. "(or (a) (not (b)))" becomes or (length 4), a (1), not (2), b
    // (1). On false, pos and nodes are left part-way, and Defrule discards both.
    ++pos;
    if (!t.Is(pos, TokenKind::Word)) {
      Error(t.LineAt(pos), "ERR2002", "Missing keyword");
      return false;
    }
    const std::string_view word = t.Text(pos);
    const std::uint32_t line = t[pos].line;
    // This also bounds the recursion, so deeply nested text cannot exhaust the stack.
    if (level > kMaxConditionDepth) {
      Error(line, "ERR2013", "Condition nesting too deep", word);
      return false;
    }
    const int logic = FindWord(std::span<const Word>(kLogic), word);
    if (logic >= 0) {
      ++pos;
      // The node's place is held by index, since the operands pushed during the recursion may move
      // the vector's storage; a reference is taken only once they are all in.
      const std::size_t at = nodes.size();
      nodes.push_back({});
      std::size_t operands = 0;
      for (;;) {
        if (t.Is(pos, TokenKind::Open)) {
          if (!Condition(t, pos, level + 1)) return false;
          ++operands;
        } else if (t.Is(pos, TokenKind::Close)) {
          ++pos;
          break;
        } else {
          Error(line, "ERR2011", "Missing closing parenthesis", word);
          return false;
        }
      }
      // The row in kLogic is used as the Logic value, so the table and the enum must keep the same
      // order.
      const bool is_not = logic == static_cast<int>(Logic::Not);
      if (is_not ? operands != 1 : operands < 2) {
        Error(line, "ERR2004", "Missing identifier", word);
        return false;
      }
      const std::size_t length = nodes.size() - at;
      if (operands > static_cast<std::size_t>(kMaxOperands) || length > static_cast<std::size_t>(kMaxRuleParts)) {
        Error(line, "ERR2014", "Rule too large", word);
        return false;
      }
      Expr& node = nodes[at];
      node.kind = kLogicNode;
      node.op = static_cast<std::uint8_t>(logic);
      // The count is stored in 8 bits and the length in 16, so kMaxOperands and kMaxRuleParts must
      // stay within 255 and 65535.
      node.operand_count = static_cast<std::uint8_t>(operands);
      node.length = static_cast<std::uint16_t>(length);
      return true;
    }
    const int id = FindFact(word);
    if (id < 0) {
      Error(line, "ERR2003", "Invalid keyword", word);
      return false;
    }
    ++pos;
    Expr node;
    node.kind = kFactNode;
    node.fact = static_cast<std::uint16_t>(id);
    node.length = 1;
    if (!Arguments(t, pos, kFacts[static_cast<std::size_t>(id)], false, node.args)) return false;
    nodes.push_back(node);
    return true;
  }

  // Reads exactly sig.count arguments and the closing parenthesis, leaving pos after it. A
  // signature can have at most four parameters, the size of args.
  bool Arguments(const Tokens& t, std::size_t& pos, const Signature& sig, bool action,
                 std::array<std::int32_t, 4>& args) {
    for (std::int32_t i = 0; i < sig.count; ++i) {
      if (pos >= t.size()) {
        Error(0, "ERR2004", "Missing identifier", sig.name);
        return false;
      }
      const Token& token = t[pos];
      if (token.kind == TokenKind::Open || token.kind == TokenKind::Close) {
        Error(token.line, "ERR2004", "Missing identifier", sig.name);
        return false;
      }
      const Param kind = sig.params[static_cast<std::size_t>(i)];
      const std::string_view text = t.Text(pos);
      std::int32_t& out = args[static_cast<std::size_t>(i)];
      if (kind == Param::Text) {
        if (token.kind != TokenKind::Text) {
          Error(token.line, "ERR2004", "Missing identifier", text);
          return false;
        }
        // A text argument is stored as its index in program.strings; entries are only ever
        // appended, so earlier indices stay valid.
        out = static_cast<std::int32_t>(program.strings.size());
        program.strings.emplace_back(text);
      } else {
        if (token.kind != TokenKind::Word) {
          Error(token.line, "ERR2004", "Missing identifier", text);
          return false;
        }
        if (!Argument(kind, text, action, out)) {
          Error(token.line, "ERR2005", "Invalid identifier", text);
          return false;
        }
      }
      ++pos;
    }
    if (!t.Is(pos, TokenKind::Close)) {
      Error(t.LineAt(pos), "ERR2011", "Missing closing parenthesis", sig.name);
      return false;
    }
    ++pos;
    return true;
  }

  // The words that the resource-like kinds take when their own table has none.
  static bool Fallback(std::string_view word, std::int32_t& out) {
    // The first table with the word wins. Callers therefore try the parameter's own table first,
    // so that a word found in several gets the value meant for that parameter.
    for (std::span<const Word> table : {std::span<const Word>(kStances), std::span<const Word>(kResources),
                                        std::span<const Word>(kStartingResources),
                                        std::span<const Word>(kDifficultyParameters),
                                        std::span<const Word>(kVictoryConditions)}) {
      const int row = FindWord(table, word);
      if (row >= 0) {
        out = table[static_cast<std::size_t>(row)].value;
        return true;
      }
    }
    return false;
  }

  static bool InTable(std::span<const Word> table, std::string_view word, std::int32_t& out) {
    const int row = FindWord(table, word);
    if (row < 0) return false;
    out = table[static_cast<std::size_t>(row)].value;
    return true;
  }

  // Gives the row in kThings, not an id of the thing, and refuses a word of another kind, such as
  // a building where a unit is wanted.
  static bool ThingOf(std::string_view word, std::initializer_list<ThingKind> kinds, std::int32_t& out) {
    const int row = FindThing(word);
    if (row < 0 || !IsOneOf(kThings[static_cast<std::size_t>(row)].thing.kind, kinds)) return false;
    out = row;
    return true;
  }

  // Turns one word into the number stored for it, by the kind of parameter. action matters only
  // for players, where variables are accepted in actions but not in conditions.
  bool Argument(Param kind, std::string_view word, bool action, std::int32_t& out) const {
    switch (kind) {
      case Param::Number: return NumberOrConstant(word, out);
      case Param::RelOp: return InTable(kRelOps, word, out);
      case Param::Player: {
        std::int32_t value = 0;
        // Three ranges share one number: plain players as written, wildcards from 100 and
        // variables from 200, so a wildcard with table value 3 is stored as 103.
        if (InTable(kWildcards, word, value)) value += 100;
        else if (action && InTable(kVariables, word, value)) value += 200;
        else if (!NumberOrConstant(word, value)) return false;
        // 200 + the last variable row is the highest value that names a player or a slot.
        if (value < 0 || value >= 200 + static_cast<std::int32_t>(kVariables.size())) return false;
        out = value;
        return true;
      }
      case Param::Unit:
        return ThingOf(word, {ThingKind::Unit, ThingKind::MyUniqueUnit, ThingKind::MyEliteUniqueUnit,
                              ThingKind::MyUniqueUnitLine}, out);
      case Param::Building: return ThingOf(word, {ThingKind::Building}, out);
      case Param::Research:
        return ThingOf(word, {ThingKind::Research, ThingKind::Age, ThingKind::MyUniqueUnitUpgrade}, out);
      case Param::Age: return InTable(kAges, word, out) || NumberOrConstant(word, out);
      case Param::Civ: return InTable(kCivs, word, out);
      case Param::Difficulty: return InTable(kDifficulties, word, out);
      case Param::MapType: {
        const int row = FindWord(std::span<const std::string_view>(kMapTypeNames), word);
        if (row < 0) return false;
        // The row itself is the stored value, so the order of kMapTypeNames carries meaning.
        out = row;
        return true;
      }
      case Param::MapSize: return InTable(kMapSizes, word, out);
      case Param::Resource: return InTable(kResources, word, out) || Fallback(word, out);
      case Param::Commodity:
        if (word != "gold" && InTable(kResources, word, out)) return true;
        return Fallback(word, out);
      case Param::Stance: return InTable(kStances, word, out) || Fallback(word, out);
      case Param::StartingResources: return InTable(kStartingResources, word, out) || Fallback(word, out);
      case Param::StrategicNumber: {
        const SN id = FindStrategic(word);
        if (id < 0) return false;
        out = id;
        return true;
      }
      case Param::WallType:
        if (word != "palisade-wall" && word != "stone-wall" && word != "fortified-wall" && word != "stone-wall-line")
          return false;
        out = FindThing(word);
        return true;
      case Param::DifficultyParameter: return InTable(kDifficultyParameters, word, out) || Fallback(word, out);
      case Param::VictoryCondition: return InTable(kVictoryConditions, word, out) || Fallback(word, out);
      case Param::EventType: return InTable(kEventTypes, word, out);
      // Arguments stores text itself before it would call this, so a word is never valid here.
      case Param::Text:
      case Param::None: return false;
    }
    return false;
  }
};

} // namespace

// Compiles the named file and all it loads. Errors do not stop it: the result holds the rules that
// were sound alongside the error texts.
Program Compile(const std::string& name, const Environment& env) {
  Compiler compiler(env);
  for (const auto& [constant, value] : env.constants) {
    // The environment's constants go in before any script, unscaled, so a defconst that gives one
    // of them another value is refused.
    compiler.constants.try_emplace(constant, value);
    compiler.program.named_constants.emplace_back(constant, value);
  }
  compiler.Load(name, 0, -1);
  // This is added directly rather than through Error, so it appears even when the error list is
  // already full.
  if (compiler.program.rules.empty()) compiler.program.errors.push_back(name + ": ERR8001: No rules");
  // program is a member, not a local variable, so without the move it would be copied.
  return std::move(compiler.program);
}

} // namespace AI::Script
