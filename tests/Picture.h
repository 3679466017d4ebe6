// Checks of drawn pictures by their properties: how often colours occur in a rectangle, the share of a
// set of colours, where a colour lies (bounding box, centroid) and where two frames differ. Picture
// tests hold such properties, never a golden image.
#pragma once

#include "platform/Palette.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace fm_test {

// Colours as 0xAARRGGBB.
inline constexpr uint32_t Argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
inline uint32_t Argb(const HAL::PaletteColor& c) { return Argb(c.r, c.g, c.b); }

// The opaque colours of palette entries.
inline std::vector<uint32_t> PaletteColours(const HAL::Palette& palette, const std::vector<size_t>& indices) {
    std::vector<uint32_t> out;
    for (size_t i : indices)
        if (i < palette.size()) out.push_back(Argb(palette[i]));
    return out;
}

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // row by row, 0xAARRGGBB

    uint32_t At(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
    SDL_Rect All() const { return SDL_Rect{0, 0, width, height}; }
};

// r cut to the picture.
inline SDL_Rect Within(const Picture& p, const SDL_Rect& r) {
    const int32_t x0 = std::clamp(r.x, 0, p.width), y0 = std::clamp(r.y, 0, p.height);
    const int32_t x1 = std::clamp(int32_t(int64_t{r.x} + r.w), x0, p.width);
    const int32_t y1 = std::clamp(int32_t(int64_t{r.y} + r.h), y0, p.height);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// How often each colour occurs in r. Neighbours mostly share a colour: each run along a row is counted
// with one look-up (these helpers are compiled unoptimised, where a map look-up per pixel cost seconds).
inline std::map<uint32_t, int64_t> ColourCounts(const Picture& p, const SDL_Rect& r) {
    std::map<uint32_t, int64_t> counts;
    const SDL_Rect c = Within(p, r);
    for (int32_t y = c.y; y < c.y + c.h; ++y) {
        const uint32_t* row = p.pixels.data() + size_t(y) * size_t(p.width);
        for (int32_t x = c.x; x < c.x + c.w;) {
            const uint32_t colour = row[x];
            int32_t end = x + 1;
            while (end < c.x + c.w && row[end] == colour) ++end;
            counts[colour] += end - x;
            x = end;
        }
    }
    return counts;
}

inline int64_t CountOf(const Picture& p, const SDL_Rect& r, uint32_t colour) {
    const SDL_Rect c = Within(p, r);
    int64_t n = 0;
    for (int32_t y = c.y; y < c.y + c.h; ++y) {
        const uint32_t* row = p.pixels.data() + size_t(y) * size_t(p.width);
        for (int32_t x = c.x; x < c.x + c.w; ++x) n += row[x] == colour;
    }
    return n;
}

// The share, 0..1, of the pixels of r that have one of the colours (0 for an empty rectangle).
inline double ShareOf(const Picture& p, const SDL_Rect& r, const std::vector<uint32_t>& colours) {
    const SDL_Rect c = Within(p, r);
    if (c.w <= 0 || c.h <= 0) return 0;
    const uint32_t* const first = colours.data();
    const uint32_t* const last = first + colours.size();
    int64_t hits = 0;
    for (int32_t y = c.y; y < c.y + c.h; ++y) {
        const uint32_t* row = p.pixels.data() + size_t(y) * size_t(p.width);
        for (int32_t x = c.x; x < c.x + c.w; ++x)
            for (const uint32_t* k = first; k != last; ++k)
                if (*k == row[x]) {
                    ++hits;
                    break;
                }
    }
    return double(hits) / (double(c.w) * double(c.h));
}

// The smallest rectangle holding every pixel of colour; w = h = 0 when there is none.
inline SDL_Rect BoundingBox(const Picture& p, uint32_t colour) {
    int32_t x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (p.At(x, y) == colour) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The mean position of the pixels of colour (pixel centres at + 0.5); false when there is none.
inline bool Centroid(const Picture& p, uint32_t colour, double& cx, double& cy) {
    double sx = 0, sy = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (p.At(x, y) == colour) sx += x + 0.5, sy += y + 0.5, ++n;
    if (!n) return false;
    cx = sx / double(n);
    cy = sy / double(n);
    return true;
}

// The number of pixels of r that differ between a and b; frames of other sizes differ everywhere.
inline int64_t Differs(const Picture& a, const Picture& b, const SDL_Rect& r) {
    if (a.width != b.width || a.height != b.height) return int64_t{std::max(a.width, b.width)} * std::max(a.height, b.height);
    const SDL_Rect c = Within(a, r);
    int64_t n = 0;
    for (int32_t y = c.y; y < c.y + c.h; ++y)
        for (int32_t x = c.x; x < c.x + c.w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}
inline int64_t Differs(const Picture& a, const Picture& b) { return Differs(a, b, a.All()); }

} // namespace fm_test
