/*
 * Drives the screen that puts scenario files together into one campaign file.
 * PrepareCampaignEditor fills the single CampaignEditor record, CampaignEditorEvent changes it and
 * DrawCampaignEditor paints from it. The list boxes hold display text beside parallel vectors of
 * paths or entries, so a row number indexes both; an edit changes the entries and then calls
 * ShowEntries to rebuild the text. The modified flag decides whether Cancel or Escape raises the
 * save question, and an open notice takes the input until it is answered. InitCampaignEditor has
 * to set the themes before the screen is drawn.
 */
#include "screens/CampaignEditor.h"

#include "core/Strings.h"
#include "net/Files.h"
#include "platform/Audio.h"
#include "platform/PrefPath.h"
#include "scenario/file/Reader.h"
#include "screens/CampaignLists.h"
#include "screens/Screens.h"
#include "screens/kit/Folders.h"
#include "screens/kit/ScreenText.h"

#include <algorithm>
#include <iostream>

namespace Screens::Campaigns {

namespace {

constexpr int32_t kClickSound = 50301;
// The drop-down and the name field share one box: the field's 360 pixels plus the 20 of kArrowEnd
// make the drop-down's 380. The three rectangles must change together.
constexpr SDL_Rect kCampaignsRect{100, 120, 380, 24};
constexpr SDL_Rect kNameRect{100, 120, 360, 24};
constexpr SDL_Rect kArrowEnd{460, 120, 20, 24};
// LoadEntries counts this in bytes; the text field and the file name check take the same limit, so
// a loaded name is cut to a length that can be saved again.
constexpr size_t kNameLimit = 255;
// Notices of our own beside the screen's: a name that cannot be a file's, no folder of the player's to
// save into, a scenario file that will not read.
constexpr int32_t kNameRefused = 11223;
constexpr int32_t kNoFolder = 11224;
constexpr int32_t kUnreadable = 11225;
constexpr int32_t kWriteFailed = 2403;

Button Labelled(const SDL_Rect& rect, int32_t id) { return Button{rect, Core::Strings::Get(id), 0, true, true}; }

// Clearing question makes this a one-button notice: NoticeUp then just closes it instead of saving
// and leaving.
void Notify(CampaignEditor& e, int32_t id) {
    OpenNotice(e.notice, e.notice_theme, Core::Strings::Get(id), Core::Strings::Get(4001));
    e.question = false;
}

// String 11209 with its first "%s" taken by the name; the table's text is never a printf format.
std::string SaveQuestion(const std::string& name) {
    std::string text = Core::Strings::Get(11209);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    // The cut is in bytes and comes after the name is put in, so a long name can cost the end of
    // the question.
    if (text.size() > 511) text.resize(511);
    return text;
}

// Opens the notice directly and sets question afterwards, since Notify would clear it. The
// notice's own button becomes the save choice and its copy the discard choice.
void Ask(CampaignEditor& e) {
    OpenNotice(e.notice, e.notice_theme, SaveQuestion(e.name.text), Core::Strings::Get(4003));
    e.question = true;
    e.second = e.notice.button;
    e.second.label = Core::Strings::Get(4004);
    // Both buttons start at the same place and move apart by half a width plus 8. With a width of
    // 100 the shift is 58, so they end 116 apart with a gap of 16 between them.
    const int32_t shift = e.notice.button.rect.w / 2 + 8;
    e.notice.button.rect.x -= shift;
    e.second.rect.x += shift;
}

// Cancel and Escape: straight out when nothing changed, else the question.
void Leave(CampaignEditor& e) {
    if (e.modified) Ask(e);
    else Open(kMainScreen);
}

int32_t Count(const CampaignEditor& e) { return int32_t(e.entries.size()); }

// The size check also protects the indexing in AddScenario; an empty list has selection -1 and
// fails the first test.
bool CanAdd(const CampaignEditor& e) {
    return e.available.selected >= 0 && size_t(e.available.selected) < e.scenario_files.size();
}
bool CanRemove(const CampaignEditor& e) { return e.chosen.selected >= 0 && e.chosen.selected < Count(e); }
bool CanUp(const CampaignEditor& e) { return CanRemove(e) && e.chosen.selected > 0; }
// The last row has nowhere to go: with three entries, rows 0 and 1 can move down and row 2 cannot.
bool CanDown(const CampaignEditor& e) { return CanRemove(e) && e.chosen.selected < Count(e) - 1; }

void Label(SDL_Renderer* renderer, int32_t font, const SDL_Rect& rect, int32_t id, Align align, Down down) {
    DrawPanelText(renderer, font, rect, Core::Strings::Get(id), align, down, false, kBlackInk, 0, 0);
}

// Takes the button by value, so the enabled state worked out for this frame is not written back to
// the record.
void DrawShown(SDL_Renderer* renderer, const Theme& theme, Button button, bool enabled, const Pointer& pointer) {
    if (!button.visible) return;
    button.enabled = enabled;
    DrawButton(renderer, theme, button, StateOf(button, pointer.x, pointer.y, pointer.held));
}

// The same Can tests that grey out a button in DrawCampaignEditor guard its click here, so a
// disabled button neither sounds nor acts.
void LeftUp(CampaignEditor& e, int32_t x, int32_t y, Request& request) {
    if (Hit(e.save.rect, x, y)) {
        HAL::Audio::Play(kClickSound);
        SaveCampaign(e);
    } else if (Hit(e.add.rect, x, y) && CanAdd(e)) {
        HAL::Audio::Play(kClickSound);
        AddScenario(e);
    } else if (Hit(e.remove.rect, x, y) && CanRemove(e)) {
        HAL::Audio::Play(kClickSound);
        RemoveEntry(e);
    } else if (Hit(e.up.rect, x, y) && CanUp(e)) {
        HAL::Audio::Play(kClickSound);
        MoveEntry(e, -1);
    } else if (Hit(e.down.rect, x, y) && CanDown(e)) {
        HAL::Audio::Play(kClickSound);
        MoveEntry(e, 1);
    } else if (Hit(e.ok.rect, x, y)) {
        HAL::Audio::Play(kClickSound);
        // An unchanged campaign leaves without being written. A changed one leaves only when the
        // save succeeds; otherwise the screen stays, with the notice SaveCampaign opened.
        if (!e.modified || SaveCampaign(e)) Open(kMainScreen);
    } else if (Hit(e.cancel.rect, x, y)) {
        HAL::Audio::Play(kClickSound);
        Leave(e);
    } else if (Hit(kCloseBox, x, y)) {
        request.kind = Request::kQuit;
    }
}

void NoticeUp(CampaignEditor& e, int32_t x, int32_t y) {
    if (Hit(e.notice.button.rect, x, y)) {
        HAL::Audio::Play(kClickSound);
        // The notice is closed and question cleared before saving, because a failed SaveCampaign
        // opens a new notice through Notify. Closing afterwards would hide the reason for the
        // failure.
        e.notice.open = false;
        if (!e.question) return;
        e.question = false;
        if (SaveCampaign(e)) Open(kMainScreen);
    } else if (e.question && Hit(e.second.rect, x, y)) {
        HAL::Audio::Play(kClickSound);
        e.notice.open = false;
        e.question = false;
        Open(kMainScreen);
    }
}

} // namespace

CampaignEditor& TheEditor() {
    static CampaignEditor editor;
    return editor;
}

// The name passes only if FileNamePart gives it back unchanged. A name it would alter is refused,
// so the player does not find the file under a different name.
bool CampaignNameOk(const std::string& name) {
    return !name.empty() && Save::FileNamePart(name, kNameLimit) == name;
}

void InitCampaignEditor() {
    CampaignEditor& e = TheEditor();
    e.theme = MakeTheme(50054, 800, 600, false);
    e.notice_theme = MakeTheme(50086, 800, 600, true);
}

// Builds a fresh drop-down, which also drops the old selection and closes the list; row i of its
// items is the file at campaign_files[i].
void ListCampaigns(CampaignEditor& e) {
    e.campaign_files = CustomCampaigns();
    DropDown drop;
    drop.rect = kCampaignsRect;
    drop.font = 6;
    for (const std::string& path : e.campaign_files) drop.items.push_back(ShownName(StemOf(path)));
    e.campaigns = std::move(drop);
}

// Must follow every change to entries, since the list box keeps its own copy of the names. It also
// brings the selection and scroll position back into range.
void ShowEntries(CampaignEditor& e) {
    e.chosen.items.clear();
    for (const Scenario::CampaignScenario& entry : e.entries) e.chosen.items.push_back(ShownName(entry.name));
    // After the last of three entries is removed, selection 2 becomes 1; after the only entry is
    // removed, 0 becomes -1, which means no selection.
    if (e.chosen.selected >= Count(e)) e.chosen.selected = Count(e) - 1;
    // The highest top row still fills the box: 10 entries in a box of 6 rows allow 0 to 4. With
    // fewer entries than rows the outer max keeps the range at 0.
    e.chosen.top = std::clamp(e.chosen.top, 0, std::max(0, Count(e) - ListBoxRows(e.chosen)));
}

// Starts an empty, unmodified campaign and reads the folders again, so files added since the last
// visit appear. The themes are left as InitCampaignEditor made them.
void PrepareCampaignEditor() {
    CampaignEditor& e = TheEditor();
    ListCampaigns(e);
    e.name = TextField{kNameRect, Core::Strings::Get(11210), kNameLimit, true, 6};
    e.scenario_files = ScenarioFiles();
    e.available = ListBox{{100, 180, 600, 130}, {}, e.scenario_files.empty() ? -1 : 0, 0, 6};
    for (const std::string& path : e.scenario_files) e.available.items.push_back(ShownName(StemOf(path)));
    e.entries.clear();
    e.chosen = ListBox{{100, 360, 500, 130}, {}, -1, 0, 6};
    e.save = Labelled({500, 120, 200, 30}, 11204);
    e.add = Labelled({360, 320, 160, 30}, 11205);
    e.remove = Labelled({540, 320, 160, 30}, 11206);
    e.up = Labelled({610, 360, 90, 30}, 11221);
    e.down = Labelled({610, 400, 90, 30}, 11222);
    e.ok = Labelled({212, 550, 175, 37}, 4001);
    e.cancel = Labelled({412, 550, 175, 37}, 4002);
    e.modified = false;
    e.notice = Notice{};
    e.question = false;
}

// The entry keeps the file's bytes, so later changes to the file on disk do not reach the campaign
// being edited.
bool AddScenario(CampaignEditor& e) {
    if (!CanAdd(e)) return false;
    const std::string& path = e.scenario_files[size_t(e.available.selected)];
    std::vector<uint8_t> bytes;
    std::string why;
    Scenario::File check;
    // The parsed result in check is thrown away; parsing just proves that the bytes are a scenario
    // before they are stored as read.
    if (!Scenario::ReadWhole(path, Scenario::kMostScenarioBytes, bytes, &why) || !Scenario::Read(bytes, check, &why)) {
        std::cerr << "[App] " << path << ": " << why << "\n";
        Notify(e, kUnreadable);
        return false;
    }
    const size_t slash = path.find_last_of('/');
    Scenario::CampaignScenario entry{StemOf(path), slash == std::string::npos ? path : path.substr(slash + 1),
                                     std::move(bytes)};
    // With row 1 of 3 selected the new entry goes in at 2; with nothing selected it goes to the
    // end. It then becomes the selection, so repeated additions line up in the order they were
    // made.
    const int32_t at = CanRemove(e) ? e.chosen.selected + 1 : Count(e);
    e.entries.insert(e.entries.begin() + at, std::move(entry));
    e.chosen.selected = at;
    ShowEntries(e);
    e.modified = true;
    return true;
}

// The selection number stays put, so the entry that followed the removed one becomes selected,
// unless ShowEntries has to pull it back from the end.
bool RemoveEntry(CampaignEditor& e) {
    if (!CanRemove(e)) return false;
    e.entries.erase(e.entries.begin() + e.chosen.selected);
    ShowEntries(e);
    e.modified = true;
    return true;
}

bool MoveEntry(CampaignEditor& e, int32_t by) {
    if (!CanRemove(e)) return false;
    const int32_t from = e.chosen.selected, to = from + by;
    if (to < 0 || to >= Count(e)) return false;
    std::swap(e.entries[size_t(from)], e.entries[size_t(to)]);
    // The selection follows the moved entry, so pressing the same button again carries that entry
    // further.
    e.chosen.selected = to;
    ShowEntries(e);
    e.modified = true;
    return true;
}

// The campaign is read into a local first, and entries are cleared only once that has succeeded,
// so a failure keeps the player's current work.
bool LoadEntries(CampaignEditor& e, const std::string& path) {
    Scenario::Campaign campaign;
    std::string why;
    if (!Scenario::LoadCampaign(path, campaign, &why)) {
        std::cerr << "[App] " << path << ": " << why << "\n";
        return false;
    }
    e.entries.clear();
    for (size_t i = 0; i < campaign.members.size(); ++i) {
        std::vector<uint8_t> bytes;
        // The index passed is the member's place in the file, not in entries: once a member is
        // skipped, the two no longer agree.
        if (!Scenario::ReadCampaignScenario(path, int(i), bytes) || bytes.empty()) continue;
        e.entries.push_back({campaign.members[i].name, campaign.members[i].file_name, std::move(bytes)});
    }
    // Stored bytes become whole characters for the field, cut to what it holds without splitting one.
    std::string name = ShownName(campaign.name);
    if (name.size() > kNameLimit) {
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte. If a
        // two-byte character fills bytes 254 and 255, the cut moves from 255 to 254 and the whole
        // character goes.
        size_t cut = kNameLimit;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    e.name.text = std::move(name);
    e.chosen.selected = e.entries.empty() ? -1 : 0;
    e.chosen.top = 0;
    ShowEntries(e);
    e.modified = false;
    return true;
}

// The checks run before anything is written, and the first that fails gives the notice. The result
// tells the callers whether they may leave the screen.
bool SaveCampaign(CampaignEditor& e) {
    if (e.name.text.empty()) {
        Notify(e, 11212);
        return false;
    }
    if (e.entries.empty()) {
        Notify(e, 11211);
        return false;
    }
    if (!CampaignNameOk(e.name.text)) {
        Notify(e, kNameRefused);
        return false;
    }
    const std::string folder = HAL::Platform::PrefPath(HAL::Platform::kCampaignFolder);
    if (folder.empty()) {
        // The installed data is never written: without a folder of the player's there is nowhere to save.
        std::cerr << "[App] There is no preference folder \"Campaign\": the campaign is not saved.\n";
        Notify(e, kNoFolder);
        return false;
    }
    // No separator is added, so the folder must already end in one.
    const std::string path = folder + e.name.text + ".cpn";
    if (!Scenario::WriteCampaign(path, e.name.text, e.entries)) {
        std::cerr << "[App] Cannot write the campaign " << path << "\n";
        Notify(e, kWriteFailed);
        return false;
    }
    // Cleared only after the write, so a failed save still counts as unsaved work when the player
    // leaves.
    e.modified = false;
    // Lists the folders again so a newly named file can show up in the drop-down.
    ListCampaigns(e);
    return true;
}

// Lists, the name field and the drop-down react to the button going down, while the push buttons
// and the notice react to its release.
void CampaignEditorEvent(const SDL_Event& event, Request& request) {
    CampaignEditor& e = TheEditor();
    if (e.notice.open) {
        if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT)
            NoticeUp(e, event.button.x, event.button.y);
        return;
    }
    // Typing is offered to the field before Escape is tested, and a key it takes goes no further.
    if (TypeIntoField(e.name, event)) {
        e.modified = true;
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        Leave(e);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        // With the list closed, a click anywhere but on the arrow goes to the field or the list
        // boxes. Once it is open, every left press goes to the drop-down, so its rows can cover
        // the boxes without the click falling through.
        if (!e.campaigns.open && !Hit(kArrowEnd, x, y)) {
            e.name.active = Hit(kNameRect, x, y);
            if (!ClickListBox(e.available, x, y)) ClickListBox(e.chosen, x, y);
            return;
        }
        const int32_t before = e.campaigns.selected;
        ClickDropDown(e.campaigns, x, y, 600);
        const int32_t row = e.campaigns.selected;
        // Loads only when the list has closed on a different row; opening it or picking the same
        // row again leaves the entries alone.
        if (!e.campaigns.open && row != before && row >= 0 && size_t(row) < e.campaign_files.size())
            LoadEntries(e, e.campaign_files[size_t(row)]);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT)
        LeftUp(e, event.button.x, event.button.y, request);
}

void DrawCampaignEditor(SDL_Renderer* renderer, const Pointer& pointer) {
    const CampaignEditor& e = TheEditor();
    DrawBackground(renderer, e.theme);
    Label(renderer, 1, {25, 12, 750, 37}, 11201, 1, 0);
    Label(renderer, 2, {100, 100, 260, 20}, 11202, 0, 0);
    Label(renderer, 2, {100, 160, 200, 20}, 11207, 0, 0);
    DrawListBox(renderer, e.theme, e.available, pointer.x, pointer.y);
    Label(renderer, 2, {100, 340, 200, 20}, 11208, 0, 0);
    DrawListBox(renderer, e.theme, e.chosen, pointer.x, pointer.y);
    DrawShown(renderer, e.theme, e.save, e.save.enabled, pointer);
    DrawShown(renderer, e.theme, e.add, CanAdd(e), pointer);
    DrawShown(renderer, e.theme, e.remove, CanRemove(e), pointer);
    DrawShown(renderer, e.theme, e.up, CanUp(e), pointer);
    DrawShown(renderer, e.theme, e.down, CanDown(e), pointer);
    DrawShown(renderer, e.theme, e.ok, e.ok.enabled, pointer);
    DrawShown(renderer, e.theme, e.cancel, e.cancel.enabled, pointer);
    // Drawn after the lists and buttons so that its open rows lie on top of them. The name field
    // is left out meanwhile, and the notice follows to cover them all.
    DrawDropDown(renderer, e.theme, e.campaigns, pointer.x, pointer.y, pointer.held, 600);
    if (!e.campaigns.open) DrawTextField(renderer, e.theme, e.name);
    DrawNotice(renderer, e.notice_theme, e.notice, pointer);
    if (e.question && e.notice.open)
        DrawButton(renderer, e.notice_theme, e.second, StateOf(e.second, pointer.x, pointer.y, pointer.held));
    DrawCloseBox(renderer, e.theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
}

// This clears the themes too, so InitCampaignEditor must run again before the next drawing.
void ResetCampaignEditor() { TheEditor() = CampaignEditor{}; }

} // namespace Screens::Campaigns
