// Compiling a generated script of 1 000, 5 000 and 20 000 rules (goal: 5 000 in under 20 ms in a
// release build, and the time linear in the rule count). The rules mix facts, a nested condition,
// constants, things and a text, and sit in a conditional, as the standard scripts' do.
#include "ai/script/Compile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Script(int rules) {
  std::string text = "; generated\n(defconst gather-goal 70)\n#load-if-defined DIFFICULTY-HARD\n";
  for (int i = 0; i < rules; ++i) {
    const std::string n = std::to_string(i % 40 + 1);
    text += "(defrule\n  (food-amount > " + std::to_string(i) + ")\n  (unit-type-count archer-line < 20)\n"
            "  (or (current-age == feudal-age) (not (goal " + n + " 1)))\n"
            "  (strategic-number sn-percent-civilian-gatherers < gather-goal)\n=>\n"
            "  (set-goal " + n + " 1)\n  (research ri-loom)\n  (chat-to-allies \"rule " + std::to_string(i) +
            "\"))\n";
  }
  return text + "#end-if\n";
}

void CompileGenerated(benchmark::State& state) {
  const std::string text = Script(static_cast<int>(state.range(0)));
  AI::Script::Environment env;
  env.symbols = {"DIFFICULTY-HARD"};
  env.read = [&text](const std::string&, std::string& out) {
    out = text;
    return true;
  };
  std::size_t rules = 0;
  for (auto _ : state) {
    const AI::Script::Program program = AI::Script::Compile("generated", env);
    rules = program.rules.size();
    benchmark::DoNotOptimize(program.rules.data());
  }
  if (rules != static_cast<std::size_t>(state.range(0))) state.SkipWithError("rules were dropped");
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetComplexityN(state.range(0));
}

BENCHMARK(CompileGenerated)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
