// The shell's loops around the simulation and the screens: one game, the menus, the lobby wait and the
// slide shows, each run by the main function in the window it opened.
//
//   Play       what a game starts from: a saved game, a recording to play back, a flag for a win
//   RunGame    one game in the window; answers what comes next (app/GameLoop.cpp)
//   RunMenus   the menus until they hand back a request
//   RunScreen  one front-end screen shown until it is left
//   RunLobby   a network game connected before any window
//   RunSlides  one slide show
#pragma once

#include "app/Launch.h"
#include "core/GameSetup.h"
#include "net/Recording.h"
#include "net/Session.h"
#include "platform/Window.h"
#include "render/Renderer.h"
#include "screens/Screens.h"

#include <cstdint>
#include <string>

namespace App {

struct Play {
    std::string saved_game;                 // empty: a new game
    const Save::Recording* recording = nullptr;
    bool* won = nullptr;                    // set when the local player wins
    bool* failed = nullptr;                 // set when an unattended run could not do its job: no game
                                            // frame, no screenshot or map image written
    std::string* refusal = nullptr;         // why the game could not start (a save not restored), in the
                                            // words a player is shown; untouched when it started
    bool stress = false;                    // the launch's "--stress" fill, for this one local game
};

// What RunGame answers.
enum GameEnd : int32_t { kLeaveProgram = 0, kToMenus = 1, kRestart = 2, kSavedGames = 3 };

// One game: the set-up, the frame loop until the window closes, a dialog ends it or its unattended
// screenshot is taken, and the recording it leaves. A saved game that cannot be restored answers
// kToMenus after its "[App] " line; a written map image, kLeaveProgram at once.
int32_t RunGame(HAL::Window& window, Rendering::Renderer& renderer, Core::GameSetup setup, Net::Session& session,
                const Launch& launch, const Play& play);

// The menus at 800 x 600 until a screen leaves a request (never kind 0): a closed window and an
// unattended capture answer a quit (app/Menus.cpp).
Screens::Request RunMenus(HAL::Window& window, const Launch& launch);

// The current screen until it is left: true on a continue request, false on a quit, a closed window or
// an unattended capture; other requests are dropped.
bool RunScreen(HAL::Window& window, const Launch& launch);

// Hosts on port (not 0) for players, or joins the host join names; false when no game was connected,
// with one "[Net] " line. A guest's setup becomes the session's.
bool RunLobby(Net::Session& session, Core::GameSetup& setup, int32_t port, int32_t players,
              const std::string& join);

// False when the window was closed or an unattended capture is done. shown (when given) tells whether the
// show's files were there and whole, so that it played.
bool RunSlides(HAL::Window& window, const Screens::Slides::Show& show, const Launch& launch, int32_t slide,
               bool* shown = nullptr);

} // namespace App
