/*
 * Proves that a program's flat lists fit together and hold plausible values, and returns a text
 * for the first fault found, or an empty string. Check goes through the rules in order and carries
 * forward the positions where the next rule's nodes and actions must begin. For each rule a Walker
 * recurses through the condition trees, then the actions are read in a row. Facts and actions
 * alike have their arguments judged against their signature row, and the program itself is only
 * read.
 */
#include "ai/script/Program.h"

#include "ai/script/Signatures.h"
#include "ai/script/Strategic.h"
#include "ai/script/Things.h"
#include "ai/script/Words.h"

#include <span>
#include <string_view>

namespace AI::Script {

namespace {

using namespace AI::Lang;

bool IsThing(std::int32_t row, std::initializer_list<ThingKind> kinds) {
  // The bound comes before the lookup, so a negative or too large row is refused instead of
  // indexing kThings.
  if (row < 0 || row >= kThingCount) return false;
  for (ThingKind kind : kinds)
    if (kThings[static_cast<std::size_t>(row)].thing.kind == kind) return true;
  return false;
}

bool IsValue(std::span<const Word> table, std::int32_t value) {
  for (const Word& word : table)
    if (word.value == value) return true;
  return false;
}

// Whether `value` is one the compile makes for an argument of `kind`.
bool ArgumentFits(Param kind, std::int32_t value, std::size_t strings) {
  switch (kind) {
    case Param::Number:
    case Param::Age: return true;  // a number or a constant
    case Param::RelOp: return value >= 0 && value <= 5;
    case Param::Player: return value >= 0 && value <= 210;
    case Param::Unit:
      return IsThing(value, {ThingKind::Unit, ThingKind::MyUniqueUnit, ThingKind::MyEliteUniqueUnit,
                             ThingKind::MyUniqueUnitLine});
    case Param::Building: return IsThing(value, {ThingKind::Building});
    case Param::Research:
      return IsThing(value, {ThingKind::Research, ThingKind::Age, ThingKind::MyUniqueUnitUpgrade});
    case Param::Civ: return IsValue(kCivs, value);
    case Param::Difficulty: return IsValue(kDifficulties, value);
    case Param::MapType: return value >= 0 && value < static_cast<std::int32_t>(kMapTypeNames.size());
    case Param::MapSize: return IsValue(kMapSizes, value);
    case Param::Resource:
    case Param::Commodity:
    case Param::Stance:
    case Param::StartingResources:
    case Param::DifficultyParameter:
    case Param::VictoryCondition:  // own table or the shared fallback, whose values run 0-4
      return value >= 0 && value <= 4;
    case Param::StrategicNumber: return value >= 0 && value < kStrategicCount;
    case Param::Text: return value >= 0 && static_cast<std::size_t>(value) < strings;
    case Param::WallType:
      return value == FindThing("palisade-wall") || value == FindThing("stone-wall") ||
             value == FindThing("fortified-wall") || value == FindThing("stone-wall-line");
    case Param::EventType: return IsValue(kEventTypes, value);
    case Param::None: return false;
  }
  // Reached only when `kind` holds a value that is no enumerator; such an argument is refused.
  return false;
}

std::string ArgumentsFault(const Signature& sig, const std::array<std::int32_t, 4>& args, std::size_t strings) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // This test must come before the kind is looked up: unused params hold Number, which accepts
    // every value. For "goal", with a count of 2, args[2] and args[3] must therefore be 0.
    if (static_cast<std::int32_t>(i) >= sig.count) {
      if (args[i] != 0) return "argument " + std::to_string(i) + " of " + std::string(sig.name) + " beyond its count";
    } else if (!ArgumentFits(sig.params[i], args[i], strings)) {
      return "argument " + std::to_string(i) + " of " + std::string(sig.name) + " out of its kind";
    }
  }
  return {};
}

struct Walker {
  const Program& program;
  std::size_t end = 0;  // one past the rule's last node

