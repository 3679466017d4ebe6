// Screens saved-game list — screen 16: the saved games (.gam) and recordings (.mgl) of the saved-games
// folder; OK on a chosen file leaves request kind 4 (load) or 5 (play the recording). Opened for a
// multiplayer start, a saved game becomes a restored lobby hosted here (screens/Multiplayer.h).
#pragma once

#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace Screens {

struct Request;

struct FileList {
    Theme theme;                      // 50051
    ListBox list;                     // the file names, made safe to draw
    std::vector<std::string> files;   // full paths in list order
    Button ok, cancel;
    bool multiplayer = false;
    int32_t pressed = -1;             // 0 ok, 1 cancel, 2 the close box under the press; -1 none
    Theme notice_theme;               // 50086, centred
    Notice notice;                    // why the file last chosen was not loaded; takes every event while open
};
FileList& Files();

// Lists SavedGamesDir and opens screen 16.
void OpenFileList(bool multiplayer);
// The list opened again (single-player) with a notice over it that tells why the chosen file did not load.
void TellFileList(std::string message);
void FileListEvent(const SDL_Event& event, Request& request);
void DrawFileList(SDL_Renderer* renderer, const Pointer& pointer);
// The request kind a chosen file gives: 5 for a recording (".mgl", any case), else 4.
int32_t KindOfFile(const std::string& path);

// Tests' reset hook.
void ResetFileList();

} // namespace Screens
