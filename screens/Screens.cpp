/*
 * Keeps the number of the current screen and routes events and drawing to the code of that screen.
 * Init builds the themes first; Open then switches the number and prepares the new page.
 * HandleEvent records the pointer in the one static Shared before passing the event on, and Draw
 * hands that pointer to the pages. Pages answer by filling Shared's request, which TakeRequest
 * moves out. An open technology tree comes before all of this in both events and drawing.
 */
#include "screens/Screens.h"

#include "core/Files.h"
#include "core/Strings.h"
#include "platform/Window.h"
#include "screens/Aftermath.h"
#include "screens/Briefing.h"
#include "screens/CampaignEditor.h"
#include "screens/CampaignLists.h"
#include "screens/Campaigns.h"
#include "screens/FileList.h"
#include "screens/History.h"
#include "screens/MainMenu.h"
#include "screens/Options.h"
#include "screens/Setup.h"
#include "screens/kit/ScreenText.h"
#include "screens/kit/Theme.h"
#include "screens/kit/Widgets.h"
#include "screens/techtree/TechTree.h"

#include <algorithm>

namespace Screens {

namespace {

// The themes of the screens drawn here.
struct Themes {
    Theme credits;        // made on the first draw
    bool credits_made = false;
    // Made in Init, unlike the credits theme, so DrawLoading relies on Init having run.
    Theme loading;
};
Themes& T() {
    static Themes themes;
    return themes;
}

// Clears the old name first, so a file that cannot be read or holds no name leaves it empty. The
// view points into bytes, which therefore has to outlive the scan.
void ReadConnectionName() {
    Multiplayer::Menu& menu = Multiplayer::M();
    menu.tcp_name.clear();
    std::vector<uint8_t> bytes;
    if (!Save::ReadBytes(kConnectionsFile, bytes, kConnectionsLimit)) return;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string name;
    if (ScanConnectionName(text, name)) menu.tcp_name = ShownName(name);
}

// A snapshot of the shared pointer, taken once per Draw so that a page sees one position and
// button state throughout.
Pointer PointerNow() {
    const Shared& s = S();
    return Pointer{s.x, s.y, s.held};
}

} // namespace

// Init, DrawCredits and the options screen pass their style numbers to MakeTheme themselves, so a
// changed style has to be changed there as well.
int32_t StyleOf(int32_t screen) {
    switch (screen) {
    case kMainScreen: return 50081;
    case kSetupScreen: case kJoinScreen: case kLobbyScreen: return 50053;
    case kOptionsScreen: case kLoadingScreen: case kFilesScreen: return 50051;
    case kHistoryScreen: return 50062;
    case kCreditsScreen: return 50059;
    case kBookScreen: return 50267;
    case kScenarioScreen: case kAftermathScreen: case kCustomScreen: return 50052;
    case kBriefingScreen: return 50060;
    case kCampaignEditorScreen: return 50054;
    case kMapScreen: return 50251;
    default: return 0;
    }
}

Shared& S() {
    static Shared shared;
    return shared;
}

// Leaves name untouched when it returns false. From {"tcp": "LAN"} it takes LAN; an empty pair of
// quotes succeeds with an empty name. A backslash has no special meaning, so an escaped quote ends
// the name.
bool ScanConnectionName(std::string_view text, std::string& name) {
    const size_t key = text.find("\"tcp\"");
    if (key == std::string_view::npos) return false;
    // Starts after the five characters of the key with its quotes.
    const size_t colon = text.find(':', key + 5);
    if (colon == std::string_view::npos) return false;
    const size_t open = text.find('"', colon + 1);
    if (open == std::string_view::npos) return false;
    const size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    name.assign(text.substr(open + 1, close - open - 1));
    return true;
}

// The options and credits themes are not among those built here; each is made when first needed.
void Init() {
    Menu().theme = MakeTheme(50081, 800, 600, false);
    Setup::Setup& setup = Setup::State();
    setup.theme = MakeTheme(50053, 800, 600, false);
    setup.notice_theme = MakeTheme(50086, 800, 600, true);
    Multiplayer::Menu& mp = Multiplayer::M();
    mp.menu_theme = MakeTheme(50081, 800, 600, false);
    mp.dialog_theme = MakeTheme(50083, 800, 600, true);
    mp.status_theme = MakeTheme(50053, 800, 600, false);
    ReadConnectionName();
    Files().theme = MakeTheme(50051, 800, 600, false);
    Files().notice_theme = MakeTheme(50086, 800, 600, true);
    T().loading = MakeTheme(50051, 800, 600, false);
    Campaigns::InitBook();
    Campaigns::InitLists();
    Campaigns::InitAftermath();
    // The main menu is the starting screen and is not reached through Open at that point, so its
    // rows are looked up here as Open would do.
    FindSingleRows();
    Campaigns::InitMission();
    Campaigns::InitCampaignEditor();
}

// Sets the number before preparing the page. Screens that fall to the default, such as the map or
// the aftermath, get no preparation here, so what they show must be set up separately.
void Open(int32_t screen) {
    S().screen = screen;
    bool text = false;
    switch (screen) {
    case kOptionsScreen: OpenOptions(), text = true; break;
    case kHistoryScreen: OpenHistory(); break;
    case kLobbyScreen: return;  // the lobby set its own text input
    case kCampaignEditorScreen: Campaigns::PrepareCampaignEditor(), text = true; break;
    case kBookScreen: Campaigns::PrepareBook(); break;
    case kScenarioScreen: Campaigns::PrepareSelect(); break;
    case kCustomScreen: Campaigns::PrepareCustom(); break;
    // The menu may come back with the single-player sub-menu already open: a game saved meanwhile shows.
    case kMainScreen: FindSingleRows(); break;
    default: break;
    }
    // Asking for None matters as much as asking for Text: it ends the typing mode left by the
    // options screen or the campaign editor.
    HAL::TextInput::Want(text ? HAL::TextInput::Kind::Text : HAL::TextInput::Kind::None);
}

void HandleEvent(const SDL_Event& event) {
    Shared& s = S();
    // The technology tree lies over the screens while it is open and takes every event.
    if (TechTree::S().open) {
        // Returning before the pointer is tracked leaves x, y and held as they were before the
        // tree opened.
        TechTree::HandleEvent(event, 800, 600);
        return;
    }
    // The pointer is updated before the page sees the event, so a page can rely on S() for the
    // state after it. A release clears held but leaves the position at the last motion or press.
    switch (event.type) {
    case SDL_MOUSEMOTION: s.x = event.motion.x, s.y = event.motion.y; break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) s.x = event.button.x, s.y = event.button.y, s.held = true;
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) s.held = false;
        break;
    default: break;
    }
    // A handler may call Open; the new screen then gets the next event, not this one.
    switch (s.screen) {
    case kMainScreen: MainMenuEvent(event, s.request); break;
    case kSetupScreen:
    case kLobbyScreen:
        // The session, not the screen number, tells the lobby from the single-player setup; Draw
        // makes the same choice and must stay in step.
        if (Setup::State().session) Setup::LobbyEvent(event, s.request);
        else Setup::SingleEvent(event, s.request);
        break;
    case kJoinScreen: Multiplayer::JoinStatusEvent(event); break;
    case kCreditsScreen:
        if (event.type == SDL_MOUSEBUTTONUP || event.type == SDL_KEYDOWN) Open(kMainScreen);
        break;
    // Input is dropped while loading; nothing here can cancel it.
    case kLoadingScreen: break;
    case kFilesScreen: FileListEvent(event, s.request); break;
    case kBookScreen: Campaigns::BookEvent(event, s.request); break;
    case kMapScreen: Campaigns::MapEvent(event, s.request); break;
    case kScenarioScreen: Campaigns::SelectEvent(event, s.request); break;
    case kCustomScreen: Campaigns::CustomEvent(event, s.request); break;
    case kAftermathScreen: Campaigns::AftermathEvent(event, s.request); break;
    case kBriefingScreen: Campaigns::MissionEvent(event, s.request); break;
    case kCampaignEditorScreen: Campaigns::CampaignEditorEvent(event, s.request); break;
    case kOptionsScreen: OptionsEvent(event, s.request); break;
    case kHistoryScreen: HistoryEvent(event); break;
    default:
        // A screen number no page answers to: back to the main menu.
        if ((event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) || event.type == SDL_MOUSEBUTTONUP)
            Open(kMainScreen);
        break;
    }
}

