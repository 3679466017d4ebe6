// The script compiler on arbitrary text: the input is up to four files ("main", "a", "b", "c") split at
// zero bytes, compiled from "main" with two symbols defined, rolls that step through 0-99 and one scaled
// name. Every input ends in a program, never a crash or an unbounded allocation; every program keeps the
// invariants of a compiled program, compiles the same twice, and a copy equals it.
#include "ai/script/Compile.h"
#include "ai/script/Program.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

AI::Script::Program CompileOnce(const std::vector<std::string>& files) {
  static const char* const kNames[] = {"main", "a", "b", "c"};
  AI::Script::Environment env;
  env.symbols = {"A", "B"};
  env.constants = {{"my-player-number", 1}, {"my-civ", 4}};
  env.scaled = {"pop-cap"};
  env.scale_numerator = 300;
  env.scale_denominator = 200;
  env.read = [&files](const std::string& name, std::string& text) {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (name == kNames[i]) {
        text = files[i];
        return true;
      }
    return false;
  };
  int next = 0;
  env.random = [&next] { return (next += 37) % 100; };
  return AI::Script::Compile("main", env);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> files(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && files.size() < 4) files.emplace_back();
    else files.back() += static_cast<char>(data[i]);
  }
  const AI::Script::Program program = CompileOnce(files);
  const std::string fault = AI::Script::Check(program);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  const AI::Script::Program again = CompileOnce(files);
  const AI::Script::Program copy = program;
  if (!(again == program) || !(copy == program)) std::abort();
  return 0;
}
