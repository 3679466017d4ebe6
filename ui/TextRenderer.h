// Rendering::Text — every text the game draws and measures, by font id. Faces are opened with FreeType,
// each glyph is rendered once as a monochrome bitmap into one shared 2048 x 2048 atlas, and a text (with
// its shadow or outline) is drawn as one batch of quads. Ids 0 to 33 are the base fonts defined by the
// string table (ids 110 + 3i name, 111 + 3i point size, 112 + 3i style letters B and I); derived sizes
// and styles are appended from 34 on and stay valid for the run.
//
// A glyph is measured before it is drawn: one whose box cannot fit the atlas is never drawn (it
// still advances). Widths add in 64 bits.
//
// Text is UTF-8 with a single-byte fall-back: a byte that starts no complete sequence is the Latin-1
// character of its value. Drawing and measuring handle one line and stop at a newline; Wrap splits.
// An absent font (negative, past the list, or a face that did not open) draws nothing and measures 0.
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Rendering::Text {

inline constexpr SDL_Color kDefaultColour{255, 255, 255, 255};
inline constexpr SDL_Color kDefaultShadow{0, 0, 0, 255};
inline constexpr int32_t kBaseFonts = 34;
inline constexpr int32_t kAtlasSide = 2048;
inline constexpr const char* kClassicFontsFolder = "../original_game_1999/SYSTEM/FONTS";

// Starts FreeType, makes the atlas for this renderer and opens the 34 base fonts; says how many opened.
void Init(SDL_Renderer* renderer, const std::string& fonts_folder = kClassicFontsFolder);

void Draw(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text,
          SDL_Color colour = kDefaultColour);
// The text in the shadow colour at (x - 1, y + 1), then in the colour at (x, y).
void DrawShadowed(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text,
                  SDL_Color colour = kDefaultColour, SDL_Color shadow = kDefaultShadow);
// The text in the outline colour at the eight neighbours of (x, y), then in the colour at (x, y).
void DrawOutlined(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text,
                  SDL_Color colour, SDL_Color outline);

// Pixel width of the first line: the sum of the glyph advances, held within the i32 range.
int32_t Width(int32_t font, std::string_view text);
int32_t Height(int32_t font);      // ascent + descent
int32_t GdiHeight(int32_t font);
int32_t Ascent(int32_t font);
int32_t GdiAscent(int32_t font);
// Where a line struck through the text lies above the baseline, and its thickness.
int32_t StrikePosition(int32_t font);
int32_t StrikeThickness(int32_t font);
// The pixel size the font is set at; 0 for an absent font.
int32_t PixelSize(int32_t font);
// The number of fonts, base and derived.
int32_t Count();

// Fills lines with views into text, one per line, broken at spaces within the width limit.
void Wrap(int32_t font, std::string_view text, int32_t limit, std::vector<std::string_view>& lines);

// The same font at percent of its point size (25 .. 400), in bold, in italic.
int32_t Scaled(int32_t font, int32_t percent);
int32_t Bold(int32_t font);
int32_t Italic(int32_t font);
// The font id of a classic font number (11 for one without a font).
int32_t GameFont(int32_t number);

// The code point at pos, which it moves past it (pos must lie inside the text).
uint32_t DecodeNext(std::string_view text, size_t& pos);

// Glyphs drawn into the atlas, and glyphs left out undrawn because their box could not fit it, since
// the start or the last reset.
struct GlyphCounts {
    int64_t rendered = 0;
    int64_t oversize = 0;
};
GlyphCounts Counts();
// The distinct placeholder texts drawn since the start or the last reset: string-table entries still
// reading as their stand-in caption, a word and the entry's own id ("Hint 3914"), each said once on
// stderr as "[Text] a placeholder is shown".
int64_t PlaceholdersShown();

// Tests' reset hook: faces closed, fonts gone, the atlas forgotten (it ends with its renderer).
void ResetState();

} // namespace Rendering::Text