void Draw(SDL_Renderer* renderer) {
    if (TechTree::S().open) {
        TechTree::Draw(renderer, nullptr, 800, 600);
        return;
    }
    const Pointer pointer = PointerNow();
    const int32_t screen = S().screen;
    switch (screen) {
    case kMainScreen: DrawMainMenu(renderer, pointer); break;
    case kSetupScreen:
    case kLobbyScreen:
        if (Setup::State().session) Setup::DrawLobby(renderer, pointer);
        else Setup::DrawSingle(renderer, pointer);
        break;
    case kJoinScreen: Multiplayer::DrawJoinStatus(renderer, pointer); break;
    case kCreditsScreen: DrawCredits(renderer); break;
    case kLoadingScreen: DrawLoading(renderer); break;
    case kFilesScreen: DrawFileList(renderer, pointer); break;
    case kBookScreen: Campaigns::DrawBook(renderer, pointer); break;
    case kMapScreen: Campaigns::DrawMap(renderer, pointer); break;
    case kScenarioScreen: Campaigns::DrawSelect(renderer, pointer); break;
    case kCustomScreen: Campaigns::DrawCustom(renderer, pointer); break;
    case kAftermathScreen: Campaigns::DrawAftermath(renderer, pointer); break;
    case kBriefingScreen: Campaigns::DrawMission(renderer, pointer); break;
    case kCampaignEditorScreen: Campaigns::DrawCampaignEditor(renderer, pointer); break;
    case kOptionsScreen: DrawOptions(renderer, pointer); break;
    case kHistoryScreen: DrawHistory(renderer, pointer); break;
    // An unknown number draws nothing, while HandleEvent still offers the way back to the main
    // menu.
    default: break;
    }
}

