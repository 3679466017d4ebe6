// Rendering — the command panel's drawing, the help text of a button with its hotkey, and the help box
// above the bottom panel that shows the help of whatever the mouse is over.
//
//   IconSheetFor, DrawIcon        the icon sheet of a unit type; one icon with its player colours
//   HotkeyItemFor                 the hotkey of a Unit button, by the unit's name in the hotkey captions
//   UIRenderer::CommandHelp       a button's help text with the hotkey suffix
//   LayoutRich                    a help text with <b> and <i> laid out into lines of runs
//   UIRenderer::HelpBox, DrawHelpText, Darken
//
// Main thread only, during frame drawing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ECS { struct Simulation; struct Data; }

namespace Rendering {

namespace UIRenderer { struct Command; }

// The interface's building sheet for buildings (type 80, classes other than 51 and 54), else the unit
// sheet; in the process-wide tables, or in a world's.
uint32_t IconSheetFor(int32_t unit);
uint32_t IconSheetFor(const ECS::Data& data, int32_t unit);

// Frame `frame` of the interface sheet into dst, shaded (shade, shade, shade), then the sheet's
// player-colour layer for the player over it. Nothing without the sheet, for a frame outside it or of
// width 0.
void DrawIcon(SDL_Renderer* sdl, uint32_t sheet, int32_t frame, const SDL_Rect& dst, int32_t player, uint8_t shade);

// The hotkey item of a Unit button in group 0 .. 13, -1 when none fits (the castle's group 13 answers 1);
// each (group, unit) is worked out once per process.
int32_t HotkeyItemFor(int32_t group, int32_t unit);
// The names a hotkey caption offers: cut before " (", split at ", ", a leading "Build " or "Create "
// dropped, empty names and "etc." left out.
std::vector<std::string_view> CaptionNames(std::string_view caption);

// One run of a laid-out text, and the lines of runs.
struct RichRun {
    std::string text;
    int32_t font = 0;
};
using RichLine = std::vector<RichRun>;

// Lays the text out in base_font within width pixels: <b> and <i> toggle bold and italic, any other tag
// is text, a newline breaks the line, a word that does not fit starts a new line without its leading
// blanks. The line count.
int32_t LayoutRich(std::string_view text, int32_t base_font, int32_t width, std::vector<RichLine>& lines);

// Darkens the rectangle with a 64 x 64 checkerboard of opaque black.
void Darken(SDL_Renderer* sdl, const SDL_Rect& box);

// Tests' reset hook: the hotkey item cache emptied, the stipple forgotten.
void ResetHelpState();

namespace UIRenderer {

// The help text of a button, with its hotkey letter; empty when it has none.
std::string CommandHelp(const ECS::Simulation& world, const Command& command);

// The help box for that many lines in a frame of w x h: it keeps the layout's bottom edge and grows up.
SDL_Rect HelpBox(int32_t lines, int32_t frame_width, int32_t frame_height);

// The help of whatever the mouse is over, drawn in the help box; the hint is cleared every call.
void DrawHelpText(ECS::Simulation& world, SDL_Renderer* sdl, int32_t frame_width, int32_t frame_height);

} // namespace UIRenderer
} // namespace Rendering
