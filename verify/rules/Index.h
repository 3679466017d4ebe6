// The checks of the simulation rules (combat, behaviour, animals, economy, construction, walls,
// garrisons, production), by the file that holds them (verify/rules/<File>.cpp).
#pragma once

#include <cstdint>

namespace Verify {

// Aggression.cpp
bool CheckAggression();  // "aggression"
bool CheckPassing();  // "passing"
bool CheckCarryOn();  // "carryon"
bool CheckStrayArrow();  // "strayarrow"

// Animals.cpp
bool CheckAnimals();  // "animals"
bool CheckDuties();  // "duties"
bool CheckCorpseColour();  // "corpsecolour"
bool CheckWolves();  // "wolves"

// Answers.cpp
bool CheckTurning();  // "turning"
bool CheckSearch();  // "search"
bool CheckHunt();  // "hunt"
bool CheckAnswer();  // "answer"

// Collapse.cpp
bool CheckCollapse();  // "collapse"
bool CheckBuildOverStump();  // "buildstump"
bool CheckTownCenterGround();  // "tcground"

// Combat.cpp
bool CheckCombat();  // "combat"

// Commerce.cpp
bool CheckMarket();  // "market"
bool CheckTrade();  // "trade"
bool CheckTribute();  // "tribute"

// Construction.cpp
bool CheckConstruction();  // "building"

// Crowds.cpp
bool CheckHerding();  // "herding"
bool CheckCrowd();  // "crowd"
bool CheckPocket();  // "pocket"

// DropSites.cpp
bool CheckDropoff();  // "dropoff"
bool CheckUnfinishedDrop();  // "unfinisheddrop"
bool CheckDropoffBeyond();  // "dropoffbeyond"

// Farms.cpp
bool CheckFarmOrder();  // "farmorder"
bool CheckFarmField();  // "farmfield"

// Felling.cpp
bool CheckFelling();  // "felling"
bool CheckWalledTree();  // "walledtree"
bool CheckStumps();  // "stumps"

// Foundations.cpp
bool CheckFoundations();  // "foundations"

// Garrisons.cpp
bool CheckGarrison();  // "garrison"
bool CheckGarrisonFall();  // "garrisonfall"

// Gathering.cpp
bool CheckGathering();  // "gathering"

// Monks.cpp
bool CheckMonks();  // "monks"
bool CheckCapture();  // "capture"
bool CheckConversion();  // "converted"

// Packing.cpp
bool CheckPacking();  // "packing"

// Population.cpp
bool CheckPopulation();  // "population"
bool CheckBackToWork();  // "backtowork"

// Production.cpp
bool CheckProduction();  // "production"
bool CheckQueueSplit();  // "queuesplit"

// Repair.cpp
bool CheckRepair();  // "repair"

// Techs.cpp
bool CheckTechs();  // "techs"

// Walls.cpp
bool CheckWalls();  // "walls"
bool CheckGatePlace();  // "gateplace"

} // namespace Verify
