// Screens text — how the screens place their texts over the text renderer: a line aligned at a point, a
// line centred in a rectangle, a paragraph wrapped to a width, and panel text wrapped into a rectangle
// with the classic screens' line spacing. Texts are UTF-8. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace Screens {

using Align = int32_t;  // 0 left (x starts the line), 1 centred (x is its middle), 2 right (x ends it)
using Down = int32_t;   // 0 panel text from the top of its rectangle, 1 centred vertically

// Kind 0 plain in colour; kind 1 the text in shadow over a shadow in colour; else the text in colour
// over a shadow in shadow.
struct Ink {
    int32_t kind = 0;
    SDL_Color colour{0, 0, 0, 255};
    SDL_Color shadow{0, 0, 0, 255};
};
inline constexpr Ink kBlackInk{0, {0, 0, 0, 255}, {0, 0, 0, 255}};

// One line with its top at y, aligned at x.
void DrawText(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, SDL_Color fill,
              SDL_Color shadow, Align align, bool shadowed);
// One line centred both ways in rect, shadowed.
void DrawTextIn(SDL_Renderer* renderer, int32_t font, const SDL_Rect& rect, std::string_view text, SDL_Color fill,
                SDL_Color shadow, bool shadowed);
// A paragraph wrapped to width, lines one font height apart.
void DrawWrapped(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, int32_t width, std::string_view text,
                 SDL_Color fill, SDL_Color shadow, bool shadowed);

// The lines of a panel text: wrapped to width, or split at line feeds only; trailing empty lines dropped.
std::vector<std::string_view> PanelLines(int32_t font, std::string_view text, int32_t width, bool wrap);

// Where DrawText starts a line of text aligned at x.
int32_t AlignedX(int32_t font, int32_t x, std::string_view text, Align align);

// One line of panel text as drawn: its index among the lines, and where its drawing starts.
struct PanelLine {
    int32_t index = 0;
    int32_t x = 0;
    int32_t y = 0;
};
struct PanelPlan {
    std::vector<std::string_view> lines;  // every line of the text
    std::vector<PanelLine> shown;
};
PanelPlan PlanPanelText(int32_t font, const SDL_Rect& rect, std::string_view text, Align align, Down down, bool wrap,
                        int32_t first, int32_t inset);

// Panel text in rect from line first (down 0) or centred (down 1); the number of lines of the whole text.
int32_t DrawPanelText(SDL_Renderer* renderer, int32_t font, const SDL_Rect& rect, std::string_view text, Align align,
                      Down down, bool wrap, const Ink& ink, int32_t first, int32_t inset);

} // namespace Screens
