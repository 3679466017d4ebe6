#include "render/MarkRings.h"

#include "render/EntityDrawList.h"
#include "render/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Rendering::MarkRings {

namespace {

constexpr int32_t kPage = 1024;    // the page's side, in pixels
constexpr int32_t kMaxSide = 128;  // the widest and tallest picture kept

// One picture on the page: its place and the pixels it holds, row by row (1 lit).
struct Picture {
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> lit;
};

struct Page {
    SDL_Renderer* owner = nullptr;
    SDL_Texture* texture = nullptr;
    bool failed = false;  // the texture could not be made for this renderer
    std::vector<uint32_t> pixels;  // the page as uploaded, ARGB
    std::vector<Picture> pictures;
    std::multimap<uint64_t, size_t> by_hash;
    int32_t shelf_x = 0, shelf_y = 0, shelf_h = 0;
    bool full = false;
    SDL_Rect dirty{};  // empty: nothing to upload
    Counts counts;
    // Scratch of one ring.
    std::vector<SDL_Point> points;
    std::vector<SDL_Rect> spans;
    std::vector<uint8_t> lit;
};

Page& ThePage() {
    static Page page;
    return page;
}

void Empty(Page& p) {
    p.pictures.clear();
    p.by_hash.clear();
    p.shelf_x = p.shelf_y = p.shelf_h = 0;
    p.full = false;
    p.dirty = SDL_Rect{};
}

int64_t CeilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

// An edge snapped to 1/256 of a pixel as the driver snaps it; false when it lies so near a midpoint
// between two snapped places that the driver's own rounding could go either way.
bool Snap(float v, int64_t& out) {
    const double t = double(v) * 256.0;
    if (!(std::fabs(t) < 1e9)) return false;
    if (std::fabs(t - std::floor(t) - 0.5) < 0.05) return false;
    out = int64_t(std::floor(t + 0.5));
    return true;
}

// The pixels [first, end) whose centres lie in [v0, v1) once snapped.
bool Covered(float v0, float v1, int32_t& first, int32_t& end) {
    int64_t a = 0, b = 0;
    if (!Snap(v0, a) || !Snap(v1, b)) return false;
    first = int32_t(CeilDiv(a - 128, 256));
    end = int32_t(CeilDiv(b - 128, 256));
    return true;
}

// The screen pixels each point's dot lights at scale, as the dots' drawing makes them: points at
// scale 1, squares of the scale at larger ones, squares of 1 / scale world pixels at smaller ones.
bool Spans(const std::vector<SDL_Point>& points, float scale, std::vector<SDL_Rect>& spans) {
    spans.clear();
    const float k = scale < 1 ? 1.0f / scale : 1.0f;
    for (const SDL_Point& p : points) {
        if (scale == 1) {
            spans.push_back(SDL_Rect{p.x, p.y, 1, 1});
            continue;
        }
        float x0 = 0, y0 = 0, side = scale;
        if (scale > 1) {
            x0 = float(p.x) * scale;
            y0 = float(p.y) * scale;
        } else {
            x0 = (float(p.x) + 0.5f - k / 2) * scale;
            y0 = (float(p.y) + 0.5f - k / 2) * scale;
            side = k * scale;
        }
        int32_t xa = 0, xb = 0, ya = 0, yb = 0;
        if (!Covered(x0, x0 + side, xa, xb) || !Covered(y0, y0 + side, ya, yb)) return false;
        if (xb > xa && yb > ya) spans.push_back(SDL_Rect{xa, ya, xb - xa, yb - ya});
    }
    return true;
}

uint64_t Hash(int32_t w, int32_t h, const std::vector<uint8_t>& lit) {
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    mix(uint64_t(uint32_t(w)));
    mix(uint64_t(uint32_t(h)));
    for (const uint8_t v : lit) mix(v);
    return hash;
}

void Grow(SDL_Rect& dirty, const SDL_Rect& r) {
    if (dirty.w <= 0 || dirty.h <= 0) {
        dirty = r;
        return;
    }
    SDL_UnionRect(&dirty, &r, &dirty);
}

// A place for a w x h picture on the page's shelves, a pixel apart; false when the page is full.
bool Place(Page& p, int32_t w, int32_t h, int32_t& x, int32_t& y) {
    if (p.shelf_x + w > kPage) {
        p.shelf_y += p.shelf_h + 1;
        p.shelf_x = 0;
        p.shelf_h = 0;
    }
    if (p.shelf_y + h > kPage) {
        p.full = true;
        return false;
    }
    x = p.shelf_x;
    y = p.shelf_y;
    p.shelf_x += w + 1;
    p.shelf_h = std::max(p.shelf_h, h);
    return true;
}

// The page's picture of lit (w x h), made when it is new; null when the page has no room.
const Picture* Find(Page& p, int32_t w, int32_t h) {
    const uint64_t hash = Hash(w, h, p.lit);
    for (auto [at, end] = p.by_hash.equal_range(hash); at != end; ++at) {
        const Picture& picture = p.pictures[at->second];
        if (picture.w == w && picture.h == h && picture.lit == p.lit) return &picture;
    }
    int32_t x = 0, y = 0;
    if (p.full || !Place(p, w, h, x, y)) return nullptr;
    Picture picture{x, y, w, h, p.lit};
    for (int32_t row = 0; row < h; ++row)
        for (int32_t column = 0; column < w; ++column)
            p.pixels[size_t(x + column) + size_t(y + row) * size_t(kPage)] =
                p.lit[size_t(column) + size_t(row) * size_t(w)] ? 0xFFFFFFFFu : 0u;
    Grow(p.dirty, SDL_Rect{x, y, w, h});
    p.pictures.push_back(std::move(picture));
    p.by_hash.emplace(hash, p.pictures.size() - 1);
    return &p.pictures.back();
}

bool Ready(Page& p, SDL_Renderer* sdl) {
    if (p.owner != sdl) {
        // Another renderer: the old one's texture went with it or is its own to destroy.
        p.owner = sdl;
        p.texture = nullptr;
        p.failed = false;
        Empty(p);
    }
    if (p.texture) return true;
    if (p.failed) return false;
    p.texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPage, kPage);
    if (!p.texture) {
        p.failed = true;
        return false;
    }
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeNearest);
    p.pixels.assign(size_t(kPage) * size_t(kPage), 0);
    Empty(p);
    return true;
}

