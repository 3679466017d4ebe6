// AI::Actions, the consequences of a firing rule. Run carries out one action of the program for the
// brain a turn describes; unknown ids do nothing. Only the actions on the mind are carried out yet
// (disable-self, goals, timers, escrow, doctrine, strategic numbers and the like); the actions that give
// orders in the world do nothing so far.
#pragma once

#include "ai/brain/Think.h"
#include "ai/script/Program.h"

namespace AI::Actions {

void Run(Turn& turn, const Script::Act& act, bool& disable);

} // namespace AI::Actions
