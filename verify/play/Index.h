// The checks of files, the rules of play, the network, the interface and drawing, by the file that
// holds them (verify/play/<File>.cpp).
#pragma once

#include <cstdint>

namespace Verify {

// Chat.cpp
bool CheckChat();  // "chat"

// Cheats.cpp
bool CheckCheats();  // "cheats"

// Diplomacy.cpp
bool CheckDiplomacy();  // "diplomacy"

// Drawing.cpp
bool CheckHalve();  // "halve"
bool CheckOutline();  // "outline"

// Editor.cpp
bool CheckEditor();  // "editor"

// Fog.cpp
bool CheckFog();  // "fog"
bool CheckFlag();  // "flag"
bool CheckVision();  // "vision"
bool CheckFogEdge();  // "fogedge"

// Lobby.cpp
bool CheckLobby();  // "lobby"

// Modes.cpp
bool CheckModes();  // "modes"

// Net.cpp
bool CheckNet();  // "net"

// Notices.cpp
bool CheckNotices();  // "notices"

// ObjectArt.cpp
bool CheckObjectArt();  // "objectart"

// Options.cpp
bool CheckOptions();  // "options"

// Panel.cpp
bool CheckButtons();  // "buttons"
bool CheckHelp();  // "help"

// Pointer.cpp
bool CheckCursor();  // "cursor"
bool CheckCarcassPanel();  // "carcass"

// QueueOverview.cpp
bool CheckQueueOverview();  // "queueoverview"

// Recording.cpp
bool CheckRecording();  // "recording"

// Saves.cpp
bool CheckSave();  // "save"
bool CheckSaveCheats();  // "savecheats"

// ScenarioVersion.cpp
bool CheckScenarioVersion();  // "scenarioversion"
bool CheckScenarioVictory();  // "scenariovictory"
bool CheckAdvancedButtons();  // "advancedbuttons"

// Scenarios.cpp
bool CheckScenario();  // "scenario"

// Score.cpp
bool CheckScore();  // "score"

// Selection.cpp
bool CheckSelection();  // "selection"
bool CheckIdleMilitary();  // "idlemilitary"
bool CheckMinimapDead();  // "minimapdead"

// Spies.cpp
bool CheckSpies();  // "spies"

// Sprites.cpp
bool CheckSequence();  // "sequence"
bool CheckShipAngles();  // "shipangles"
bool CheckFelledPlaced();  // "felledplaced"
bool CheckHawks();  // "hawks"
bool CheckCarcassArt();  // "carcassart"

// StanceSide.cpp
bool CheckStanceSide();  // "stanceside"

// Victory.cpp
bool CheckVictory();  // "victory"
bool CheckWonderCount();  // "wondercount"
bool CheckLobbyVictory();  // "lobbyvictory"

// Missions.cpp
bool CheckMissions();  // "missions"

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

} // namespace Verify
