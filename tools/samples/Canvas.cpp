/*
 * Rasterises shapes into a picture's parallel kind and value arrays. The filled shapes work out
 * which pixels they cover and hand each to Dot, which does the clipping and decides whether the
 * ink may land; thick lines and diamonds are first turned into four-cornered polygons. AddOutline
 * changes the kinds directly, so it only takes account of what was drawn before it ran.
 */
#include "tools/samples/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Samples {

uint32_t VariantHash(uint32_t a, uint32_t b) {
    uint32_t h = a * 2654435761u ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

void Dot(SlpPicture& p, int32_t x, int32_t y, Ink ink) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    const size_t i = size_t(y) * size_t(p.width) + size_t(x);
    // A shadow yields to whatever is already there while other ink overwrites a shadow, so a body
    // and its shadow may be drawn in either order.
    if (ink.kind == Pixel::Shadow && p.kind[i] != Pixel::Clear) return;
    p.kind[i] = ink.kind;
    p.value[i] = ink.value;
}

void FillRect(SlpPicture& p, float x0, float y0, float x1, float y1, Ink ink) {
    // The far edges are left out, so rectangles sharing an edge neither overlap nor leave a gap: x
    // from 1.4 to 3.6 rounds to 1 and 4 and paints columns 1, 2 and 3.
    const auto xa = int32_t(std::lround(std::min(x0, x1))), xb = int32_t(std::lround(std::max(x0, x1)));
    const auto ya = int32_t(std::lround(std::min(y0, y1))), yb = int32_t(std::lround(std::max(y0, y1)));
    for (int32_t y = ya; y < yb; ++y) {
        for (int32_t x = xa; x < xb; ++x) Dot(p, x, y, ink);
    }
}

void FillEllipse(SlpPicture& p, float cx, float cy, float rx, float ry, Ink ink) {
    if (rx <= 0 || ry <= 0) return;
    const auto ya = int32_t(std::floor(cy - ry)), yb = int32_t(std::ceil(cy + ry));
    const auto xa = int32_t(std::floor(cx - rx)), xb = int32_t(std::ceil(cx + rx));
    for (int32_t y = ya; y <= yb; ++y) {
        for (int32_t x = xa; x <= xb; ++x) {
            const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Dot(p, x, y, ink);
        }
    }
}

void FillPolygon(SlpPicture& p, const float* xs, const float* ys, int32_t n, Ink ink) {
    if (n < 3) return;
    const float top = *std::min_element(ys, ys + n), bottom = *std::max_element(ys, ys + n);
    // A row crosses at most n edges; the small shapes most art is made of keep them on the stack.
    float few[8];
    std::vector<float> many(n > 8 ? size_t(n) : 0);
    float* cuts = n > 8 ? many.data() : few;
    for (auto y = int32_t(std::floor(top)); y <= int32_t(std::ceil(bottom)); ++y) {
        const float sy = float(y) + 0.5f;
        size_t count = 0;
        for (int32_t i = 0, j = n - 1; i < n; j = i++) {
            // The same strict test on both ends keeps the number of cuts even when a corner lies
            // exactly on the row. A level edge never passes it, so the divisor is never zero.
            if ((ys[i] > sy) != (ys[j] > sy)) cuts[count++] = xs[j] + (sy - ys[j]) * (xs[i] - xs[j]) / (ys[i] - ys[j]);
        }
        std::sort(cuts, cuts + count);
        for (size_t k = 0; k + 1 < count; k += 2) {
            // Only pixels whose centre lies between the two cuts are painted: cuts at 1.5 and 4.2
            // give columns 1 to 3.
            for (auto x = int32_t(std::ceil(cuts[k] - 0.5f)); float(x) + 0.5f <= cuts[k + 1]; ++x) Dot(p, x, y, ink);
        }
    }
}

void Line(SlpPicture& p, float x0, float y0, float x1, float y1, float width, Ink ink) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Too short to have a usable direction, and the division below needs a length, so it becomes a
    // round dot.
    if (length < 0.01f) {
        FillEllipse(p, x0, y0, width / 2, width / 2, ink);
        return;
    }
    const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    const float xs[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
    const float ys[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
    FillPolygon(p, xs, ys, 4, ink);
}

void FillDiamond(SlpPicture& p, float cx, float cy, float hw, float hh, Ink ink) {
    const float xs[4] = {cx, cx + hw, cx, cx - hw};
    const float ys[4] = {cy - hh, cy, cy + hh, cy};
    FillPolygon(p, xs, ys, 4, ink);
}

// Walks the drawn pixels rather than the clear ones around them, which are most of a frame: a pixel
// turned to outline is neither clear nor body, so no copy of the body is needed to keep it apart.
void AddOutline(SlpPicture& p) {
    const auto w = size_t(p.width), h = size_t(p.height);
    Pixel* kind = p.kind.data();
    const auto edge = [](Pixel& k) {
        if (k == Pixel::Clear) k = Pixel::Outline;
    };
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            const size_t i = y * w + x;
            if (kind[i] != Pixel::Colour && kind[i] != Pixel::Player) continue;
            // Without the bounds tests, the left neighbour of column 0 would be the last pixel of
            // the row above.
            if (x > 0) edge(kind[i - 1]);
            if (x + 1 < w) edge(kind[i + 1]);
            if (y > 0) edge(kind[i - w]);
            if (y + 1 < h) edge(kind[i + w]);
        }
    }
}

} // namespace Samples
