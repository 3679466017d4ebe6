// GameDialogs — the in-game dialogs as the game loop sees them: which one is open, what it answers the
// loop, the pause and the game-over text.
//
//   Dialog                 the dialogs by number
//   State, S, Reset        the process-wide state, back to a game's start
//   HandleEvent, Draw      the open dialog's input and drawing
//   Open                   a dialog opened and prepared
//   GameOver               the victory or defeat text, stored once
//
// Not built yet: no dialog ever opens, so none takes an event, draws or answers the loop, and the game
// is never paused; GameOver keeps its text and plays its sound.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace ECS { struct Simulation; }

namespace GameDialogs {

enum Dialog : int32_t {
    kNone = 0, kGameMenu = 1, kOptions = 2, kObjectives = 3, kDiplomacy = 4, kChatTo = 5, kTechTree = 6,
    kStatistics = 7, kMessageBox = 8, kSaveGame = 9, kChat = 10
};

// What the dialogs answer the game loop.
enum Result : int32_t {
    kNoResult = 0, kToMenus = 1, kQuit = 2, kRestart = 3, kResign = 4, kSave = 5, kLoad = 6, kAfterGame = 7
};

struct State {
    int32_t open = kNone;
    int32_t result = kNoResult;   // taken and reset by the game loop
    bool paused = false;
    int32_t page = 1;             // the statistics page, 1..6
    std::string save_name;        // typed in the save dialog
    int32_t over_text = 0;        // 9004 victory, 9005 defeat; 0 while the game goes on
    uint32_t over_time = 0;       // SDL ms of the game-over
    bool over_local = false;
};

State& S();
// Every field back to its start value.
void Reset();

// True when the open dialog took the event; never while none is open.
bool HandleEvent(const SDL_Event& event, ECS::Simulation& world);
// The open dialog, the pause box and the game-over text; nothing while none is open.
void Draw(SDL_Renderer* renderer, ECS::Simulation& world, int32_t width, int32_t height);
// Opens and prepares a dialog; none can open yet, so this says so once.
void Open(Dialog dialog);

// The first call stores 9004 (victory) or 9005 (defeat), the time and the local flag, and plays sound
// 50320 or 50321; every call answers the stored id.
int32_t GameOver(bool victory, bool local);

} // namespace GameDialogs
