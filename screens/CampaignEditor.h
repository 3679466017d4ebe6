// Screens campaign editor — screen 15 assembles a campaign file from scenario files: the player names the
// campaign, picks scenarios from every scenario on the disk, orders them and saves the campaign into the
// preference folder "Campaign"; a custom campaign already there can be opened from the drop-down under
// the name and edited. The members are held as whole scenario files from the moment they are added.
//
//   CampaignEditor, TheEditor        the screen's record
//   ListCampaigns, ShowEntries       the drop-down and the chosen list rebuilt
//   AddScenario, RemoveEntry, MoveEntry, LoadEntries   the edits, each true when it changed something
//   SaveCampaign                     the campaign written, or a notice saying why not
//   CampaignNameOk                   whether a typed name may become the file's name
#pragma once

#include "scenario/campaign/Campaign.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace Screens {

struct Request;

namespace Campaigns {

struct CampaignEditor {
    Theme theme;         // 50054
    Theme notice_theme;  // 50086, centred
    std::vector<std::string> campaign_files;  // in the drop-down's order
    DropDown campaigns;
    TextField name;
    ListBox available;
    std::vector<std::string> scenario_files;  // in the available list's order
    ListBox chosen;
    std::vector<Scenario::CampaignScenario> entries;
    Button save, add, remove, up, down, ok, cancel;
    bool modified = false;
    Notice notice;
    bool question = false;  // the notice asks whether to save before leaving
    Button second;          // the question's discard choice
};
CampaignEditor& TheEditor();

// The name becomes "<folder><name>.cpn": a plain file stem only, as the save dialog takes it.
bool CampaignNameOk(const std::string& name);

void InitCampaignEditor();
void PrepareCampaignEditor();
void ListCampaigns(CampaignEditor& e);
void ShowEntries(CampaignEditor& e);
// The available list's selected file after the selected entry (at the end without one); a file that
// cannot be read or is no scenario is refused with a notice.
bool AddScenario(CampaignEditor& e);
bool RemoveEntry(CampaignEditor& e);
// By -1 (up) or +1 (down); nothing at either end.
bool MoveEntry(CampaignEditor& e, int32_t by);
// The campaign file's readable members replace the entries; false (nothing changed) when it will not load.
bool LoadEntries(CampaignEditor& e, const std::string& path);
// False with a notice: no name, no entries, a name that is no plain file stem, no preference folder (and
// one "[App] " line), a failed write (and one "[App] " line). Never writes outside the preference folder.
bool SaveCampaign(CampaignEditor& e);

void CampaignEditorEvent(const SDL_Event& event, Request& request);
void DrawCampaignEditor(SDL_Renderer* renderer, const Pointer& pointer);
void ResetCampaignEditor();

} // namespace Campaigns
} // namespace Screens
