// The index of the suite's checks of combat, behaviour, animals, economy, construction, walls, garrisons and
// production. One line a check: its declaration, then its row in verify/RunOrder.cpp, the file of verify/rules/
// that holds it, and what it proves. The index test (tests/verify/IndexTest.cpp) holds every line to its file
// and the run order to each check once.
#pragma once

#include <cstdint>

namespace Verify {

bool CheckAggression();  // "aggression" Aggression.cpp: archers spread their first shots and help within their stance
bool CheckPassing();  // "passing" Aggression.cpp: a soldier ordered past an enemy archer keeps walking under fire
bool CheckCarryOn();  // "carryon" Aggression.cpp: soldiers whose target dies walk on to where it fell
bool CheckStrayArrow();  // "strayarrow" Aggression.cpp: a stray arrow hurts an enemy and spares an ally
bool CheckAnimals();  // "animals" Animals.cpp: sheep are herded by whoever stands by; deer run from blows and graze
bool CheckDuties();  // "duties" Animals.cpp: patrols, followers and guards keep their duties
bool CheckCorpseColour();  // "corpsecolour" Animals.cpp: a converted unit keeps its maker's rules; its body's colour
bool CheckWolves();  // "wolves" Animals.cpp: a computer town's scout takes on two wolves and every swing wounds
bool CheckTurning();  // "turning" Answers.cpp: galleys and trebuchets turn a step a tick before they shoot
bool CheckSearch();  // "search" Answers.cpp: what a wolf goes for, and which spearmen go for a wolf
bool CheckHunt();  // "hunt" Answers.cpp: how far off a wolf notices prey, by difficulty
bool CheckAnswer();  // "answer" Answers.cpp: who answers a blow: a forager, its idle neighbours, a soldier at a wall
bool CheckCollapse();  // "collapse" Collapse.cpp: a destroyed House goes at once and falls in its dying art
bool CheckBuildOverStump();  // "buildstump" Collapse.cpp: stumps, felled trees and a House laid over a stump
bool CheckTownCenterGround();  // "tcground" Collapse.cpp: a starting Town Center's footprint, back and open ground
bool CheckCombat();  // "combat" Combat.cpp: a dozen staged fights keep the rules of combat
bool CheckMarket();  // "market" Commerce.cpp: the Market's prices, commission, refusals and Guilds
bool CheckTrade();  // "trade" Commerce.cpp: carts and cogs earn by the trade formula and answer a lost end
bool CheckTribute();  // "tribute" Commerce.cpp: tribute's Market, fee, refusals, and Coinage and Banking
bool CheckConstruction();  // "building" Construction.cpp: a crew builds a site to the rubble: spots, art, pace
bool CheckHerding();  // "herding" Crowds.cpp: three villagers kill a sheep soon and bring its food home
bool CheckCrowd();  // "crowd" Crowds.cpp: eight villagers at one sheep share it without stacking
bool CheckPocket();  // "pocket" Crowds.cpp: villagers give up a deer no walk can reach
bool CheckDropoff();  // "dropoff" DropSites.cpp: what a drop site takes, from whom, and what a load banks
bool CheckUnfinishedDrop();  // "unfinisheddrop" DropSites.cpp: no wood carried to a camp that is still a foundation
bool CheckDropoffBeyond();  // "dropoffbeyond" DropSites.cpp: a walled-in villager gives up the walk and keeps its load
bool CheckFarmOrder();  // "farmorder" Farms.cpp: a villager farms its own finished farm; a right-click strikes a foe's
bool CheckFarmField();  // "farmfield" Farms.cpp: a farmer works its field from spots on it and keeps gathering
bool CheckFelling();  // "felling" Felling.cpp: a tree is felled by its stroke, drawn dying, then cut
bool CheckWalledTree();  // "walledtree" Felling.cpp: a lumberjack passes a walled-in tree for an open one
bool CheckStumps();  // "stumps" Felling.cpp: a spent tree frees its tile and leaves a stump for its decay time
bool CheckFoundations();  // "foundations" Foundations.cpp: a foundation before it stands, and the placement rules
bool CheckGarrison();  // "garrison" Garrisons.cpp: a Town Center's garrison: room, arrows, the bell, the fall
bool CheckGarrisonFall();  // "garrisonfall" Garrisons.cpp: a garrison with no way out stands on its fallen building
bool CheckGathering();  // "gathering" Gathering.cpp: the villager's economy from gathering to farms, in nine stages
bool CheckCapture();  // "capture" Monks.cpp: nature's village goes to the first player who sees it
bool CheckMonks();  // "monks" Monks.cpp: monks convert, wait for their faith, heal and fetch relics
bool CheckConversion();  // "converted" Monks.cpp: a converted unit keeps its maker's technologies; Redemption
bool CheckPacking();  // "packing" Packing.cpp: a trebuchet packs, sets up, walks into range and shoots
bool CheckPopulation();  // "population" Population.cpp: the population choices, the limit on housing, the script scaled
bool CheckBackToWork();  // "backtowork" Population.cpp: a builder or repairer called away goes back to its work
bool CheckProduction();  // "production" Production.cpp: a Town Center's queue: price, time, housing, rally, refund
bool CheckQueueSplit();  // "queuesplit" Production.cpp: work given to a selection is spread over its finished buildings
bool CheckRepair();  // "repair" Repair.cpp: villagers mend at their pace and price, and only what they may
bool CheckTechs();  // "techs" Techs.cpp: ages, civilisation bonuses and research charge and upgrade once
bool CheckGatePlace();  // "gateplace" Walls.cpp: a gate is placed only on explored ground free of foundations
bool CheckWalls();  // "walls" Walls.cpp: walls and gates from the drag to their use

} // namespace Verify
