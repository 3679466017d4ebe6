// Every check of the run order, by the file that holds it (verify/<File>.cpp). Each prints its own line
// ("<name>=ok", or the first failure message, often with figures) and answers whether it passed; a
// check that is not built yet prints "<name>=not built" and fails.
#pragma once

#include <cstdint>

namespace Verify {

// Runner.cpp
bool CheckTurning();  // "turning"
bool CheckSearch();  // "search"
bool CheckHunt();  // "hunt"
bool CheckAnswer();  // "answer"
bool CheckPopulation();  // "population"
bool CheckBackToWork();  // "backtowork"

// View.cpp
bool CheckZoom();  // "zoom"
bool CheckWalkers();  // "walkers"
bool CheckColours();  // "colours"
bool CheckPages();  // "pages"
bool CheckHelpBox();  // "helpbox"
bool CheckMarks();  // "marks"
bool CheckSmallTextures();  // "smalltextures"
bool CheckTerrainCell();  // "terraincell"
bool CheckTownStruck();  // "townstruck"
bool CheckMapScripts();  // "mapscripts"
bool CheckDropDownRows();  // "dropdownrows"
bool CheckGroundLayer();  // "groundlayer"
bool CheckWaypoints();  // "waypoints"

// Runner.cpp
bool CheckPace();  // "pace"
bool CheckBoats();  // "boats"

// Determinism.cpp
bool CheckDeterminism(int32_t ticks);  // "entities"

// Routes.cpp
bool CheckApproachPlanner();  // "planner"
bool CheckClearing();  // "clearing"
bool CheckCrowdGoal();  // "crowdgoal"
bool CheckReplanSpread();  // "replanspread"

// Gathering.cpp
bool CheckGathering();  // "gathering"

// DropSites.cpp
bool CheckDropoff();  // "dropoff"
bool CheckUnfinishedDrop();  // "unfinisheddrop"
bool CheckDropoffBeyond();  // "dropoffbeyond"

// Felling.cpp
bool CheckFelling();  // "felling"
bool CheckWalledTree();  // "walledtree"
bool CheckStumps();  // "stumps"

// Farms.cpp
bool CheckFarmOrder();  // "farmorder"
bool CheckFarmField();  // "farmfield"

// Crowds.cpp
bool CheckHerding();  // "herding"
bool CheckCrowd();  // "crowd"
bool CheckPocket();  // "pocket"

// Combat.cpp
bool CheckCombat();  // "combat"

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

// Monks.cpp
bool CheckMonks();  // "monks"
bool CheckCapture();  // "capture"
bool CheckConversion();  // "converted"

// Construction.cpp
bool CheckConstruction();  // "building"

// Foundations.cpp
bool CheckFoundations();  // "foundations"

// Collapse.cpp
bool CheckCollapse();  // "collapse"
bool CheckBuildOverStump();  // "buildstump"
bool CheckTownCenterGround();  // "tcground"

// Walls.cpp
bool CheckWalls();  // "walls"
bool CheckGatePlace();  // "gateplace"

// Garrisons.cpp
bool CheckGarrison();  // "garrison"
bool CheckGarrisonFall();  // "garrisonfall"

// Repair.cpp
bool CheckRepair();  // "repair"

// Production.cpp
bool CheckProduction();  // "production"
bool CheckQueueSplit();  // "queuesplit"

// Techs.cpp
bool CheckTechs();  // "techs"

// Packing.cpp
bool CheckPacking();  // "packing"

// Commerce.cpp
bool CheckMarket();  // "market"
bool CheckTrade();  // "trade"
bool CheckTribute();  // "tribute"

// ComputerGame.cpp
bool CheckAI();  // "ai"

// AttackGroups.cpp
bool CheckCrossing();  // "crossing"
bool CheckAttackGroups();  // "attackgroups"
bool CheckAnswerDraft();  // "answerdraft"

// Maps.cpp
bool CheckMaps();  // "maps"
bool CheckConnections();  // "connections"
bool CheckForests();  // "forests"

// March.cpp
bool CheckMarch();  // "march"
bool CheckFormations();  // "formations"

// Fishing.cpp
bool CheckFishing();  // "fishing"

// Navy.cpp
bool CheckNavy();  // "navy"
bool CheckDeadTrap();  // "deadtrap"

// Landing.cpp
bool CheckLanding();  // "landing"

// Script.cpp
bool CheckScript();  // "script"

// Seats.cpp
bool CheckSeven();  // "seven"
bool CheckTargets();  // "targets"

// Water.cpp
bool CheckWater();  // "water"

// StressCheck.cpp
bool CheckStress();  // "stress"

// SentCrowds.cpp
bool CheckSpread();  // "spread"

// SetOff.cpp
bool CheckStep();  // "step"
bool CheckSetOff();  // "setoff"
bool CheckSharedWalk();  // "sharedwalk"

// Scenarios.cpp
bool CheckScenario();  // "scenario"

// ScenarioVersion.cpp
bool CheckScenarioVersion();  // "scenarioversion"
bool CheckScenarioVictory();  // "scenariovictory"
bool CheckAdvancedButtons();  // "advancedbuttons"

// Fog.cpp
bool CheckFog();  // "fog"
bool CheckFlag();  // "flag"
bool CheckVision();  // "vision"
bool CheckFogEdge();  // "fogedge"

// Sprites.cpp
bool CheckSequence();  // "sequence"
bool CheckShipAngles();  // "shipangles"
bool CheckFelledPlaced();  // "felledplaced"
bool CheckHawks();  // "hawks"
bool CheckCarcassArt();  // "carcassart"

// Drawing.cpp
bool CheckHalve();  // "halve"
bool CheckOutline();  // "outline"

// ObjectArt.cpp
bool CheckObjectArt();  // "objectart"

// Notices.cpp
bool CheckNotices();  // "notices"

// Selection.cpp
bool CheckSelection();  // "selection"
bool CheckIdleMilitary();  // "idlemilitary"
bool CheckMinimapDead();  // "minimapdead"

// Panel.cpp
bool CheckButtons();  // "buttons"
bool CheckHelp();  // "help"

// QueueOverview.cpp
bool CheckQueueOverview();  // "queueoverview"

// Pointer.cpp
bool CheckCursor();  // "cursor"
bool CheckCarcassPanel();  // "carcass"

// Options.cpp
bool CheckOptions();  // "options"

// Victory.cpp
bool CheckVictory();  // "victory"
bool CheckWonderCount();  // "wondercount"
bool CheckLobbyVictory();  // "lobbyvictory"

// Score.cpp
bool CheckScore();  // "score"

// Modes.cpp
bool CheckModes();  // "modes"

// Spies.cpp
bool CheckSpies();  // "spies"

// Cheats.cpp
bool CheckCheats();  // "cheats"

// Net.cpp
bool CheckNet();  // "net"

// Lobby.cpp
bool CheckLobby();  // "lobby"

// Diplomacy.cpp
bool CheckDiplomacy();  // "diplomacy"

// Chat.cpp
bool CheckChat();  // "chat"

// StanceSide.cpp
bool CheckStanceSide();  // "stanceside"

// Saves.cpp
bool CheckSave();  // "save"
bool CheckSaveCheats();  // "savecheats"

// Recording.cpp
bool CheckRecording();  // "recording"

// Editor.cpp
bool CheckEditor();  // "editor"

} // namespace Verify
