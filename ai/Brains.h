// AI — the computer players that play inside the step: the calls of the world's start and step.
// script/ holds the script language and its compiler, brain/ the running players (their state, set-up,
// census and orders) and plan/ the think loop (its news), the rule pass and the planners a think calls.
#pragma once

#include "ai/brain/Brain.h"
#include "ai/brain/Think.h"
#include "ai/plan/Planners.h"