void DrawCredits(SDL_Renderer* renderer) {
    Themes& t = T();
    if (!t.credits_made) {
        t.credits = MakeTheme(50059, 800, 600, false);
        t.credits_made = true;
    }
    DrawBackground(renderer, t.credits);
}

// 294 is the bar's width of 300 less a 3 pixel edge on both sides. Clamping comes first, so 120
// gives 294 like 100; 50 gives 147, and 1 gives 2 because the division rounds down.
int32_t LoadingFill(int32_t percent) { return std::clamp(percent, 0, 100) * 294 / 100; }

void DrawLoading(SDL_Renderer* renderer) {
    const Theme& theme = T().loading;
    DrawBackground(renderer, theme);
    DrawText(renderer, 9, 400, 250, Core::Strings::Get(10661), SDL_Color{0, 0, 0, 255}, SDL_Color{0, 0, 0, 255}, 1,
             false);
    const SDL_Rect bar{250, 320, 300, 20};
    DrawShaded(renderer, theme, bar);
    DrawBevel(renderer, theme, bar, true);
    // Inset by 3 on every side of the bar: 20 high less 6 leaves 14.
    const SDL_Rect fill{253, 323, LoadingFill(S().loading), 14};
    if (fill.w > 0) {
        SDL_SetRenderDrawColor(renderer, theme.ink_focus1.r, theme.ink_focus1.g, theme.ink_focus1.b, 255);
        SDL_RenderFillRect(renderer, &fill);
    }
}

// Moving a request copies its plain numbers and leaves them behind, so without the reset the same
// kind would be taken again on the next frame.
Request TakeRequest() {
    Request& pending = S().request;
    Request taken = std::move(pending);
    pending = Request{};
    return taken;
}

void OpenSavedGames(bool multiplayer) { OpenFileList(multiplayer); }

// The themes built by Init are lost with the state, so Init has to run again before those screens
// are drawn. The options and credits themes come back by themselves.
void ResetState() {
    S() = Shared{};
    T() = Themes{};
    ResetMainMenu();
    Setup::ResetState();
    ResetFileList();
    ResetOptions();
    ResetHistory();
    Multiplayer::ResetState();
    Campaigns::ResetCampaigns();
    Campaigns::ResetLists();
    Campaigns::ResetAftermath();
    Campaigns::ResetMission();
    Campaigns::ResetCampaignEditor();
}

} // namespace Screens
