// Rendering — the interface layout for a frame size, the two panel spaces, the world view between the
// panels, the hit tests that tell input whether a point is over the interface, and the interface state
// that the panels, input and the frame share.
//
//   HudLayout, LayoutFor          the base tables (core/HudLayoutTable.h), widened and cached
//   UIRenderer::HudSpace          a panel's logical space: PanelSpace, TopSpace, ToSpace
//   UIRenderer::ViewRect          the world view in frame pixels
//   UIRenderer::PointOverHud, OverInterface, BarButtonAt, MinimapButtonAt, ActivateMinimapButton
//   DrawPart, CurrentSpace        drawing a panel through its space (a scaled canvas when needed)
//   Mouse                         the pointer in game-frame pixels, or in the current space's
//   HudState                      the process-wide interface state
//
// Main thread only.
#pragma once

#include "core/HudLayoutTable.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace Rendering {

struct HudLayout {
    Core::Hud::Table v{};
    int32_t operator[](int field) const { return v[static_cast<size_t>(field)]; }
};

// The three base tables as layouts.
extern const std::array<HudLayout, 3> kLayouts;

// The frame of each minimap button in its sheet.
inline constexpr std::array<int32_t, 8> kMinimapButtonFrame = {2, 12, 6, 0, 14, 8, 10, 4};

// The layout for a frame w wide and h high; h 0 or less picks the base table by width alone. A frame
// wider than its base widens the layout by the difference; a narrower one keeps the base values.
HudLayout LayoutFor(int32_t w, int32_t h);
// The same with the height of the frame being drawn (CurrentFrame).
HudLayout LayoutFor(int32_t w);

// The base table index for a frame height, and its split row between the top and the bottom part.
int BaseIndex(int32_t h);
int32_t SplitRow(int32_t h);

// The interface state shared by the panels, input and the frame.
struct HudStateRecord {
    int32_t command_page = 0;
    int32_t command_entity = -1;
    uint8_t formation = 0;
    uint8_t advanced = 1;
    uint8_t captions = 1;
    uint8_t show_scores = 0;
    uint8_t show_clock = 0;
    int32_t game_speed = 150;      // percent
    int32_t minimap_mode = 0;      // 0, 1 or 2
    int32_t hint = -1;             // string id of the right-click hint
    int32_t pressed_bar_button = -1;
};
HudStateRecord& HudState();

// Tests' reset hook: the layout cache, the canvases, the current space, the interface state and the
// minimap's layers.
void ResetInterfaceState();

namespace UIRenderer {

struct HudSpace {
    int32_t width = 0;    // the logical width the panel is laid out and drawn for
    int32_t height = 0;   // the frame height
    float scale = 1;      // frame pixels per logical pixel, at least 1
    uint8_t bottom = 0;   // 1: hangs from the bottom edge

    // A frame point in the space's logical pixels.
    SDL_Point ToSpace(int32_t x, int32_t y) const;
};

// The spaces of the bottom panel and of the top bar, sized by the profile's panel and top-bar sizes.
HudSpace PanelSpace(int32_t w, int32_t h);
HudSpace TopSpace(int32_t w, int32_t h);
// The same for a given size in percent (clamped to 100 .. 200).
HudSpace SpaceFor(int32_t w, int32_t h, int32_t size_percent, bool bottom);

// The world view of a frame of w x h between the scaled top bar and the scaled bottom panel (h 0 or
// less: not known, three quarters of the width).
SDL_Rect ViewRect(int32_t w, int32_t h);

// Whether a point of a part's logical space (lw x h) is on the interface: its art, or for a part
// without art the bars' rows, or a bar or minimap button.
bool PointOverHud(int32_t lw, int32_t h, int32_t x, int32_t y);
// Whether a frame point is over the top bar, the bottom panel or one of their buttons.
bool OverInterface(int32_t w, int32_t h, int32_t x, int32_t y);
// The bar button 0 .. 4 under a top-space point, -1 for none.
int32_t BarButtonAt(int32_t lw, int32_t x, int32_t y);
// The minimap button 0 .. 7 under a panel-space point, -1 for none; only 1, 3 and 4 while advanced is off.
int32_t MinimapButtonAt(int32_t lw, int32_t x, int32_t y);
// The size of minimap button i (its frame's, 25 x 25 when missing), in the layout for lw.
SDL_Point MinimapButtonSize(int32_t lw, int32_t i);
// Applies button i; 1 when the caller acts itself (button 1), else 0.
int32_t ActivateMinimapButton(int32_t i);

} // namespace UIRenderer

// The space of the part being drawn through DrawPart, null outside.
const UIRenderer::HudSpace* CurrentSpace();

// The pointer in game-frame pixels (the scripted pointer once a script placed it), or in the current
// space's logical pixels while a part is drawn; left tells whether the left button is down.
SDL_Point Mouse(bool* left = nullptr);

// Draws a part (0 the top bar, 1 the bottom panel) of a frame frame_width wide through its space: directly at scale 1, else into a
// canvas of the logical size that is then scaled into the part's band of the frame. draw gets the
// renderer and the logical width. Render target, scale and blend mode are the same afterwards.
using PartDraw = void (*)(SDL_Renderer* sdl, int32_t logical_width, int32_t height, void* context);
void DrawPart(SDL_Renderer* sdl, int32_t frame_width, const UIRenderer::HudSpace& space, int part, PartDraw draw,
              void* context);

} // namespace Rendering
