// Rendering::UIRenderer — the interface frame around the world view: the top bar (art widened with
// strips, resource frame, stockpiles, population, age, bar buttons) and the bottom panel (art, then the
// command panel, the unit panel or selection cards, the minimap and its buttons), each drawn through its
// panel space; and over the world view, at scale 1, the clock, the countdown panels and the scores.
// DrawInterface draws all of the interface in its order once Render has drawn the world. The cursor is
// drawn last of all, over everything.
//
// The pieces that decide what is shown (ClockText, Countdowns, ScoreLines, ArtPieces, ArtSlp,
// CursorFrame) are free of drawing, so they answer without a window. Main thread only.
#pragma once

#include "ui/InterfaceLayout.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ECS { struct Simulation; }
namespace HAL { struct GraphicAtlas; struct Window; }

namespace Rendering {

struct Renderer;

inline constexpr std::array<int32_t, 5> kBarButtonFrame = {8, 4, 2, 6, 0};
inline constexpr uint32_t kBarButtonSlp = 50726;
inline constexpr uint32_t kResourceFrameSlp = 53010;
// The stockpile icons, one frame per top-bar slot (wood, food, gold, stone, population), each drawn left
// of the room its figure takes; missing art leaves the bare figures.
inline constexpr uint32_t kStockpileIconSlp = 53011;
inline constexpr uint32_t kCursorSlp = 51000;
inline constexpr int32_t kPanelFont = 6;

// The panel art sheet of a layout for a civilisation: + c - 1 for 2 .. 12, + 12 from 13 on.
uint32_t ArtSlp(int32_t panel_art, int32_t civilisation);

// One copy of the art's widening: the rectangle of the art frame (relative to the frame's corner) and
// where it goes in the part's logical space.
struct ArtPiece {
    SDL_Rect from;
    SDL_Rect to;
};
// The copies that widen an art frame aw x ah to width w for a frame h high: the left part, the right
// part shifted by the extra width, then the strips that fill the gap.
std::vector<ArtPiece> ArtPieces(int32_t w, int32_t h, int32_t aw, int32_t ah, bool top);

// The art of the top bar or the bottom panel, widened to w.
void DrawArtPart(SDL_Renderer* sdl, ECS::Simulation& world, int32_t w, int32_t h, bool top);

// How many rows of a part, from row 0 down (top) or from row h - 1 up, the art's pieces paint opaque
// from column 0 to w; 0 for art with player-colour pixels, which the interface leaves transparent.
int32_t OpaqueRows(const HAL::GraphicAtlas& atlas, const std::vector<ArtPiece>& pieces, int32_t w, int32_t h, bool top);

// The runs of rows of rectangle `from` of an art frame (relative to the frame) that hold a painted
// pixel, as (first row counted from from.y, rows); the rows between are transparent and need not be
// drawn. Remembered for the atlas.
const std::vector<std::pair<int32_t, int32_t>>& PaintedRows(const HAL::GraphicAtlas& atlas, const SDL_Rect& from);

// "hh:mm:ss (speed)" for the world tick (16 ms a tick) and the game speed in percent.
std::string ClockText(uint64_t tick, int32_t speed_percent);

namespace UIRenderer {

// The rows of a frame of w x h the world shows in: all but those the top bar's and the bottom panel's
// art will paint opaque over the whole width (none of a part drawn through a scaled canvas). The world
// renderer need not draw beneath them (Renderer::world_area).
SDL_Rect WorldArea(ECS::Simulation& world, int32_t w, int32_t h);

struct Count {
    uint8_t player = 0;
    int32_t remaining_ms = 0;
    int32_t string_id = 0;
};
struct Line {
    uint8_t player = 0;
    int32_t score = 0;
    int32_t average = 0;
    int32_t team = 0;
};

// Whole years left, rounded up; 0 for a time below 0.
int32_t YearsLeft(int32_t remaining_ms);
// The countdown lines of the world's victory state, in the order they are shown (players 0 left out);
// none without a state or once the game is over.
std::vector<Count> Countdowns(const ECS::Simulation& world);
// The score lines of the players present, in the order they are shown (lowest line first is last).
std::vector<Line> ScoreLines(const ECS::Simulation& world);
// The player's name as the interface shows it.
std::string PlayerName(const ECS::Simulation& world, uint8_t player);
// The colour a player's texts are drawn in.
SDL_Color PlayerTextColour(uint8_t player);

void DrawClock(ECS::Simulation& world, SDL_Renderer* sdl);
void DrawTimePanels(ECS::Simulation& world, SDL_Renderer* sdl);
void DrawScores(ECS::Simulation& world, SDL_Renderer* sdl);
// by_steps: as the minimap takes it (the world changes only through its steps between frames).
void DrawBottomPanel(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl, bool by_steps = false);
void DrawTopBar(ECS::Simulation& world, SDL_Renderer* sdl);

// The interface over the world Render drew into the window's game frame, at scale 1 in the frame size
// Render set, in this order: the queue overview, the message lines, the clock, the countdown panels, the
// scores, the bottom panel, the top bar, the help text, the box being dragged, the renderer's status
// line and its frame rate. Its time goes to renderer.interface_us. Nothing without the game frame.
void DrawInterface(ECS::Simulation& world, Renderer& renderer, HAL::Window& window);

// The cursor sheet's frame for a cursor kind.
int32_t CursorFrame(uint8_t kind);
// The cursor at the mouse for the cursor kind: its frame of the cursor sheet on its hotspot, else a
// white cross.
void DrawCursor(ECS::Simulation& world, SDL_Renderer* sdl, uint8_t kind);
// The same without a world: the menus' cursor.
void DrawCursor(SDL_Renderer* sdl, uint8_t kind);

} // namespace UIRenderer
} // namespace Rendering
