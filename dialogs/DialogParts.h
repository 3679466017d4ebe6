// GameDialogs' own dialogs, each with its drawing and its input arm (GameDialogs::Draw and HandleEvent
// call them for the open dialog; HandleEvent has taken the pointer and Escape before).
//
//   1. Objectives   ObjectiveLine, ObjectiveRows, CachedObjectiveRows, VictoryText, DrawObjectives, ObjectivesEvent
//   2. Diplomacy    DiplomacyRows, ReloadDiplomacy, DrawDiplomacy, DiplomacyEvent
//   3. Chat         Others, ChatRects, OpenChat, DrawChat, DrawChatLine, SendChat, ChatEvent
//   4. Save         OpenSave, SaveNameOk, DrawSave, SaveEvent
//
// Player, trigger and resource numbers read from a world (which a scenario or a saved game made) are
// range-checked before they pick a row, a colour or a column.
#pragma once

#include "dialogs/GameDialogs.h"
#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace GameDialogs {

// ---------------------------------------------------------------------------------------------------
// 1. Objectives (dialog 3)
// ---------------------------------------------------------------------------------------------------

struct ObjectiveLine {
    std::string text;
    bool struck = false;
    friend bool operator==(const ObjectiveLine&, const ObjectiveLine&) = default;
};

inline constexpr std::array<int32_t, 2> kObjTabLabel{10910, 10912};
inline constexpr std::array<SDL_Rect, 2> kObjTabs{{{31, 425, 116, 63}, {148, 425, 116, 63}}};
inline constexpr std::array<int32_t, 2> kObjTabFrame{0, 2};
inline constexpr uint32_t kObjTabPicture = 53005;
inline constexpr int32_t kObjectiveWidth = 373;

// The string of the victory condition of a game on a generated map (9820 without a setup).
int32_t VictoryText(const ECS::Simulation& world);
// Whether the world's scenario has a hints text, which gives the dialog its two tabs.
bool HasHints(const ECS::Simulation& world);
// The rows of a tab, one per wrapped line, built afresh.
std::vector<ObjectiveLine> ObjectiveRows(const ECS::Simulation& world, int32_t tab);
// The same, kept until the scenario, the tab, a trigger's state or the victory text changes.
const std::vector<ObjectiveLine>& CachedObjectiveRows(const ECS::Simulation& world, int32_t tab);
// Drops the kept rows (a game's start).
void ForgetObjectiveRows();
// Row pitch and rows per page.
int32_t ObjectivePitch();
int32_t ObjectivePage();
void DrawObjectives(SDL_Renderer* renderer, ECS::Simulation& world, int32_t w, int32_t h);
void ObjectivesEvent(State& s, const SDL_Event& event, const ECS::Simulation& world);

// ---------------------------------------------------------------------------------------------------
// 2. Diplomacy (dialog 4)
// ---------------------------------------------------------------------------------------------------

inline constexpr std::array<uint8_t, 3> kDipStances{0, 1, 3};
inline constexpr std::array<int32_t, 3> kDipStanceX{335, 413, 481};
inline constexpr std::array<int32_t, 3> kDipStanceHeadX{359, 422, 506};
inline constexpr std::array<int32_t, 4> kDipTributeX{535, 584, 632, 682};
inline constexpr std::array<int32_t, 4> kDipTributeFrame{0, 2, 3, 1};
inline constexpr uint32_t kTributePicture = 50732;
inline constexpr uint32_t kBadgePicture = 50746;
// What the local player's own row shows in the four columns, each over the picture of what the column
// sends in the other rows: wood, food, stone, gold (Core::ResourceType).
inline constexpr std::array<uint8_t, 4> kOwnStock{1, 0, 3, 2};
// What the other rows' columns send, as Core::ResourceType: wood, food, stone, gold.
inline constexpr std::array<uint8_t, 4> kTributeKind{1, 0, 3, 2};
inline constexpr std::array<int32_t, 3> kDipBottomX{35, 267, 498};

// The stockpile slot a tribute of a resource type moves (the slots number stone 2 and gold 3).
int32_t TributeSlot(uint8_t kind);

// The local player first when it has a record, then players 1..8 with a record.
std::vector<uint8_t> DiplomacyRows(const ECS::Registry& registry);
// The choices from the world's stances, no pending tribute.
void ReloadDiplomacy(State& s, const ECS::Registry& registry);
void DrawDiplomacy(SDL_Renderer* renderer, const ECS::Simulation& world, int32_t w, int32_t h);
void DiplomacyEvent(State& s, const SDL_Event& event, const ECS::Simulation& world);

// ---------------------------------------------------------------------------------------------------
// 3. Chat (dialogs 5 and 10)
// ---------------------------------------------------------------------------------------------------

inline constexpr size_t kChatLimit = 65;

// Players 1..8 with a record, but the local player.
std::vector<uint8_t> Others(const ECS::Registry& registry);
// The tick buttons (allies, enemies, everybody), the text field, Send and Cancel.
std::array<SDL_Rect, 6> ChatRects(const Screens::Theme& theme);
// Every recipient ticked, the line emptied and active, 65 bytes.
void OpenChat(State& s);
void DrawChat(SDL_Renderer* renderer, const ECS::Simulation& world, int32_t w, int32_t h);
void DrawChatLine(SDL_Renderer* renderer, int32_t w, int32_t h);
// The line as a cheat (when the game allows them) or as chat to the ticked players; nothing for an empty
// line or a game with nobody else.
void SendChat(const ECS::Simulation& world, const std::string& text, const std::array<bool, 9>& recipients);
// Enter, Escape and typing of dialogs 5 and 10; clicks of dialog 5. True when the event was taken.
bool ChatEvent(State& s, const SDL_Event& event, const ECS::Simulation& world);

// ---------------------------------------------------------------------------------------------------
// 4. Save (dialog 9)
// ---------------------------------------------------------------------------------------------------

inline constexpr size_t kSaveNameLimit = 40;

// The saved games of the folder (stems of its ".gam" files, any case), the name field active.
void OpenSave(State& s, const std::string& folder);
// A name that is a plain file stem as it stands: not empty, no separator or character file systems
// refuse, no control character, no "..", no leading or trailing blank or dot.
bool SaveNameOk(std::string_view name);
void DrawSave(SDL_Renderer* renderer, int32_t w, int32_t h);
// Enter and Escape first, then typing (a character that would make the name refused is dropped), the
// list and the buttons. True when the event was taken.
bool SaveEvent(State& s, const SDL_Event& event);

} // namespace GameDialogs
