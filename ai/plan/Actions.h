// AI::Actions, the consequences of a firing rule. Run carries out one action of the program for the
// brain a turn describes; unknown ids do nothing. An action changes the brain's own state, or gives one
// order of the kind a player gives, through the orders at once (never the command queue), and keeps the
// census and world view up to date for the rules after it. Nothing is reported: an action that lacks an
// input, a site, a payer or a villager does nothing.
//
//   Run    one action
//   Chat   a line to an audience (bit p for player p): recorded in the brains' chat list (the newest
//          64), heard as a taunt by the computer players in it, sent to the present players in it
#pragma once

#include "ai/brain/Think.h"
#include "ai/script/Program.h"

#include <cstdint>
#include <string>

namespace AI::Actions {

void Run(Turn& turn, const Script::Act& act, bool& disable);
// id 0 or more: the string table's text of the id; else the given text.
void Chat(Turn& turn, std::uint16_t audience, std::int32_t id, const std::string& text);

} // namespace AI::Actions