bool ToDots(Page& p) {
    ++p.counts.dots;
    return false;
}

} // namespace

bool EllipsePoints(const SelectionMark& m, std::vector<SDL_Point>& points) {
    points.clear();
    const float a = m.size_a, b = m.size_b, x = float(m.x), y = float(m.y);
    // Sizes come from the cards: one past any screen would only cost points.
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) + std::fabs(b) > kMaxMarkTiles) return false;
    const float rx = (a + b) * 0.70710677f * 48, ry = (a + b) * 0.70710677f * 24;
    if (!(rx >= 1) || !(ry >= 1)) return false;
    const float cy = y - 0.5f;
    const int ir = int(rx);
    for (int i = -ir; i <= ir; ++i) {
        const float q = float(i) / rx;
        const float e = std::sqrt(std::max(0.0f, 1 - q * q)) * ry;
        points.push_back(SDL_Point{m.x + i, int(std::ceil(cy - e))});
        points.push_back(SDL_Point{m.x + i, int(std::floor(cy + e))});
    }
    for (int j = int(std::ceil(cy - ry)); j <= int(std::floor(cy + ry)); ++j) {
        const float q = (float(j) - cy) / ry;
        const float e = std::sqrt(std::max(0.0f, 1 - q * q)) * rx;
        points.push_back(SDL_Point{int(std::ceil(x - e)), j});
        points.push_back(SDL_Point{int(std::floor(x + e)), j});
    }
    return true;
}

bool Queue(SDL_Renderer* sdl, const SelectionMark& m, float scale) {
    Page& p = ThePage();
    if (!m.ellipse || !sdl || !std::isfinite(scale) || !(scale > 0)) return ToDots(p);
    // A ring too small or too wild for the dots draws nothing either way.
    if (!EllipsePoints(m, p.points)) return true;
    if (!Spans(p.points, scale, p.spans) || p.spans.empty()) return ToDots(p);
    int32_t x0 = p.spans[0].x, y0 = p.spans[0].y, x1 = x0, y1 = y0;
    for (const SDL_Rect& s : p.spans) {
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x + s.w);
        y1 = std::max(y1, s.y + s.h);
    }
    const int32_t w = x1 - x0, h = y1 - y0;
    if (w > kMaxSide || h > kMaxSide || !Ready(p, sdl)) return ToDots(p);
    p.lit.assign(size_t(w) * size_t(h), 0);
    for (const SDL_Rect& s : p.spans)
        for (int32_t row = s.y - y0; row < s.y - y0 + s.h; ++row)
            for (int32_t column = s.x - x0; column < s.x - x0 + s.w; ++column) p.lit[size_t(column) + size_t(row) * size_t(w)] = 1;
    const Picture* picture = Find(p, w, h);
    if (!picture) return ToDots(p);
    // Whole screen pixels: the quad's edges fall between pixel centres, each texel on its pixel.
    const SDL_FRect dst{float(x0) / scale, float(y0) / scale, float(w) / scale, float(h) / scale};
    SpriteBatch::Queue(p.texture, SDL_Rect{picture->x, picture->y, w, h}, dst, false, SDL_Color{m.r, m.g, m.b, 255},
                       SDL_BLENDMODE_BLEND);
    ++p.counts.quads;
    return true;
}

void Upload(SDL_Renderer* sdl) {
    Page& p = ThePage();
    if (!sdl || sdl != p.owner || !p.texture || p.dirty.w <= 0 || p.dirty.h <= 0) return;
    const SDL_Rect& d = p.dirty;
    SDL_UpdateTexture(p.texture, &d, &p.pixels[size_t(d.x) + size_t(d.y) * size_t(kPage)], kPage * 4);
    p.dirty = SDL_Rect{};
}

void NewFrame() {
    Page& p = ThePage();
    if (p.full) Empty(p);
}

void Release() {
    Page& p = ThePage();
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture = nullptr;
    p.owner = nullptr;
    p.failed = false;
    Empty(p);
}

Counts TakeCounts() {
    Page& p = ThePage();
    const Counts c = p.counts;
    p.counts = Counts{};
    return c;
}

} // namespace Rendering::MarkRings
