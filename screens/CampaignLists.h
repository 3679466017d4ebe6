// Screens scenario and custom lists — screen 11 lists every scenario file of the installed game, the
// player's scenario folder and the classic game's folder, and starts the chosen one on its own; screen 14
// lists the campaign files that are not standard campaigns and, for the chosen one, the scenarios the
// player has unlocked, and starts one as a campaign mission. Both leave request kind 6 with the shared
// difficulty and set g_origin (screens/Campaigns.h).
#pragma once

#include "scenario/file/CampaignFile.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace Screens {

struct Request;

namespace Campaigns {

struct Select {
    Theme theme;                     // 50052, also screen 14's
    ListBox list;
    std::vector<std::string> files;  // full paths, in list order
    DropDown difficulty;
    Button play, back;
};

struct Custom {
    ListBox campaigns, scenarios;
    std::vector<std::string> files;  // campaign files, in the campaigns list's order
    Scenario::Campaign campaign;     // the one the scenarios list shows
    int32_t loaded = -1;             // its row
    DropDown difficulty;
    Button play, back;
};

Select& TheSelect();
Custom& TheCustom();

// The folders' files in order, each folder once and each path once (a missing preference folder falls
// back to an installed folder already read).
std::vector<std::string> ScenarioFiles();
// The campaign files that read as campaigns and are not standard ones; only their headers are read.
std::vector<std::string> CustomCampaigns();

void InitLists();
void PrepareSelect();
void PrepareCustom();
void ListScenarios(Custom& custom);
void SelectEvent(const SDL_Event& event, Request& request);
void DrawSelect(SDL_Renderer* renderer, const Pointer& pointer);
void CustomEvent(const SDL_Event& event, Request& request);
void DrawCustom(SDL_Renderer* renderer, const Pointer& pointer);

void ResetLists();

} // namespace Campaigns
} // namespace Screens
