// Screens — the menus and front-end screens: what the shell opens and the requests they hand back.
//
//   Request, Id                 what the menus ask the shell to do; the screens by number
//   Shared, S                   the current screen, the pending request, the pointer, the loading share
//   Init, Open                  every screen's theme once; a screen made current and prepared
//   HandleEvent, Draw           one event to the current screen; the current screen into the game frame
//   TakeRequest                 the pending request, moved out
//   OpenAftermath, OpenCampaignMap, OpenSavedGames   screens opened with what they show
//   SavedGamesDir               where saved and recorded games go (screens/kit/Folders.h)
//   Campaigns::g_origin, PrepareMap   the screen a mission returns to (screens/Campaigns.h)
//   Multiplayer::OpenMenu, Session    the multiplayer overlay and the session of its lobby (screens/Multiplayer.h)
//   Slides::Show                which slide show to play
//
// A screen never starts anything: it leaves a request, which the shell takes once a frame. Main thread only.
#pragma once

#include "core/GameSetup.h"
#include "net/Session.h"
#include "scenario/file/Model.h"
#include "screens/Multiplayer.h"
#include "screens/Slides.h"
#include "screens/kit/Folders.h"

#include <SDL.h>

#include <cstdint>
#include <string>

namespace Screens {

struct Request {
    enum Kind : int32_t {
        kNone = 0, kQuit = 1, kNewGame = 2, kNetworkGame = 3, kLoadGame = 4, kPlayRecording = 5, kMission = 6,
        kContinue = 7, kEditorNew = 8, kEditorOpen = 9
    };
    int32_t kind = kNone;
    Core::GameSetup setup = Core::DefaultSetup();
    std::string text;
    std::string path;
    int32_t index = -1;
};

// The menu screens.
enum Id : int32_t {
    kMainScreen = 1, kSetupScreen = 2, kOptionsScreen = 3, kJoinScreen = 4, kLobbyScreen = 5, kHistoryScreen = 6,
    kCreditsScreen = 7, kLoadingScreen = 8, kBookScreen = 9, kMapScreen = 10, kScenarioScreen = 11,
    kBriefingScreen = 12, kAftermathScreen = 13, kCustomScreen = 14, kCampaignEditorScreen = 15, kFilesScreen = 16
};

// The style resource of each screen's theme (0 where the screen has a theme of its own kind).
int32_t StyleOf(int32_t screen);

struct Shared {
    int32_t screen = kMainScreen;
    Request request;
    int32_t x = -1;      // the last pointer position
    int32_t y = -1;
    bool held = false;   // the left button is down
    int32_t loading = 0; // percent the loading screen shows
};
Shared& S();

// Builds every screen's theme and prepares the main menu; once, after the archives and fonts.
void Init();
void Open(int32_t screen);
// One event in game-frame coordinates to the current screen.
void HandleEvent(const SDL_Event& event);
// The current screen into the 800 x 600 game frame.
void Draw(SDL_Renderer* renderer);
Request TakeRequest();
// False when the scenario's victory (won) or defeat text is empty.
bool OpenAftermath(const Scenario::File& scenario, bool won);
void OpenCampaignMap(int32_t campaign, bool tutorial);
// The saved-game list for a single-player or a multiplayer start.
void OpenSavedGames(bool multiplayer);

// The name connections.json gives the TCP/IP connection: the characters between the quotes after the
// first colon after "tcp" (in quotes); false when there is none. A text scan, not a parse.
bool ScanConnectionName(std::string_view text, std::string& name);
// connections.json is read only up to this size; a longer file counts as unreadable.
inline constexpr size_t kConnectionsLimit = 1u << 20;
inline constexpr const char* kConnectionsFile = "../assets/extracted_data/connections.json";

// The credits and the loading screen.
void DrawCredits(SDL_Renderer* renderer);
void DrawLoading(SDL_Renderer* renderer);
// The loading bar's filled width for a percentage (clamped to 0..100).
int32_t LoadingFill(int32_t percent);

// Tests' reset hook: the shared state, the main menu, the setup screen, the saved-game list and the
// overlay back to their start.
void ResetState();

namespace Campaigns {
struct Origin {
    int32_t screen = 1;  // 10 campaign map, 11 scenario list, 14 custom list
    int32_t campaign = 0;
    bool tutorial = false;
};
extern Origin g_origin;
void PrepareMap(int32_t campaign, bool tutorial);
} // namespace Campaigns


} // namespace Screens
