/*
 * Runs two list screens: one starts a scenario file by itself, the other starts an unlocked
 * scenario of a custom campaign. Each keeps one static record, which its Prepare function refills
 * from disk, its event function changes and its draw function paints. List rows index the matching
 * vector of paths, so the two are built together in the same order. The screens share the theme
 * made by InitLists and the global difficulty, and both answer a click on play by filling the
 * Request for the caller to act on.
 */
#include "screens/CampaignLists.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/PrefPath.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/campaign/Head.h"
#include "scenario/campaign/Progress.h"
#include "screens/Campaigns.h"
#include "screens/Screens.h"
#include "screens/kit/Folders.h"
#include "screens/kit/ScreenText.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace Screens::Campaigns {

namespace {

constexpr int32_t kClickSoundCampaignLists = 50301;
constexpr SDL_Rect kDifficultyRect{87, 487, 162, 30};
constexpr const char* kInstalledScenarios = "../assets/original/Scenario";
constexpr const char* kInstalledCampaigns = "../assets/original/Campaign/";

// Builds the controls both screens have in common, so their places and labels stay the same.
void Buttons(DropDown& difficulty, Button& play, Button& back) {
    difficulty = DifficultyList(kDifficultyRect);
    difficulty.font = 20;
    play = Button{{212, 550, 175, 37}, Core::Strings::Get(4001), 0, true, true};
    back = Button{{412, 550, 175, 37}, Core::Strings::Get(4002), 0, true, true};
}

ListBox EmptyList(const SDL_Rect& rect) {
    ListBox list;
    list.rect = rect;
    list.font = 6;
    return list;
}

void LabelCampaignLists(SDL_Renderer* renderer, int32_t font, const SDL_Rect& rect, int32_t id, Align align) {
    DrawPanelText(renderer, font, rect, Core::Strings::Get(id), align, 0, false, kBlackInk, 0, 0);
}

// Returns true when the drop-down used the click, and the caller must then pass it no further. An
// open list takes clicks anywhere, so its rows can lie over other controls.
bool DifficultyClick(DropDown& drop, int32_t x, int32_t y) {
    if (!drop.open && !Hit(drop.rect, x, y)) return false;
    ClickDropDown(drop, x, y, 600);
    // The rows run opposite to the stored value: row 0 gives 4 and row 3 gives 1. The value is
    // global, so a choice made on one screen also applies to missions started from the other.
    g_difficulty = 4 - drop.selected;
    return true;
}

// The drop-down comes after the buttons so that its open rows are painted over them. The caller
// passes a copy of the play button with enabled already worked out.
void DrawButtons(SDL_Renderer* renderer, const Theme& theme, const Button& play_shown, const Button& back,
                 const DropDown& difficulty, const Pointer& pointer) {
    DrawButton(renderer, theme, play_shown, StateOf(play_shown, pointer.x, pointer.y, pointer.held));
    DrawButton(renderer, theme, back, StateOf(back, pointer.x, pointer.y, pointer.held));
    DrawDropDown(renderer, theme, difficulty, pointer.x, pointer.y, pointer.held, 600);
    DrawCloseBox(renderer, theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
}

bool Escape(const SDL_Event& event) { return event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE; }

} // namespace

Select& TheSelect() {
    static Select select;
    return select;
}

Custom& TheCustom() {
    static Custom custom;
    return custom;
}

// Feeds both the scenario screen and the campaign editor's list of available scenarios.
std::vector<std::string> ScenarioFiles() {
    std::vector<std::string> files =
        FilesInFolders({kInstalledScenarios, ScenariosDir(), "../original_game_1999/GOODIES"}, {".scn", ".scx"});
    // Compares the file name alone, so the test play file is left out whichever folder it lies in.
    std::erase_if(files, [](const std::string& path) { return std::filesystem::path(path).filename() == kTestPlayFile; });
    return files;
}

// Also fills the campaign editor's drop-down, so a change to this filter changes which campaigns
// can be edited.
std::vector<std::string> CustomCampaigns() {
    const std::string own = HAL::Platform::PrefPath("Campaign");
    std::vector<std::string> files;
    for (std::string& path : FilesInFolders({kInstalledCampaigns, own.empty() ? kInstalledCampaigns : own}, {".cpn"})) {
        Scenario::Campaign campaign;
        // A number of 0 marks a campaign that is not a standard one. Files whose head does not
        // load are passed over without a message.
        if (!Scenario::LoadCampaignHead(path, campaign) || Scenario::CampaignNumber(campaign) != 0) continue;
        files.push_back(std::move(path));
    }
    return files;
}

void InitLists() { TheSelect().theme = MakeTheme(50052, 800, 600, false); }

// Runs on entering the screen and selects the first file, or -1 when there is none, which keeps
// play disabled.
void PrepareSelect() {
    Select& s = TheSelect();
    s.files = ScenarioFiles();
    s.list = EmptyList({87, 87, 625, 362});
    s.list.selected = s.files.empty() ? -1 : 0;
    for (const std::string& path : s.files) s.list.items.push_back(ShownName(StemOf(path)));
    Buttons(s.difficulty, s.play, s.back);
}

// The campaign selection must be settled before ListScenarios is called, because that function
// reads it to decide what to load.
void PrepareCustom() {
    Custom& c = TheCustom();
    c.files = CustomCampaigns();
    c.campaigns = EmptyList({87, 87, 625, 162});
    c.campaigns.selected = c.files.empty() ? -1 : 0;
    for (size_t i = 0; i < c.files.size(); ++i) {
        c.campaigns.items.push_back(ShownName(StemOf(c.files[i])));
        // Looks for the campaign shown last time by its path, since its row may have changed as
        // files came and went. If it is gone, the first row stays selected.
        if (!c.campaign.path.empty() && c.files[i] == c.campaign.path) c.campaigns.selected = int32_t(i);
    }
    ListScenarios(c);
    Buttons(c.difficulty, c.play, c.back);
}

// Shows the scenarios of the selected campaign that the current player has unlocked. The list is
// emptied first, so a bad row or a file that will not load leaves no scenarios and play disabled.
void ListScenarios(Custom& c) {
    // Recorded before loading, so a campaign that fails to load is not tried again at each click
    // on its row.
    c.loaded = c.campaigns.selected;
    c.scenarios = EmptyList({87, 287, 625, 162});
    c.scenarios.selected = -1;
    if (c.loaded < 0 || size_t(c.loaded) >= c.files.size()) return;
    Scenario::Campaign campaign;
    if (!Scenario::LoadCampaignHead(c.files[size_t(c.loaded)], campaign)) return;
    c.campaign = std::move(campaign);
    const Scenario::Progress::Book book = Scenario::Progress::Load(Scenario::Progress::DefaultPath());
    // Progress is looked up by player and campaign name and capped at the members present: 5
    // unlocked in a campaign of 3 gives 3. Without the cap the loop below would read past the
    // members.
    const int32_t n = std::min(Scenario::Progress::Unlocked(book, Core::Profile::Current().name, c.campaign.name),
                               int32_t(c.campaign.members.size()));
    for (int32_t i = 0; i < n; ++i) c.scenarios.items.push_back(ShownName(c.campaign.members[size_t(i)].name));
    // Selects the scenario unlocked last; with none, n - 1 gives -1, which means no selection.
    c.scenarios.selected = n - 1;
    // Scrolls to the end so that the selected row is in view: 12 scenarios in 8 rows start at row
    // 4.
    c.scenarios.top = std::max(0, n - ListBoxRows(c.scenarios));
}

void SelectEvent(const SDL_Event& event, Request& request) {
    Select& s = TheSelect();
    if (Escape(event)) {
        Open(kMainScreen);
        return;
    }
    if (event.type == SDL_MOUSEWHEEL) {
        const int32_t last = std::max(0, int32_t(s.list.items.size()) - ListBoxRows(s.list));
        // SDL gives a positive wheel.y for a turn away from the user, so it is subtracted to move
        // towards the top. From top row 3, one notch up gives 2. The selection does not move with
        // it.
        s.list.top = std::clamp(s.list.top - event.wheel.y, 0, last);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        if (!DifficultyClick(s.difficulty, event.button.x, event.button.y))
            ClickListBox(s.list, event.button.x, event.button.y);
        return;
    }
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT) return;
    const int32_t x = event.button.x, y = event.button.y;
    const int32_t row = s.list.selected;
    // Play repeats the row check made in DrawSelect, because the record's own button stays enabled
    // and just the drawn copy is greyed.
    if (Hit(s.play.rect, x, y) && row >= 0 && size_t(row) < s.files.size()) {
        HAL::Audio::Play(kClickSoundCampaignLists);
        g_origin = Origin{kScenarioScreen, 0, false};
        request.kind = Request::kMission;
        request.path = s.files[size_t(row)];
        // Index -1 goes with a scenario file of its own; CustomEvent sends a row from 0 up
        // together with a campaign file.
        request.index = -1;
        request.setup.difficulty = g_difficulty;
    } else if (Hit(s.back.rect, x, y)) {
        HAL::Audio::Play(kClickSoundCampaignLists);
        Open(kMainScreen);
    } else if (Hit(kCloseBox, x, y)) {
        request.kind = Request::kQuit;
    }
}

