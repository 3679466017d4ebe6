// App::Main — the program: the data tables, the launch options, the window, archives, fonts and sound,
// exactly one mode (slide show, movie-frame capture, editor, one game or the menus) and the shut-down
// in a fixed order. The start-up's phases are functions of their own so the benchmark can time them.
//
//   Main            the whole program; its exit status
//   OpenWindow      SDL, the window, its renderer and the game frame, with their log lines
//   SetUpRenderer   the world renderer's record and the texture manager's renderer
//   OpenArchives    the graphics archive with the main palette; fonts, interface and terrain archives
//   OpenSound       the audio device, its archives, the taunt folder and the volumes
//   CloseWindow     the window's shut-down (quits SDL)
//   ShutDown        the whole shut-down: the session left, the sound stopped, the window shut
//   DispatchMenus   the menus' request loop
//   RunLaunchGame   the one game of "--game" (and the menus after it when its Load asks for them)
//   ReadPlayback, RecordedScenarioProblem   a recording read, and the scenario it may name
//   ScreenNamed     the screen "--menu" opens, and the clicks sent to it
#pragma once

#include "app/Launch.h"
#include "net/Recording.h"
#include "net/Session.h"
#include "platform/Window.h"
#include "render/Renderer.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace App {

inline constexpr const char* kGraphicsArchive = "../assets/original/Data/graphics.drs";
inline constexpr const char* kMainPalette = "../assets/original/interfac_extracted/50500.bina";
inline constexpr const char* kInterfaceArchive = "../assets/original/Data/interfac.drs";
inline constexpr const char* kTerrainArchive = "../assets/original/Data/terrain.drs";
inline constexpr const char* kFontsFolder = "../original_game_1999/SYSTEM/FONTS";
inline constexpr const char* kTauntFolder = "../assets/original/Taunt";

struct NamedScreen {
    enum Kind : uint8_t { kScreen, kMultiplayer, kAftermath, kCampaignMap };
    Kind kind = kScreen;
    int32_t number = 1;          // the screen, or the campaign of the campaign map; 1 the main screen
    bool tutorial = false;
    std::vector<SDL_Point> clicks;  // left-button clicks at game-frame points, in order
};

// Any name the table does not know opens the main screen.
NamedScreen ScreenNamed(const std::string& menu);

// argv reaches ParseFlags unchanged.
int Main(int argc, char** argv);

// Opens width x height; false after "[App] Failed to initialize window." (what was made stays for
// CloseWindow).
bool OpenWindow(const Launch& launch, int32_t width, int32_t height, HAL::Window& window);

void SetUpRenderer(const Launch& launch, HAL::Window& window, Rendering::Renderer& renderer);

// False with "[App] Failed to open graphics.drs." when the graphics archive or the main palette cannot
// be read; the fonts and the other two archives only say what they miss.
bool OpenArchives(HAL::Window& window);

// The device (unless it cannot open: a silent run), the sound archives, read positions, taunt folder
// and the profile's volumes.
void OpenSound();

void CloseWindow(HAL::Window& window, Rendering::Renderer& renderer);
void ShutDown(Net::Session& session, HAL::Window& window, Rendering::Renderer& renderer);

// The menus until a request or a game ends the program.
void DispatchMenus(HAL::Window& window, Rendering::Renderer& renderer, const Launch& launch);

// The command line's game, again on Restart; Load opens the saved-game list and the menus go on from it.
// Answers the exit status: 1 when the game could not start from its saved game or an unattended run left
// no picture, else 0.
int32_t RunLaunchGame(HAL::Window& window, Rendering::Renderer& renderer, Net::Session& session, const Launch& launch);

// The recording at path read (Save::ReadRecording) and its scenario path checked; false with one "[App] "
// line and told set to what a player is shown.
bool ReadPlayback(const std::string& path, Save::Recording& recording, std::string& told);
// nullptr when a recording may name this scenario path: one a network welcome may name, or a file whose
// folder is one of the scenario and campaign folders this machine lists; else the reason.
const char* RecordedScenarioProblem(const std::string& path);

} // namespace App
