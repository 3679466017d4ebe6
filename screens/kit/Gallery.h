// Screens::Gallery — every widget of the kit in every state in one 800 x 600 frame, and a notice in a
// second: the known-good reference the screens' picture checks and the kit's benchmark draw.
#pragma once

#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace Screens {

struct GalleryLabel {
    SDL_Rect rect{};      // where the label's text lies
    SDL_Color ink{};      // the colour it is drawn in
    std::string text;
};

struct Gallery {
    std::vector<Button> buttons;          // one per State, in State order
    std::vector<DropDown> drops;          // plain, disabled, arrow at the left, button look, own ink, open
    std::vector<ListBox> lists;           // short (no arrows), overflowing
    std::vector<TextField> fields;        // active, idle
    Slider slider;
    Slider size;
    std::vector<CheckBox> boxes;          // bevelled off, on; etched off, on
    SDL_Rect panel{};                     // shaded panel text
    std::string panel_text;
    Notice notice;
};

inline constexpr uint32_t kGalleryStyle = 50053;
inline constexpr uint32_t kGalleryNoticeStyle = 50086;

Gallery MakeGallery(const Theme& notice_theme);
// The widgets' page: the theme's background and every widget; the labels it drew, with their inks.
std::vector<GalleryLabel> DrawGallery(SDL_Renderer* renderer, const Theme& theme, const Gallery& gallery);
// The notice page: the notice over the notice theme, with the pointer away from its button.
void DrawGalleryNotice(SDL_Renderer* renderer, const Theme& notice_theme, const Gallery& gallery);

} // namespace Screens
