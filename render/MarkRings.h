// Rendering::MarkRings — the ellipse rings of selection marks kept as small pictures on one page, so a
// ring is one quad of the reordered pass (render/SpriteBatch.h) instead of a point or a square a pixel:
// the software driver spends its time per primitive, and a ring is some eighty of them.
//
//   EllipsePoints   the ring's points, as the dots draw them
//   Queue           a ring as a quad of its picture; false: the caller draws the dots
//   Upload          the pictures made since the last call, sent before their pass is drawn
//   NewFrame        a page that filled up is emptied, between frames
//   Release         the page's texture destroyed (tests' hook, through ResetLayers)
//
// A picture holds exactly the screen pixels the dots would light at the renderer's scale: at scale 1 the
// points' own pixels; otherwise each dot is a square, and the driver lights the pixels whose centres lie
// inside it once its edges are snapped to 1/256 of a pixel, left and top edges included. Pictures are
// found by those pixels themselves, so two rings share one only when their dots light the same pixels
// round their corner. A ring that is no ellipse, wider than 128 pixels, with an edge too near a snapping
// midpoint to promise its pixels, or that finds the page full is left to the dots. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace Rendering {

struct SelectionMark;

namespace MarkRings {

// A mark's sizes past this many tiles draw nothing.
inline constexpr float kMaxMarkTiles = 256;

// The points of mark's ellipse in the passes' coordinates (emptied first); false, with none, when the
// ring is too small to draw or its size is not a number or beyond any screen.
bool EllipsePoints(const SelectionMark& mark, std::vector<SDL_Point>& points);

// mark's ellipse queued at scale (the renderer's) as one quad; false when it must be drawn as dots.
bool Queue(SDL_Renderer* sdl, const SelectionMark& mark, float scale);

// The pictures made since the last call uploaded to the page; nothing when none was made.
void Upload(SDL_Renderer* sdl);

// Between frames: a page that ran out of room starts empty.
void NewFrame();

void Release();

// Rings queued as quads and rings left to the dots since the last call (for tests and benchmarks).
struct Counts {
    int32_t quads = 0;
    int32_t dots = 0;
};
Counts TakeCounts();

} // namespace MarkRings
} // namespace Rendering
