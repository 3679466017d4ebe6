// Screens::TechTree — the technology-tree screen: one civilisation's tree as the layout plans it, with
// the age bands, the legend, the civilisation's bonus text, a civilisation chooser and buttons that
// scroll the wide tree sideways. One process-wide state serves both openers: the menus' overlay before
// a game (OpenPregame; drawn at 800 x 600 with no world) and the in-game dialog (OpenInGame; drawn at
// the game-frame size with the world, marking what the local player has). Each opener then hands every
// event to HandleEvent and calls Draw once a frame while the screen is open. Main thread only.
//
//   1. State      State, S, Reset, Geometry, GeometryFor
//   2. Opening    OpenPregame, OpenInGame, Rebuild
//   3. Input      HandleEvent, KeyScroll, Scroll
//   4. Drawing    Draw
#pragma once

#include "core/RuleTables.h"
#include "screens/techtree/CivTree.h"
#include "screens/techtree/TechTreeLayout.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ECS { class Registry; }

namespace Screens::TechTree {

// ---------------------------------------------------------------------------------------------------
// 1. State
// ---------------------------------------------------------------------------------------------------

enum Control : int32_t { kNoControl = -1, kClose = 0, kScrollLeft = 1, kScrollRight = 2, kChooser = 3 };

struct ViewerData {
    int32_t civ = -1;
    std::vector<uint8_t> research;  // per technology slot: 2 being researched, 3 researched, 0 other
    std::vector<uint8_t> units;     // per unit id: non-zero when the player may make it
};

struct State {
    bool open = false;
    bool in_game = false;
    bool needs_setup = false;   // the next Draw reads the local player and rebuilds
    int32_t civ = 1;            // shown, 1..13
    int32_t player_civ = -1;
    bool random = false;        // opened for a Random civilisation: the chooser says so, open, until one is picked
    int32_t player_age = -1;    // 0 the first age
    ViewerData viewer;
    std::vector<std::string> civ_names;
    TechTreeLayout::Tree tree;
    TechTreeLayout::Plan layout;
    bool dirty = true;          // the layout must be built again
    int32_t laid_w = 0, laid_h = 0;
    // The fitted sizes of the fixed texts, found with the layout: age labels, legend panels, chooser rows
    // and the close button.
    std::array<int32_t, 4> age_fonts{};
    std::array<int32_t, 8> panel_fonts{};
    int32_t row_font = 5, close_font = 4;
    int32_t scroll_x = 0, scroll_y = 0;  // between (size - content size) and 0
    int32_t pointer_x = -1, pointer_y = -1;
    bool held = false;
    int32_t pressed = kNoControl;
    bool list_open = false;
    uint32_t key_time = 0;      // HAL::Clock ms of the last arrow-key step
    bool key_scrolling = false;
    // The rules the tree is derived from: the world's in a game, else the process-wide tables.
    std::shared_ptr<const Core::Rules::Tables> rules;
};

State& S();
// Every field back to its start value.
void Reset();

// Where things lie for a screen height: content positions move with the scroll.
struct Geometry {
    int32_t frame = 2;            // of the background and the legend column
    int32_t overlay = 13;         // first age overlay frame
    int32_t label_x = 340, label_right = 150, label_y = 33;
    SDL_Point chooser{55, 80};
    SDL_Point title{55, 60};
    SDL_Point bonus{30, 115};
    int32_t legend_left_x = 35, legend_right_x = 115, legend_top_y = 430;  // 20124, 20128
    int32_t legend_x = 167;                                               // 20121, 20122, 20120
    std::array<int32_t, 3> legend_y{470, 492, 514};
    SDL_Point legend_last{137, 539};                                      // 20119
    TechTreeLayout::Metrics metrics;
};
Geometry GeometryFor(int32_t height);

// The fixed buttons (not scrolled) of a w x h screen.
SDL_Rect CloseRect(int32_t w, int32_t h);
SDL_Rect ScrollLeftRect(int32_t w, int32_t h);
SDL_Rect ScrollRightRect(int32_t w, int32_t h);
// The chooser's box with its arrow, and row r of the open list, in screen positions.
SDL_Rect ChooserRect(int32_t h);
SDL_Rect ListRowRect(int32_t h, int32_t row);

// ---------------------------------------------------------------------------------------------------
// 2. Opening
// ---------------------------------------------------------------------------------------------------

// Before a game: the tree of civ (clamped to 1..13) with the names of strings 10231..10243; a civ below 1
// (Random) shows the first tree with the chooser saying Random and its list open.
void OpenPregame(int32_t civ);
// In a game: the first Draw reads the local player from the world and completes the opening.
void OpenInGame();
// Loads the master when it is empty, derives the tree for the shown civilisation with the watching
// player's marks and asks for a new layout.
void Rebuild();

// ---------------------------------------------------------------------------------------------------
// 3. Input
// ---------------------------------------------------------------------------------------------------

// 0 while the screen is closed, 2 when this event closed it, else 1.
int32_t HandleEvent(const SDL_Event& event, int32_t w, int32_t h);
// One frame's arrow-key scrolling at clock time now (Draw calls it with the keyboard's state).
void KeyScroll(bool left, bool right, uint32_t now, int32_t w, int32_t h);
// scroll_x moved by dx, both offsets clamped to the content.
void Scroll(int32_t dx, int32_t w, int32_t h);

// ---------------------------------------------------------------------------------------------------
// 4. Drawing
// ---------------------------------------------------------------------------------------------------

// The screen, when open, into the renderer's current target; world: the game's registry, or null.
void Draw(SDL_Renderer* renderer, const ECS::Registry* world, int32_t w, int32_t h);

} // namespace Screens::TechTree
