// Achievements — the statistics screen over the whole game frame: five pages of figures (one row per
// present player, up to eight) and the timeline (dialogs/Timeline.h) on six tabs, the best, winner and
// team-leader marks, the game clock, the help strip and the exit and again buttons. It stores nothing of
// the game: every figure is read from the world on every draw, so a running game shows its present and
// a finished one its end. Coordinates are game-frame pixels from the theme's origin (an 800 x 600 area).
// Main thread only.
//
//   1. State       State (page and buttons), Open, Answer, HandleEvent (the input of the open screen)
//   2. Layout      the colours, pages, tabs and fixed rectangles; rows at y = 90 + 52 r
//   3. Figures     Row, Page, Fill (rows of a page), MarkBest, TeamLeader, the clocks, ResearchedShare
//   4. Text        Ink, H, V, Wrap, Lines, Panel, HelpStrip, HelpFor
//   5. Drawing     ThemeFor, Snap, Shape, ColourSlot, FigureColour, BestMarkX, Draw
#pragma once

#include "screens/kit/Theme.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ECS { struct Simulation; }

namespace Achievements {

// ---------------------------------------------------------------------------------------------------
// 1. State
// ---------------------------------------------------------------------------------------------------

struct State {
    int32_t page = 1;          // 1..6; 6 is the timeline
    bool over = false;         // the game-over notice has been given
    bool campaign = false;     // a campaign mission: a scenario path and a campaign index of 0 or more
    bool restart = true;       // the again button is offered (a game without a network session)
    bool exit_armed = false;   // the left button went down on the exit button and is still held
    bool again_armed = false;  // the same for the again button
};

// The screen opened on a page (clamped to 1..6) with both buttons unarmed; the rest stays.
void Open(State& state, int32_t page = 1);

// What an event did to the open screen, for its host (the in-game dialogs): kIgnored the event is not
// the screen's (none today: every event is taken); kTaken used, the screen stays; kClose back to the
// game; kLeave close and leave the game (dialog result 1); kAgain close and play again (result 3).
enum class Answer : int32_t { kIgnored = 0, kTaken = 1, kClose = 2, kLeave = 3, kAgain = 4 };

// The press, release and Escape rules of the screen for a frame of width x height; events already in
// game-frame coordinates. Plays sound 50301 for a changed page and an accepted button.
Answer HandleEvent(State& state, const SDL_Event& event, int32_t width, int32_t height);

// ---------------------------------------------------------------------------------------------------
// 2. Layout
// ---------------------------------------------------------------------------------------------------

inline constexpr uint32_t kStyle = 50061;
inline constexpr uint32_t kBadges = 50762;   // frame = colour slot
inline constexpr uint32_t kTabArt = 50765;   // frame 2i selected, 2i + 1 not
inline constexpr uint32_t kMarks = 50766;    // 4 team leader, 5 winner, 6 best; the rest the timeline's
inline constexpr uint32_t kButtonArt = 50768;  // 0 up, 1 down
inline constexpr uint32_t kTeamMarks = 50769;  // 0..3 teams 1..4, 4 no team
inline constexpr int32_t kLeaderFrame = 4, kWinnerFrame = 5, kBestFrame = 6;

inline constexpr SDL_Color kWhite{255, 255, 255, 255};
inline constexpr SDL_Color kBlack{0, 0, 0, 255};
inline constexpr SDL_Color kHover{252, 237, 148, 255};
inline constexpr std::array<SDL_Color, 8> kFigureColour{{{12, 45, 107, 255}, {107, 9, 6, 255}, {6, 52, 9, 255},
                                                          {59, 49, 0, 255}, {11, 51, 53, 255}, {42, 17, 48, 255},
                                                          {4, 2, 1, 255}, {40, 24, 7, 255}}};

struct PageInfo {
    int32_t title = 0;
    int32_t first_heading = 0;
    int32_t columns = 0;
    int32_t first_help = 0;
};
// By page; row 0 unused.
inline constexpr std::array<PageInfo, 7> kPages{{{0, 0, 0, 0},
                                                 {9938, 9886, 5, 42300},
                                                 {9939, 9896, 6, 42310},
                                                 {9940, 9906, 6, 42320},
                                                 {9941, 9916, 6, 42330},
                                                 {9942, 9926, 6, 42340},
                                                 {9943, 0, 0, 0}}};

inline constexpr std::array<SDL_Point, 6> kTabArtAt{{{82, 518}, {190, 521}, {298, 521}, {406, 521}, {515, 520}, {622, 519}}};

inline constexpr SDL_Rect kTitle{275, 1, 300, 35};
inline constexpr SDL_Rect kPageTitle{320, 28, 200, 25};
// The table the rows are set on, as the background draws it: the columns' headings stand above its top.
inline constexpr int32_t kTableLeft = 128, kTableTop = 80, kTableWidth = 600;
inline constexpr SDL_Rect kTime{630, 16, 110, 25};
inline constexpr SDL_Rect kNamesHeading{25, 55, 130, 55};
inline constexpr SDL_Rect kTeamsHeading{725, 56, 80, 25};
inline constexpr SDL_Rect kExitButton{642, 494, 137, 40};
inline constexpr SDL_Rect kAgainButton{510, 494, 137, 40};  // its right edge overlaps the exit button by 5
inline constexpr SDL_Rect kNamesArea{5, 85, 125, 390};
inline constexpr SDL_Rect kTimelineArea{30, 35, 750, 451};
inline constexpr SDL_Rect kHelpStrip{65, 487, 450, 55};

// Tab i (0..5), heading c, column area k (0..7), and row r's base line (0..7, present or not).
SDL_Rect TabRect(int32_t i);
SDL_Rect HeadingRect(int32_t c);
SDL_Rect ColumnArea(int32_t k);
int32_t RowY(int32_t r);
SDL_Rect NameRect(int32_t r);
SDL_Rect TeamRect(int32_t r);
SDL_Rect CellRect(int32_t r, int32_t c);

// ---------------------------------------------------------------------------------------------------
// 3. Figures
// ---------------------------------------------------------------------------------------------------

inline constexpr int32_t kColumns = 8;
inline constexpr int32_t kRows = 8;

// One player's line of the page being drawn: row r is player r + 1.
struct Row {
    bool present = false;  // a score record and a player record
    uint8_t player = 0;
    std::array<std::string, kColumns> texts;
    std::array<uint32_t, kColumns> values{};
    std::array<bool, kColumns> best{};
};

// The rows of one page with its column flags; made afresh for every draw.
struct Page {
    std::array<Row, kRows> rows;
    std::array<bool, kColumns> compared{};    // the column takes part in the search for the best
    std::array<bool, kColumns> lower_wins{};  // the smallest figure is the best
};

// The rows of page (1..6; 6 and out of range fill nothing) from the world's score, player and rules
// records; absent rows keep empty texts and zero values.
void Fill(const ECS::Simulation& world, int32_t page, Page& out);
// Best flags of every compared column: the largest (or smallest) non-zero value among present rows,
// unsigned; ties all marked; a column of zeros has none.
void MarkBest(Page& page);

// The player's strength for the team-leader mark: whole slot 170 + whole slot 172; 0 without a record.
int64_t Strength(const ECS::Simulation& world, uint8_t player);
// A team (setup team not 0) leader: strength above 0, nobody of its team stronger, no lower-numbered
// mate as strong. False without a setup.
bool TeamLeader(const ECS::Simulation& world, uint8_t player);

// The game clock "HH:MM:SS" of ms (hours unbounded); the age clock of page 4 (" " for 0 or less).
std::string GameClock(int64_t ms);
std::string AgeClock(int64_t ms);
// Researched technologies x 100 / the counted technology slots of the rules; 0 when none count.
int32_t ResearchedShare(const ECS::Simulation& world, uint8_t player, int32_t researched);

// ---------------------------------------------------------------------------------------------------
// 4. Text
// ---------------------------------------------------------------------------------------------------

struct Ink {
    SDL_Color colour{255, 255, 255, 255};
    SDL_Color shadow{0, 0, 0, 255};
    bool shadowed = false;
};
enum class H : int32_t { kCentre = 0, kLeft = 1, kRight = 2 };
enum class V : int32_t { kMiddle = 0, kTop = 1, kBottom = 2 };
enum class Wrap : int32_t { kNo = 0, kYes = 1 };

// Splits text into lines: at line feeds, and with wrap also at spaces so that a line fits width in the
// text renderer's font; a word with no space is cut at the last whole character that fits (one
// character at least). An empty text is one empty line.
void Lines(int32_t font, std::string_view text, int32_t width, Wrap wrap, std::vector<std::string_view>& lines);
// A block of text in a rectangle from origin, game font number; nothing for an empty text.
void Panel(SDL_Renderer* renderer, const Screens::Theme& theme, const SDL_Rect& rect, int32_t game_font,
           std::string_view text, V v, H h, const Ink& ink, Wrap wrap);
// The help text word by word in the help strip, "<b>" toggling bold, in font 27 and ink.
void HelpStrip(SDL_Renderer* renderer, const Screens::Theme& theme, std::string_view text, const Ink& ink);
// The help string id for the pointer at (x, y) from origin (0 none).
int32_t HelpFor(const State& state, int32_t x, int32_t y);

// ---------------------------------------------------------------------------------------------------
// 5. Drawing
// ---------------------------------------------------------------------------------------------------

// Style 50061 for the frame size, centred; cached until the size changes.
const Screens::Theme& ThemeFor(int32_t width, int32_t height);
// The theme's palette entry nearest to the colour (alpha 255); the colour itself for an empty palette.
SDL_Color Snap(const Screens::Theme& theme, SDL_Color colour);
// A frame of an interface picture in the theme's palette with its hotspot at origin + (x, y); nothing
// for a missing picture, texture or frame.
void Shape(SDL_Renderer* renderer, const Screens::Theme& theme, uint32_t picture, int32_t frame, int32_t x, int32_t y);

// The player's colour slot: the cache's entry, else player - 1; player 0 slot 6; above 15 slot 0.
int32_t ColourSlot(uint8_t player);
// kFigureColour of the slot; white for a slot of 8 or more.
SDL_Color FigureColour(uint8_t player);
// x of the best mark of column c whose text is text (x_width: the width of "x" in font 27, at least 1);
// on page 3 column 6 follows column 5's text (tribute).
int32_t BestMarkX(int32_t page, int32_t column, const Row& row, int32_t x_width);

// The whole screen into the game frame of width x height; pointer in game-frame pixels, held the left
// button. Reads state only.
void Draw(SDL_Renderer* renderer, ECS::Simulation& world, int32_t width, int32_t height, const State& state,
          int32_t pointer_x, int32_t pointer_y, bool held);

// Tests' reset hook: the theme cache forgotten.
void ResetState();

} // namespace Achievements
