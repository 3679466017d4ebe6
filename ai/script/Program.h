// AI::Script, the compiled program: what a script compile makes and a computer player runs. A plain
// value of flat lists that refer to each other by index; no member points outside it, so a copy is
// independent of its source.
//
//   1. Expr, Act, Rule   one condition node, one action, one rule
//   2. Program           the lists of one compile, with its texts, files, errors and constants
//   3. Check             the invariants every compiled program holds, for tests and for programs that
//                        come from elsewhere
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace AI::Script {

// ---- 1. Records -----------------------------------------------------------------------------------

inline constexpr std::uint8_t kLogicNode = 0;
inline constexpr std::uint8_t kFactNode = 1;

// The most levels of nodes one condition tree may have: a top-level condition is level 1. Deeper text
// is refused by the compile, so whatever walks a tree recursively stays within this depth.
inline constexpr int kMaxConditionDepth = 64;

// One node of a condition tree. A subtree is stored in pre-order: the node, then its operands' subtrees.
struct Expr {
  std::uint8_t kind = kLogicNode;      // kFactNode or kLogicNode
  std::uint8_t op = 0;                 // logic: AI::Lang::Logic (and 0 .. xor 5); 0 in a fact node
  std::uint8_t operand_count = 0;      // logic: 1 for not, at least 2 for the others; 0 in a fact node
  std::uint16_t fact = 0;              // fact: its row of AI::Lang::kFacts; 0 in a logic node
  std::uint16_t length = 0;            // nodes in the subtree this node heads, itself included
  std::array<std::int32_t, 4> args{};  // fact: compiled arguments in signature order, the rest 0

  friend bool operator==(const Expr&, const Expr&) = default;
};

struct Act {
  std::uint16_t action = 0;            // its row of AI::Lang::kActions
  std::array<std::int32_t, 4> args{};  // compiled arguments in signature order, the rest 0

  friend bool operator==(const Act&, const Act&) = default;
};

struct Rule {
  std::uint32_t first_condition = 0;   // index in Program::conditions of the first top-level node
  std::uint16_t condition_count = 0;   // top-level conditions (not nodes), at least 1
  std::uint32_t first_action = 0;      // index in Program::actions
  std::uint16_t action_count = 0;      // at least 1
  std::uint16_t file = 0;              // row of Program::files holding the rule
  std::uint32_t line = 0;              // line of its "defrule" keyword in that file

  friend bool operator==(const Rule&, const Rule&) = default;
};

// ---- 2. The program -------------------------------------------------------------------------------

// Empty (every list empty) before a compile. Rule k's nodes and actions follow rule k - 1's, and the
// ranges of all rules cover both lists exactly.
struct Program {
  std::vector<Expr> conditions;        // every rule's nodes, rule after rule
  std::vector<Act> actions;            // every rule's actions, rule after rule, in written order
  std::vector<Rule> rules;             // in compile order; a rule is known by its row here
  std::vector<std::string> strings;    // the quoted-text arguments; such an argument is a row here
  std::vector<std::string> files;      // every file read, in reading order (one read twice is listed twice)
  std::vector<std::string> errors;     // error texts in the order found
  std::vector<std::pair<std::string, std::int32_t>> named_constants;  // predefined, then each accepted defconst

  friend bool operator==(const Program&, const Program&) = default;
};

// ---- 3. Invariants --------------------------------------------------------------------------------

// Empty when `program` holds every invariant of a compiled program: the rules' node and action ranges
// follow one another and cover both lists; every rule has a condition and an action and names a file;
// every subtree lies inside its rule, its length is what its operands add up to and it is at most
// kMaxConditionDepth levels deep; every fact, action, logic operator and argument is one the compile
// could have made (a text argument a row of strings). Otherwise a short reason naming the first fault.
std::string Check(const Program& program);

} // namespace AI::Script
