// What the trace programs share: the fixed game's start, starting it without its success lines, and
// giving a command script's due lines to some of its seats.
#pragma once

#include "core/GameSetup.h"
#include "tools/digest-trace/CommandScript.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace ECS { struct Simulation; }

namespace Trace {

// Steps between two printed digests.
constexpr uint64_t kEvery = 256;

// The fixed game: seed 42, 120 tiles, seat 0 of civilisation 0 and seats 1 to `seats` of civilisation 1,
// nobody a computer player.
Core::GameSetup Fixed(int seats);
// The fixed game of four seats with seats 3 and 4 computer players, and the seats that take the script's
// lines in it (1 and 2).
Core::GameSetup Computers();
constexpr std::array<bool, 9> kComputersTake{false, true, true, false, false, false, false, false, false};

// Runs `fn` with stdout sent to /dev/null (the start's success lines kept off the trace).
bool Quietly(const std::function<bool()>& fn);
bool QuietInit(ECS::Simulation& world, const Core::GameSetup& setup);
// Gives `world` the lines of `script` from `next` on that are due by `tick` and taken by `takes`.
bool GiveDue(ECS::Simulation& world, const std::vector<CommandScript::Line>& script, const std::array<bool, 9>& takes,
             size_t& next, uint64_t tick);

} // namespace Trace