  // The subtree at `at`, `level` deep; its length in `length`.
  std::string Subtree(std::size_t at, int level, std::size_t& length) const {
    // Tested before the node is read, so recursion stops at level 65 however deeply the nodes
    // claim to nest.
    if (level > kMaxConditionDepth) return "condition deeper than " + std::to_string(kMaxConditionDepth);
    if (at >= end) return "subtree runs past its rule";
    const Expr& node = program.conditions[at];
    // `end` is exclusive: with 10 nodes, a length of 3 fits at index 7 (7 + 3 = 10) but not at
    // index 8.
    if (node.length == 0 || at + node.length > end) return "node length outside its rule";
    if (node.kind == kFactNode) {
      if (node.length != 1 || node.op != 0 || node.operand_count != 0) return "fact node with logic fields";
      // Must precede the kFacts lookup below, which uses the id as an index.
      if (node.fact >= kFactCount) return "fact id out of the table";
      std::string fault = ArgumentsFault(kFacts[node.fact], node.args, program.strings.size());
      if (!fault.empty()) return fault;
      length = 1;
      return {};
    }
    if (node.kind != kLogicNode) return "node of unknown kind";
    if (node.op > static_cast<std::uint8_t>(Logic::Xor)) return "logic operator out of range";
    // Equality of programs compares every field, so a stray value in an unused one would make
    // otherwise equal rules differ.
    if (node.fact != 0 || node.args != std::array<std::int32_t, 4>{}) return "logic node with fact fields";
    const bool is_not = node.op == static_cast<std::uint8_t>(Logic::Not);
    if (is_not ? node.operand_count != 1 : node.operand_count < 2) return "logic node with a wrong operand count";
    // Operands lie directly behind their node, and each one's length tells where its sibling
    // starts. For an `or` at 10 over a `not` of one fact and a second fact, next goes 11, 13, 14,
    // so the stored length must be 14 - 10 = 4.
    std::size_t next = at + 1;
    for (int k = 0; k < node.operand_count; ++k) {
      std::size_t sub = 0;
      std::string fault = Subtree(next, level + 1, sub);
      if (!fault.empty()) return fault;
      next += sub;
    }
    if (next - at != node.length) return "logic length is not its operands' sum";
    length = node.length;
    return {};
  }
};

} // namespace

std::string Check(const Program& program) {
  std::size_t next_condition = 0;
  std::size_t next_action = 0;
  for (std::size_t r = 0; r < program.rules.size(); ++r) {
    const Rule& rule = program.rules[r];
    const std::string at = "rule " + std::to_string(r) + ": ";
    // Demanding an exact match rules out both gaps and overlaps between neighbouring rules; the
    // first rule must start at 0.
    if (rule.first_condition != next_condition) return at + "conditions do not follow the rule before";
    if (rule.first_action != next_action) return at + "actions do not follow the rule before";
    if (rule.condition_count == 0) return at + "no condition";
    if (rule.action_count == 0) return at + "no action";
    if (rule.file >= program.files.size()) return at + "file row out of the list";
    if (rule.first_action + std::size_t{rule.action_count} > program.actions.size()) return at + "actions past the list";
    // A rule stores how many top-level conditions it has, not how many nodes, so its last node is
    // unknown until the walk is done. The bound is therefore the whole list; a walk that runs into
    // the following rule's nodes shows up when that rule's first_condition fails to match.
    Walker walker{program, program.conditions.size()};
    std::size_t node = rule.first_condition;
    for (int k = 0; k < rule.condition_count; ++k) {
      std::size_t length = 0;
      std::string fault = walker.Subtree(node, 1, length);
      if (!fault.empty()) return at + fault;
      node += length;
    }
    for (std::size_t a = rule.first_action; a < rule.first_action + std::size_t{rule.action_count}; ++a) {
      const Act& act = program.actions[a];
      // As with facts, the id is bounded before it indexes its table.
      if (act.action >= kActionCount) return at + "action id out of the table";
      std::string fault = ArgumentsFault(kActions[act.action], act.args, program.strings.size());
      if (!fault.empty()) return at + fault;
    }
    // The end found by the walk becomes the start required of the next rule.
    next_condition = node;
    next_action = rule.first_action + std::size_t{rule.action_count};
  }
  // With no rules both positions are still 0, so a program passes here only if its condition and
  // action lists are empty too.
  if (next_condition != program.conditions.size()) return "nodes left over after the last rule";
  if (next_action != program.actions.size()) return "actions left over after the last rule";
  return {};
}

} // namespace AI::Script
