// GameDialogs — the dialogs that open over a running game: which one is open, what it answers the game
// loop, the pause and the game-over notice, and the frame every dialog shares (themes per frame size,
// titles, art). A dialog never changes the world itself: it pushes player commands into
// Core::CommandQueue or leaves a Result for the loop, which reads it once a frame. Main thread only.
//
//   1. Records      Dialog, Result, MenuButton, kMenuButtons, DialogArt, kDialogArt, State
//   2. The loop's   S, Reset, Open, Draw, HandleEvent, GameOver
//   3. The frame    GameDialogTheme, MenuTheme, DrawTitle, ConfirmButton, DrawArt
//
// The technology tree (6) and statistics (7) dialogs are drawn by screens of their own
// (screens/techtree, dialogs/Statistics.h); the options dialog (2): dialogs/OptionsDialog.h.
// The objectives, diplomacy, chat and save dialogs: dialogs/DialogParts.h.
#pragma once

#include "dialogs/Statistics.h"
#include "screens/kit/Theme.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ECS { struct Simulation; }

namespace GameDialogs {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

enum Dialog : int32_t {
    kNone = 0, kGameMenu = 1, kOptions = 2, kObjectives = 3, kDiplomacy = 4, kChatTo = 5, kTechTree = 6,
    kStatistics = 7, kMessageBox = 8, kSaveGame = 9, kChat = 10
};

// What the dialogs answer the game loop.
enum Result : int32_t {
    kNoResult = 0, kToMenus = 1, kQuit = 2, kRestart = 3, kResign = 4, kSave = 5, kLoad = 6, kAfterGame = 7
};

inline constexpr uint32_t kClick = 50301;

struct MenuButton {
    int32_t label = 0;       // string id
    Result result = kNoResult;
    Dialog dialog = kNone;
    int32_t confirm = -1;    // string id of the question asked first; -1 none
};

// The game menu's entries from the top.
inline constexpr std::array<MenuButton, 8> kMenuButtons{{
    {9273, kToMenus, kNone, 9283},
    {9271, kNoResult, kStatistics, -1},
    {9272, kNoResult, kSaveGame, -1},
    {9276, kLoad, kNone, 3100},
    {9279, kRestart, kNone, 9279},
    {9274, kNoResult, kOptions, -1},
    {9280, kResign, kNone, 9280},
    {9275, kNoResult, kNone, -1},
}};

// A dialog style's picture: its size and where its title is centred (title_x 0: half the background).
struct DialogArt {
    uint32_t style = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t title_x = 0;
    int32_t title_y = 0;
};
inline constexpr std::array<DialogArt, 5> kDialogArt{{
    {50014, 755, 474, 386, 34},  // diplomacy
    {50015, 293, 299, 0, 0},     // game menu, message box
    {50016, 462, 495, 247, 28},  // objectives
    {50017, 591, 521, 271, 32},  // chat, one-line chat
    {50018, 675, 444, 346, 34},  // options, save
}};
// The row of a style; 50018's for any style without one.
const DialogArt& ArtOf(uint32_t style);

struct State {
    int32_t dialog = kNone;
    int32_t result = kNoResult;     // taken and reset by the game loop
    bool paused = false;
    int32_t message = -1;           // the message box's question
    int32_t pending = kNoResult;    // what its first button answers
    int32_t game_over_text = -1;    // 9004 victory, 9005 defeat; -1 while the game goes on
    bool game_over_clicked = false;
    uint32_t game_over_time = 0;    // HAL::Clock ms of the end
    Achievements::State stats;      // the statistics screen
    bool local_game = true;
    int32_t tab = 0;                // objectives: 0 objectives, 1 hints
    int32_t scroll = 0;             // objectives: first row shown
    int32_t pointer_x = -1;
    int32_t pointer_y = -1;
    bool held = false;
    std::array<uint8_t, 9> stances{};                     // diplomacy: 0 ally, 1 neutral, 2 enemy
    std::array<std::array<int32_t, 4>, 9> tributes{};     // diplomacy: pending, by player and column
    bool allied_victory = false;
    bool refresh_diplomacy = false;
    std::array<bool, 9> recipients{};                     // chat, by player number
    Screens::TextField chat{{}, {}, 32, false, 0};
    Screens::ListBox saves;
    Screens::TextField save_name{{}, {}, 32, false, 0};
    std::string save_target;        // the name handed over with kSave
    bool size_changed = false;      // options: the profile's width changed; the loop resizes the frame
};

// ---------------------------------------------------------------------------------------------------
// 2. The game loop's calls
// ---------------------------------------------------------------------------------------------------

State& S();
// Every field back to its start value, and the dialogs' caches dropped.
void Reset();

// Sets the dialog and prepares it, then tab and scroll 0.
void Open(Dialog dialog);
// The open dialog, the pause notice and the game-over text, for a width x height game frame.
void Draw(SDL_Renderer* renderer, ECS::Simulation& world, int32_t width, int32_t height);
// True when the dialogs used the event (then nothing else sees it): the dialog hotkeys while none is
// open, the click after the end of the game, and every event while a dialog is open (but mouse motion
// and what the chat line leaves while the one-line chat is open).
bool HandleEvent(const SDL_Event& event, ECS::Simulation& world);
// The first call stores 9004 (victory) or 9005 (defeat), the time and the local flag, and plays sound
// 50320 or 50321; every call answers the stored id.
int32_t GameOver(bool victory, bool local);

// ---------------------------------------------------------------------------------------------------
// 3. The frame the dialogs share
// ---------------------------------------------------------------------------------------------------

// The theme of a dialog style for the frame size, its origin where the dialog's picture is centred; made
// once per (style, size) and kept, so references stay valid.
const Screens::Theme& GameDialogTheme(uint32_t style, int32_t w, int32_t h);
// Drops the kept themes (tests' hook: a theme made before the interface archive opened has no pictures).
void ForgetThemes();
// Style 50015's, for the game menu and the message box.
const Screens::Theme& MenuTheme(int32_t w, int32_t h);
// The string's text in font 1, shadowed, centred at the style's title place.
void DrawTitle(SDL_Renderer* renderer, const Screens::Theme& theme, uint32_t style, int32_t id);
// The message box's question: the string's text, with "?" after the leave question.
std::string QuestionText(int32_t id);
// The message box's two buttons.
SDL_Rect ConfirmButton(const Screens::Theme& theme, bool first);
// Frame of an interface picture in the main palette with its hotspot at (x, y), then the frame's
// player-colour layer for player when the picture has one; nothing for a frame it lacks.
void DrawArt(SDL_Renderer* renderer, uint32_t picture, int32_t frame, int32_t x, int32_t y, int32_t player);

// The game-frame size of the last Draw; HandleEvent, which gets no size, lays its dialog out for it.
int32_t FrameW();
int32_t FrameH();

// The font, or the same face made smaller, so that the text fits w x h (the sample faces are set larger
// than the layouts' classic fonts in places).
int32_t FittedFont(int32_t font, std::string_view text, int32_t w, int32_t h);

// The game menu's button i (0..7) for the frame size.
SDL_Rect MenuButtonRect(int32_t w, int32_t h, int32_t i);

} // namespace GameDialogs