void DrawSelect(SDL_Renderer* renderer, const Pointer& pointer) {
    const Select& s = TheSelect();
    DrawBackground(renderer, s.theme);
    LabelCampaignLists(renderer, 1, {25, 12, 750, 37}, 9722, 1);
    LabelCampaignLists(renderer, 2, {87, 62, 375, 25}, 9726, 0);
    DrawListBox(renderer, s.theme, s.list, pointer.x, pointer.y);
    LabelCampaignLists(renderer, 2, {81, 462, 250, 25}, 11215, 0);
    Button play = s.play;
    play.enabled = s.list.selected >= 0 && size_t(s.list.selected) < s.files.size();
    DrawButtons(renderer, s.theme, play, s.back, s.difficulty, pointer);
}

// Presses change the selections and releases work the buttons, so a mission starts with the rows
// chosen by earlier clicks.
void CustomEvent(const SDL_Event& event, Request& request) {
    Custom& c = TheCustom();
    if (Escape(event)) {
        Open(kMainScreen);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        if (DifficultyClick(c.difficulty, x, y)) return;
        if (ClickListBox(c.campaigns, x, y)) {
            // Reloading for the same row would throw away the player's choice in the scenarios
            // list and scroll it back to the end.
            if (c.campaigns.selected != c.loaded) ListScenarios(c);
        } else {
            ClickListBox(c.scenarios, x, y);
        }
        return;
    }
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT) return;
    const int32_t x = event.button.x, y = event.button.y;
    const int32_t row = c.scenarios.selected;
    // Both rows are checked: the scenario must be in the list shown, and loaded must still point
    // at a file to put in the request.
    if (Hit(c.play.rect, x, y) && row >= 0 && size_t(row) < c.scenarios.items.size() && c.loaded >= 0 &&
        size_t(c.loaded) < c.files.size()) {
        HAL::Audio::Play(kClickSoundCampaignLists);
        g_origin = Origin{kCustomScreen, 0, false};
        request.kind = Request::kMission;
        request.path = c.files[size_t(c.loaded)];
        // The scenarios list starts at the campaign's first member and skips none, so its row is
        // also the member's index.
        request.index = row;
        request.setup.difficulty = g_difficulty;
    } else if (Hit(c.back.rect, x, y)) {
        HAL::Audio::Play(kClickSoundCampaignLists);
        Open(kMainScreen);
    } else if (Hit(kCloseBox, x, y)) {
        request.kind = Request::kQuit;
    }
}

