// Screens::Slides — the slide player: an 800 x 600 canvas of palette indices on which the timed items of
// a campaign slide show fade in and out in stepped levels through a blend table, while a narration
// streams on the audio device's second music channel. The shell's runner fills the state from the show's
// files (app/SlideFiles.h), then calls Advance with the time since the show began and Draw every frame.
//
//   1. Records     Show, Item, State, S, g_renderer, g_intro_armed
//   2. Files       BaseName, FindIn, Media, LoadSlp
//   3. Planes      Clip, Copy, Blend, Stamp, LayPixels, Nearest, FontOf
//   4. Playing     Reset, Advance, Draw, Stop
//
// Nothing is ever written outside a plane: every rectangle is clipped to the canvas, and the operations
// on planes do nothing unless every plane has its full size. Main thread only; the narration channel's
// playing flag is read under the audio device's lock.
#pragma once

#include "platform/Drs.h"
#include "platform/Palette.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Screens::Slides {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

inline constexpr int32_t kWidth = 800;
inline constexpr int32_t kHeight = 600;
inline constexpr size_t kPlane = size_t(kWidth) * size_t(kHeight);
inline constexpr int32_t kBlendLevels = 20;
inline constexpr size_t kBlendBytes = size_t(kBlendLevels) * 65536;
// The classic game fonts of text items' font codes 0 to 4; other codes take font 13.
inline constexpr std::array<int32_t, 5> kGame = {15, 16, 20, 21, 23};
inline constexpr int32_t kOtherFont = 13;

// Which show to play.
struct Show {
    std::string name;
    int32_t number = 0;  // the campaign number, 0 for a show with its own background
};

enum Kind : int32_t { kText = 0, kPicture = 1, kNarration = 2, kWindow = 3, kMulti = 4 };
enum Phase : int32_t { kWaiting = 0, kAppearing = 1, kShown = 2, kDisappearing = 3, kDone = 4 };

struct Item {
    int32_t kind = kText;
    int32_t x = 0, y = 0;   // a picture's hotspot point, a text box's top-left corner
    int32_t w = 0, h = 0;   // a picture's frame size once stamped
    int32_t start = 0;      // ms from the show's start
    int32_t duration = 0;   // ms
    int32_t index = 0;      // a picture's frame, a text's font code
    std::string text;       // UTF-8
    std::string name;       // the narration file
    SDL_Color colour{0, 0, 0, 255};
    int32_t phase = kWaiting;
    int32_t level = 0;      // fade level in percent
    int32_t stamp = 0;      // narration: its start, then its last check
};

struct State {
    bool active = false;
    bool finished = true;
    bool narration = false;
    int32_t fade = 400;     // ms
    int32_t mode = 1;       // 1 every item in its own rectangle; 2 pictures replace each other
    int32_t end = -1;       // ms; -1 none
    HAL::Palette palette;   // 256 colours
    std::vector<uint8_t> blend;       // level x 65536 + top x 256 + bottom
    std::vector<uint8_t> background;  // 800 x 600 each
    std::vector<uint8_t> layer;
    std::vector<uint8_t> canvas;
    HAL::DrsArchive pictures;         // one loose sprite file under id 1
    std::vector<Item> items;
    std::vector<uint32_t> pixels;     // the canvas in ARGB
    SDL_Texture* texture = nullptr;   // kept across shows
    SDL_Renderer* texture_renderer = nullptr;  // the renderer it was made on
    bool dirty = true;
};

// The one state of the process, made on first use.
State& S();

// The renderer text items are drawn through; null: they show nothing.
extern SDL_Renderer* g_renderer;
// True until the intro has been played once in this process.
extern bool g_intro_armed;

// ---------------------------------------------------------------------------------------------------
// 2. Files
// ---------------------------------------------------------------------------------------------------

inline constexpr uint64_t kMostFileBytes = uint64_t{16} << 20;

// The part after the last slash or backslash.
std::string BaseName(const std::string& path);

// The first folder + candidate that exists, folders in order, candidates name lower-cased, upper-cased
// and as given; empty when none. Only a plain file name is looked up: one with a separator or ".." is
// never found.
std::string FindIn(const std::vector<std::string>& folders, const std::string& name);

// A campaign media file: ../assets/original/Campaign/media/, then ../original_game_1999/GAME/CAMPAIGN/MEDIA/.
std::string Media(const std::string& name);

// The file whole as entry 1 of archive (emptied first); false for an empty path or a file that cannot
// be read or is larger than kMostFileBytes.
bool LoadSlp(const std::string& path, HAL::DrsArchive& archive);

// ---------------------------------------------------------------------------------------------------
// 3. Planes
// ---------------------------------------------------------------------------------------------------

// The rectangle cut to the canvas (width and height 0 when nothing is left).
SDL_Rect Clip(const SDL_Rect& rect);

// The clipped rectangle from one full plane to another.
void Copy(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, const SDL_Rect& rect);

// canvas = blend[table of level, layer, background] over the clipped rectangle.
void Blend(State& state, const SDL_Rect& rect, int32_t level);

// Frame `frame` of sprite 1 into a full plane, its hotspot at (x, y), opaque pixels only and those
// inside the plane; the frame's size into w and h (when given). False, nothing changed, when it does not
// decode.
bool Stamp(const HAL::DrsArchive& archive, int32_t frame, int32_t x, int32_t y, std::vector<uint8_t>& plane,
           int32_t* w = nullptr, int32_t* h = nullptr);

// A text's read-back picture (w x h ARGB values, rows top to bottom) into the layer at the item's corner:
// every pixel of alpha 128 or more, inside the canvas, in the palette colour nearest to the item's.
void LayPixels(State& state, const Item& item, const std::vector<uint32_t>& argb, int32_t w, int32_t h);

// The first palette index of least squared RGB distance to colour; 0 for an empty palette.
uint8_t Nearest(const HAL::Palette& palette, SDL_Color colour);

// The text renderer's font of a text item's font code.
int32_t FontOf(int32_t code);

// ---------------------------------------------------------------------------------------------------
// 4. Playing
// ---------------------------------------------------------------------------------------------------

// Everything emptied and at its first values, the texture kept.
void Reset(State& state);

// Moves the show to elapsed_ms since its start: phases, fades, narration, the end time. Nothing while
// inactive; once finished only the narration keeps decoding ahead.
void Advance(uint32_t elapsed_ms);

// The canvas through the palette into {0, 0, 800, 600} of the current target, converted only when dirty.
void Draw(SDL_Renderer* renderer);

// Ends the show and its narration.
void Stop();

} // namespace Screens::Slides
