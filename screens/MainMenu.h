// Screens main menu — screen 1: eight carved signs on the main-menu picture, hit by the sign art's drawn
// pixels, two sub-menus of push buttons at the right (single player, scenario editor), the multiplayer
// overlay's sign, and a help text for what the pointer is over. A click needs press and release on the
// same sign or row.
//
//   MainItem, SubItem, kMainItems, kSingleItems, kEditorItems, kSignArt   the layout
//   MainMenu, Menu                 the record
//   SignAt, SubAt, SubEnabled, HelpAt   what lies under a point
//   DrawMainMenu, MainMenuEvent    the screen
#pragma once

#include "core/ScreenStyleTable.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace Screens {

struct Request;

struct MainItem {
    int32_t label = 0;
    int32_t help = 0;
    int32_t frame = 0;   // the sign art's base frame f: f + 1 under the pointer, f + 2 pressed
    int32_t x = 0, y = 0;  // where the frames' hotspot lies
    int32_t lx = 0, ly = 0;  // the label's centre and top
};
inline constexpr std::array<MainItem, 8> kMainItems = {{
    {9500, 31000, 10, 306, 7, 371, 22},
    {9501, 31001, 14, 258, 214, 311, 224},
    {9507, 31007, 18, 268, 364, 305, 373},  // the credits
    {9503, 31003, 22, 0, 4, 63, 17},
    {9504, 31004, 26, 194, 271, 232, 279},
    {9505, 31005, 30, 100, 161, 158, 172},
    {9506, 31006, 34, 97, 344, 150, 353},
    {9509, 31009, 46, 0, 533, 80, 563},
}};

struct SubItem {
    int32_t label = 0;
    int32_t help = 0;
    int32_t y = 0;
};
inline constexpr std::array<SubItem, 7> kSingleItems = {{
    {9224, 31030, 88}, {9226, 31031, 153}, {9228, 31032, 203}, {9227, 31033, 253},
    {9229, 31034, 318}, {9230, 31035, 368}, {9223, 31036, 433},
}};
inline constexpr std::array<SubItem, 3> kEditorItems = {{{9262, 31110, 88}, {9263, 31111, 138}, {9265, 31112, 203}}};
inline constexpr int32_t kSubX = 476, kSubW = 260, kSubH = 40;

// The sign art and its palette; the frames that show a sign while its sub-menu or overlay is open.
inline constexpr uint32_t kSignArt = Core::ScreenStyles::kSignArt;
inline constexpr uint32_t kSignPalette = Core::ScreenStyles::kMenuPalette;
inline constexpr int32_t kSingleOpenFrame = 13, kOverlayOpenFrame = 17, kEditorOpenFrame = 29;

struct MainMenu {
    Theme theme;                 // 50081
    bool single_open = false;
    bool editor_open = false;
    int32_t pressed_sign = -1;   // under the press; -1 none
    int32_t pressed_sub = -1;
    bool have_custom = false;
    bool have_scenarios = false;
    bool have_saves = false;
};
MainMenu& Menu();

int32_t SignAt(int32_t x, int32_t y);
int32_t SubAt(int32_t x, int32_t y);
bool SubEnabled(int32_t row);
// Looks again for the custom campaigns, scenarios and saved games the single-player rows need; each time
// that sub-menu opens, so a game saved since shows.
void FindSingleRows();
// The help string for the pointer at (x, y): a sub-menu row's, else the overlay's control, else the
// sign's; 0 for none.
int32_t HelpAt(int32_t x, int32_t y);
// The sign art frame drawn for sign i with the pointer; -1 when the background's own sign shows.
int32_t SignFrame(int32_t sign, const Pointer& pointer);

void DrawMainMenu(SDL_Renderer* renderer, const Pointer& pointer);
void MainMenuEvent(const SDL_Event& event, Request& request);

// Tests' reset hook.
void ResetMainMenu();

} // namespace Screens