void DrawCustom(SDL_Renderer* renderer, const Pointer& pointer) {
    const Custom& c = TheCustom();
    // This screen has no theme of its own and borrows the one InitLists stores in the Select
    // record.
    const Theme& theme = TheSelect().theme;
    DrawBackground(renderer, theme);
    LabelCampaignLists(renderer, 1, {25, 12, 750, 37}, 11213, 1);
    LabelCampaignLists(renderer, 2, {90, 62, 250, 25}, 11214, 0);
    DrawListBox(renderer, theme, c.campaigns, pointer.x, pointer.y);
    LabelCampaignLists(renderer, 2, {90, 262, 250, 25}, 9726, 0);
    DrawListBox(renderer, theme, c.scenarios, pointer.x, pointer.y);
    LabelCampaignLists(renderer, 2, {81, 462, 250, 25}, 11215, 0);
    Button play = c.play;
    play.enabled = c.scenarios.selected >= 0 && size_t(c.scenarios.selected) < c.scenarios.items.size();
    DrawButtons(renderer, theme, play, c.back, c.difficulty, pointer);
}

// The shared theme goes with the Select record, so InitLists must run again before either screen
// is drawn.
void ResetLists() {
    TheSelect() = Select{};
    TheCustom() = Custom{};
}

} // namespace Screens::Campaigns
