// Screens themes — the look of one screen: a style resource of the interface archive (background
// pictures, palette, widget art, colours) read into a Style, and a Theme made from it for one screen size
// with the bevel colours looked up and every ink snapped to the style's palette. Themes are plain values;
// drawing only asks the graphics cache for atlases it keeps. Main thread only.
//
//   1. Style       the record, ParseStyle (a resource's text), LoadStyle (by id)
//   2. Theme       the record, MakeTheme, Snap, Rgb
//   3. Drawing     BackgroundSize, DrawBackground, BlitBackground, DrawShaded
#pragma once

#include "platform/Palette.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace Screens {

// ---------------------------------------------------------------------------------------------------
// 1. Style
// ---------------------------------------------------------------------------------------------------

inline constexpr int32_t kMainPalette = 50500;

struct Style {
    std::array<int32_t, 3> backgrounds{};  // up to 800 wide, up to 1024, wider; 0 none
    int32_t palette_file = kMainPalette;
    int32_t cursor_file = 51000;
    int32_t shade_amount = 50;              // percent
    int32_t button_file = 0;                // widget art; 0 none
    uint8_t background_color = 0;
    int32_t background_position = 2;        // 2: a smaller uncentred picture is tiled
    std::array<uint8_t, 6> bevel_colors{};  // palette indices
    SDL_Color text_color1{217, 208, 176, 255};
    SDL_Color text_color2{0, 0, 0, 255};
    SDL_Color focus_color1{202, 207, 1, 255};
    SDL_Color focus_color2{0, 0, 0, 255};
    SDL_Color state_color1{255, 255, 255, 255};
    SDL_Color state_color2{0, 0, 0, 255};
};

// The style a resource's text describes. Any bytes are accepted: unknown lines are skipped and a number
// that does not read (not an integer, out of the 32-bit range) counts as missing.
Style ParseStyle(std::string_view text);

// The style resource id of the interface archive; the defaults when the archive is closed or lacks it.
Style LoadStyle(uint32_t id);

// ---------------------------------------------------------------------------------------------------
// 2. Theme
// ---------------------------------------------------------------------------------------------------

// A style made for one screen size. It extends the style's record so that both are read under the same
// names; the inks below are what drawing uses.
struct Theme : Style {
    int32_t background = 0;                 // picture in use for the width
    int32_t offset_x = 0;                   // where the picture's hotspot lies on the screen
    int32_t offset_y = 0;
    std::array<SDL_Color, 6> bevel{};       // bevel colour 0 .. 5
    SDL_Color ink_text1{};
    SDL_Color ink_text2{};
    SDL_Color ink_focus1{};
    SDL_Color ink_focus2{};
    SDL_Color ink_state1{};
    SDL_Color ink_state2{};
    SDL_Color ink_grey{};                   // disabled items
    bool tiled = false;
    int32_t width = 0;
    int32_t height = 0;
};

// The theme of style id for a width x height screen, the picture centred when asked.
Theme MakeTheme(uint32_t style_id, int32_t width, int32_t height, bool centre);
// The same from a style already read (the tests' and the gallery's way in).
Theme MakeThemeFrom(const Style& style, int32_t width, int32_t height, bool centre);

// The nearest palette colour (squared distance; the lowest index on a tie), alpha 255; the colour
// itself for an empty palette.
SDL_Color Snap(const HAL::Palette& palette, SDL_Color colour);

// The palette a style names: the main one, an entry of the interface archive, or empty when there is none.
const HAL::Palette& StylePalette(int32_t palette_id);

// The palette key of the theme's pictures darkened by its shade (shade clamped to 0..100).
uint32_t ShadedKey(const Theme& theme);

// ---------------------------------------------------------------------------------------------------
// 3. Drawing
// ---------------------------------------------------------------------------------------------------

struct Size {
    int32_t w = 0;
    int32_t h = 0;
};

// Frame 0 of the theme's background in its palette; 0 x 0 without one.
Size BackgroundSize(const Theme& theme);

void DrawBackground(SDL_Renderer* renderer, const Theme& theme);
// The background under rect in palette key key (tiles or the single picture, cut to rect).
void BlitBackground(SDL_Renderer* renderer, const Theme& theme, uint32_t key, const SDL_Rect& rect);
// The background under rect in the shaded palette: the panel look of every widget.
void DrawShaded(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& rect);

} // namespace Screens
