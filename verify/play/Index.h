// The index of the suite's checks of files, the rules of play, the network, the interface and drawing. One line
// a check: its declaration, then its row in verify/RunOrder.cpp, the file of verify/play/ that holds it, and
// what it proves. The index test (tests/verify/IndexTest.cpp) holds every line to its file and the run order to
// each check once.
#pragma once

#include <cstdint>

namespace Verify {

bool CheckChat();  // "chat" Chat.cpp: chat and flares reach whom they are addressed to
bool CheckCheats();  // "cheats" Cheats.cpp: typed cheats are recognised and each does what it should
bool CheckDiplomacy();  // "diplomacy" Diplomacy.cpp: teams, stances, shared sight and allied victory
bool CheckHalve();  // "halve" Drawing.cpp: the zoomed-out terrain halving matches a shrink and leaves no gap
bool CheckOutline();  // "outline" Drawing.cpp: a trebuchet behind a Castle draws its silhouette, in the open none
bool CheckEditor();  // "editor" Editor.cpp: the editor writes scenarios and campaigns byte for byte; its tools work
bool CheckFog();  // "fog" Fog.cpp: things changed out of sight are remembered until the ground is seen
bool CheckFlag();  // "flag" Fog.cpp: a flag on unexplored ground shows its ground and draws its own frames
bool CheckVision();  // "vision" Fog.cpp: start-of-game sight, a scout's trip, an enemy base found, all visible
bool CheckFogEdge();  // "fogedge" Fog.cpp: nothing but black shows at the map's unexplored corner
bool CheckLobby();  // "lobby" Lobby.cpp: a host and two guests meet in the lobby and start one game
bool CheckModes();  // "modes" Modes.cpp: regicide, death match, limits, all-visible and all techs
bool CheckMissions();  // "missions" Missions.cpp: every sample scenario and campaign member is won when played and lost when left
bool CheckNet();  // "net" Net.cpp: two machines on loopback play one game in lock-step
bool CheckNotices();  // "notices" Notices.cpp: the notice log tells players of the events the interface shows
bool CheckObjectArt();  // "objectart" ObjectArt.cpp: every unit and building the editor offers has its art on the disc
bool CheckOptions();  // "options" Options.cpp: taunt sounds and the one- or two-button mouse follow the options
bool CheckButtons();  // "buttons" Panel.cpp: each unit and building gets its buttons, places, icons and hotkeys
bool CheckHelp();  // "help" Panel.cpp: the panel's help texts end with their hotkeys
bool CheckCursor();  // "cursor" Pointer.cpp: the pointer shows the hand over mines, sites and wounded buildings
bool CheckCarcassPanel();  // "carcass" Pointer.cpp: a killed boar's carcass, its food, its panel and its hints
bool CheckQueueOverview();  // "queueoverview" QueueOverview.cpp: the production overview lists the player's queues
bool CheckRecording();  // "recording" Recording.cpp: a recording plays back as the game that was played
bool CheckSaveCheats();  // "savecheats" Saves.cpp: cheats come back after a load for their own players only
bool CheckSave();  // "save" Saves.cpp: a saved game loads as the running game; spoiled copies are refused
bool CheckScenarioVersion();  // "scenarioversion" ScenarioVersion.cpp: a scenario read at any version is written as 1.18
bool CheckScenarioVictory();  // "scenariovictory" ScenarioVersion.cpp: a scenario's victory conditions end its game
bool CheckAdvancedButtons();  // "advancedbuttons" ScenarioVersion.cpp: a trigger turns advanced buttons on; a bare sound plays
bool CheckScenario();  // "scenario" Scenarios.cpp: the disc's scenarios, campaigns, scripts and progress read and play
bool CheckScore();  // "score" Score.cpp: the score's categories, statistics and timeline, kept across a save
bool CheckSelection();  // "selection" Selection.cpp: a box selection takes sixty or forty as the limit option says
bool CheckMinimapDead();  // "minimapdead" Selection.cpp: a falling soldier loses its minimap dot and its body has none
bool CheckIdleMilitary();  // "idlemilitary" Selection.cpp: the idle-military key finds an idle soldier, never a guard
bool CheckSpies();  // "spies" Spies.cpp: Spies and Treason cost and show what they should
bool CheckSequence();  // "sequence" Sprites.cpp: idle animations rest between plays; a packed trebuchet's wheels stay
bool CheckShipAngles();  // "shipangles" Sprites.cpp: a galley shows 16 angles and infantry 8, each the one it faces
bool CheckFelledPlaced();  // "felledplaced" Sprites.cpp: a placed oak once felled draws as the felled trunk
bool CheckHawks();  // "hawks" Sprites.cpp: birds stay on the map, flap and glide by turns, drawn lifted
bool CheckCarcassArt();  // "carcassart" Sprites.cpp: a killed boar or sheep lies as it fell and its remains rot
bool CheckStanceSide();  // "stanceside" StanceSide.cpp: the owner's side decides who may mend and whom a cheat spares
bool CheckVictory();  // "victory" Victory.cpp: each victory condition ends a game as it should
bool CheckWonderCount();  // "wondercount" Victory.cpp: wonder and relic countdowns follow the map size
bool CheckLobbyVictory();  // "lobbyvictory" Victory.cpp: time-limit and score games set in the lobby end as set
bool CheckZoom();  // "zoom" View.cpp: the camera's zoom eases, holds the pointer's point and keeps its limits
bool CheckColours();  // "colours" View.cpp: player colours are settled as chosen and in seat order
bool CheckPages();  // "pages" View.cpp: art pages draw as they decode
bool CheckHelpBox();  // "helpbox" View.cpp: the help box fits its lines and keeps its place
bool CheckMarks();  // "marks" View.cpp: selection marks and hit point bars keep their size zoomed out
bool CheckSmallTextures();  // "smalltextures" View.cpp: art larger than the renderer allows is drawn in bands
bool CheckTerrainCell();  // "terraincell" View.cpp: each tile draws a cell of its terrain's pattern
bool CheckMapScripts();  // "mapscripts" View.cpp: every map the lobby names finds its map script
bool CheckDropDownRows();  // "dropdownrows" View.cpp: every choice of the lobby's drop-down lists can be reached
bool CheckGroundLayer();  // "groundlayer" View.cpp: stumps and bodies are ground-level art, villagers and trees not

} // namespace Verify
