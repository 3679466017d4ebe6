// Screens — the menus and front-end screens: what the shell opens and the requests they hand back.
//
//   Request                     what the menus ask the shell to do
//   Init, Open, HandleEvent     the screens, the current screen and its input
//   TakeRequest                 the pending request, moved out
//   OpenAftermath, OpenCampaignMap, OpenSavedGames   screens opened with what they show
//   SavedGamesDir               where saved and recorded games go (screens/kit/Folders.h)
//   Campaigns::g_origin, PrepareMap   the screen a mission returns to
//   Multiplayer::OpenMenu, Session    the multiplayer overlay and the session of its lobby
//   Slides::Show                which slide show to play
//
// Not built yet: Init says so once; the other operations do nothing, and TakeRequest answers a quit, so
// the menus end at once.
#pragma once

#include "core/GameSetup.h"
#include "net/Session.h"
#include "scenario/file/Model.h"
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

inline constexpr int32_t kMainScreen = 1;

// Builds every screen's theme and prepares the main menu; once, after the archives and fonts.
void Init();
void Open(int32_t screen);
// One event in game-frame coordinates to the current screen.
void HandleEvent(const SDL_Event& event);
Request TakeRequest();
// False when the scenario's victory (won) or defeat text is empty.
bool OpenAftermath(const Scenario::File& scenario, bool won);
void OpenCampaignMap(int32_t campaign, bool tutorial);
void OpenSavedGames(bool multiplayer);

namespace Campaigns {
struct Origin {
    int32_t screen = 1;  // 10 campaign map, 11 scenario list, 14 custom list
    int32_t campaign = 0;
    bool tutorial = false;
};
extern Origin g_origin;
void PrepareMap(int32_t campaign, bool tutorial);
} // namespace Campaigns

namespace Multiplayer {
void OpenMenu();
// The session of the overlay's lobby; the shell moves a started game's session out of it.
Net::Session& Session();
} // namespace Multiplayer

} // namespace Screens
