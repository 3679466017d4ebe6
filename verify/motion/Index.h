// The index of the suite's checks of movement, routes, maps, determinism, water, the navy, the computer players
// and the stress fill. One line a check: its declaration, then its row in verify/RunOrder.cpp, the file of
// verify/motion/ that holds it, and what it proves. The index test (tests/verify/IndexTest.cpp) holds every
// line to its file and the run order to each check once.
#pragma once

#include <cstdint>

namespace Verify {

bool CheckCrossing();  // "crossing" AttackGroups.cpp: an attack group crosses water in a transport and strikes
bool CheckBoats();  // "boats" AttackGroups.cpp: fishing ships and boat explore and attack groups
bool CheckAttackGroups();  // "attackgroups" AttackGroups.cpp: attack groups' size, start, known enemies, allies' help
bool CheckAnswerDraft();  // "answerdraft" AttackGroups.cpp: idle soldiers gather and answer blows in their town
bool CheckAI();  // "ai" ComputerGame.cpp: two equal computer games stay equal and their towns grow
bool CheckPace();  // "pace" ComputerGame.cpp: computer difficulties reach the Feudal Age at their pace
bool CheckDeterminism(int32_t ticks);  // "entities" Determinism.cpp: villagers sent on routes in a long game arrive; the digest
bool CheckFishing();  // "fishing" Fishing.cpp: docks, fishing ships and fish traps keep the rules
bool CheckLanding();  // "landing" Landing.cpp: transports board, land and conquer by the rules
bool CheckMaps();  // "maps" Maps.cpp: five map scripts start players on land, cliffs and water right
bool CheckConnections();  // "connections" Maps.cpp: every start of Rivers and Black Forest can be walked to
bool CheckForests();  // "forests" Maps.cpp: no forest ground without a tree, no tree where none may walk
bool CheckMarch();  // "march" March.cpp: a column of forty keeps its width and does not stack
bool CheckFormations();  // "formations" March.cpp: a formation follows at its slowest member's pace and ends as ordered
bool CheckNavy();  // "navy" Navy.cpp: warships and Dock technologies keep to the data
bool CheckDeadTrap();  // "deadtrap" Navy.cpp: a spent fish trap's remains take a new trap at once
bool CheckApproachPlanner();  // "planner" Routes.cpp: the standing-spot planner keeps its gap, side and spread
bool CheckClearing();  // "clearing" Routes.cpp: a soldier sent into a walled clearing walks up to the wall
bool CheckCrowdGoal();  // "crowdgoal" Routes.cpp: a route into a dense crowd reaches it without a wide search
bool CheckReplanSpread();  // "replanspread" Routes.cpp: 160 chasers' replanning is spread so no tick searches too far
bool CheckScript();  // "script" Script.cpp: the computer players' rule language and its run-time sub-checks
bool CheckSeven();  // "seven" Seats.cpp: seven computer seats load their scripts, train and build
bool CheckTargets();  // "targets" Seats.cpp: a computer attack group picks its first target as its script says
bool CheckSpread();  // "spread" SentCrowds.cpp: a group sent to one point ends standing apart
bool CheckStep();  // "step" SetOff.cpp: a unit crosses the tile it stands on when someone is in the way
bool CheckSetOff();  // "setoff" SetOff.cpp: a hundred soldiers sent at one enemy get their routes within two steps
bool CheckSharedWalk();  // "sharedwalk" SetOff.cpp: soldiers sent together share one route search
bool CheckWalkers();  // "walkers" Standing.cpp: villagers on their way to work do not stand still
bool CheckTownStruck();  // "townstruck" Standing.cpp: a blow near a computer town is taken as in the town
bool CheckWaypoints();  // "waypoints" Standing.cpp: a soldier walks its waypoints in order and drops them as it should
bool CheckStress();  // "stress" StressCheck.cpp: an eight-player game filled by the stress preset runs every step
bool CheckWater();  // "water" Water.cpp: land and sea told apart from the data down to routes and ships

} // namespace Verify
