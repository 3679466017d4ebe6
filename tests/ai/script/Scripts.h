// Script texts in memory for the compiler tests, and the compile that every test goes through: it also
// holds each program it returns to the invariants of a compiled program.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/script/Compile.h"
#include "ai/script/Program.h"

namespace ScriptTests {

using Files = std::map<std::string, std::string>;

// An environment that reads `files` (copied into it) and rolls `rolls` in turn, then 0.
inline AI::Script::Environment Env(Files files, std::vector<std::string> symbols = {}, std::vector<int> rolls = {}) {
  AI::Script::Environment env;
  env.symbols = std::move(symbols);
  auto shared = std::make_shared<Files>(std::move(files));
  env.read = [shared](const std::string& name, std::string& text) {
    const auto it = shared->find(name);
    if (it == shared->end()) return false;
    text = it->second;
    return true;
  };
  auto next = std::make_shared<std::size_t>(0);
  env.random = [rolls = std::move(rolls), next]() { return *next < rolls.size() ? rolls[(*next)++] : 0; };
  return env;
}

inline AI::Script::Program Compiled(const std::string& name, const AI::Script::Environment& env) {
  AI::Script::Program program = AI::Script::Compile(name, env);
  EXPECT_EQ(AI::Script::Check(program), "") << "compiling " << name;
  return program;
}

// The one file "main" holding `text`.
inline AI::Script::Program CompiledText(const std::string& text, std::vector<std::string> symbols = {}) {
  return Compiled("main", Env({{"main", text}}, std::move(symbols)));
}

inline constexpr const char* kRule = "(defrule (true) => (do-nothing))\n";

} // namespace ScriptTests
