// Samples::Canvas — drawing on a sprite picture: filled shapes in palette colours or owner shades,
// shadow and outline marks. Coordinates are frame pixels (floats, rounded the same way every run);
// everything outside the picture is clipped.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>

namespace Samples {

// What a shape paints: a palette colour, an owner shade (1..7), or a shadow mark.
struct Ink {
    Pixel kind = Pixel::Colour;
    uint8_t value = 0;
};

constexpr Ink Colour(uint8_t index) { return {Pixel::Colour, index}; }
constexpr Ink Shade(uint8_t shade) { return {Pixel::Player, shade}; }
constexpr Ink ShadowInk() { return {Pixel::Shadow, 0}; }

// A small deterministic hash of one or two numbers, for the variants of the drawn art.
uint32_t VariantHash(uint32_t a, uint32_t b = 0);

void Dot(SlpPicture& p, int32_t x, int32_t y, Ink ink);
// Shadow ink only marks pixels nothing else was drawn on.
void FillRect(SlpPicture& p, float x0, float y0, float x1, float y1, Ink ink);
void FillEllipse(SlpPicture& p, float cx, float cy, float rx, float ry, Ink ink);
// A filled convex or concave polygon (even-odd rule) of n corners.
void FillPolygon(SlpPicture& p, const float* xs, const float* ys, int32_t n, Ink ink);
void Line(SlpPicture& p, float x0, float y0, float x1, float y1, float width, Ink ink);
// An isometric diamond (tile-shaped) centred at (cx, cy), half-width hw, half-height hh.
void FillDiamond(SlpPicture& p, float cx, float cy, float hw, float hh, Ink ink);
// Marks every clear pixel beside a drawn colour or shade pixel as outline (the silhouette shown when
// the sprite stands behind something).
void AddOutline(SlpPicture& p);

} // namespace Samples
