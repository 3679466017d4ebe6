// The rule pass, and the check of a program that came from elsewhere.
#include "ai/plan/Actions.h"
#include "ai/plan/Facts.h"
#include "ai/plan/Planners.h"
#include "ai/plan/Walls.h"

#include <algorithm>
#include <iostream>

namespace AI {

namespace {

// Node n's condition subtree, without recursion: a stack of the open logic nodes, bounded by the
// compile's depth limit (a deeper tree answers false).
bool Evaluate(Turn& turn, std::uint32_t root) {
  const std::vector<Script::Expr>& nodes = turn.program.conditions;
  struct Frame {
    std::uint32_t node;   // the logic node
    std::uint32_t next;   // index of its next operand
    std::uint16_t left;   // operands not yet evaluated
    std::uint16_t trues;  // operands found true (xor)
  };
  std::array<Frame, Script::kMaxConditionDepth> stack;
  std::size_t depth = 0;
  std::uint32_t at = root;
  bool value = false;
  for (;;) {
    // Descend from `at` until a value is known.
    if (at >= nodes.size()) return false;
    const Script::Expr& e = nodes[at];
    bool known = true;
    if (e.kind == Script::kFactNode) {
      value = Facts::Test(turn, e);
    } else if (e.kind != Script::kLogicNode || e.op > 5) {
      value = false;
    } else if (e.operand_count == 0) {
      // Nothing to test: and, nor (and not, which negates a missing false) are true; or, nand, xor false.
      value = e.op == 0 || e.op == 4 || e.op == 2;
    } else {
      // Its operands would lie one level deeper than a compiled tree may reach.
      if (depth + 2 > stack.size()) return false;
      stack[depth++] = Frame{at, at + 1, e.op == 2 ? std::uint16_t{1} : std::uint16_t{e.operand_count}, 0};
      at = at + 1;
      known = false;
    }
    if (!known) continue;
    // Climb: hand the value to the open logic nodes until one needs its next operand.
    for (;;) {
      if (depth == 0) return value;
      Frame& f = stack[depth - 1];
      const std::uint8_t op = nodes[f.node].op;
      const std::uint16_t length = nodes[f.next].length;
      f.trues = static_cast<std::uint16_t>(f.trues + (value ? 1 : 0));
      --f.left;
      bool done = false, result = false;
      switch (op) {
        case 0: if (!value) { done = true; result = false; } else if (f.left == 0) { done = true; result = true; } break;
        case 1: if (value) { done = true; result = true; } else if (f.left == 0) { done = true; result = false; } break;
        case 2: done = true; result = !value; break;
        case 3: if (!value) { done = true; result = true; } else if (f.left == 0) { done = true; result = false; } break;
        case 4: if (value) { done = true; result = false; } else if (f.left == 0) { done = true; result = true; } break;
        default: if (f.left == 0) { done = true; result = f.trues == 1; } break;
      }
      if (done) {
        --depth;
        value = result;
        continue;
      }
      // A length of 0 would loop on the same node: the tree is broken.
      if (length == 0) return false;
      f.next += length;
      at = f.next;
      break;
    }
  }
}

// The rule's node and action ranges lie inside the program.
bool Inside(const Script::Program& program, const Script::Rule& rule) {
  const std::uint64_t actions = std::uint64_t{rule.first_action} + rule.action_count;
  return actions <= program.actions.size() && rule.first_condition <= program.conditions.size();
}

} // namespace

void Pass(Turn& turn) {
  const Script::Program& program = turn.program;
  Mind& mind = turn.mind;
  const std::size_t rules = std::min(program.rules.size(), mind.enabled.size());
  Walls::Memo walls;
  turn.walls = &walls;
  for (std::size_t i = 0; i < rules; ++i) {
    if (mind.enabled[i] == 0) continue;
    const Script::Rule& rule = program.rules[i];
    if (!Inside(program, rule)) continue;
    turn.thisAny.fill(-1);
    bool holds = true;
    std::uint64_t at = rule.first_condition;
    for (std::uint16_t c = 0; c < rule.condition_count && holds; ++c) {
      if (at >= program.conditions.size()) { holds = false; break; }
      const std::uint16_t length = program.conditions[static_cast<std::size_t>(at)].length;
      holds = Evaluate(turn, static_cast<std::uint32_t>(at));
      if (length == 0) { holds = holds && c + 1 == rule.condition_count; break; }
      at += length;
    }
    if (!holds) continue;
    bool disable = false;
    for (std::uint32_t k = 0; k < rule.action_count; ++k) {
      Actions::Run(turn, program.actions[rule.first_action + k], disable);
      // Orders are counted; anything else an action changed is not: read afresh after each.
      walls.held = false;
    }
    if (disable) mind.enabled[i] = 0;
  }
  turn.walls = nullptr;
}

bool Admit(Brain& brain, const Core::GameSetup* setup) {
  std::string fault = Script::Check(brain.program);
  if (fault.empty() && brain.mind.enabled.size() != brain.program.rules.size())
    fault = "the enabled list has " + std::to_string(brain.mind.enabled.size()) + " entries for " +
            std::to_string(brain.program.rules.size()) + " rules";
  if (fault.empty()) return true;
  std::cerr << "[AI] Player " << int{brain.seat} << ": script refused (" << fault << "); playing without a script\n";
  brain.program = Script::Program{};
  Reset(brain.mind, 0, setup);
  return false;
}

} // namespace AI
