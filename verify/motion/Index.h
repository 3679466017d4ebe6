// The checks of movement, routes, maps, determinism, water, the navy and the computer players, by the
// file that holds them (verify/motion/<File>.cpp).
#pragma once

#include <cstdint>

namespace Verify {

// AttackGroups.cpp
bool CheckBoats();  // "boats"
bool CheckCrossing();  // "crossing"
bool CheckAttackGroups();  // "attackgroups"
bool CheckAnswerDraft();  // "answerdraft"

// ComputerGame.cpp
bool CheckPace();  // "pace"
bool CheckAI();  // "ai"

// Determinism.cpp
bool CheckDeterminism(int32_t ticks);  // "entities"

// Fishing.cpp
bool CheckFishing();  // "fishing"

// Landing.cpp
bool CheckLanding();  // "landing"

// Maps.cpp
bool CheckMaps();  // "maps"
bool CheckConnections();  // "connections"
bool CheckForests();  // "forests"

// March.cpp
bool CheckMarch();  // "march"
bool CheckFormations();  // "formations"

// Navy.cpp
bool CheckNavy();  // "navy"
bool CheckDeadTrap();  // "deadtrap"

// Routes.cpp
bool CheckApproachPlanner();  // "planner"
bool CheckClearing();  // "clearing"
bool CheckCrowdGoal();  // "crowdgoal"
bool CheckReplanSpread();  // "replanspread"

// Script.cpp
bool CheckScript();  // "script"

// Seats.cpp
bool CheckSeven();  // "seven"
bool CheckTargets();  // "targets"

// SentCrowds.cpp
bool CheckSpread();  // "spread"

// SetOff.cpp
bool CheckStep();  // "step"
bool CheckSetOff();  // "setoff"
bool CheckSharedWalk();  // "sharedwalk"

// StressCheck.cpp
bool CheckStress();  // "stress"

// Water.cpp
bool CheckWater();  // "water"

} // namespace Verify
